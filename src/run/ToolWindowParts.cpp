/*
 * Builds the parts the full-size tool windows share from Qt widgets: numbered menus, tool-bar
 * buttons that trigger their items, a twips-based resize layout, and event-filter helpers for
 * hover faces and menu shortcuts. The object name "<menu>(<i>)" set on each item in
 * AddNumberedMenu is the link the rest relies on: NumberedMenuItem finds an item by it, and
 * SetItemShortcuts and the buttons' clicks reach items through it, so the menus must exist first.
 * The window filters the events of its buttons, central widget and background, and hands them to
 * ToolButtonHover and TakeItemShortcut.
 */
#include "run/ToolWindowParts.h"

#include "platform/RunTimeError.h"
#include "run/Dispatcher.h"
#include "run/Help.h"
#include "run/RunState.h"
#include "run/SharedDialogs.h"
#include "run/ToolBarButton.h"
#include "widgets/FontSettings.h"
#include "widgets/FormParts.h"
#include "widgets/Panel3D.h"
#include "widgets/Prompts.h"
#include "widgets/Screen.h"

#include <QAction>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <algorithm>

namespace qb {

namespace {

QMenu* AddNumberedMenu(QMainWindow* window, const NumberedMenu& m) {
    QMenu* menu = window->menuBar()->addMenu(m.title);
    menu->setObjectName(m.name);
    // Separators use up a number too, so item i is always items[i].
    int index = 0;
    for (const char* caption : m.items) {
        const int i = index++;
        if (!caption) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(caption);
        action->setObjectName(QString("%1(%2)").arg(m.name).arg(i));
        action->setProperty(kHelpTopicProperty, m.helpTopic);
        // The shortcut works only while this window is active.
        action->setShortcutContext(Qt::WindowShortcut);
        // The handler is copied into the lambda, so it does not depend on m once the menu is
        // built; the window as context drops the connection along with the window.
        QObject::connect(action, &QAction::triggered, window, [clicked = m.clicked, i] { clicked(i); });
    }
    return menu;
}

// The menu item of window whose shortcut is the key pressed, if any.
QAction* ShortcutActionOf(const QWidget* window, const QKeyEvent* key) {
    const QKeySequence pressed(key->keyCombination());
    // Searches every descendant action; actions without a shortcut are skipped, and the first
    // match in child order wins.
    for (QAction* action : window->findChildren<QAction*>())
        if (!action->shortcut().isEmpty() && action->shortcut() == pressed)
            return action;
    return nullptr;
}

} // namespace

void AddNumberedMenus(QMainWindow* window, std::span<const NumberedMenu> menus,
                      std::span<QMenu** const> into) {
    // into needs an entry for each menu; into[m] receives menus[m]'s menu.
    for (std::size_t m = 0; m < menus.size(); ++m)
        *into[m] = AddNumberedMenu(window, menus[m]);
}

void SetItemShortcuts(const QObject* window, std::span<const ItemShortcut> shortcuts) {
    // Each named item must exist: the lookup's result is used without a check.
    for (const ItemShortcut& s : shortcuts)
        NumberedMenuItem(window, s.menu, s.item)->setShortcut(QKeySequence(s.key));
}

bool SendItemCode(std::span<const int> codes, int index) {
    // Nothing is sent for a negative or out-of-range index or a zero code: with codes {5, 0},
    // index 0 sends 5 and index 1 returns false.
    if (index < 0)
        return false;
    const auto i = static_cast<std::size_t>(index);
    if (i >= codes.size() || codes[i] == 0)
        return false;
    SendMenuCommand(codes[i]);
    return true;
}

QAction* NumberedMenuItem(const QObject* window, const QString& menu, int index) {
    return window->findChild<QAction*>(QString("%1(%2)").arg(menu).arg(index));
}

std::vector<ToolBarButton*> BuildToolButtons(QWidget* strip, std::span<const ToolButtonDef> defs,
                                             QWidget* window) {
    constexpr long long kButtonSide = 750; // twips, as the main window's
    std::vector<ToolBarButton*> buttons;
    // Buttons start 60 twips in from the left, abut one another, and stand 60 twips down.
    int left = TwipsToPixelsX(60);
    for (const ToolButtonDef& def : defs) {
        auto* button = new ToolBarButton(def.caption, QString(), def.glyph, strip);
        button->setObjectName(QString("cmdTB(%1)").arg(buttons.size()));
        button->setToolTip(def.tip);
        button->setFocusPolicy(Qt::NoFocus);
        // A caption wider than the design's button widens it rather than being cut: the button takes what
        // its style needs for the caption under the picture.
        const int width = std::max(TwipsToPixelsX(kButtonSide), button->sizeHint().width());
        button->setGeometry(left, TwipsToPixelsY(60), width, TwipsToPixelsY(kButtonSide));
        left += width;
        button->installEventFilter(window);
        // The item is looked up at each click; if none matches, the click does nothing.
        QObject::connect(button, &QToolButton::clicked, window, [window, def] {
            if (QAction* item = NumberedMenuItem(window, def.menu, def.item))
                item->trigger();
        });
        buttons.push_back(button);
    }
    // The window is never narrower than its tool bar: no button is cut off at its right edge.
    window->setMinimumWidth(std::max(window->minimumWidth(), left + TwipsToPixelsX(60)));
    return buttons;
}

ToolWindowLayoutTwips ToolWindowResizeRule(qint64 windowWidth, qint64 windowHeight, qint64 backgroundTop,
                                           qint64 boxLeft, qint64 boxTop, qint64 bottomMargin) {
    // Any negative measure becomes 400 twips; zero stays zero.
    auto atLeastZero = [](qint64 v) { return v < 0 ? qint64{400} : v; };
    ToolWindowLayoutTwips r{};
    r.backgroundHeight = atLeastZero(windowHeight - backgroundTop);
    r.boxWidth = atLeastZero(windowWidth - boxLeft - 250);
    // Built from the already-corrected background height: a window 800 twips high with
    // backgroundTop 885 gets background 400, and with boxTop 100 and bottomMargin 200 the box is
    // 100 high.
    r.boxHeight = atLeastZero(r.backgroundHeight - boxTop - bottomMargin);
    return r;
}

ToolWindowPanels MakeToolWindowPanels(QMainWindow* window, const char* backgroundName) {
    auto* central = new QWidget(window);
    central->setObjectName("central");
    central->setMouseTracking(true);
    central->installEventFilter(window);
    window->setCentralWidget(central);
    ToolWindowPanels panels{};
    // Both panels are sized later by ApplyToolWindowLayout.
    panels.strip = MakePanel(central, "pnlTB_Background", Panel3D::Bevel::Raised);
    panels.background = MakePanel(central, backgroundName, Panel3D::Bevel::Raised);
    panels.background->setMouseTracking(true);
    panels.background->installEventFilter(window);
    return panels;
}

void ApplyToolWindowLayout(QMainWindow* window, QWidget* strip, QWidget* background, QWidget* box,
                           const ToolWindowBox& place) {
    const ToolWindowLayoutTwips rule =
        ToolWindowResizeRule(PixelsToTwipsX(window->width()), PixelsToTwipsY(window->height()),
                             kToolStripTwips, place.left, place.top, place.bottomMargin);
    // Strip and background span the central widget's width; only their heights and the box come
    // from the rule.
    const int stripWidth = window->centralWidget()->width();
    strip->setGeometry(0, 0, stripWidth, TwipsToPixelsY(kToolStripTwips));
    background->setGeometry(0, TwipsToPixelsY(kToolStripTwips), stripWidth,
                            TwipsToPixelsY(rule.backgroundHeight));
    PlaceTwips(box, place.left, place.top, rule.boxWidth, rule.boxHeight);
}

ToolBarButton* ToolButtonHover(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Enter && event->type() != QEvent::Leave)
        return nullptr;
    auto* button = qobject_cast<ToolBarButton*>(watched);
    if (!button)
        return nullptr;
    const bool entered = event->type() == QEvent::Enter;
    button->ShowFace(entered);
    return entered ? button : nullptr;
}

