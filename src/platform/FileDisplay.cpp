/*
 * Shows a file as rows of one character per byte, while a LineIndex builds its table of lines in
 * short slices run from a single-shot, zero-interval timer. Calls that need a line or byte beyond
 * what is indexed index more at once, through EnsureLines, IndexThrough or IndexAll. Every
 * indexing step ends in AfterIndexing, which refreshes the scroll bars and emits LoadComplete once
 * per file. Positions and the selection start are 1-based byte offsets (0 for none), while top_
 * and the rows handed to ScrollTo and SelectLines are 0-based.
 */
#include "platform/FileDisplay.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <limits>

namespace qb {

namespace {
// Bytes indexed per IndexMore call: 8 MiB unless SetLoadSliceBytes sets another count.
std::int64_t gSliceBytes = std::int64_t{8} << 20;
// Each slice indexes for about this long before the event loop runs again.
constexpr qint64 kSliceMs = 25;
constexpr int kMargin = 2;
// Scroll bars hold int values, so line and pixel values past this are clamped to it.
constexpr int kScrollMax = std::numeric_limits<int>::max();

// One byte, one character: controls show as a middle dot (a tab as a blank), so that columns stay bytes.
QString Shown(const std::string& bytes) {
    // One UTF-16 unit per byte, so the string is sized once; bytes 128 to 255 keep their value as
    // Latin-1 code points.
    QString s(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = s.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *out++ = b == '\t'              ? QChar(u' ')
                 : (b < 32 || b == 127) ? QChar(u'\u00B7')
                                        : QChar(static_cast<char16_t>(b));
    }
    return s;
}

// A negative value gives 0: an empty file has lines - 1 = -1, so its vertical range is 0..0.
int ClampToInt(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, 0, kScrollMax));
}
} // namespace

void FileDisplay::SetLoadSliceBytes(std::int64_t bytes) {
    // At least one byte, so each IndexMore call moves the index forward.
    gSliceBytes = std::max<std::int64_t>(bytes, 1);
}

FileDisplay::FileDisplay(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    viewport()->setCursor(Qt::IBeamCursor);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Each timeout runs one IndexSlice after the event loop has handled what is pending;
    // IndexSlice restarts the timer until the file is indexed.
    slices_.setSingleShot(true);
    slices_.setInterval(0);
    connect(&slices_, &QTimer::timeout, this, &FileDisplay::IndexSlice);
}

FileDisplay::~FileDisplay() = default;

void FileDisplay::SetFile(const QString& path) {
    // Every piece of the old file's state is reset before the new index exists, so no row,
    // selection or anchor points into the wrong file.
    slices_.stop();
    index_.reset();
    file_.clear();
    top_ = 0;
    selStart_ = selLength_ = 0;
    anchorLine_ = -1;
    announced_ = false;
    horizontalScrollBar()->setValue(0);
    // An empty path, or one made of a single NUL character, leaves the view blank with no index.
    if (!path.isEmpty() && path != QString(QChar(0))) {
        index_ = std::make_unique<LineIndex>(path.toLocal8Bit().toStdString());
        file_ = path;
        // The first slice now, so that the first screen is there when the window paints.
        index_->IndexMore(std::min<std::int64_t>(gSliceBytes, std::int64_t{1} << 20));
        // The first slice is capped at 1 MiB; a file that small is complete here, and the timer
        // never starts.
        if (!index_->Complete())
            slices_.start();
    }
    UpdateScrollBars();
    viewport()->update();
    emit TopIndexChange();
    // With a file already complete, LoadComplete is emitted before SetFile returns.
    AfterIndexing();
}

void FileDisplay::AfterIndexing() {
    UpdateScrollBars();
    viewport()->update();
    // AfterIndexing runs after every slice and every forced indexing; announced_ limits
    // LoadComplete to one per SetFile.
    if (index_ && index_->Complete() && !announced_) {
        announced_ = true;
        slices_.stop();
        emit LoadComplete();
    }
}

void FileDisplay::IndexSlice() {
    if (!index_ || index_->Complete())
        return;
    QElapsedTimer clock;
    clock.start();
    // IndexMore returns true once the file is done; calls repeat until then or until 25 ms have
    // passed, so a slice can overrun by the length of one call.
    while (!index_->IndexMore(gSliceBytes) && clock.elapsed() < kSliceMs) {
    }
    if (!index_->Complete())
        slices_.start();
    AfterIndexing();
}

