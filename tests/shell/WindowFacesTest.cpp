// Every window of the program as the user meets it: no caption, label or button text is cut by its control,
// Tab goes through its controls in reading order and to shown ones only, a focused button shows its focus,
// Return presses the button drawn as the default, and a status hint stays while the pointer is over its
// control.
#include "EveryWindow.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "content/FrmDiction.h"
#include "content/FrmIndexing.h"
#include "content/FrmKeepFile.h"
#include "content/FrmQBF.h"
#include "content/FrmRank.h"
#include "content/FrmSift.h"
#include "content/FrmSort.h"
#include "content/FrmWriting.h"
#include "filters/FrmFilter.h"
#include "filters/FrmFltAdHoc.h"
#include "filters/FrmTypeChoice.h"
#include "platform/Paths.h"
#include "polish/FrmCover.h"
#include "polish/FrmRenumber.h"
#include "polish/FrmReplaceLabels.h"
#include "run/MainFace.h"
#include "run/WindowSlot.h"
#include "shell/Commands.h"
#include "shell/FrmAbout.h"
#include "shell/FrmError.h"
#include "shell/FrmFileView.h"
#include "shell/FrmMain.h"
#include "shell/FrmOptionsFonts.h"
#include "shell/FrmSettings.h"
#include "shell/FrmSplit.h"
#include "shell/FrmStartup.h"
#include "widgets/FormParts.h"
#include "widgets/Panel3D.h"
#include "widgets/Prompts.h"
#include "widgets/YieldingProgress.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QSize>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

using namespace qb;
using qbtest::EveryWindow;

namespace {

// What a control's text needs across, and what the control gives it; nothing for a control without a text
// of its own (a progress bar, a panel that shows a path).
struct Room {
    QString text;
    int needed = 0;
    int given = 0;
};

std::optional<Room> RoomOf(QWidget* w) {
    if (auto* panel = qobject_cast<Panel3D*>(w)) {
        if (panel->caption().isEmpty() || panel->showsPath())
            return std::nullopt;
        // The caption is drawn two pixels in from each side of the frame's inside.
        return Room{panel->caption(), panel->fontMetrics().horizontalAdvance(panel->caption()) + 4,
                    panel->contentsRect().width()};
    }
    if (auto* label = qobject_cast<QLabel*>(w)) {
        if (label->text().isEmpty() || label->textFormat() == Qt::RichText)
            return std::nullopt;
        const int inside = label->contentsRect().width() - 2 * label->margin();
        if (label->wordWrap()) // a wrapped label must be tall enough for its lines
            return Room{label->text(), label->heightForWidth(label->width()), label->height()};
        return Room{label->text(), label->fontMetrics().horizontalAdvance(label->text()), inside};
    }
    if (auto* button = qobject_cast<QPushButton*>(w)) {
        if (button->text().isEmpty())
            return std::nullopt;
        const QStyle* style = button->style();
        const int margins = style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
                            2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        return Room{button->text(),
                    button->fontMetrics().horizontalAdvance(CaptionText(button->text())) + margins + icon,
                    button->width()};
    }
    if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w) || qobject_cast<QToolButton*>(w)) {
        auto* button = static_cast<QAbstractButton*>(w);
        if (button->text().isEmpty())
            return std::nullopt;
        return Room{button->text(), button->sizeHint().width(), button->width()};
    }
    if (auto* group = qobject_cast<QGroupBox*>(w)) {
        if (group->title().isEmpty())
            return std::nullopt;
        return Room{group->title(), group->fontMetrics().horizontalAdvance(CaptionText(group->title())) + 16,
                    group->width()};
    }
    return std::nullopt;
}

