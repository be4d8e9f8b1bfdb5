// Every window on a short screen (the screens CMakeLists.txt gives this program: 1366x768 at 125% and 150%,
// 1024x480, 800x600 logical pixels): each comes up wholly on the screen with every control it shows given
// room: none drawn 0 px high, lower than its line or lines of text, or cut off by the window's edge (a
// control in a scroll area is seen by scrolling to it).
#include "EveryWindow.h"
#include "FakeMain.h"
#include "widgets/FormParts.h"
#include "widgets/Prompts.h"
#include "widgets/YieldingProgress.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace qb;

namespace {

// A control lies within its window, or within the area of the scroll area that scrolls it.
bool CutOff(const QWidget* w) {
    QRect at = w->rect();
    const QWidget* within = w;
    for (; !within->isWindow(); within = within->parentWidget()) {
        const QWidget* parent = within->parentWidget();
        if (auto* scroll = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
            scroll && scroll->viewport() == parent)
            break;
        at.translate(within->pos());
    }
    return !within->rect().contains(at);
}

// The height a control that shows a line of text gives it; -1 for other controls.
int LineRoom(const QWidget* w) {
    if (qobject_cast<const Panel3D*>(w) || qobject_cast<const QLabel*>(w))
        return static_cast<const QFrame*>(w)->contentsRect().height();
    if (auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->text().isEmpty() ? -1 : w->height();
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w))
        return w->height();
    return -1;
}

// What is wrong with the controls window shows, as it shows itself: empty when each has its room.
std::vector<std::string> Crowded(QWidget* window, const QRect& screen) {
    std::vector<std::string> crowded;
    if (!screen.contains(window->frameGeometry()))
        crowded.push_back("off the screen");
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->isWindow() || !w->isVisibleTo(window))
            continue;
        const std::string control = w->objectName().toStdString();
        if (w->width() <= 0 || w->height() <= 0) {
            crowded.push_back(control + " is drawn " + std::to_string(w->width()) + "x" +
                              std::to_string(w->height()));
            continue;
        }
        // A control, not a panel that holds controls: those are judged by what they hold.
        if (!w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty())
            continue;
        if (CutOff(w))
            crowded.push_back(control + " is cut off");
        if (const int inside = LineRoom(w); inside >= 0 && inside < w->fontMetrics().height())
            crowded.push_back(control + " has " + std::to_string(inside) + " px for a line " +
                              std::to_string(w->fontMetrics().height()) + " px high");
        if (w->hasHeightForWidth() && w->height() < w->heightForWidth(w->width()))
            crowded.push_back(control + " has " + std::to_string(w->height()) + " px for its lines " +
                              std::to_string(w->heightForWidth(w->width())) + " px high");
    }
    return crowded;
}

// Shows the controls a window shows in turn (the rows of a run, the result's names, Okay) all at once, for as
// long as it lives.
class EveryControlShown {
public:
    explicit EveryControlShown(QWidget* window) {
        for (QWidget* w : window->findChildren<QWidget*>())
            if (w->isHidden() && !w->isWindow() && !w->objectName().startsWith("qt_")) {
                hidden_.push_back(w);
                w->show();
            }
        YieldToEventLoop();
    }
    ~EveryControlShown() {
        for (QWidget* w : hidden_)
            w->hide();
    }

private:
    std::vector<QWidget*> hidden_;
};

TEST(ShortScreen, EveryWindowGivesEachOfItsControlsRoom) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    if (screen.height() >= 640)
        GTEST_SKIP() << "not a short screen";
    ScriptedPrompts prompts;
    SetPrompts(&prompts);
    const qbtest::EveryWindow every;
    struct Row {
        QWidget* window;
        std::string name;
        std::function<void()> setUp;
    };
    // The main window hides the controls of its closed outlook panels: it is seen with each one open.
    FrmMain& main = MainWindow();
    std::vector<Row> rows;
    for (int panel = 0; panel < kOutlookPanels; ++panel)
        rows.push_back({&main, "frmMain with panel " + std::to_string(panel) + " open",
                        [&main, panel] { main.pnlOLCap_Click(panel); }});
    for (QWidget* window : every.List())
        if (window != &main)
            rows.push_back({window, window->objectName().toStdString(), {}});
    std::string crowded;
    for (const Row& row : rows) {
        row.window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(row.window)) << row.name;
        if (row.setUp)
            row.setUp();
        YieldToEventLoop();
        for (const std::string& c : Crowded(row.window, screen))
            crowded += row.name + ": " + c + "\n";
        if (!row.setUp) {
            const EveryControlShown shown(row.window);
            for (const std::string& c : Crowded(row.window, screen))
                crowded += row.name + " with every control shown: " + c + "\n";
        }
        row.window->hide();
    }
    main.pnlOLCap_Click(0);
    EXPECT_EQ(crowded, "");
    SetPrompts(nullptr);
}

// A window that grows past a short screen while it is shown (the writers' wait for a keep file whose path
// needs more lines than the screen holds) scrolls its text, and keeps working so: the wait ends and comes
// again with every control given room.
TEST(ShortScreen, AWindowGrownPastTheScreenScrolls) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    if (screen.height() >= 640)
        GTEST_SKIP() << "not a short screen";
    qbtest::FakeMain main;
    main.widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main.widget));
    SetMainFace(&main);
    QString path;
    while (path.size() < 20000)
        path += "/folder" + QString::number(path.size());
    FrmWriting& window = WritingWindow();
    window.Begin(FrmWriting::kKeptCaption);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (const char* turn : {"first", "again"}) {
        SCOPED_TRACE(turn);
        window.ShowLockWait("the keep file " + path, " " + path);
        EXPECT_TRUE(QTest::qWaitFor([&] { return ContentsScrollArea(&window) != nullptr; }));
        YieldToEventLoop();
        EXPECT_EQ(Crowded(&window, screen), std::vector<std::string>{});
        window.EndLockWait();
        YieldToEventLoop();
        EXPECT_EQ(Crowded(&window, screen), std::vector<std::string>{});
    }
    window.hide();
    SetMainFace(nullptr);
}

} // namespace
