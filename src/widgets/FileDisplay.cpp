#include "widgets/FileDisplay.h"

#include "platform/FileText.h"
#include "platform/Paths.h"
#include "widgets/Screen.h"
#include "widgets/YieldingProgress.h"

#include <QApplication>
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
std::int64_t gSliceBytes = std::int64_t{8} << 20;
// Each slice indexes for about this long before the event loop runs again.
constexpr qint64 kSliceMs = 25;
constexpr int kMargin = 2;
constexpr int kScrollMax = std::numeric_limits<int>::max();

// Within this many bytes of a line's start a column is a character shown; further on, in lines longer
// than any a person reads, a column is a byte, so that a paint never decodes more than this of a line.
constexpr std::int64_t kExactColumnBytes = std::int64_t{256} << 10;

// Controls show as a middle dot (a tab as a blank), so that each keeps its one column.
void ShowControls(QString& text) {
    for (QChar& c : text) {
        if (c == u'\t')
            c = u' ';
        else if (c.category() == QChar::Other_Control)
            c = u'\u00B7';
    }
}

int ClampToInt(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, 0, kScrollMax));
}

// While the display waits for its index the program takes no input, so that no command starts inside the
// wait's yields: a key, a click or the wheel is dropped, no shortcut fires; Esc and a window's close box
// stop the wait (the window stays).
class InputHold final : public QObject {
public:
    explicit InputHold(bool& stop) : stop_(stop) { QCoreApplication::instance()->installEventFilter(this); }
    ~InputHold() override { QCoreApplication::instance()->removeEventFilter(this); }
    InputHold(const InputHold&) = delete;
    InputHold& operator=(const InputHold&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        (void)watched;
        switch (event->type()) {
        case QEvent::ShortcutOverride: // taken, so that the key comes as a key press, dropped below
            event->accept();
            return true;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                stop_ = true;
            return true;
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            return true;
        case QEvent::Close:
            if (!event->spontaneous()) // the program's own closing goes ahead
                return false;
            stop_ = true;
            event->ignore();
            return true;
        default:
            return false;
        }
    }

private:
    bool& stop_;
};

} // namespace

void FileDisplay::SetLoadSliceBytes(std::int64_t bytes) {
    gSliceBytes = std::max<std::int64_t>(bytes, 1);
}

FileDisplay::FileDisplay(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    viewport()->setCursor(Qt::IBeamCursor);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    slices_.setSingleShot(true);
    slices_.setInterval(0);
    connect(&slices_, &QTimer::timeout, this, &FileDisplay::IndexSlice);
}

FileDisplay::~FileDisplay() = default;

void FileDisplay::SetFile(const QString& path) {
    ++loads_;
    slices_.stop();
    index_.reset();
    file_.clear();
    top_ = 0;
    selStart_ = selLength_ = 0;
    anchorLine_ = -1;
    announced_ = false;
    horizontalScrollBar()->setValue(0);
    if (!path.isEmpty() && path != QString(QChar(0))) {
        index_ = std::make_unique<LineIndex>(ToPath(path));
        file_ = path;
        // The first slice now, so that the first screen is there when the window paints.
        index_->IndexMore(std::min<std::int64_t>(gSliceBytes, std::int64_t{1} << 20));
        if (!index_->Complete())
            slices_.start();
    }
    UpdateScrollBars();
    viewport()->update();
    emit TopIndexChange();
    AfterIndexing();
}

void FileDisplay::AfterIndexing() {
    UpdateScrollBars();
    viewport()->update();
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
    while (!index_->IndexMore(gSliceBytes) && clock.elapsed() < kSliceMs) {
    }
    if (!index_->Complete())
        slices_.start();
    AfterIndexing();
}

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
    index_->IndexAll();
    AfterIndexing();
    return index_->Lines();
}

bool FileDisplay::WaitForIndex() {
    if (!index_ || waiting_)
        return false;
    if (index_->Complete())
        return true;
    waiting_ = true;
    const std::uint64_t load = loads_;
    bool stop = false;
    slices_.stop(); // the wait indexes; the load's slices go on after it
    {
        const InputHold hold(stop);
        SetPointer(Pointer::Hourglass);
        emit IndexWaitBegin();
        // A slice, then, once the sink's interval has passed, the progress told and a yield; after it, a
        // stop or another file ends the wait.
        QElapsedTimer sinceYield;
        sinceYield.start();
        while (loads_ == load && !stop && !index_->IndexMore(gSliceBytes)) {
            if (sinceYield.elapsed() < YieldingProgress::DefaultIntervalMs())
                continue;
            AfterIndexing();
            const double part = static_cast<double>(index_->IndexedBytes()) /
                                static_cast<double>(std::max<std::int64_t>(index_->FileBytes(), 1));
            emit IndexWaitProgress(static_cast<int>(100 * part));
            YieldToEventLoop();
            sinceYield.restart();
        }
        SetPointer(Pointer::Default);
    }
    waiting_ = false;
    const bool whole = loads_ == load && index_->Complete();
    if (loads_ == load) {
        AfterIndexing();
        if (!whole)
            slices_.start();
    }
    emit IndexWaitEnd();
    return whole;
}

