// The copiers' reader: records reached by position and read line by line.
#include "records/RecordLines.h"

#include "records/IndexFit.h"
#include "records/RecordLabel.h"

namespace qb {

RecordLines::RecordLines(const std::string& ndxPath, const std::string& proPath, std::size_t bufferBytes)
    : ndxPath_(ndxPath), proPath_(proPath), watch_(proPath), reader_(proPath, bufferBytes),
      readOnLimit_(static_cast<std::int64_t>(bufferBytes)) {}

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

std::int64_t RecordLines::Read(const NdxRec& e, const std::function<void(std::string_view)>& onLine) {
    const RecordSpan span = RecordSpan::Of(e);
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
        if (!labelled && lineStart >= span.head) {
            // Record 1 may have anything before its label (from byte 0 to its head, or before its label
            // where its lines are counted from byte 0); any other record starts with it.
            labelled = IsContentRecordLabel(line);
            if (!labelled && (!span.first || span.head > span.start))
                throw IndexMismatch(ndxPath_, proPath_);
        }
        onLine(line);
        ++read.lines;
        read.textEnd = lineStart + static_cast<std::int64_t>(line.size());
    }
    read.end = reader_.Position();
    if (!labelled || !LinesEndWithBytes(span, read))
        throw IndexMismatch(ndxPath_, proPath_);
    return read.lines;
}

} // namespace qb
