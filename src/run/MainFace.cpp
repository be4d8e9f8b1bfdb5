#include "run/MainFace.h"

#include "platform/Clock.h"
#include "platform/Routines.h"
#include "run/Dispatcher.h"
#include "run/Placement.h"
#include "run/ProgressWindow.h"
#include "run/RunState.h"
#include "widgets/FormParts.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QTime>
#include <QWidget>
#include <QWindow>
#include <functional>

namespace qb {

namespace {
MainFace* gMain = nullptr;
QPointer<QWidget> gLastOverMain; // the window last given the main window as its owner
QPointer<QWidget> gLastStandIn;  // the plain window last activated while the main window was hidden

// A window the program shows over the main window: a dialog or tool window without a parent widget (one
// with a parent belongs to it already). The main window and the windows that stand in for it are plain
// windows; menus, tooltips and the splash are none of these.
bool ShownOverMainWindow(const QWidget* w) {
    if (!w->isWindow() || w->parentWidget())
        return false;
    const Qt::WindowType type = w->windowType();
    return type == Qt::Dialog || type == Qt::Tool || type == Qt::Sheet;
}

// The main window, or a window that stands in for it (the sifter, the viewer): a plain top-level window.
bool PlainWindow(const QWidget* w) {
    return w->isWindow() && !w->parentWidget() && w->windowType() == Qt::Window;
}

// The shown window that stands in for the hidden main window: the one last activated, else any.
QWidget* ShownStandIn() {
    if (gLastStandIn && gLastStandIn->isVisible())
        return gLastStandIn.data();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && PlainWindow(w) && w != gMain->Widget())
            return w;
    return nullptr;
}

// Gives window its owner as it is shown: the main window while that is shown; else the window that owns it
// already while that is shown (a window placed over the sifter); else the window the user works in.
void GiveOwner(QWidget* window) {
    QWindow* handle = window->windowHandle();
    if (!gMain || !handle)
        return;
    QWidget* main = gMain->Widget();
    QWindow* owner = nullptr;
    if (main->isVisible()) {
        main->winId(); // its native window, so that it can own another
        owner = main->windowHandle();
        gLastOverMain = window;
    } else if (handle->transientParent() && handle->transientParent()->isVisible()) {
        return;
    } else if (QWidget* active = QApplication::activeWindow();
               active && active != window && active->isVisible()) {
        owner = active->windowHandle();
    } else if (QWidget* standIn = ShownStandIn(); standIn && standIn != window) {
        // No window is active (the one that was has just been hidden, a run's progress window): the
        // window that stands in for the main window is the one the user works in.
        owner = standIn->windowHandle();
    }
    if (owner && owner != handle)
        handle->setTransientParent(owner);
}

class WindowOwning : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::Show:
            // Sent before the window system shows the window, so that it is owned from its first appearance,
            // and comes up wholly on its screen however short that is.
            if (ShownOverMainWindow(w))
                GiveOwner(w);
            if (ShownOverMainWindow(w) || PlainWindow(w))
                FitOnScreen(w);
            break;
        case QEvent::WindowActivate:
            // The main window hands on by itself (not while the program shuts down).
            if (PlainWindow(w) && gMain && w != gMain->Widget()) {
                if (!gMain->Widget()->isVisible())
                    gLastStandIn = w;
                HandOnToHolder(w);
            }
            break;
        case QEvent::Resize: {
            // A shown window that grows (its text longer, its boxes wider) stays on its screen.
            const auto* resize = static_cast<QResizeEvent*>(event);
            if (ShownOverMainWindow(w) && w->isVisible() &&
                (resize->size().width() > resize->oldSize().width() ||
                 resize->size().height() > resize->oldSize().height()))
                KeepGrownWindowOnScreen(w, resize->oldSize());
            break;
        }
        case QEvent::FocusIn:
            // The toolkit marks the focus only once a key has been pressed in the window; a button given
            // the focus as its window opens (or as a run ends) shows what Return and Space will press.
            if (qobject_cast<QPushButton*>(w) &&
                static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason &&
                !w->window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
                w->window()->setAttribute(Qt::WA_KeyboardFocusChange);
                w->update();
            }
            break;
        default:
            break;
        }
        return false;
    }
};
} // namespace

void SetMainFace(MainFace* face) {
    gMain = face;
    static WindowOwning* owning = nullptr;
    if (face && !owning && QCoreApplication::instance()) {
        owning = new WindowOwning(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(owning);
        UseFocusMarkStyle();
    }
}
MainFace* Main() {
    return gMain;
}

namespace {
// A shown window that held owns (its transient child), the first that holding accepts.
QWidget* ShownWindowOwnedBy(const QWidget* held, const std::function<bool(const QWidget*)>& holding) {
    const QWindow* owner = held->windowHandle();
    if (!owner)
        return nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != held && w->isVisible() && w->windowHandle() &&
            w->windowHandle()->transientParent() == owner && holding(w))
            return w;
    return nullptr;
}
} // namespace

