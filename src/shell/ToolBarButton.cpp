/*
 * Draws the tool-bar pictures and the program icon in code, on transparent antialiased pixmaps,
 * and defines the tool-bar button and the clickable panel. A ToolBarButton renders both faces of
 * its glyph once, at construction, and ShowFace swaps between them together with the matching
 * caption colour. The button emits MouseEnter and MouseExit from Qt's enter and leave events, but
 * it does not change its own face on those events; that is left to whoever listens to the signals.
 * MouseExit is also sent when the watch set up by WhenPointerGone reports that the pointer left
 * without a leave event.
 */
#include "shell/ToolBarButton.h"

#include "shell/ToolWindowParts.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace qb {

namespace {
// Side of the square face pixmap in pixels. Every glyph coordinate below is laid out on this 24 by
// 24 canvas, and the constructor sizes the icon to match.
constexpr int kFaceSize = 24;

// ink draws outlines and fill fills closed shapes. Several cases change the pen or brush partway
// through, and that change holds only for the rest of that case.
void DrawGlyph(QPainter& p, Glyph glyph, const QColor& ink, const QColor& fill) {
    p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    switch (glyph) {
    case Glyph::Funnel: {
        // The rim runs from x 3 to 21 at y 4, then narrows to a stem 4 pixels wide that ends at y
        // 22.
        const QPolygonF funnel({{3, 4}, {21, 4}, {14, 12}, {14, 20}, {10, 22}, {10, 12}});
        p.drawPolygon(funnel);
        break;
    }
    case Glyph::Lens:
        p.drawEllipse(QRectF(3, 3, 12, 12));
        // The handle uses a pen twice as thick, from the lens's lower right edge out to the
        // corner.
        p.setPen(QPen(ink, 3.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(14, 14), QPointF(21, 21));
        break;
    case Glyph::Page:
        p.drawRect(QRectF(5, 2.5, 14, 19));
        // Text lines are drawn at y 7, 10, 13 and 16; the loop stops once y reaches 19.
        for (int y = 7; y <= 17; y += 3)
            p.drawLine(QPointF(8, y), QPointF(16, y));
        break;
    case Glyph::Viewer:
        p.drawEllipse(QRectF(2, 6, 20, 12));
        p.setBrush(ink);
        p.drawEllipse(QRectF(9, 9, 6, 6));
        break;
    case Glyph::Terminal:
        // The terminal keeps its own dark screen and light prompt whichever face is drawn.
        p.setBrush(QColor(32, 32, 32));
        p.drawRect(QRectF(2.5, 4, 19, 16));
        p.setPen(QPen(QColor(230, 230, 230), 1.6));
        p.drawPolyline(QPolygonF({{6, 9}, {9, 12}, {6, 15}}));
        p.drawLine(QPointF(11, 15), QPointF(17, 15));
        break;
    case Glyph::Gear: {
        QPainterPath teeth;
        // Eight teeth, one every 45 degrees. Each is a circle of radius 2.4 whose centre lies 8
        // pixels from the middle, so it spans radii 5.6 to 10.4. The body circle of radius 7,
        // drawn after them, covers their inner parts, and the white hub leaves a hole.
        for (int i = 0; i < 8; ++i) {
            const qreal a = qDegreesToRadians(45.0 * i);
            teeth.addEllipse(QPointF(12 + 8 * qCos(a), 12 + 8 * qSin(a)), 2.4, 2.4);
        }
        p.drawPath(teeth);
        p.drawEllipse(QPointF(12, 12), 7, 7);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(12, 12), 2.5, 2.5);
        break;
    }
    case Glyph::Help: {
        p.drawEllipse(QRectF(2.5, 2.5, 19, 19));
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(15);
        p.setFont(f);
        // A plain ink pen replaces the outline pen, so the question mark is drawn in the ink
        // colour.
        p.setPen(ink);
        p.drawText(QRectF(2.5, 2.5, 19, 19), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    case Glyph::Exit:
        p.drawRect(QRectF(3, 3, 11, 18));
        p.setPen(QPen(ink, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(9, 12), QPointF(21, 12));
        p.drawPolyline(QPolygonF({{17, 8}, {21, 12}, {17, 16}}));
        break;
    }
}
} // namespace

QIcon ToolFace(Glyph glyph, bool down) {
    QPixmap pixmap(kFaceSize, kFaceSize);
    // The pixmap is cleared to transparent so only the glyph shows over the button's own
    // background.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Each face pairs its text colour as ink with a pale fill: a magenta tint for the down face, a
    // cyan tint for the up face.
    if (down)
        DrawGlyph(p, glyph, ToolBarButton::DownTextColour(), QColor(236, 214, 236));
    else
        DrawGlyph(p, glyph, ToolBarButton::UpTextColour(), QColor(214, 236, 236));
    // Painting ends before the pixmap is handed to QIcon, so the icon gets the finished picture.
    p.end();
    return QIcon(pixmap);
}

QIcon ProgramIcon() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // A closed book with a quill across it.
    p.setPen(QPen(QColor(0, 0, 96), 1.5));
    p.setBrush(QColor(0, 0, 128));
    p.drawRoundedRect(QRectF(5, 4, 20, 25), 2, 2);
    p.setBrush(QColor(240, 240, 224));
    p.drawRect(QRectF(8, 26, 17, 3));
    p.setPen(QPen(QColor(128, 0, 128), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(29, 2), QPointF(12, 22));
    p.setPen(QPen(QColor(0, 128, 128), 1.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(27, 3), QPointF(20, 5));
    p.drawLine(QPointF(27, 3), QPointF(25, 10));
    p.end();
    return QIcon(pixmap);
}

ToolBarButton::ToolBarButton(const QString& caption, const QString& hint, Glyph glyph, QWidget* parent)
    : QToolButton(parent), hint_(hint), up_(ToolFace(glyph, false)), downFace_(ToolFace(glyph, true)) {
    setText(caption);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setIconSize(QSize(kFaceSize, kFaceSize));
    setAutoRaise(false);
    // The button takes focus from Tab only, not from a mouse click.
    setFocusPolicy(Qt::TabFocus);
    QFont f = font();
    f.setPointSizeF(7.5);
    setFont(f);
    // The constructor starts on the up face so the caption palette is set before the first show.
    ShowFace(false);
    // Qt sends no leave when the window is blocked or the button is hidden or disabled. The watch
    // reports those cases, and MouseExit goes out then only while the down face is showing.
    WhenPointerGone(this, [this] {
        if (down_)
            emit MouseExit();
    });
}

void ToolBarButton::ShowFace(bool down) {
    down_ = down;
    setIcon(down ? downFace_ : up_);
    QPalette pal = palette();
    // Only the enabled faces: a disabled button keeps the style's grey.
    for (auto group : {QPalette::Active, QPalette::Inactive})
        pal.setColor(group, QPalette::ButtonText, down ? DownTextColour() : UpTextColour());
    setPalette(pal);
}

void ToolBarButton::enterEvent(QEnterEvent* event) {
    QToolButton::enterEvent(event);
    // The base handler runs first; listeners then hear of the entry.
    emit MouseEnter();
}

void ToolBarButton::leaveEvent(QEvent* event) {
    QToolButton::leaveEvent(event);
    emit MouseExit();
}

void ClickPanel::mouseReleaseEvent(QMouseEvent* event) {
    // A release counts as a click only for the left button and only inside the panel. A press that
    // is dragged off the panel before release emits nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    // The base class still receives every release, clicked or not.
    Panel3D::mouseReleaseEvent(event);
}

} // namespace qb
