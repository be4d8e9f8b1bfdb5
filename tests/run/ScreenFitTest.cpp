// Windows larger than their screen: made smaller where they can be, their contents scrolled where not.
#include "FakeMain.h"
#include "run/Placement.h"
#include "widgets/FormParts.h"
#include "widgets/YieldingProgress.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace qb;

namespace {

// The frame a window manager's title bar and borders add (pixels across and down).
constexpr QSize kFrame(8, 34);
constexpr int kBar = 15;

TEST(FitRuleTest, MakesSmallerOrScrollsWithinTheArea) {
    struct Case {
        const char* name;
        QSize wanted, least, area;
        bool canScroll;
        QSize size;
        bool scrolls;
    };
    // 910x512: 1366x768 at 150%; 1093x614: at 125%.
    const Case cases[] = {
        {"fits as it is", {412, 300}, {369, 300}, {910, 512}, true, {412, 300}, false},
        {"a main window taller than the area takes its height",
         {720, 521},
         {659, 18},
         {910, 512},
         false,
         {720, 478},
         false},
        {"a form larger than the area that may be made smaller",
         {720, 521},
         {300, 200},
         {910, 512},
         true,
         {720, 478},
         false},
        {"a form whose controls just fit", {412, 478}, {369, 478}, {910, 512}, true, {412, 478}, false},
        {"a form one pixel taller scrolls down, its bar beside it",
         {412, 479},
         {369, 479},
         {910, 512},
         true,
         {427, 478},
         true},
        {"the rank form at 125%", {412, 495}, {369, 495}, {1093, 614}, true, {412, 495}, false},
        {"the rank form at 150%", {412, 495}, {369, 495}, {910, 512}, true, {427, 478}, true},
        {"a form wider than the area scrolls across",
         {1000, 300},
         {950, 300},
         {910, 512},
         true,
         {902, 315},
         true},
        {"a bar down that leaves too little room across scrolls both ways",
         {895, 600},
         {895, 600},
         {910, 512},
         true,
         {902, 478},
         true},
        {"a main window that cannot scroll keeps its least",
         {735, 600},
         {735, 500},
         {910, 512},
         false,
         {735, 500},
         false},
    };
    for (const Case& c : cases) {
        const ScreenFit fit = FitRule(c.wanted, c.least, kFrame, c.area, kBar, c.canScroll);
        EXPECT_EQ(fit.size, c.size) << c.name;
        EXPECT_EQ(fit.scrolls, c.scrolls) << c.name;
    }
}

// What a form holds, before and after it is shown: its controls' parents aside, all stays as it was.
struct Control {
    QPushButton* widget;
    QRect geometry;
    bool hidden;
};

class FormOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        main.widget.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main.widget));
        SetMainFace(&main); // the program's, which keeps each window it shows on its screen
    }
    void TearDown() override { SetMainFace(nullptr); }
    static QRect Area() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    qbtest::FakeMain main;
};

// A dialog placed control by control (a fixed size) and one laid out (a least size), each taller than the
// screen by half, or short enough for it: shown, each lies wholly on the screen; the taller ones scroll
// their contents, every control kept as it was, the bottom one reached by scrolling and by Tab.
TEST_F(FormOnScreen, ATallerFormScrollsItsControlsKeptAsTheyWere) {
    struct Row {
        const char* name;
        bool laidOut;
        int height;
        bool scrolls;
    };
    const int tall = Area().height() * 3 / 2;
    const Row rows[] = {
        {"placed by hand, taller than the screen", false, tall, true},
        {"laid out, taller than the screen", true, tall, true},
        {"placed by hand, shorter than the screen", false, Area().height() / 2, false},
        {"laid out, shorter than the screen", true, Area().height() / 2, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QWidget form(nullptr, Qt::Dialog);
        auto* top = new QPushButton("Top", &form);
        auto* hidden = new QPushButton("Hidden", &form);
        auto* bottom = new QPushButton("Bottom", &form);
        hidden->hide();
        if (row.laidOut) {
            auto* column = new QVBoxLayout(&form);
            column->addWidget(top);
            column->addWidget(hidden);
            column->addSpacing(row.height - 3 * top->sizeHint().height());
            column->addWidget(bottom);
        } else {
            form.setFixedSize(300, row.height);
            top->setGeometry(10, 10, 120, 30);
            hidden->setGeometry(10, 50, 120, 30);
            bottom->setGeometry(10, row.height - 40, 120, 30);
        }
        top->setFocus();
        form.ensurePolished();
        if (row.laidOut)
            form.adjustSize();
        const QSize wanted = form.size();
        std::vector<Control> before;
        for (QPushButton* b : {top, hidden, bottom})
            before.push_back({b, b->geometry(), b->isHidden()});

        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        YieldToEventLoop();
        EXPECT_TRUE(Area().contains(form.frameGeometry()));
        const QScrollArea* scroll = ContentsScrollArea(&form);
        ASSERT_EQ(scroll != nullptr, row.scrolls);
        if (!row.scrolls) {
            EXPECT_EQ(form.size(), wanted);
            continue;
        }
        EXPECT_EQ(form.height(), Area().height() - (form.frameGeometry().height() - form.height()));
        EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << "the form is wide enough for its bar";
        for (const Control& c : before) {
            EXPECT_EQ(c.widget->parentWidget(), scroll->widget()) << c.widget->text().toStdString();
            EXPECT_EQ(c.widget->isHidden(), c.hidden) << c.widget->text().toStdString();
            if (!row.laidOut) {
                EXPECT_EQ(c.widget->geometry(), c.geometry) << c.widget->text().toStdString();
            }
        }
        EXPECT_EQ(form.focusWidget(), top);
        // Tab from the top control reaches the bottom one (the hidden one is passed over) and scrolls to it.
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        top->setFocus();
        QTest::keyClick(top, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), bottom);
        const QRect seen(bottom->mapTo(scroll->viewport(), QPoint(0, 0)), bottom->size());
        EXPECT_TRUE(scroll->viewport()->rect().contains(seen));
    }
}

// A form that grows taller than its screen while it is shown (more lines of text) scrolls its contents once
// the growth is over, and lies wholly on the screen again.
TEST_F(FormOnScreen, AFormThatGrowsPastTheScreenScrolls) {
    QWidget form(nullptr, Qt::Dialog);
    auto* column = new QVBoxLayout(&form);
    auto* text = new QLabel("one line", &form);
    column->addWidget(text);
    column->addWidget(new QPushButton("Okay", &form));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_EQ(ContentsScrollArea(&form), nullptr);
    QStringList lines;
    for (int i = 0; i * text->fontMetrics().height() < Area().height() * 3 / 2; ++i)
        lines << "line " + QString::number(i);
    text->setText(lines.join('\n'));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ContentsScrollArea(&form) != nullptr; }));
    EXPECT_TRUE(Area().contains(form.frameGeometry()));
    EXPECT_GT(ContentsScrollArea(&form)->widget()->height(), form.height());
}

} // namespace
