#pragma once
// Twips (1440 per inch) to pixels and back, and the mouse pointer.
#include <QtGlobal>

namespace qb {

int TwipsPerPixelX();
int TwipsPerPixelY();
inline int TwipsToPixelsX(qint64 twips) {
    return static_cast<int>(twips / TwipsPerPixelX());
}
inline int TwipsToPixelsY(qint64 twips) {
    return static_cast<int>(twips / TwipsPerPixelY());
}
inline qint64 PixelsToTwipsX(int px) {
    return static_cast<qint64>(px) * TwipsPerPixelX();
}
inline qint64 PixelsToTwipsY(int px) {
    return static_cast<qint64>(px) * TwipsPerPixelY();
}

enum class Pointer { Default, Hourglass };
void SetPointer(Pointer p);

} // namespace qb