// The controls of window whose text does not fit, with the window shown and every control shown that it may
// show (rows, results, the button that takes the interrupt's place), laid out as the window lays them out.
std::vector<std::string> Misfits(QWidget* window) {
    const bool wasShown = window->isVisible();
    std::vector<QWidget*> hidden;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->isHidden() && !w->isWindow()) {
            hidden.push_back(w);
            w->setVisible(true);
        }
    window->show();
    qb::YieldToEventLoop();
    std::vector<std::string> misfits;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->isWindow())
            continue;
        // A button the window cuts off at its right edge.
        if (qobject_cast<QAbstractButton*>(w) &&
            w->mapTo(window, QPoint(w->width(), 0)).x() > window->width())
            misfits.push_back(
                (window->objectName() + "." + w->objectName() + " reaches past the window's edge")
                    .toStdString());
        if (const std::optional<Room> room = RoomOf(w); room && room->needed > room->given)
            misfits.push_back((window->objectName() + "." + w->objectName() + " \"" + room->text +
                               "\" needs " + QString::number(room->needed) + " px, has " +
                               QString::number(room->given))
                                  .toStdString());
    }
    for (QWidget* w : hidden)
        w->setVisible(false);
    if (!wasShown)
        window->hide();
    return misfits;
}

TEST(Captions, CaptionsFit) {
    const EveryWindow every;
    const std::vector<QWidget*>& windows = every.List();
    std::vector<std::string> misfits;
    for (QWidget* window : windows) {
        window->ensurePolished();
        for (const std::string& m : Misfits(window))
            misfits.push_back(m);
    }
    // No window of the program is left out of the list above.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (QString(top->metaObject()->className()).startsWith("qb::Frm")) {
            EXPECT_NE(std::find(windows.begin(), windows.end(), top), windows.end())
                << top->objectName().toStdString() << " is not measured";
        }
    }
    EXPECT_EQ(misfits, std::vector<std::string>{});
}

// Where a control is in its window.
QRect PlaceIn(const QWidget* window, const QWidget* w) {
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

// b is read after a: on a's row (the two side by side) and to its right; else on a row below (its top under
// a's middle), or in a column to the right of a's (a window of two columns is read one column, then the
// next).
int Middle(const QRect& r) {
    return r.top() + r.height() / 2;
}
bool ReadAfter(const QRect& a, const QRect& b) {
    const bool sameRow = b.top() < Middle(a) && a.top() < Middle(b);
    if (sameRow)
        return b.left() > a.left();
    return b.top() >= Middle(a) || b.left() > a.right();
}

// The controls that Tab goes to in window, pressed as the user presses it from the control that has the
// focus as the window opens, once round: listed from the one read first.
std::vector<QWidget*> TabRound(QWidget* window) {
    std::vector<QWidget*> round;
    QWidget* focus = QApplication::focusWidget();
    for (int presses = 0; focus && focus->window() == window && presses < 100; ++presses) {
        if (std::find(round.begin(), round.end(), focus) != round.end())
            break;
        round.push_back(focus);
        QTest::keyClick(focus, Qt::Key_Tab);
        focus = QApplication::focusWidget();
    }
    // From the control read first: the leftmost on the row of the topmost.
    const auto top = std::min_element(round.begin(), round.end(), [window](QWidget* a, QWidget* b) {
        return PlaceIn(window, a).top() < PlaceIn(window, b).top();
    });
    auto first = top;
    for (auto w = round.begin(); w != round.end(); ++w)
        if (PlaceIn(window, *w).top() < Middle(PlaceIn(window, *top)) &&
            PlaceIn(window, *w).left() < PlaceIn(window, *first).left())
            first = w;
    if (first != round.end())
        std::rotate(round.begin(), first, round.end());
    return round;
}

// In every window Tab goes through the controls in the order they are read: top to bottom, left to right.
TEST(TabOrder, TabGoesThroughTheControlsInReadingOrder) {
    ScriptedPrompts prompts; // a box that checks what was typed as the focus leaves it answers here
    SetPrompts(&prompts);
    const EveryWindow every;
    std::vector<std::string> outOfOrder;
    for (QWidget* window : every.List()) {
        const std::string name = window->objectName().toStdString();
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window)) {
            ADD_FAILURE() << name << " is not active";
            continue;
        }
        if (!QApplication::focusWidget() || QApplication::focusWidget()->window() != window) {
            // No control takes the focus as the window opens: Tab starts from its first.
            QTest::keyClick(window, Qt::Key_Tab);
        }
        const std::vector<QWidget*> round = TabRound(window);
        for (std::size_t i = 1; i < round.size(); ++i)
            if (!ReadAfter(PlaceIn(window, round[i - 1]), PlaceIn(window, round[i])))
                outOfOrder.push_back(name + ": " + round[i - 1]->objectName().toStdString() + " then " +
                                     round[i]->objectName().toStdString());
        window->hide();
    }
    EXPECT_EQ(outOfOrder, std::vector<std::string>{});
    SetPrompts(nullptr);
}

