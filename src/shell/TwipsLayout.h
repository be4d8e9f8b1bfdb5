#pragma once
// Places a control by its design numbers in twips.
#include "platform/Screen.h"

#include <QWidget>

namespace qb {

inline void PlaceTwips(QWidget* w, qint64 left, qint64 top, qint64 width, qint64 height) {
    w->setGeometry(TwipsToPixelsX(left), TwipsToPixelsY(top), TwipsToPixelsX(width), TwipsToPixelsY(height));
}
inline void SetClientTwips(QWidget* w, qint64 width, qint64 height) {
    w->setFixedSize(TwipsToPixelsX(width), TwipsToPixelsY(height));
}

} // namespace qb
