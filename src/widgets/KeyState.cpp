#include "widgets/KeyState.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWindow>

namespace qb {

namespace {

class NoKeyStateSource : public KeyStateSource {
public:
    std::optional<bool> LockState(LockKey) override { return std::nullopt; }
};

bool IsLockKey(int key) {
    return key == Qt::Key_CapsLock || key == Qt::Key_NumLock || key == Qt::Key_ScrollLock;
}

} // namespace

#ifdef QB_HAVE_X11
// KeyStateX11.cpp: kept apart because Xlib's macros (KeyPress, None, Bool, ...) clash with Qt's names.
std::unique_ptr<KeyStateSource> MakeX11KeyStateSource();
#endif

std::unique_ptr<KeyStateSource> MakeSystemKeyStateSource() {
#ifdef QB_HAVE_X11
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        if (auto source = MakeX11KeyStateSource())
            return source;
#endif
    return std::make_unique<NoKeyStateSource>();
}

KeyStateMonitor::KeyStateMonitor(QObject* parent) : QObject(parent), source_(MakeSystemKeyStateSource()) {
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
    Poll();
}

KeyStateMonitor::~KeyStateMonitor() = default;

QString KeyStateMonitor::Tag(LockKey key) {
    switch (key) {
    case LockKey::Insert:
        return QStringLiteral("INS");
    case LockKey::CapsLock:
        return QStringLiteral("CAPS");
    case LockKey::NumLock:
        return QStringLiteral("NUM");
    case LockKey::ScrollLock:
        break;
    }
    return QStringLiteral("SCRL");
}

void KeyStateMonitor::SetSource(std::unique_ptr<KeyStateSource> source) {
    source_ = source ? std::move(source) : std::make_unique<NoKeyStateSource>();
    Poll();
}

void KeyStateMonitor::Poll() {
    for (LockKey key : {LockKey::CapsLock, LockKey::NumLock, LockKey::ScrollLock})
        Set(key, source_->LockState(key).value_or(false));
}

void KeyStateMonitor::Set(LockKey key, bool on) {
    const int i = static_cast<int>(key);
    if (on_[i] == on)
        return;
    on_[i] = on;
    emit Changed(i);
}

bool KeyStateMonitor::eventFilter(QObject* watched, QEvent* event) {
    // A key event reaches the application's filters once for its window and again for every widget it
    // passes on its way to the focus; the window's copy is the one counted.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
        watched->isWindowType()) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (key->key() == Qt::Key_Insert && event->type() == QEvent::KeyPress && !key->isAutoRepeat())
            Set(LockKey::Insert, !IsOn(LockKey::Insert));
        else if (IsLockKey(key->key()))
            // The server updates its indicators as it delivers the key: read them once the event is done.
            QTimer::singleShot(0, this, &KeyStateMonitor::Poll);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qb