void FileDisplay::ScrollToEnd() {
    if (!index_)
        return;
    UpdateScrollBars(); // the rows in view as the longest line leaves them
    ScrollTo(index_->Lines() - VisibleLines());
}

int FileDisplay::CharWidth() const {
    return std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('M')));
}

int FileDisplay::VisibleLines() const {
    return std::max(1, viewport()->height() / std::max(1, fontMetrics().height()));
}

void FileDisplay::UpdateScrollBars() {
    QScrollBar* v = verticalScrollBar();
    QScrollBar* h = horizontalScrollBar();
    // The horizontal bar is shown or hidden here, not later as Qt would: the rows in view count without it
    // at once. The width of the view does not depend on it (the vertical bar is always shown).
    const std::int64_t width = (index_ ? index_->LongestLine() + 1 : 0) * CharWidth() + 2 * kMargin;
    const Qt::ScrollBarPolicy wide =
        width > viewport()->width() ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (horizontalScrollBarPolicy() != wide)
        setHorizontalScrollBarPolicy(wide);
    h->setRange(0, ClampToInt(width - viewport()->width()));
    h->setPageStep(std::max(1, viewport()->width()));
    h->setSingleStep(CharWidth());
    const std::int64_t lines = index_ ? index_->Lines() : 0;
    const QSignalBlocker blockV(v);
    v->setRange(0, ClampToInt(lines - 1));
    v->setPageStep(VisibleLines());
    v->setSingleStep(1);
    v->setValue(ClampToInt(top_));
}

void FileDisplay::ScrollTo(std::int64_t top) {
    const std::int64_t lines = index_ ? index_->Lines() : 0;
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
    EnsureLines(line);
    ScrollTo(line - 1);
}

void FileDisplay::SetTopPosition(std::int64_t position) {
    if (!index_ || position < 1)
        return;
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
    if (from > to)
        std::swap(from, to);
    selStart_ = index_->LineStart(from) + 1;
    selLength_ = index_->LineEnd(to) - index_->LineStart(from);
    viewport()->update();
}

void FileDisplay::SetSearchText(const QString& text) {
    searchText_ = text;
    emit SearchRequest();
    if (index_ && !searchText_.isEmpty()) {
        const LineIndex& index = *index_;
        const FileBytes file{
            [&index](std::string_view bytes, std::int64_t from, const FileBytes::Hit& found) {
                index.FindEach(bytes, from, found);
            },
            [&index](std::int64_t from, std::int64_t count) { return index.Bytes(from, count); }};
        const ShownMatch match = FindShownText(searchText_, selStart_ > 0 ? selStart_ - 1 : 0, file);
        if (match.found()) {
            const std::int64_t at = match.at;
            index_->IndexThrough(at);
            AfterIndexing();
            selStart_ = at + 1;
            selLength_ = match.bytes;
            const std::int64_t line = index_->LineOfOffset(at);
            if (line < top_ || line >= top_ + VisibleLines())
                ScrollTo(line);
            // The match's columns in view.
            const std::int64_t x = std::min<std::int64_t>(ColumnOf(line, at) * CharWidth(), kScrollMax);
            const std::int64_t width = static_cast<std::int64_t>(searchText_.size()) * CharWidth();
            QScrollBar* h = horizontalScrollBar();
            if (x < h->value() || x + width > h->value() + viewport()->width())
                h->setValue(std::max(0, static_cast<int>(x) - viewport()->width() / 4));
        } else {
            selLength_ = 0;
        }
        viewport()->update();
    } else {
        selLength_ = 0;
    }
    emit SearchComplete();
}

std::int64_t FileDisplay::RowAt(int y) const {
    return top_ + std::max(0, y) / std::max(1, fontMetrics().height());
}

void FileDisplay::mousePressEvent(QMouseEvent* event) {
    if (!index_ || event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    const std::int64_t line = RowAt(event->position().toPoint().y());
    if (line >= index_->Lines())
        return;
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
        const std::int64_t line = std::min(RowAt(event->position().toPoint().y()), index_->Lines() - 1);
        SelectLines(anchorLine_, line);
        if (event->position().y() > viewport()->height())
            ScrollTo(top_ + 1);
        else if (event->position().y() < 0)
            ScrollTo(top_ - 1);
    }
}

void FileDisplay::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

