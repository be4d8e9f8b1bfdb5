#include "shell/MainFace.h"

#include "platform/Clock.h"
#include "platform/Routines.h"
#include "shell/Dispatcher.h"
#include "shell/ProgressWindow.h"
#include "shell/RunState.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTime>
#include <QWidget>
#include <QWindow>

namespace qb {

namespace {
MainFace* gMain = nullptr;
QPointer<QWidget> gLastOverMain; // the window last given the main window as its owner

// A window the program shows over the main window: a dialog or tool window without a parent widget (one
// with a parent belongs to it already). The main window and the windows that stand in for it are plain
// windows; menus, tooltips and the splash are none of these.
bool ShownOverMainWindow(const QWidget* w) {
    if (!w->isWindow() || w->parentWidget())
        return false;
    const Qt::WindowType type = w->windowType();
    return type == Qt::Dialog || type == Qt::Tool || type == Qt::Sheet;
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
    } else if (QWidget* active = QApplication::activeWindow(); active && active != window) {
        owner = active->windowHandle();
    }
    if (owner && owner != handle)
        handle->setTransientParent(owner);
}

class WindowOwning : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Sent before the window system shows the window, so that it is owned from its first appearance.
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (ShownOverMainWindow(w))
                GiveOwner(w);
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
    }
}
MainFace* Main() {
    return gMain;
}

QWidget* WindowOverMainWindow() {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (gLastOverMain && gLastOverMain->isVisible())
        return gLastOverMain.data();
    if (!gMain)
        return nullptr;
    const QWindow* main = gMain->Widget()->windowHandle();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowHandle() && main && w->windowHandle()->transientParent() == main)
            return w;
    return nullptr;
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
