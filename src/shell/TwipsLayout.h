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
// A label never cuts its caption short: it grows to the right when the face is wider than the design's.
inline void FitCaptionWidth(QWidget* w) {
    if (w->sizeHint().width() > w->width())
        w->resize(w->sizeHint().width(), w->height());
}
// The windows were laid out in twips for an 8-point face; larger text would not fit their controls.
inline constexpr qreal kDesignPointSize = 8;
inline void UseDesignFont(QWidget* w) {
    QFont f = w->font();
    f.setPointSizeF(kDesignPointSize);
    w->setFont(f);
}

} // namespace qb
