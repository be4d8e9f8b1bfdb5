/*
 * Paints every tool-bar glyph and the program's icon with QPainter into transparent pixmaps, then
 * wraps them as QIcons. ToolFace calls FacePixmap, which picks an Ink by the down flag and hands
 * it to DrawGlyph. DrawGlyph switches on the Glyph and draws on the 24 x 24 grid, mostly through
 * small helpers that set the painter's pen and brush and leave them changed. Only Arrowhead and
 * Text save and restore the painter, so each case sets the pen and brush it needs before drawing.
 * ProgramIcon draws one 32-unit design scaled to six sizes.
 */
#include "run/ToolFaces.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>

namespace qb {

namespace {

// Glyphs are drawn on a 24 x 24 grid.
struct Ink {
    QColor line; // the caption's colour
    // Used as the brush of closed shapes; FacePixmap passes one wash for the up face and another
    // for the down face.
    QColor fill; // a light wash of it
};

// Glyph outlines take their pen from here, with round caps and joins; the default 1.6 is the pen
// DrawGlyph sets before every glyph.
QPen Stroke(const QColor& colour, qreal width = 1.6) {
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void Arrowhead(QPainter& p, QPointF tip, qreal angleDegrees, const Ink& ink, qreal size = 4.5) {
    // A filled head whose tip points along angleDegrees (0: right, 90: down).
    const qreal a = qDegreesToRadians(angleDegrees);
    // back is the centre of the head's base, size units behind the tip against the direction:
    // angle 0, tip (22.5, 16), size 4.5 gives back (18, 16).
    const QPointF back(tip.x() - size * qCos(a), tip.y() - size * qSin(a));
    // The perpendicular to the direction, 0.75 of size long: at angle 0 it is (0, 3.375), so the
    // base corners are (18, 12.625) and (18, 19.375).
    const QPointF side(size * 0.75 * -qSin(a), size * 0.75 * qCos(a));
    // Saving keeps the caller's pen and brush, so a path drawn with NoBrush before the head stays
    // unfilled after it.
    p.save();
    p.setPen(Stroke(ink.line, 1.0));
    p.setBrush(ink.line);
    p.drawPolygon(QPolygonF({tip, back + side, back - side}));
    p.restore();
}

void Arrow(QPainter& p, QPointF from, QPointF to, const Ink& ink, qreal width = 2.0) {
    // Degrees from atan2 with y growing downward, the convention Arrowhead takes (90 points down).
    const qreal angle = qRadiansToDegrees(qAtan2(to.y() - from.y(), to.x() - from.x()));
    const qreal a = qDegreesToRadians(angle);
    p.setPen(Stroke(ink.line, width));
    // The shaft stops 3 units short of the tip so its round cap stays inside the head: from (17.5,
    // 12) to (17.5, 2.5) the angle is -90, the shaft ends at y 5.5, and the head spans y 2.5 to 7.
    p.drawLine(from, QPointF(to.x() - 3 * qCos(a), to.y() - 3 * qSin(a)));
    Arrowhead(p, to, angle, ink);
}

// Centres text in box at a pixel size, bold unless told otherwise; the painter is saved and
// restored so the font and pen do not leak into the glyph.
void Text(QPainter& p, const QRectF& box, const QString& text, const QColor& colour, int pixels,
          bool bold = true) {
    QFont f = p.font();
    f.setBold(bold);
    f.setPixelSize(pixels);
    // A condensed stretch narrows the letters where the font offers one, which helps the
    // three-letter funnel tags fit their label.
    f.setStretch(QFont::Condensed);
    f.setHintingPreference(QFont::PreferFullHinting);
    p.save();
    p.setFont(f);
    p.setPen(colour);
    p.drawText(box, Qt::AlignCenter, text);
    p.restore();
}

// A page with a folded corner.
void Sheet(QPainter& p, const QRectF& r, const Ink& ink, bool lines) {
    // The corner cut off the top right, in grid units.
    const qreal fold = 4;
    p.setPen(Stroke(ink.line, 1.4));
    p.setBrush(Qt::white);
    // Five corners: the page's outline with its top-right corner cut diagonally.
    p.drawPolygon(QPolygonF({r.topLeft(), QPointF(r.right() - fold, r.top()),
                             QPointF(r.right(), r.top() + fold), r.bottomRight(), r.bottomLeft()}));
    // The crease: down from the cut's top end, then across to its lower end.
    p.drawPolyline(QPolygonF({QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold),
                              QPointF(r.right(), r.top() + fold)}));
    if (lines) {
        p.setPen(Stroke(ink.line, 1.0));
        // Ruled lines every 3 units from 5 below the top, stopping 2.5 above the bottom: for
        // Copy's first sheet (top 2.5, bottom 17.5) they fall at 7.5, 10.5 and 13.5.
        for (qreal y = r.top() + 5; y <= r.bottom() - 2.5; y += 3)
            p.drawLine(QPointF(r.left() + 2.5, y), QPointF(r.right() - 2.5, y));
    }
}

// The sifter's keep mark: a bookmark ribbon.
void Ribbon(QPainter& p, const QRectF& r, const Ink& ink) {
    p.setPen(Stroke(ink.line, 1.5));
    p.setBrush(ink.fill);
    // The V cut into the foot rises half the ribbon's width: Keep's 11-wide ribbon, bottom 21.5,
    // has its inner point at (12, 16).
    const qreal notch = r.width() * 0.5;
    p.drawPolygon(QPolygonF({r.topLeft(), r.topRight(), r.bottomRight(),
                             QPointF(r.center().x(), r.bottom() - notch), r.bottomLeft()}));
}

// Writing to disk: a diskette whose label shows what is written.
void Diskette(QPainter& p, const Ink& ink) {
    p.setPen(Stroke(ink.line, 1.5));
    p.setBrush(ink.fill);
    // The diskette's body, its top-right corner cut.
    p.drawPolygon(QPolygonF({{2.5, 2.5}, {18.5, 2.5}, {21.5, 5.5}, {21.5, 21.5}, {2.5, 21.5}}));
    p.setBrush(ink.line);
    // The shutter, solid in the line colour.
    p.drawRect(QRectF(7, 2.5, 9, 5.5));
    p.setBrush(Qt::white);
    // The white label WriteKept and WriteOrder draw their marks on.
    p.drawRect(QRectF(5, 11, 14, 10.5));
}

// The filter bar's family: the same funnel under a tag that names the host.
void Funnel(QPainter& p, const Ink& ink, const QString& tag) {
    p.setPen(Stroke(ink.line, 1.5));
    p.setBrush(ink.fill);
    // The funnel sits under the label, from y 13 down.
    p.drawPolygon(QPolygonF({{4.5, 13}, {19.5, 13}, {14, 18}, {14, 22.5}, {10, 23.5}, {10, 18}}));
    p.setPen(Stroke(ink.line, 1.0));
    p.setBrush(ink.line);
    // The tag's label runs across the top 11 units, filled with the line colour.
    const QRectF label(0.5, 0.5, 23, 11);
    p.drawRoundedRect(label, 2, 2);
    // The tag is white on the label; its box is one unit wider each side than the label, centred
    // the same, giving the longest tags a little more room.
    Text(p, label.adjusted(-1, 0, 1, 0), tag, Qt::white, 9);
}

void Lens(QPainter& p, const Ink& ink, const QRectF& glass) {
    p.setPen(Stroke(ink.line, 1.6));
    p.setBrush(ink.fill);
    p.drawEllipse(glass);
    p.setPen(Stroke(ink.line, 3.2));
    // The handle starts 0.36 of the size out along the diagonal, just past the rim: glass (3, 3,
    // 12, 12) has centre (9, 9), so the handle runs from (13.32, 13.32) to (18.72, 18.72).
    const QPointF from = glass.center() + QPointF(glass.width() * 0.36, glass.height() * 0.36);
    p.drawLine(from, from + QPointF(glass.width() * 0.45, glass.height() * 0.45));
}

void DrawGlyph(QPainter& p, Glyph glyph, const Ink& ink) {
    // The default pen and brush, which the plain cases (Page, Viewer, Gear, Help, Exit, Previous,
    // Next, Open) draw with unchanged.
    p.setPen(Stroke(ink.line));
    p.setBrush(ink.fill);
    switch (glyph) {
    case Glyph::FilterAdHoc:
        Funnel(p, ink, QStringLiteral("AH"));
        break;
    case Glyph::FilterBrs:
        Funnel(p, ink, QStringLiteral("BRS"));
        break;
    case Glyph::FilterDataStar:
        Funnel(p, ink, QStringLiteral("DS"));
        break;
    case Glyph::FilterDialog:
        Funnel(p, ink, QStringLiteral("DLG"));
        break;
    case Glyph::FilterDjnr:
        Funnel(p, ink, QStringLiteral("DJ"));
        break;
    case Glyph::FilterNlm:
        Funnel(p, ink, QStringLiteral("NLM"));
        break;
    case Glyph::FilterOrbit:
        Funnel(p, ink, QStringLiteral("ORB"));
        break;
    case Glyph::FilterOvid:
        Funnel(p, ink, QStringLiteral("OV"));
        break;
    case Glyph::FilterStn:
        Funnel(p, ink, QStringLiteral("STN"));
        break;
    case Glyph::Lens:
        Lens(p, ink, QRectF(3, 3, 12, 12));
        break;
    case Glyph::Page:
        p.drawRect(QRectF(5, 2.5, 14, 19));
        // Text lines at y 7, 10, 13 and 16.
        for (int y = 7; y <= 17; y += 3)
            p.drawLine(QPointF(8, y), QPointF(16, y));
        break;
    case Glyph::Viewer:
        p.drawEllipse(QRectF(2, 6, 20, 12));
        p.setBrush(ink.line);
        p.drawEllipse(QRectF(9, 9, 6, 6));
        break;
    case Glyph::Terminal:
        // A dark screen with a light prompt and cursor drawn over it.
        p.setBrush(QColor(32, 32, 32));
        p.drawRect(QRectF(2.5, 4, 19, 16));
        p.setPen(Stroke(QColor(230, 230, 230)));
        p.drawPolyline(QPolygonF({{6, 9}, {9, 12}, {6, 15}}));
        p.drawLine(QPointF(11, 15), QPointF(17, 15));
        break;
    case Glyph::Gear: {
        QPainterPath teeth;
        // Eight teeth, one every 45 degrees at radius 8 round the centre, reaching out to 10.4.
        for (int i = 0; i < 8; ++i) {
            const qreal a = qDegreesToRadians(45.0 * i);
            teeth.addEllipse(QPointF(12 + 8 * qCos(a), 12 + 8 * qSin(a)), 2.4, 2.4);
        }
        p.drawPath(teeth);
        // The body is drawn over the teeth and covers their inner halves; the white hub goes on
        // last.
        p.drawEllipse(QPointF(12, 12), 7, 7);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(12, 12), 2.5, 2.5);
        break;
    }
    case Glyph::Help:
        p.drawEllipse(QRectF(2.5, 2.5, 19, 19));
        Text(p, QRectF(2.5, 2.5, 19, 19), QStringLiteral("?"), ink.line, 15);
        break;
    case Glyph::Exit:
        p.drawRect(QRectF(3, 3, 11, 18));
        p.setPen(Stroke(ink.line, 2.2));
        p.drawLine(QPointF(9, 12), QPointF(21, 12));
        p.drawPolyline(QPolygonF({{17, 8}, {21, 12}, {17, 16}}));
        break;

    case Glyph::Jump: {
        // A hop over the records onto a number.
        QPainterPath hop(QPointF(3, 12));
        // The hop from (3, 12) ends at (19, 9), and the head below it points at 72 degrees, mostly
        // downward, carrying the curve on.
        hop.cubicTo(QPointF(4, 1), QPointF(16, 0.5), QPointF(19, 9));
        p.setPen(Stroke(ink.line, 2.0));
        // Without NoBrush the open curve would be filled as if closed.
        p.setBrush(Qt::NoBrush);
        p.drawPath(hop);
        Arrowhead(p, QPointF(19.8, 12), 72, ink);
        Text(p, QRectF(6, 11, 16, 13), QStringLiteral("#"), ink.line, 13);
        break;
    }
    case Glyph::First:
        p.setPen(Stroke(ink.line, 1.0));
        // A solid bar at the start, then the triangle pointing to it in the fill colour.
        p.setBrush(ink.line);
        p.drawRect(QRectF(4, 5, 3, 14));
        p.setPen(Stroke(ink.line, 1.6));
        p.setBrush(ink.fill);
        p.drawPolygon(QPolygonF({{20, 4.5}, {20, 19.5}, {9, 12}}));
        break;
    case Glyph::Last:
        p.setPen(Stroke(ink.line, 1.0));
        p.setBrush(ink.line);
        p.drawRect(QRectF(17, 5, 3, 14));
        p.setPen(Stroke(ink.line, 1.6));
        p.setBrush(ink.fill);
        p.drawPolygon(QPolygonF({{4, 4.5}, {4, 19.5}, {15, 12}}));
        break;
    case Glyph::Previous:
        p.drawPolygon(QPolygonF({{17, 4}, {17, 20}, {6, 12}}));
        break;
    case Glyph::Next:
        p.drawPolygon(QPolygonF({{7, 4}, {7, 20}, {18, 12}}));
        break;
    case Glyph::Keep:
        Ribbon(p, QRectF(6.5, 2.5, 11, 19), ink);
        break;
    case Glyph::KeepExpress:
        // The ribbon moves left to leave room for the flash on the right.
        Ribbon(p, QRectF(2.5, 2.5, 10, 19), ink);
        // A flash: kept at once, to the current keep file.
        p.setPen(Stroke(ink.line, 1.0));
        p.setBrush(ink.line);
        p.drawPolygon(
            QPolygonF({{19, 2}, {14, 12.5}, {17.5, 12.5}, {15, 22}, {22, 9.5}, {18.5, 9.5}, {21.5, 2}}));
        break;
    case Glyph::Unkeep:
        Ribbon(p, QRectF(3.5, 2.5, 11, 19), ink);
        // Struck off: a cross over the ribbon's foot.
        p.setPen(Stroke(Qt::white, 5));
        p.drawLine(QPointF(12, 11), QPointF(21.5, 20.5));
        p.drawLine(QPointF(21.5, 11), QPointF(12, 20.5));
        p.setPen(Stroke(ink.line, 2.6));
        p.drawLine(QPointF(12, 11), QPointF(21.5, 20.5));
        p.drawLine(QPointF(21.5, 11), QPointF(12, 20.5));
        break;
    case Glyph::WriteKept: {
        Diskette(p, ink);
        // A solid ribbon in the line colour, so it stands out on the diskette's white label.
        const Ink solid{ink.line, ink.line};
        Ribbon(p, QRectF(9, 12, 6, 9), solid);
        break;
    }
    case Glyph::Order:
        // A record moved to another place in the list.
        p.setPen(Stroke(ink.line, 2.0));
        for (qreal y : {5.0, 12.0, 19.0})
            p.drawLine(QPointF(3, y), QPointF(12, y));
        // Both arrows leave the same point, one up and one down.
        Arrow(p, QPointF(17.5, 12), QPointF(17.5, 2.5), ink);
        Arrow(p, QPointF(17.5, 12), QPointF(17.5, 21.5), ink);
        break;
    case Glyph::OrderToggle:
        Arrow(p, QPointF(3, 7.5), QPointF(21, 7.5), ink);
        Arrow(p, QPointF(21, 16.5), QPointF(3, 16.5), ink);
        break;
    case Glyph::WriteOrder:
        Diskette(p, ink);
        Arrow(p, QPointF(12, 16.5), QPointF(12, 11.5), ink, 1.6);
        Arrow(p, QPointF(12, 16.5), QPointF(12, 21.5), ink, 1.6);
        break;

    case Glyph::Open:
        p.drawPolygon(QPolygonF({{2, 5}, {9, 5}, {11, 7.5}, {19.5, 7.5}, {19.5, 20}, {2, 20}}));
        p.setBrush(Qt::white);
        // The folder's front flap, white over the back drawn just before.
        p.drawPolygon(QPolygonF({{2, 20}, {6, 11}, {23, 11}, {19.5, 20}}));
        break;
    case Glyph::Split:
        // A page cut in two at the chosen line: two halves and the cut marks between them.
        p.setPen(Stroke(ink.line, 1.4));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5.5, 1.5, 13, 8));
        p.drawRect(QRectF(5.5, 14.5, 13, 8));
        p.setPen(Stroke(ink.line, 1.0));
        for (qreal y : {4.5, 7.0, 17.5, 20.0})
            p.drawLine(QPointF(8, y), QPointF(16, y));
        p.setPen(Stroke(ink.line, 1.0));
        p.setBrush(ink.line);
        // Two wedges point in at y 12, the cut between the halves.
        p.drawPolygon(QPolygonF({{0.5, 9}, {4.5, 12}, {0.5, 15}}));
        p.drawPolygon(QPolygonF({{23.5, 9}, {19.5, 12}, {23.5, 15}}));
        break;
    case Glyph::Copy:
        Sheet(p, QRectF(2.5, 2.5, 12, 15), ink, true);
        // The second sheet is drawn last; its white brush hides the first sheet's lines under it.
        Sheet(p, QRectF(9.5, 6.5, 12, 15), ink, true);
        break;
    case Glyph::RepeatFind:
        // Find, and on to the next.
        Lens(p, ink, QRectF(2, 7, 12, 12));
        Arrow(p, QPointF(10, 3.5), QPointF(22.5, 3.5), ink);
        break;
    case Glyph::Step:
        // Down the file one record label at a time.
        p.setPen(Stroke(ink.line, 2.0));
        p.setBrush(Qt::NoBrush);
        // An open staircase, left unfilled by NoBrush; the head's base at x 18 covers the
        // polyline's end at 19.
        p.drawPolyline(QPolygonF({{2.5, 4}, {8.5, 4}, {8.5, 10}, {14.5, 10}, {14.5, 16}, {19, 16}}));
        Arrowhead(p, QPointF(22.5, 16), 0, ink);
        p.setPen(Stroke(ink.line, 1.4));
        p.drawLine(QPointF(2.5, 21), QPointF(21.5, 21));
        break;
    case Glyph::Top:
        p.setPen(Stroke(ink.line, 2.6));
        p.drawLine(QPointF(4, 3.5), QPointF(20, 3.5));
        Arrow(p, QPointF(12, 21.5), QPointF(12, 7), ink, 2.4);
        break;
    case Glyph::Bottom:
        p.setPen(Stroke(ink.line, 2.6));
        p.drawLine(QPointF(4, 20.5), QPointF(20, 20.5));
        Arrow(p, QPointF(12, 2.5), QPointF(12, 17), ink, 2.4);
        break;
    case Glyph::Font:
        p.setPen(Stroke(ink.line, 2.4));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({{2.5, 21}, {8.5, 3}, {14.5, 21}}));
        p.drawLine(QPointF(5, 14.5), QPointF(12, 14.5));
        p.setPen(Stroke(ink.line, 1.8));
        p.drawEllipse(QPointF(18.5, 17.5), 3, 3.5);
        p.drawLine(QPointF(21.5, 13), QPointF(21.5, 21));
        break;
    }
}