// Tab takes the focus only to controls the user can see: none hidden, none cut away by a closed panel of
// the outlook bar or by the window's edge (the arrow keys would then change what no one sees). The main
// window with each of its outlook panels open.
TEST(TabOrder, TabGoesOnlyToControlsThatAreShown) {
    ScriptedPrompts prompts;
    SetPrompts(&prompts);
    const EveryWindow every;
    struct Row {
        QWidget* window;
        std::string name;
        std::function<void()> setUp;
    };
    std::vector<Row> rows;
    for (QWidget* window : every.List())
        rows.push_back({window, window->objectName().toStdString(), {}});
    FrmMain& main = MainWindow();
    const char* panels[] = {"Toolbars", "Dialog Filtering Options", "Processing Time"};
    for (int panel = 0; panel < kOutlookPanels; ++panel)
        rows.push_back({&main, std::string("frmMain with ") + panels[panel] + " open",
                        [&main, panel] { main.pnlOLCap_Click(panel); }});
    std::vector<std::string> unseen;
    for (const Row& row : rows) {
        row.window->show();
        row.window->activateWindow();
        // Offscreen, a window shown again may be left without the activation it asks for.
        if (QApplication::activeWindow() != row.window)
            QApplication::setActiveWindow(row.window);
        if (!QTest::qWaitFor([&row] { return QApplication::activeWindow() == row.window; })) {
            ADD_FAILURE() << row.name << " is not active";
            continue;
        }
        if (row.setUp)
            row.setUp();
        if (!QApplication::focusWidget() || QApplication::focusWidget()->window() != row.window)
            QTest::keyClick(row.window, Qt::Key_Tab);
        const std::vector<QWidget*> round = TabRound(row.window);
        for (QWidget* w : round)
            if (!w->isVisible() || w->visibleRegion().isEmpty())
                unseen.push_back(row.name + ": " + w->objectName().toStdString());
        row.window->hide();
    }
    main.pnlOLCap_Click(0);
    EXPECT_EQ(unseen, std::vector<std::string>{});
    SetPrompts(nullptr);
}

