/*
 * Paints a framed panel that shows either a caption or, in flood mode, a left-to-right progress
 * fill with its percentage. Each setter stores its value and asks for a repaint, and paintEvent
 * draws the frame first and then one of the two contents.
 */
#include "platform/Panel3D.h"

#include <QPainter>

namespace qb {

Panel3D::Panel3D(QWidget* parent, Bevel bevel) : QFrame(parent) {
    switch (bevel) {
    case Bevel::Inset:
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        break;
    case Bevel::Raised:
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        break;
    case Bevel::None:
        setFrameStyle(QFrame::NoFrame);
        break;
    }
    setLineWidth(1);
}

void Panel3D::setCaption(const QString& caption) {
    if (caption == caption_)
        return;
    caption_ = caption;
    update();
}

void Panel3D::setAlignment(Qt::Alignment a) {
    align_ = a;
    update();
}

void Panel3D::setFloodMode(bool on) {
    flood_ = on;
    update();
}

void Panel3D::setFloodPercent(int percent) {
    // Clamped before the comparison, so setting 150 while 100 is held repaints nothing.
    percent = percent < 0 ? 0 : percent > 100 ? 100 : percent;
    if (percent == percent_)
        return;
    percent_ = percent;
    update();
}

QSize Panel3D::sizeHint() const {
    const QFontMetrics fm(font());
    // The caption's width plus 8 pixels by the font's height plus 6.
    return QSize(fm.horizontalAdvance(caption_) + 8, fm.height() + 6);
}

void Panel3D::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter p(this);
    const QRect inner = contentsRect().adjusted(2, 0, -2, 0);
    if (flood_) {
        QRect filled = contentsRect();
        // Integer division: a 201-pixel-wide area at 50 percent fills 100 pixels.
        filled.setWidth(contentsRect().width() * percent_ / 100);
        p.fillRect(filled, QColor(0, 0, 128));
        // The text is drawn twice, first in the window text colour across the whole area and then
        // in white clipped to the filled part, so the digits over the fill read white.
        const QString text = QString::number(percent_) + "%";
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(contentsRect(), Qt::AlignCenter, text);
        p.setClipRect(filled);
        p.setPen(Qt::white);
        p.drawText(contentsRect(), Qt::AlignCenter, text);
        return;
    }
    // A disabled panel takes the Disabled group's text colour.
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawText(inner, static_cast<int>(align_), caption_);
}

} // namespace qb