// Indexes in the caller's thread until at least `lines` lines are known or the file ends; the
// event loop waits meanwhile.
void FileDisplay::EnsureLines(std::int64_t lines) {
    if (!index_)
        return;
    while (index_->Lines() < lines && !index_->Complete())
        index_->IndexMore(gSliceBytes);
    AfterIndexing();
}

std::int64_t FileDisplay::LineCount() {
    if (!index_)
        return 0;
    // The whole file is indexed before the count is given, which can take long on a large file.
    index_->IndexAll();
    AfterIndexing();
    return index_->Lines();
}

int FileDisplay::CharWidth() const {
    // The width of M serves as a column width, at least 1 so it can divide.
    return std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('M')));
}

int FileDisplay::VisibleLines() const {
    return std::max(1, viewport()->height() / std::max(1, fontMetrics().height()));
}

void FileDisplay::UpdateScrollBars() {
    QScrollBar* v = verticalScrollBar();
    QScrollBar* h = horizontalScrollBar();
    const std::int64_t lines = index_ ? index_->Lines() : 0;
    // Blocked so setting the value does not reach scrollContentsBy and emit TopIndexChange during
    // the update.
    const QSignalBlocker blockV(v);
    // Vertical values are rows (100 lines give 0..99). Horizontal values are pixels: (longest line
    // + 1) columns times the column width plus both margins, less the viewport width; 79 bytes at
    // 8 px in 600 px give 80*8 + 4 - 600 = 44.
    v->setRange(0, ClampToInt(lines - 1));
    v->setPageStep(VisibleLines());
    v->setSingleStep(1);
    v->setValue(ClampToInt(top_));
    const std::int64_t width = (index_ ? index_->LongestLine() + 1 : 0) * CharWidth() + 2 * kMargin;
    h->setRange(0, ClampToInt(width - viewport()->width()));
    h->setPageStep(std::max(1, viewport()->width()));
    h->setSingleStep(CharWidth());
}

void FileDisplay::ScrollTo(std::int64_t top) {
    const std::int64_t lines = index_ ? index_->Lines() : 0;
    // Clamped to the last indexed line, so a target past the indexed part stops there; an
    // unchanged top emits nothing.
    top = std::clamp<std::int64_t>(top, 0, std::max<std::int64_t>(lines - 1, 0));
    if (top == top_)
        return;
    top_ = top;
    const QSignalBlocker block(verticalScrollBar());
    verticalScrollBar()->setValue(ClampToInt(top_));
    viewport()->update();
    emit TopIndexChange();
}

void FileDisplay::scrollContentsBy(int dx, int dy) {
    // Reached when the user moves a scroll bar: top_ follows the vertical value. A horizontal move
    // needs only the repaint, since paintEvent reads the bar.
    if (dy != 0 && verticalScrollBar()->value() != ClampToInt(top_)) {
        top_ = verticalScrollBar()->value();
        emit TopIndexChange();
    }
    (void)dx;
    viewport()->update();
}

void FileDisplay::SetTopLine(std::int64_t line) {
    if (!index_)
        return;
    // The line is 1-based; indexing up to it first keeps ScrollTo's clamp from stopping short.
    EnsureLines(line);
    ScrollTo(line - 1);
}

std::int64_t FileDisplay::TopPosition() const {
    // The 1-based byte position where the top row begins, or 0 without a file or lines.
    return index_ && index_->Lines() > 0 ? index_->LineStart(top_) + 1 : 0;
}

void FileDisplay::SetTopPosition(std::int64_t position) {
    if (!index_ || position < 1)
        return;
    // Indexing through the byte lets LineOfOffset find its line.
    index_->IndexThrough(position - 1);
    AfterIndexing();
    ScrollTo(index_->LineOfOffset(position - 1));
}

std::int64_t FileDisplay::LineStartPosition(std::int64_t line) {
    if (!index_ || line < 1)
        return 0;
    EnsureLines(line);
    if (line == index_->Lines() + 1 && index_->Complete())
        return index_->FileBytes() + 1;
    return line <= index_->Lines() ? index_->LineStart(line - 1) + 1 : 0;
}