QPixmap FacePixmap(Glyph glyph, bool down) {
    QPixmap pixmap(kFaceSize, kFaceSize);
    // Transparent so only the glyph shows on the button.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (down)
        DrawGlyph(p, glyph, {FaceDownColour(), QColor(236, 214, 236)});
    else
        DrawGlyph(p, glyph, {FaceUpColour(), QColor(214, 236, 236)});
    // Painting ends before the pixmap is returned.
    p.end();
    return pixmap;
}

// The program's icon on a 32 x 32 grid: a page of records on a teal tile, with a quill across it. The tile
// keeps it readable on the splash window's dark ground as on a light title bar.
QPixmap ProgramPixmap(int side) {
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The design's 32-unit grid is scaled to side pixels: side 16 halves it, side 128 multiplies
    // it by 4.
    p.scale(side / 32.0, side / 32.0);
    p.setPen(QPen(QColor(255, 255, 255), 1.2));
    p.setBrush(FaceUpColour());
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    // The page.
    p.setPen(QPen(QColor(0, 0, 96), 1.2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(QColor(250, 248, 232));
    p.drawPolygon(QPolygonF({{6, 5}, {19, 5}, {24, 10}, {24, 27}, {6, 27}}));
    p.setPen(QPen(QColor(0, 0, 128), 1.6));
    for (qreal y : {11.0, 15.0, 19.0, 23.0})
        p.drawLine(QPointF(9, y), QPointF(y < 12 ? 17 : 21, y));
    // The quill.
    QPainterPath feather(QPointF(29.5, 2.5));
    feather.cubicTo(QPointF(25, 3), QPointF(17, 10), QPointF(13.5, 20));
    feather.cubicTo(QPointF(20, 15), QPointF(27, 9), QPointF(29.5, 2.5));
    p.setPen(QPen(QColor(80, 0, 80), 1.0));
    p.setBrush(FaceDownColour());
    p.drawPath(feather);
    p.setPen(QPen(QColor(80, 0, 80), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(15, 17.5), QPointF(11.5, 25));
    p.end();
    return pixmap;
}

} // namespace

QIcon ToolFace(Glyph glyph, bool down) {
    // Each call paints a fresh pixmap.
    return QIcon(FacePixmap(glyph, down));
}

QIcon ProgramIcon() {
    QIcon icon;
    // Six sizes are added, so QIcon can take the one nearest the size asked for instead of scaling
    // a single picture.
    for (int side : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(ProgramPixmap(side));
    return icon;
}

} // namespace qb