// A path too long for its panel, as a finished run shows it: elided in the middle, the whole path its
// tooltip.
TEST(Captions, LongPathsAreElidedInTheMiddle) {
    const QString path =
        "/home/searcher/" + QString("projects/2024/a-rather-long-folder-name/").repeated(4) + "SESSION.PRO";
    struct Row {
        QWidget* window;
        const char* panel;
    };
    const std::vector<Row> rows = {
        {&frmPikTypes(), "pnlInFile"},        {&frmPikTypes(), "pnlProFile"},
        {&frmPikTypes(), "pnlIndexFile"},     {&RankWindow(), "pnlUnalteredFileName"},
        {&RankWindow(), "pnlRankedFileName"}, {&RankWindow(), "pnlRankTableFileName"},
        {&SortWindow(), "pnlSortedFileName"}, {&SortWindow(), "pnlUnalteredFileName"},
        {&frmFilter(), "pnlProFile"},         {&QueryWindow(), "pnlQueryFile"},
        {&DictionWindow(), "pnlDicFile"},     {&RenumberForm(), "pnlUnalteredFileName"},
    };
    for (const Row& row : rows) {
        auto* panel = row.window->findChild<Panel3D*>(row.panel);
        ASSERT_NE(panel, nullptr) << row.panel;
        row.window->show();
        qb::YieldToEventLoop();
        panel->setCaption(path);
        const QString shown = panel->shownCaption();
        const std::string where = (row.window->objectName() + "." + row.panel).toStdString();
        EXPECT_LE(panel->fontMetrics().horizontalAdvance(shown), panel->contentsRect().width() - 4) << where;
        EXPECT_TRUE(shown.startsWith("/home/") && shown.endsWith("SESSION.PRO") &&
                    shown.contains(QChar(0x2026)))
            << where << ": " << shown.toStdString();
        EXPECT_EQ(panel->toolTip(), path) << where;
        panel->setCaption("");
        EXPECT_EQ(panel->toolTip(), "") << where;
        row.window->hide();
    }
    // A keep-file name comes padded with blanks: a short one is shown whole.
    Panel3D* keptTo = SifterWindow().pnlKeptFileName;
    keptTo->setCaption("a.kep" + QString(250, ' '));
    EXPECT_EQ(keptTo->shownCaption().toStdString(), "a.kep");
    EXPECT_EQ(keptTo->toolTip(), "");
    // A name whose bytes are not UTF-8 shows them as the views show such bytes, as Windows-1252 characters.
    keptTo->setCaption(qb::FromPath("caf\xe9.kep"));
    EXPECT_EQ(keptTo->shownCaption(), QString::fromUtf8("caf\xc3\xa9.kep"));
    keptTo->setCaption("");
}

// How many pixels tell one face of a control from another at a glance: their gray levels a third of the
// scale or more apart.
int PixelsToldApart(const QImage& a, const QImage& b) {
    int told = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            if (std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) >= 85)
                ++told;
    return told;
}

// In every window a button that has the focus shows a mark the default frame alone does not: the user tells
// the control that Space presses at a glance. Each button is drawn as the window's default, without the
// focus, then given the focus from the keyboard; the mark runs round its face.
TEST(FocusMarks, AFocusedButtonIsToldFromTheDefaultOne) {
    ScriptedPrompts prompts;
    SetPrompts(&prompts);
    const EveryWindow every;
    std::vector<std::string> unmarked;
    for (QWidget* window : every.List()) {
        window->show();
        window->activateWindow();
        if (QApplication::activeWindow() != window)
            QApplication::setActiveWindow(window);
        if (!QTest::qWaitFor([window] { return QApplication::activeWindow() == window; })) {
            ADD_FAILURE() << window->objectName().toStdString() << " is not active";
            continue;
        }
        for (QPushButton* button : window->findChildren<QPushButton*>()) {
            if (!button->isVisible() || !button->isEnabled() || button->focusPolicy() == Qt::NoFocus)
                continue;
            const bool wasDefault = button->isDefault();
            button->clearFocus();
            button->setDefault(true);
            const QImage asDefault = button->grab().toImage();
            button->setFocus(Qt::TabFocusReason);
            window->setAttribute(Qt::WA_KeyboardFocusChange);
            const QImage focused = button->grab().toImage();
            const int told = PixelsToldApart(asDefault, focused);
            if (told < (button->width() + button->height()) / 2)
                unmarked.push_back(window->objectName().toStdString() + "." +
                                   button->objectName().toStdString() + ": " + std::to_string(told) + " px");
            button->setDefault(wasDefault);
        }
        window->hide();
    }
    EXPECT_EQ(unmarked, std::vector<std::string>{});
    SetPrompts(nullptr);
}

// Tells whether a push button is drawn with its window's default frame.
class DefaultFrameProbe : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
            button && element == CE_PushButton)
            drawnAsDefault = button->features.testFlag(QStyleOptionButton::DefaultButton);
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    mutable bool drawnAsDefault = false;
};

bool DrawnAsDefault(QPushButton* button) {
    DefaultFrameProbe probe;
    button->setStyle(&probe);
    button->grab();
    button->setStyle(nullptr);
    return probe.drawnAsDefault;
}

