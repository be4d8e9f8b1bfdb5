/*
 * Builds the pieces the tool windows share: numbered menus, a strip of push buttons that trigger
 * those menu items, hover colouring of the buttons' captions, and error reporting for commands run
 * outside the dispatcher. Menu items are found again by the object name "<menu>(<index>)". A tool
 * button therefore keeps only the menu name and index, and looks up its action when it is clicked.
 * Captions are dark cyan at rest and dark magenta under the pointer: ToolButtonHover sets the
 * colour from the window's event filter, and a pointer-gone watch puts back the idle colour when
 * no Leave arrives.
 */
#include "shell/ToolWindowParts.h"

#include "platform/FontSettings.h"
#include "platform/Prompts.h"
#include "platform/RunTimeError.h"
#include "platform/Screen.h"
#include "shell/Dispatcher.h"
#include "shell/Help.h"
#include "shell/RunState.h"
#include "shell/SharedDialogs.h"

#include <QAction>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <algorithm>

namespace qb {

namespace {

const QColor kCaptionHover(128, 0, 128); // dark magenta
const QColor kCaptionIdle(0, 128, 128);  // dark cyan

void SetCaptionColour(QPushButton* button, const QColor& colour) {
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, colour);
    button->setPalette(palette);
}

// Watches a button and its window for the ways the pointer leaves a button without a Leave: Qt sends none
// to a window that a modal window blocks, nor to a hidden or disabled one.
class PointerGoneWatch final : public QObject {
public:
    // The watch is parented to the button, so Qt deletes it along with the button.
    PointerGoneWatch(QWidget* button, std::function<void()> gone)
        : QObject(button), button_(button), gone_(std::move(gone)) {
        button->installEventFilter(this);
        // The watch also listens to the button's window, unless the button is itself a window.
        if (QWidget* window = button->window(); window != button)
            window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        // On the button, a hide or a change to disabled counts as the pointer gone. On its window,
        // being blocked by a modal window or being hidden counts.
        const bool gone = watched == button_ ? type == QEvent::Hide ||
                                                   (type == QEvent::EnabledChange && !button_->isEnabled())
                                             : type == QEvent::WindowBlocked || type == QEvent::Hide;
        if (gone)
            gone_();
        // Returning false lets every event go on to its target unchanged.
        return false;
    }

private:
    QWidget* button_;
    std::function<void()> gone_;
};

} // namespace

void WhenPointerGone(QWidget* button, std::function<void()> gone) {
    // Ownership passes to button through the QObject parent, so the watch lasts as long as the
    // button does.
    new PointerGoneWatch(button, std::move(gone));
}

QMenu* AddNumberedMenu(QMainWindow* window, const NumberedMenu& m) {
    QMenu* menu = window->menuBar()->addMenu(m.title);
    menu->setObjectName(m.name);
    int index = 0;
    for (const char* caption : m.items) {
        // Every entry takes the next index, separators included. With items {"Open", nullptr,
        // "Close"} the actions are named "name(0)" and "name(2)", and index 1 finds nothing.
        const int i = index++;
        if (!caption) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(caption);
        action->setObjectName(QString("%1(%2)").arg(m.name).arg(i));
        action->setProperty(kHelpTopicProperty, m.helpTopic);
        action->setShortcutContext(Qt::WindowShortcut);
        // The lambda copies clicked and i. Giving window as the context ends the connection when
        // the window is destroyed.
        QObject::connect(action, &QAction::triggered, window, [clicked = m.clicked, i] { clicked(i); });
    }
    return menu;
}

QAction* NumberedMenuItem(const QObject* window, const QString& menu, int index) {
    // The search covers every descendant of window by object name.
    return window->findChild<QAction*>(QString("%1(%2)").arg(menu).arg(index));
}

