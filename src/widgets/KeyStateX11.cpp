// The lock keys' states from the X11 keyboard indicators ("Caps Lock", "Num Lock", "Scroll Lock").
#include "widgets/KeyState.h"

#ifdef QB_HAVE_X11
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
// Xlib last: its macros clash with Qt's names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace qb {

namespace {
class X11KeyStateSource : public KeyStateSource {
public:
    explicit X11KeyStateSource(Display* display) : display_(display) {}
    std::optional<bool> LockState(LockKey key) override {
        // Insert has no keyboard indicator, so it maps to no name and reads as not known.
        const char* name = key == LockKey::CapsLock     ? "Caps Lock"
                           : key == LockKey::NumLock    ? "Num Lock"
                           : key == LockKey::ScrollLock ? "Scroll Lock"
                                                        : nullptr;
        if (!name)
            return std::nullopt;
        // With True the atom is only looked up, never created: a name the server has never seen
        // gives 0, and then the state is not known.
        const Atom atom = XInternAtom(display_, name, True);
        if (atom == 0)
            return std::nullopt;
        int state = 0;
        // This fails where the display has no indicator of that name. When it succeeds, state is
        // non-zero while the light is lit.
        if (!XkbGetNamedIndicator(display_, atom, nullptr, &state, nullptr, nullptr))
            return std::nullopt;
        return state != 0;
    }

private:
    // The display belongs to the application's connection; this source never closes it.
    Display* display_;
};
} // namespace

std::unique_ptr<KeyStateSource> MakeX11KeyStateSource() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // Without a GUI application there is no display. A null return lets MakeSystemKeyStateSource
    // fall back to its source that knows nothing.
    if (!app)
        return nullptr;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return nullptr;
    return std::make_unique<X11KeyStateSource>(display);
}

} // namespace qb
#endif