// The buttons of window that key, pressed where the focus is, clicks: each is made checkable with its
// signals blocked for the press, so that a click shows as its check and starts nothing.
std::vector<QPushButton*> ClickedBy(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    const QList<QPushButton*> buttons = window->findChildren<QPushButton*>();
    for (QPushButton* button : buttons) {
        button->blockSignals(true);
        button->setCheckable(true);
        button->setChecked(false);
    }
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    std::vector<QPushButton*> clicked;
    for (QPushButton* button : buttons) {
        if (button->isChecked())
            clicked.push_back(button);
        button->setChecked(false);
        button->setCheckable(false);
        button->blockSignals(false);
    }
    return clicked;
}

bool MadeActive(QWidget* window) {
    window->show();
    window->activateWindow();
    if (QApplication::activeWindow() != window)
        QApplication::setActiveWindow(window);
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

std::string Names(const std::vector<QPushButton*>& buttons) {
    std::string names;
    for (const QPushButton* button : buttons)
        names += (names.empty() ? "" : ", ") + button->objectName().toStdString();
    return names.empty() ? "none" : names;
}

// In every window, wherever the focus is among the controls Tab reaches and the buttons, Return and the
// keypad's Enter press the button drawn as the default and no other: the focused button when a button has
// the focus, else the button the focused box hands the key to, if any.
TEST(DefaultButtons, ReturnPressesTheButtonDrawnAsTheDefault) {
    ScriptedPrompts prompts; // a box that refuses Return says so here
    SetPrompts(&prompts);
    const struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* name;
    } keys[] = {{Qt::Key_Return, Qt::NoModifier, "Return"}, {Qt::Key_Enter, Qt::KeypadModifier, "Enter"}};
    std::vector<std::string> misled;
    {
        const EveryWindow every;
        for (QWidget* window : every.List()) {
            const std::string name = window->objectName().toStdString();
            if (!MadeActive(window)) {
                ADD_FAILURE() << name << " is not active";
                continue;
            }
            if (!QApplication::focusWidget() || QApplication::focusWidget()->window() != window)
                QTest::keyClick(window, Qt::Key_Tab);
            // The controls Tab goes to, and every button, also one that a box's own Tab keys keep from it.
            std::vector<QWidget*> stops = TabRound(window);
            for (QPushButton* button : window->findChildren<QPushButton*>())
                if (button->isVisible() && button->isEnabled() && button->focusPolicy() != Qt::NoFocus &&
                    std::find(stops.begin(), stops.end(), button) == stops.end())
                    stops.push_back(button);
            for (QWidget* stop : stops) {
                for (const Key& key : keys) {
                    if (!MadeActive(window))
                        break;
                    stop->setFocus(Qt::TabFocusReason);
                    std::vector<QPushButton*> drawn;
                    for (QPushButton* button : window->findChildren<QPushButton*>())
                        if (button->isVisible() && DrawnAsDefault(button))
                            drawn.push_back(button);
                    const std::vector<QPushButton*> clicked = ClickedBy(window, key.key, key.modifiers);
                    if (clicked != drawn || drawn.size() > 1)
                        misled.push_back(name + ", " + key.name + " at " + stop->objectName().toStdString() +
                                         ": drawn " + Names(drawn) + ", pressed " + Names(clicked));
                }
            }
            window->hide();
        }
    }
    std::string told;
    for (const std::string& m : misled)
        told += "\n  " + m;
    EXPECT_TRUE(misled.empty()) << told;
    SetPrompts(nullptr);
    UnloadEveryWindow(); // the boxes Return went to are loaded afresh for the next test
}