bool RunReported(const std::function<void()>& body) {
    try {
        // Only RunTimeError is caught here; any other exception passes to the caller, and the
        // result is ReportError's.
        body();
    } catch (const RunTimeError& e) {
        return ReportError(e, ErrorShown::RecoveryWindow);
    }
    return true;
}

bool TakeItemShortcut(const QWidget* window, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    QAction* action = ShortcutActionOf(window, static_cast<QKeyEvent*>(event));
    if (!action)
        return false;
    // Accepting the override claims the key, so Qt delivers it as a KeyPress rather than firing
    // another shortcut; the item is triggered once, at that press.
    if (event->type() == QEvent::ShortcutOverride)
        event->accept();
    else
        action->trigger();
    return true;
}

void ChooseBoxFont(QWidget* box, const QString& section) {
    RunState& rs = Rs();
    const FontOptionsChoice options = ShowFontOptions();
    // The options window sets giCancel to 1 on Cancel; resetting it keeps later checks from seeing
    // that Cancel.
    if (rs.giCancel == 1) {
        rs.giCancel = 0;
        return;
    }
    // Of the options' font families, fixed width is the one the desktop font dialog can restrict itself to;
    // every font it offers is a screen font, and it has no list of symbol fonts to leave out.
    FontDialogRequest request;
    // The dialog opens on the box's current font.
    request.initial = ShownFont(box->font());
    request.fixedPitchOnly = options.fixedFontsOnly;
    const QFont chosen = Prompt().ChooseFont(request);
    box->setFont(chosen);
    if (options.saveSetting)
        SaveFontSetting(section, chosen);
}

} // namespace qb