std::int64_t FileDisplay::SelectedLine() const {
    if (!index_ || selStart_ < 1)
        return 0;
    // The selection lies in the indexed part: a click or a search put it there.
    return index_->LineOfOffset(selStart_ - 1) + 1;
}

void FileDisplay::SetSelectedLine(std::int64_t line) {
    // A line below 1 clears the selection; a line past the file's end leaves it as it was.
    if (line < 1 || !index_) {
        selStart_ = selLength_ = 0;
        viewport()->update();
        return;
    }
    EnsureLines(line);
    if (line <= index_->Lines())
        SelectLines(line - 1, line - 1);
}

void FileDisplay::SetSelStart(std::int64_t position) {
    // Only negatives are clamped; the position is not checked against the file here.
    selStart_ = std::max<std::int64_t>(position, 0);
    viewport()->update();
}

void FileDisplay::SetSelLength(std::int64_t length) {
    selLength_ = std::max<std::int64_t>(length, 0);
    viewport()->update();
}

std::string FileDisplay::SelectedText() const {
    if (!index_ || selStart_ < 1 || selLength_ < 1)
        return {};
    return index_->Bytes(selStart_ - 1, selLength_);
}

void FileDisplay::SelectLines(std::int64_t from, std::int64_t to) {
    // Rows are 0-based and may come in either order; the selection runs from the first row's start
    // to the LineEnd of the last.
    if (from > to)
        std::swap(from, to);
    // Callers have checked index_ before calling.
    selStart_ = index_->LineStart(from) + 1;
    selLength_ = index_->LineEnd(to) - index_->LineStart(from);
    viewport()->update();
}

void FileDisplay::SetSearchText(const std::string& text) {
    searchText_ = text;
    emit SearchRequest();
    if (index_ && !searchText_.empty()) {
        // The search begins at the selection's first byte, or at the file's start without a
        // selection. SearchRequest comes before it and SearchComplete after it on every path.
        const std::int64_t at = index_->Find(searchText_, selStart_ > 0 ? selStart_ - 1 : 0);
        if (at >= 0) {
            // The match may lie past the indexed part; indexing through it lets LineOfOffset and
            // LineStart cover it.
            index_->IndexThrough(at);
            AfterIndexing();
            selStart_ = at + 1;
            selLength_ = static_cast<std::int64_t>(searchText_.size());
            const std::int64_t line = index_->LineOfOffset(at);
            // Scrolls only when the match's line is outside the visible rows, and then puts it at
            // the top.
            if (line < top_ || line >= top_ + VisibleLines())
                ScrollTo(line);
            // The match's columns in view.
            const int x = static_cast<int>(
                std::min<std::int64_t>((at - index_->LineStart(line)) * CharWidth(), kScrollMax));
            QScrollBar* h = horizontalScrollBar();
            if (x < h->value() ||
                x + static_cast<int>(searchText_.size()) * CharWidth() > h->value() + viewport()->width())
                h->setValue(std::max(0, x - viewport()->width() / 4));
        } else {
            // No match: the length is cleared, the start kept.
            selLength_ = 0;
        }
        viewport()->update();
    } else {
        selLength_ = 0;
    }
    emit SearchComplete();
}

std::int64_t FileDisplay::RowAt(int y) const {
    // Negative y counts as the first visible row.
    return top_ + std::max(0, y) / std::max(1, fontMetrics().height());
}