std::vector<QPushButton*> BuildToolButtons(QWidget* strip, std::span<const ToolButtonDef> defs,
                                           QWidget* window) {
    std::vector<QPushButton*> buttons;
    // Buttons start 60 twips in from the strip's left edge and sit 60 twips down.
    int left = TwipsToPixelsX(60);
    for (const ToolButtonDef& def : defs) {
        auto* button = new QPushButton(def.caption, strip);
        button->setObjectName(QString("cmdTB(%1)").arg(buttons.size()));
        button->setToolTip(def.tip);
        button->setFocusPolicy(Qt::NoFocus);
        // A caption wider than the design's button widens it rather than being cut.
        const int width = std::max(TwipsToPixelsX(690), button->fontMetrics().horizontalAdvance(def.caption) +
                                                            TwipsToPixelsX(120));
        button->setGeometry(left, TwipsToPixelsY(60), width, TwipsToPixelsY(540));
        // The next button starts after this one's actual width plus a 10-twip gap, so a widened
        // button pushes the rest to the right.
        left += width + TwipsToPixelsX(10);
        SetCaptionColour(button, kCaptionIdle);
        // The window's own event filter receives this button's Enter and Leave and passes them to
        // ToolButtonHover.
        button->installEventFilter(window);
        WhenPointerGone(button, [button] { SetCaptionColour(button, kCaptionIdle); });
        // def is captured by value. If no menu item has that name and index, the click does
        // nothing.
        QObject::connect(button, &QPushButton::clicked, window, [window, def] {
            if (QAction* item = NumberedMenuItem(window, def.menu, def.item))
                item->trigger();
        });
        buttons.push_back(button);
    }
    return buttons;
}

QPushButton* ToolButtonHover(QObject* watched, QEvent* event) {
    // Only Enter and Leave on a QPushButton are handled; any other event or object gives nullptr
    // and leaves colours alone.
    if (event->type() != QEvent::Enter && event->type() != QEvent::Leave)
        return nullptr;
    auto* button = qobject_cast<QPushButton*>(watched);
    if (!button)
        return nullptr;
    const bool entered = event->type() == QEvent::Enter;
    SetCaptionColour(button, entered ? kCaptionHover : kCaptionIdle);
    return entered ? button : nullptr;
}

bool RunReported(const std::function<void()>& body) {
    try {
        body();
    } catch (const RunTimeError& e) {
        // The error is recorded in the run state before any window is shown.
        Rs().RecordError(e.number(), e.description());
        // The pointer is put back to the default, whatever shape the command left it in.
        SetPointer(Pointer::Default);
        // A Cancel counts as success: nothing is shown and the result is true.
        if (e.number() == kErrCancel)
            return true;
        ShowErrorRecovery();
        return false;
    }
    return true;
}

QAction* ShortcutActionOf(const QWidget* window, const QKeyEvent* key) {
    // The pressed keys become a sequence and are compared with each action's shortcut. The first
    // match in findChildren order wins.
    const QKeySequence pressed(key->keyCombination());
    for (QAction* action : window->findChildren<QAction*>())
        if (!action->shortcut().isEmpty() && action->shortcut() == pressed)
            return action;
    return nullptr;
}

void ChooseBoxFont(QWidget* box, const QString& section) {
    RunState& rs = Rs();
    const FontOptionsChoice options = ShowFontOptions();
    // A Cancel in the options dialog sets giCancel to 1. The flag is reset before returning, and
    // neither the font dialog nor the box is touched.
    if (rs.giCancel == 1) {
        rs.giCancel = 0;
        return;
    }
    // Of the options' font families, fixed width is the one the desktop font dialog can restrict itself to;
    // every font it offers is a screen font, and it has no list of symbol fonts to leave out.
    FontDialogRequest request;
    request.initial = ShownFont(box->font());
    request.fixedPitchOnly = options.fixedFontsOnly;
    const QFont chosen = Prompt().ChooseFont(request);
    box->setFont(chosen);
    if (options.saveSetting)
        SaveFontSetting(section, chosen);
}

} // namespace qb
