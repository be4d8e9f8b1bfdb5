/*
 * Draws a framed panel with a sunken, raised or absent bevel, and its caption in one of three
 * ways. The caption can be one aligned text, wrapped lines stacked by alignment, or, in flood
 * mode, a bar filled from the left to percent_ with the percentage over it. In path mode the
 * caption is shown trimmed of trailing spaces and elided in the middle to CaptionRect's width. The
 * whole path becomes the tooltip only while it is cut short. Every setter repaints, and
 * UpdatePathTip runs again whenever the caption, path mode or size changes.
 */
#include "widgets/Panel3D.h"
#include "platform/FileText.h"
#include "platform/Paths.h"
#include "widgets/TextLines.h"

#include <QPainter>
#include <QRegularExpression>
#include <QTextLayout>
#include <algorithm>

namespace qb {

namespace {

// A path as the program shows a name: its bytes that are not UTF-8 as their Windows-1252 characters, as
// every view shows them, and without the blanks after it (a keep-file name is padded with them): they show
// nothing, and would only elide a short name.
QString PathText(const QString& caption) {
    qsizetype end = caption.size();
    // Only trailing spaces go: leading blanks and trailing tabs stay. For example, "KEEP.DAT   "
    // shows as "KEEP.DAT".
    while (end > 0 && caption.at(end - 1) == ' ')
        --end;
    return ShownText(ToPath(caption.left(end)));
}

} // namespace

Panel3D::Panel3D(QWidget* parent, Bevel bevel) : QFrame(parent), bevel_(bevel) {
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
    UpdatePathTip();
    update();
}

void Panel3D::setShowsPath(bool on) {
    path_ = on;
    UpdatePathTip();
    updateGeometry();
    update();
}

QRect Panel3D::CaptionRect() const {
    // Two pixels of room on each side within the contents; heightForWidth takes off the same 4
    // pixels.
    return contentsRect().adjusted(2, 0, -2, 0);
}

QString Panel3D::shownCaption() const {
    if (!path_)
        return caption_;
    // Eliding counts pixels, not characters, so the result changes with the font and with every
    // resize.
    return fontMetrics().elidedText(PathText(caption_), Qt::ElideMiddle, CaptionRect().width());
}

void Panel3D::setWordWrap(bool on) {
    wrap_ = on;
    updateGeometry();
    update();
}

QStringList Panel3D::LinesWithin(int width) const {
    // Built once for all panels. "\r\n" is tried first, so a CR LF pair makes one break and not an
    // empty line between two.
    static const QRegularExpression lineBreak("\r\n|\r|\n");
    QStringList lines;
    for (const QString& paragraph : shownCaption().split(lineBreak)) {
        // An empty paragraph stays as a blank line, so a caption ending in a line break still
        // counts its last line.
        if (!wrap_ || paragraph.isEmpty()) {
            lines << paragraph;
            continue;
        }
        QTextLayout layout(paragraph, font(), this);
        BreakIntoLines(layout, width);
        for (int k = 0; k < layout.lineCount(); ++k) {
            const QTextLine line = layout.lineAt(k);
            lines << paragraph.mid(line.textStart(), line.textLength());
        }
    }
    return lines;
}

QStringList Panel3D::shownLines() const {
    return LinesWithin(CaptionRect().width());
}

int Panel3D::heightForWidth(int width) const {
    if (!wrap_)
        return QFrame::heightForWidth(width);
    const QMargins frame = contentsMargins();
    // Mirrors CaptionRect: with width 100 and 1-pixel contents margins, the lines are broken at 94
    // pixels.
    const qsizetype lines = LinesWithin(width - frame.left() - frame.right() - 4).size();
    return static_cast<int>(lines) * fontMetrics().lineSpacing() + frame.top() + frame.bottom();
}

void Panel3D::UpdatePathTip() {
    if (!path_)
        return;
    const QString whole = PathText(caption_);
    // The tooltip is empty while the whole path fits, so a short path shows no tip.
    const QString tip = shownCaption() == whole ? QString() : whole.trimmed();
    if (tip != toolTip())
        setToolTip(tip);
}

void Panel3D::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    UpdatePathTip();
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
    // Clamps to 0..100, so -5 becomes 0 and 150 becomes 100. An unchanged value skips the repaint.
    percent = percent < 0 ? 0 : percent > 100 ? 100 : percent;
    if (percent == percent_)
        return;
    percent_ = percent;
    update();
}

QSize Panel3D::sizeHint() const {
    const QFontMetrics fm(font());
    // A path takes what room the window gives it.
    const int width = path_ ? fm.averageCharWidth() * 24 : fm.horizontalAdvance(caption_);
    return QSize(width + 8, fm.height() + 6);
}

QSize Panel3D::minimumSizeHint() const {
    // A plain panel without a bevel, bar or path keeps its whole caption width as its least size.
    if (bevel_ == Bevel::None && !flood_ && !path_)
        return sizeHint();
    // A panel that holds controls needs what they need.
    if (layout())
        return QFrame::minimumSizeHint();
    // A status line, an odometer, a bar or a path may be narrowed, but never made lower than its line of
    // text: a window held short would otherwise squeeze it out of sight.
    return QSize(0, sizeHint().height());
}

void Panel3D::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter p(this);
    const QRect inner = CaptionRect();
    if (flood_) {
        QRect filled = contentsRect();
        // Integer arithmetic rounds down: a 200-pixel bar at 37 percent fills 74 pixels.
        filled.setWidth(contentsRect().width() * percent_ / 100);
        p.fillRect(filled, QColor(0, 0, 128));
        const QString text = QString::number(percent_) + "%";
        p.setPen(palette().color(QPalette::WindowText));
        // The text is drawn twice: first in the window colour over the whole bar, then in white
        // clipped to the filled part, so it stays readable on both sides of the edge.
        p.drawText(contentsRect(), Qt::AlignCenter, text);
        p.setClipRect(filled);
        p.setPen(Qt::white);
        p.drawText(contentsRect(), Qt::AlignCenter, text);
        return;
    }
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    if (!wrap_) {
        p.drawText(inner, static_cast<int>(align_), shownCaption());
        return;
    }
    const QStringList lines = shownLines();
    const int spacing = fontMetrics().lineSpacing();
    const int height = static_cast<int>(lines.size()) * spacing;
    int top = inner.top();
    // Centring or bottom alignment never starts above the top. Lines taller than the panel run off
    // its bottom edge.
    if (align_ & Qt::AlignVCenter)
        top += std::max(0, (inner.height() - height) / 2);
    else if (align_ & Qt::AlignBottom)
        top += std::max(0, inner.height() - height);
    // Each line keeps the horizontal alignment, but its rectangle is one line high, so the
    // vertical placement is replaced by AlignTop.
    const int across = static_cast<int>(align_ & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
    for (const QString& line : lines) {
        p.drawText(QRect(inner.left(), top, inner.width(), spacing), across, line);
        top += spacing;
    }
}

} // namespace qb