QWidget* WindowOverMainWindow() {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (gLastOverMain && gLastOverMain->isVisible())
        return gLastOverMain.data();
    if (!gMain)
        return nullptr;
    return ShownWindowOwnedBy(gMain->Widget(), [](const QWidget*) { return true; });
}

bool HandOnToHolder(QWidget* held) {
    if (!held)
        return false;
    QWidget* holder = nullptr;
    if (!held->isEnabled())
        holder = gMain && held == gMain->Widget()
                     ? WindowOverMainWindow()
                     : ShownWindowOwnedBy(held, [](const QWidget*) { return true; });
    else
        holder =
            ShownWindowOwnedBy(held, [](const QWidget* w) { return w->property(kHoldsItsOwner).toBool(); });
    if (!holder || holder == held)
        return false;
    holder->raise();
    holder->activateWindow();
    return true;
}

void EnableMainWindow(bool enabled) {
    if (!gMain)
        return;
    QWidget* w = gMain->Widget();
    w->setEnabled(enabled);
    if (enabled && w->isVisible()) {
        w->activateWindow();
        w->setFocus();
    }
    if (enabled)
        MainWindowHandedBack();
}

void MainWindowHandedBack() {
    // Never while a run is under way: its progress window is reset only once the command is over.
    if (CommandRunning() || !gMain)
        return;
    const QWidget* w = gMain->Widget();
    if (!w->isVisible() || !w->isEnabled())
        return;
    ResetProgressWindows();
}

namespace {
// Empties the status hint when the window that showed it is hidden.
class HintWatch : public QObject {
public:
    void Watch(QWidget* window) {
        if (window_ == window)
            return;
        if (window_)
            window_->removeEventFilter(this);
        window_ = window;
        if (window)
            window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide && watched == window_.data()) {
            Watch(nullptr);
            SetMainPanel(MainFace::Panel::StatusMsg, "");
        }
        return false;
    }

private:
    QPointer<QWidget> window_;
};
} // namespace

void SetStatusHint(const QWidget* from, const QString& text) {
    static auto* watch = new HintWatch; // lives as long as the program
    SetMainPanel(MainFace::Panel::StatusMsg, text);
    QWidget* window = from && !text.isEmpty() ? from->window() : nullptr;
    watch->Watch(gMain && window != gMain->Widget() ? window : nullptr);
}

void SetMainPanel(MainFace::Panel panel, const QString& text) {
    if (gMain)
        gMain->SetPanelText(panel, text);
}

void ClearStatusPanels() {
    for (auto p : {MainFace::Panel::StartTime, MainFace::Panel::FinishTime, MainFace::Panel::Elapsed,
                   MainFace::Panel::FileSize, MainFace::Panel::FileLines})
        SetMainPanel(p, "");
}

QString TimeOfDayText() {
    return ClockText(CurrentTimeOfDay());
}

void ShowElapsedTime() {
    RunState& rs = Rs();
    // The panels hold the time of day as the tools wrote it; read back as "hh:mm:ss".
    auto reformat = [](const QString& text) {
        const QString t = text.trimmed();
        QTime time = QTime::fromString(t, "H:m:s");
        if (!time.isValid())
            time = QTime::fromString(t, "H:m");
        return time.isValid() ? ClockText(time).toStdString() : t.toStdString();
    };
    rs.gsStartTime = reformat(gMain ? gMain->PanelText(MainFace::Panel::StartTime) : QString());
    rs.glStartSecs = Time2Num(rs.gsStartTime);
    rs.gsFinishTime = reformat(gMain ? gMain->PanelText(MainFace::Panel::FinishTime) : QString());
    rs.glFinishSecs = Time2Num(rs.gsFinishTime);
    if (rs.glStartSecs < 0 || rs.glFinishSecs < 0) {
        // A panel without a time (cleared by a Cancel): no elapsed time rather than a wrong one.
        rs.glElapsedSecs = 0;
        SetMainPanel(MainFace::Panel::Elapsed, "");
        return;
    }
    rs.glElapsedSecs = rs.glFinishSecs - rs.glStartSecs;
    // A run that crosses midnight finishes "before" it started.
    if (rs.glElapsedSecs < 0)
        rs.glElapsedSecs += 24 * 60 * 60;
    SetMainPanel(MainFace::Panel::Elapsed, QString::fromStdString(Num2Time(rs.glElapsedSecs)));
}

} // namespace qb