void FileDisplay::mousePressEvent(QMouseEvent* event) {
    if (!index_ || event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    const std::int64_t line = RowAt(event->position().toPoint().y());
    // A click below the last indexed line changes nothing.
    if (line >= index_->Lines())
        return;
    // Shift-click extends from the anchor row; a plain click selects its row and makes it the
    // anchor.
    if (event->modifiers().testFlag(Qt::ShiftModifier) && anchorLine_ >= 0) {
        SelectLines(anchorLine_, line);
    } else {
        anchorLine_ = line;
        SelectLines(line, line);
    }
}

void FileDisplay::mouseMoveEvent(QMouseEvent* event) {
    emit MouseMove();
    if (index_ && anchorLine_ >= 0 && event->buttons().testFlag(Qt::LeftButton)) {
        // Dragging extends from the anchor, clamped to the last indexed line; outside the viewport
        // each move event scrolls one line.
        const std::int64_t line = std::min(RowAt(event->position().toPoint().y()), index_->Lines() - 1);
        SelectLines(anchorLine_, line);
        if (event->position().y() > viewport()->height())
            ScrollTo(top_ + 1);
        else if (event->position().y() < 0)
            ScrollTo(top_ - 1);
    }
}

void FileDisplay::mouseReleaseEvent(QMouseEvent* event) {
    // Accepted so the release goes no further up the widgets.
    event->accept();
}

void FileDisplay::keyPressEvent(QKeyEvent* event) {
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    // Ctrl+Home goes to the top, Ctrl+End to the last page, Home to the left edge; other keys get
    // the usual scrolling.
    if (event->key() == Qt::Key_Home && ctrl) {
        ScrollTo(0);
        return;
    }
    if (event->key() == Qt::Key_End && ctrl) {
        // LineCount indexes the whole file so the last page is known.
        if (index_)
            ScrollTo(LineCount() - VisibleLines());
        return;
    }
    if (event->key() == Qt::Key_Home) {
        horizontalScrollBar()->setValue(0);
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void FileDisplay::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    // A new font changes the column width and line height, and with them both scroll ranges.
    if (event->type() == QEvent::FontChange) {
        UpdateScrollBars();
        viewport()->update();
    }
}

void FileDisplay::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // A new size changes the page step and the horizontal range.
    UpdateScrollBars();
}

void FileDisplay::paintEvent(QPaintEvent* event) {
    (void)event;
    ++paints_;
    QPainter painter(viewport());
    const QPalette& pal = palette();
    painter.fillRect(viewport()->rect(), pal.color(QPalette::Base));
    if (!index_)
        return;
    painter.setFont(font());
    const QFontMetrics fm = fontMetrics();
    const int lineHeight = std::max(1, fm.height());
    const int cw = CharWidth();
    const int hValue = horizontalScrollBar()->value();
    const std::int64_t firstCol = hValue / cw;
    // firstCol is the first byte column at least partly in view, and x0 where it is drawn: hValue
    // 100 at 8 px gives column 12 and x0 = 2 + 96 - 100 = -2.
    const int x0 = kMargin + static_cast<int>(firstCol * cw) - hValue;
    // Enough bytes to fill the row also in a proportional font whose letters are narrower than M.
    const std::int64_t cols = 2 * (viewport()->width() / cw + 2);
    // One row more for the one cut off at the bottom.
    const int rows = viewport()->height() / lineHeight + 1;
    const std::int64_t selFrom = selStart_ - 1;
    // The selection as the byte range [selFrom, selTo); selTo = -1 without one, so every row is
    // skipped below.
    const std::int64_t selTo = selStart_ > 0 ? selFrom + selLength_ : -1;
    for (int r = 0; r < rows; ++r) {
        const std::int64_t k = top_ + r;
        if (k >= index_->Lines())
            break;
        const QString text = Shown(index_->LineText(k, firstCol, cols));
        const int y = r * lineHeight;
        painter.setPen(pal.color(QPalette::Text));
        painter.drawText(x0, y + fm.ascent(), text);
        const std::int64_t start = index_->LineStart(k);
        const std::int64_t end = index_->LineEnd(k);
        // Rows wholly outside the selection get no band.
        if (selTo <= start || selFrom >= end)
            continue;
        // Columns within the drawn text: selection from byte 5 of a row drawn from column 12 gives
        // c0 = 0.
        const std::int64_t c0 = std::max(selFrom - start, firstCol) - firstCol;
        const std::int64_t c1 = selTo - start - firstCol;
        if (c1 <= 0)
            continue;
        auto xAt = [&](std::int64_t c) {
            // Measured on the drawn text's prefix, so the band fits a proportional font too.
            return x0 + fm.horizontalAdvance(
                            text.left(static_cast<qsizetype>(std::min<std::int64_t>(c, text.size()))));
        };
        const int left = xAt(c0);
        // A selection that takes in the line end runs to the right edge.
        const int right = selTo >= end ? viewport()->width() : xAt(c1);
        const QRect band(left, y, std::max(0, right - left), lineHeight);
        painter.fillRect(band, pal.color(QPalette::Highlight));
        painter.save();
        // The text is drawn again, clipped to the band, in the highlighted color.
        painter.setClipRect(band);
        painter.setPen(pal.color(QPalette::HighlightedText));
        painter.drawText(x0, y + fm.ascent(), text);
        painter.restore();
    }
}

} // namespace qb
