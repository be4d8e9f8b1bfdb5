/*
 * Converts twips to pixels using the primary screen's logical DPI, and sets the mouse pointer.
 * Both check first that a GUI application exists, so a run without one gets 15 twips per pixel and
 * no cursor change.
 */
#include "widgets/Screen.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace qb {

namespace {
Pointer gPointer = Pointer::Default;

int TwipsPerPixel(bool horizontal) {
    const QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                ? QGuiApplication::primaryScreen()
                                : nullptr;
    const qreal dpi =
        screen ? (horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY()) : 96.0;
    // At 96 dpi, 1440/96 gives 15; at 120 dpi it gives 12. A zero DPI, or a DPI so high that
    // rounding gives 0, falls back to 15.
    const int tpp = dpi > 0 ? qRound(1440.0 / dpi) : 15;
    return tpp > 0 ? tpp : 15;
}
} // namespace

int TwipsPerPixelX() {
    return TwipsPerPixel(true);
}
int TwipsPerPixelY() {
    return TwipsPerPixel(false);
}

void SetPointer(Pointer p) {
    if (p == gPointer)
        return;
    gPointer = p;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    // The early return on an unchanged pointer keeps repeated hourglass calls from stacking.
    // Default pops every override cursor, including ones not set here.
    if (p == Pointer::Hourglass)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
}

} // namespace qb