void FileDisplay::keyPressEvent(QKeyEvent* event) {
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    if (event->key() == Qt::Key_Home && ctrl) {
        ScrollTo(0);
        return;
    }
    if (event->key() == Qt::Key_End && ctrl) {
        if (WaitForIndex())
            ScrollToEnd();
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
    if (event->type() == QEvent::FontChange) {
        UpdateScrollBars();
        viewport()->update();
    }
}

void FileDisplay::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

std::int64_t FileDisplay::FirstColumn() const {
    return horizontalScrollBar()->value() / CharWidth();
}

std::int64_t FileDisplay::ColumnsInView() const {
    // Enough to fill the row also in a proportional font whose letters are narrower than M.
    return 2 * (viewport()->width() / CharWidth() + 2);
}

FileDisplay::Row FileDisplay::ShownRow(std::int64_t k, std::int64_t firstCol, std::int64_t cols) const {
    // Up to 4 bytes a character. A read that may have cut the line leaves out a character cut short; it
    // tells whether the line goes on.
    auto read = [this, k](std::int64_t from, std::int64_t count, std::string& bytes) {
        bytes = index_->LineText(k, from, count);
        if (static_cast<std::int64_t>(bytes.size()) < count)
            return false;
        bytes.resize(WholeCharsLength(bytes));
        return true;
    };
    std::string bytes;
    std::int64_t from = 0;
    std::int64_t skip = firstCol;
    const std::int64_t counted = std::min(4 * (firstCol + cols) + 4, kExactColumnBytes);
    const bool goesOn = read(0, counted, bytes);
    std::vector<std::size_t> starts;
    QString text = ShownText(bytes, starts);
    if (skip >= text.size() && goesOn && counted == kExactColumnBytes) {
        // Past the characters counted: a column is a byte, drawn from the character that holds it.
        from = std::max<std::int64_t>(firstCol - 3, 0);
        read(from, 4 * cols + 7, bytes);
        const std::size_t lead = ShownCharStart(bytes, static_cast<std::size_t>(firstCol - from));
        bytes.erase(0, lead);
        from += static_cast<std::int64_t>(lead);
        skip = 0;
        text = ShownText(bytes, starts);
    }
    Row row;
    skip = std::min<std::int64_t>(skip, text.size());
    const std::int64_t units = std::min<std::int64_t>(cols, text.size() - skip);
    row.text = text.mid(static_cast<qsizetype>(skip), static_cast<qsizetype>(units));
    ShowControls(row.text);
    const std::int64_t base = index_->LineStart(k) + from;
    for (std::int64_t i = skip; i <= skip + units; ++i)
        row.unitStarts.push_back(base + static_cast<std::int64_t>(starts[static_cast<std::size_t>(i)]));
    return row;
}

std::int64_t FileDisplay::ColumnOf(std::int64_t k, std::int64_t offset) const {
    const std::int64_t bytes = offset - index_->LineStart(k);
    if (bytes > kExactColumnBytes)
        return bytes;
    return ShownText(index_->LineText(k, 0, bytes)).size();
}

FileDisplay::Row FileDisplay::RowInView(std::int64_t line) const {
    if (!index_ || line < 1 || line > index_->Lines())
        return {};
    return ShownRow(line - 1, FirstColumn(), ColumnsInView());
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
    const std::int64_t firstCol = FirstColumn();
    const int x0 = kMargin + static_cast<int>(firstCol * CharWidth()) - horizontalScrollBar()->value();
    const int rows = viewport()->height() / lineHeight + 1;
    const std::int64_t selFrom = selStart_ - 1;
    const std::int64_t selTo = selStart_ > 0 ? selFrom + selLength_ : -1;
    for (int r = 0; r < rows; ++r) {
        const std::int64_t k = top_ + r;
        if (k >= index_->Lines())
            break;
        const Row row = RowInView(k + 1);
        const int y = r * lineHeight;
        painter.setPen(pal.color(QPalette::Text));
        painter.drawText(x0, y + fm.ascent(), row.text);
        const std::int64_t end = index_->LineEnd(k);
        if (selTo <= index_->LineStart(k) || selFrom >= end)
            continue;
        // The units whose characters the selection takes in.
        auto unitAt = [&row](std::int64_t offset) {
            return std::lower_bound(row.unitStarts.begin(), row.unitStarts.end() - 1, offset) -
                   row.unitStarts.begin();
        };
        const auto c0 = unitAt(selFrom);
        const auto c1 = unitAt(selTo);
        if (c1 <= 0 && selTo < end)
            continue;
        auto xAt = [&](std::ptrdiff_t c) { return x0 + fm.horizontalAdvance(row.text.left(c)); };
        const int left = xAt(c0);
        // A selection that takes in the line end runs to the right edge.
        const int right = selTo >= end ? viewport()->width() : xAt(c1);
        const QRect band(left, y, std::max(0, right - left), lineHeight);
        painter.fillRect(band, pal.color(QPalette::Highlight));
        painter.save();
        painter.setClipRect(band);
        painter.setPen(pal.color(QPalette::HighlightedText));
        painter.drawText(x0, y + fm.ascent(), row.text);
        painter.restore();
    }
}

} // namespace qb
