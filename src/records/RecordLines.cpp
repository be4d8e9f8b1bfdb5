// The copiers' reader: records reached by position and read line by line.
#include "records/RecordLines.h"

#include "records/IndexFit.h"
#include "records/RecordLabel.h"

namespace qb {

RecordLines::RecordLines(const std::string& ndxPath, const std::string& proPath, std::size_t bufferBytes)
    : ndxPath_(ndxPath), proPath_(proPath), watch_(proPath), reader_(watch_.File().Descriptor(), bufferBytes),
      readOnLimit_(static_cast<std::int64_t>(bufferBytes)) {}

void RecordLines::Mismatch() const {
    watch_.RaiseIfSizeChanged(); // a file cut or grown under the run, not an index that does not fit
    throw IndexMismatch(ndxPath_, proPath_);
}

void RecordLines::MoveTo(std::int64_t start) {
    if (reader_.Position() == start)
        return;
    // A record a little further on (records taken in file order with some left out between them) is reached
    // by reading on through the lines between: a seek would throw away the buffer and read it again.
    if (start > reader_.Position() && start - reader_.Position() <= readOnLimit_) {
        std::string_view skipped;
        while (reader_.Position() < start && reader_.NextView(skipped)) {
        }
        if (reader_.Position() == start)
            return;
    }
    reader_.Seek(start);
}

std::int64_t RecordLines::Read(const RecordSpan& span, const std::function<void(std::string_view)>& onLine) {
    MoveTo(span.start);
    LinesRead read;
    bool labelled = false;
    std::string_view line;
    // Record 1's lines before its head, then the entry's count of lines from there.
    while (reader_.Position() < span.head || read.lines - read.headLines < span.lines) {
        const std::int64_t lineStart = reader_.Position();
        if (lineStart < span.head)
            ++read.headLines;
        else if (read.headLines == read.lines)
            read.headEnd = lineStart;
        if (!reader_.NextView(line))
            break;
        // Before a filter's record 1 label only line ends stand, as between records.
        if (lineStart < span.head && !line.empty())
            Mismatch();
        if (!labelled && lineStart >= span.head) {
            // Record 1 may have anything before its label where its lines are counted from byte 0 (the
            // builder's); any other record starts with it.
            labelled = IsContentRecordLabel(line);
            if (!labelled && (!span.first || span.head > span.start))
                Mismatch();
        }
        onLine(line);
        ++read.lines;
        read.textEnd = lineStart + static_cast<std::int64_t>(line.size());
    }
    read.end = reader_.Position();
    if (!labelled || !LinesEndWithBytes(span, read))
        Mismatch();
    lastSpanEnd_ = span.end;
    lastReadEnd_ = read.end;
    return read.lines;
}

bool RecordLines::LineEndsOnly(std::int64_t from, std::int64_t to) {
    if (from >= to)
        return true;
    // After the record that ends at from, the bytes up to the reader's position are its last line end.
    if (from != lastSpanEnd_ || reader_.Position() != lastReadEnd_)
        MoveTo(from);
    // Every line read on before to must be empty: a line end and nothing else. The last one may end past
    // to (the LF of a CR LF that to splits).
    std::string_view line;
    while (reader_.Position() < to) {
        if (!reader_.NextView(line) || !line.empty()) {
            watch_.RaiseIfSizeChanged(); // a file cut or grown under the run, not an index that does not fit
            return false;                // the file ends before to, or text stands there
        }
    }
    return true;
}

} // namespace qb
