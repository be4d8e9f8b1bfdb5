#pragma once
// The file display: shows any file read-only in the chosen font, its text decoded as ShownText reads it
// (UTF-8, other bytes as Windows-1252). It keeps a line index of the file (built a slice at a time while the
// event loop runs, so the first screen shows at once), reads and decodes only the lines it paints, and
// searches the file's bytes in blocks for the text as shown. What needs the whole index before the load
// has finished (Ctrl+End here; Bottom and Jump in the viewer) waits for it through WaitForIndex, which
// the user can stop. Positions count bytes from 1 (0 = none); line numbers count from 1; columns count the
// characters shown.
#include "platform/LineIndex.h"

#include <QAbstractScrollArea>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qb {

class FileDisplay : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit FileDisplay(QWidget* parent = nullptr);
    ~FileDisplay() override;

    // Setting a path loads and shows that file from its top (LoadComplete follows once it is indexed);
    // "" or a text holding only the character of code 0 releases the file and empties the display. Raises
    // the run-time error of a file that cannot be opened.
    void SetFile(const QString& path);
    QString File() const { return file_; }
    bool HasFile() const { return index_ != nullptr; }
    bool Loading() const { return index_ && !index_->Complete(); }

    // Setting a text searches for it, as shown, from the selection start (from the start of the file when
    // that is 0): SearchRequest before, SearchComplete after. A match is selected (its bytes) and brought
    // into view; nothing found leaves the selection length 0.
    void SetSearchText(const QString& text);
    const QString& SearchText() const { return searchText_; }

    // The line of the selection start; setting a line selects it whole (line end included), 0 clears.
    std::int64_t SelectedLine() const;
    void SetSelectedLine(std::int64_t line);
    std::int64_t SelStart() const { return selStart_; }
    void SetSelStart(std::int64_t position);
    std::int64_t SelLength() const { return selLength_; }
    void SetSelLength(std::int64_t length);
    // The selected bytes of the file (ShownText gives them as shown).
    std::string SelectedText() const;

    // The first visible line; setting it scrolls so that the line is on top (the last line can be).
    std::int64_t TopLine() const { return index_ ? top_ + 1 : 0; }
    void SetTopLine(std::int64_t line);
    // Puts the line that holds the position on top.
    void SetTopPosition(std::int64_t position);
    // The position where line starts; for the line after the last, the position after the file's last byte
    // (a search from there finds nothing); 0 beyond that.
    std::int64_t LineStartPosition(std::int64_t line);

    // Lines of the file; finishes the index first, at once.
    std::int64_t LineCount();
    // Indexes the rest of the file, yielding to the event loop between slices (every ~30 ms), the wait
    // pointer up and IndexWaitBegin, IndexWaitProgress and IndexWaitEnd told; meanwhile the program takes
    // no input but Esc (or a window's close box), which stops the wait, the display staying where it was
    // (the load goes on as before). True once the whole file is indexed; false when stopped, when the file
    // was released meanwhile, or when there is none.
    bool WaitForIndex();
    // Rows of text the display shows at once.
    int VisibleLines() const;
    // What the display paints on the row of a line: the text from the first column in view on, with the
    // controls as painted (a tab as a blank, other controls as a middle dot), and for each UTF-16 unit the
    // file offset of its character, then the offset after the last.
    struct Row {
        QString text;
        std::vector<std::int64_t> unitStarts;
    };
    // The row of line (from 1) as it is painted now; an empty row for a line the file does not have.
    Row RowInView(std::int64_t line) const;
    // Paint events so far (the benchmark waits for the first screen).
    std::int64_t PaintCount() const { return paints_; }

    // Bytes indexed in one slice of the event loop; tests shrink it to see a load in several slices.
    static void SetLoadSliceBytes(std::int64_t bytes);

signals:
    void LoadComplete();
    void SearchRequest();
    void SearchComplete();
    void TopIndexChange();
    void MouseMove();
    // Around WaitForIndex; the progress, in percent of the file indexed, before each yield.
    void IndexWaitBegin();
    void IndexWaitProgress(int percent);
    void IndexWaitEnd();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // The row of line k (0-based) from column firstCol, about cols columns of it.
    Row ShownRow(std::int64_t k, std::int64_t firstCol, std::int64_t cols) const;
    // The column at which the character at file offset `offset` of line k is shown.
    std::int64_t ColumnOf(std::int64_t k, std::int64_t offset) const;
    std::int64_t FirstColumn() const;
    std::int64_t ColumnsInView() const;

    void IndexSlice();
    // Scroll range, repaint, and LoadComplete once the index is whole.
    void AfterIndexing();
    void UpdateScrollBars();
    void EnsureLines(std::int64_t lines);
    void ScrollTo(std::int64_t top);
    // The last line on the last row shown whole (Ctrl+End), once the index is whole.
    void ScrollToEnd();
    std::int64_t RowAt(int y) const;
    void SelectLines(std::int64_t from, std::int64_t to);
    int CharWidth() const;

    QString file_;
    std::unique_ptr<LineIndex> index_;
    std::uint64_t loads_ = 0; // files set so far: a wait ends when its file goes
    bool waiting_ = false;
    QTimer slices_;
    QString searchText_;
    std::int64_t top_ = 0; // 0-based
    std::int64_t selStart_ = 0;
    std::int64_t selLength_ = 0;
    std::int64_t anchorLine_ = -1;
    std::int64_t paints_ = 0;
    bool announced_ = false;
};

} // namespace qb