// The pointer moving over w at pos, as the window system reports it: a move that w does not take goes on
// to its parents.
void MovePointer(QWidget* w, QPoint pos) {
    QMouseEvent move(QEvent::MouseMove, pos, w->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

std::string StatusHint() {
    return Main()->PanelText(MainFace::Panel::StatusMsg).toStdString();
}

// The pointer moved onto a control and about over it: the control's hint stays (the moves stop at the
// control). Moved onto the window's own background: the hint is emptied. The hint goes with its window.
TEST(StatusHints, AButtonsHintStaysWhileThePointerMovesOverItAndGoesWithItsWindow) {
    InstallCommandTable();
    MainWindow().show();
    FrmSepTypes& sep = frmSepTypes();
    struct Row {
        QWidget* window;
        const char* control;
        std::string hint;
    };
    const std::vector<Row> rows = {
        {&frmFilter(), "cmdCancel", "Interrupt and quit this filtering."},
        {&sep, "cmdBegin",
         "When all of the specified number of types and files are filled in, begin this filtering."},
        {&sep, "cmdCancel", "Abandon this filtering."},
        {&sep, "cmdCancel2", "Interrupt and abandon this filtering."},
        {&CoverWindow(), "cmdSave",
         "Write the header or cover page to disk with the currently selected options."},
        {&CoverWindow(), "cmdCancel", "Quit without saving any header or cover page."},
        {&CoverWindow(), "cmdSaveIni",
         "Save current settings of Requester/Client, Library/Searcher/Research Firm, etc."},
        {&QueryWindow(), "cmdSubmit", "Submit the query and have 'hit' records written to a new file."},
        {&QueryWindow(), "txt22", "The second search term of the AND nest."},
        {&RenumberForm(), "cmdCancel", "Interrupt and abandon this process."},
    };
    for (const Row& row : rows) {
        auto* control = row.window->findChild<QWidget*>(row.control);
        ASSERT_NE(control, nullptr) << row.control;
        const std::string where = (row.window->objectName() + "." + row.control).toStdString();
        const bool enabled = control->isEnabled();
        control->setEnabled(true); // the running Cancel
        row.window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(row.window)) << where;
        SetStatusHint(nullptr, "");
        const QPoint middle = control->rect().center();
        MovePointer(control, middle);
        MovePointer(control, middle + QPoint(2, 1));
        EXPECT_EQ(StatusHint(), row.hint) << where;
        control->setEnabled(enabled);
        row.window->hide();
        EXPECT_EQ(StatusHint(), "") << where << ", its window gone";
    }
}

TEST(StatusHints, TheQueryWindowsBackgroundEmptiesABoxsHint) {
    InstallCommandTable();
    MainWindow().show();
    FrmQBF& query = QueryWindow();
    query.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&query));
    MovePointer(query.txt[0], query.txt[0]->rect().center());
    EXPECT_EQ(StatusHint(), "The first search term of the first nest.");
    MovePointer(&query, QPoint(2, 2));
    EXPECT_EQ(StatusHint(), "");
    query.hide();
}

// The header/cover dialog opened from the main window again and again, with a run between the openings,
// comes up at the same size each time.
TEST(CoverDialog, ReopensAtTheSameSize) {
    qbtest::TempCwd cwd;
    qbtest::WriteFile("rec.PRO", "Record - 1\r\n\r\nTI- x\r\n");
    ScriptedPrompts prompts;
    SetPrompts(&prompts);
    InstallCommandTable();
    MainWindow().show();
    std::vector<QSize> sizes;
    for (int opening = 0; opening < 4; ++opening) {
        qbtest::OnModal("frmCover", [&](QWidget* w) {
            auto* cover = static_cast<FrmCover*>(w);
            sizes.push_back(cover->size());
            cover->optPrefix->setChecked(true);
            prompts.AnswerFile(QString::fromStdString(cwd.Path("rec.PRO")));
            prompts.AnswerFile(QString::fromStdString(cwd.Path("out" + std::to_string(opening) + ".txt")));
            cover->cmdSave->click();
            cover->cmdOkay->click();
        });
        MainWindow().mnuPolish_Click(5);
    }
    ASSERT_EQ(sizes.size(), 4u);
    for (const QSize& size : sizes) {
        EXPECT_EQ(size.width(), sizes.front().width());
        EXPECT_EQ(size.height(), sizes.front().height());
    }
    SetPrompts(nullptr);
}

} // namespace
