#include "content/RecordIndexBuilder.h"

#include "commit/PendingFile.h"
#include "platform/Files.h"
#include "platform/LineReader.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"
#include "records/MappedRecordLines.h"
#include "records/RecordFileWatch.h"
#include "records/RecordIndex.h"
#include "records/RecordLabel.h"
#include "records/RecordSpan.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <unistd.h>

namespace qb {

namespace {

NdxRec Entry(std::int64_t record, std::int64_t offset, std::int64_t length, std::int64_t firstLine,
             std::int64_t lastLine) {
    NdxRec e;
    e.lRecNum = Narrow<std::int32_t>(record);
    e.lOffset = Narrow<std::int32_t>(offset);
    e.lLength = Narrow<std::int32_t>(length);
    e.lFirstLine = Narrow<std::int32_t>(firstLine);
    e.lLastLine = Narrow<std::int32_t>(lastLine);
    return e;
}

void PutEntry(OutputFile& index, const NdxRec& entry) {
    index.Write(entry.Encode());
}

struct Label {
    std::int64_t line = 0;   // 1-based line number
    std::int64_t offset = 0; // 0-based byte offset of the label line
};

} // namespace

std::string IndexNameRefusal(const std::string& proPath, const std::string& ndxPath) {
    if (SameFile(ndxPath, proPath))
        return "The index " + ndxPath + " would replace its own record file.";
    if (IsNonRegularFile(ndxPath))
        return "The index " + ndxPath + " is not a regular file.";
    return {};
}

namespace {

// The lines of a mapped file, handed out as the line reader hands them out (NextView, LineStart, Position).
class MappedLineSource {
public:
    explicit MappedLineSource(std::string_view bytes)
        : begin_(bytes.data()), p_(bytes.data()), end_(bytes.data() + bytes.size()) {}

    bool NextView(std::string_view& line) {
        if (p_ >= end_)
            return false;
        const MappedLine next = MappedLine::At(p_, end_);
        lineStart_ = p_ - begin_;
        line = next.text;
        p_ = next.next;
        return true;
    }
    std::int64_t LineStart() const { return lineStart_; }
    std::int64_t Position() const { return p_ - begin_; }

private:
    const char* begin_;
    const char* p_;
    const char* end_;
    std::int64_t lineStart_ = 0;
};

// One pass over the record file's lines (a LineReader or a MappedLineSource), the index written as it goes.
template <typename Lines>
void WriteEntries(Lines& reader, const std::string& ndxPath, Progress& progress, PendingOutputs& outputs,
                  IndexBuildResult& result) {
    OutputFile& index = outputs.Create(ndxPath);
    // Entry k can be written once label k + 2 is seen: entries N - 1 and N, and entry 1 of a two-record file,
    // carry line numbers of their own that are known only at the end.
    Label first, older, previous, current; // labels 1, N - 2, N - 1, N
    std::int64_t firstLines = 0;           // entry 1's line count, from byte 0
    std::int64_t firstBytes = 0;           // entry 1's byte count, from byte 0
    auto firstEntry = [&](std::int64_t firstLine) {
        return Entry(1, kFromFirstByte, firstBytes, firstLine, firstLine + firstLines - 1);
    };

    std::string_view line;
    std::int64_t lineNo = 0;
    std::int64_t labels = 0;
    std::int64_t previousStart = 0;
    bool previousEmpty = false;
    while (reader.NextView(line)) {
        ++lineNo;
        if (IsContentRecordLabel(line)) {
            ++labels;
            const Label here{lineNo, reader.LineStart()};
            if (labels == 1) {
                first = here;
            } else if (labels == 2) {
                // Record 1 runs from byte 0 to label 2; only an empty separator right before label 2 (not
                // label 1 itself) is left out, because the copiers write an empty line in its place.
                const bool separator = lineNo - 1 > first.line && previousEmpty;
                firstLines = lineNo - 1 - (separator ? 1 : 0);
                firstBytes = separator ? previousStart : here.offset;
            }
            older = previous;
            previous = current;
            current = here;
            if (labels == 3)
                PutEntry(index, firstEntry(first.line));
            else if (labels > 3)
                PutEntry(index, Entry(labels - 2, older.offset, previous.offset - older.offset,
                                      older.line - 1, previous.line - 2));
        }
        previousStart = reader.LineStart();
        previousEmpty = line.empty();
        if (progress.Update(lineNo, labels)) {
            result.outcome = IndexBuildResult::Outcome::Cancelled;
            result.lines = lineNo;
            result.labels = labels;
            result.bytes = reader.Position();
            return;
        }
    }
    const std::int64_t fileBytes = reader.Position();
    progress.Finish(lineNo, labels);
    result.lines = lineNo;
    result.labels = labels;
    result.bytes = fileBytes;
    if (labels < 2) {
        result.outcome = IndexBuildResult::Outcome::TooFewLabels;
        return;
    }

    if (labels == 2) {
        PutEntry(index, firstEntry(first.line + 1));
    } else {
        PutEntry(index, Entry(labels - 1, previous.offset, current.offset - previous.offset, previous.line,
                              current.line - 1));
    }
    PutEntry(index, Entry(labels, current.offset, fileBytes - current.offset, current.line - 1, lineNo - 1));
    outputs.Close(ndxPath);
    result.settled.marksDropped = true;
}

} // namespace

IndexBuildResult WriteRecordIndex(const std::string& proPath, const std::string& ndxPath, Progress& progress,
                                  PendingOutputs& outputs, std::unique_ptr<MappedRecordLines>* mapped) {
    IndexBuildResult result;
    result.refusal = IndexNameRefusal(proPath, ndxPath);
    if (!result.refusal.empty()) {
        result.outcome = IndexBuildResult::Outcome::IndexNameRefused;
        return result;
    }
    // The record file opened first: one past the limit of a record file is refused before anything is
    // settled, read or written.
    std::optional<RecordFileWatch> opened;
    if (mapped)
        *mapped = std::make_unique<MappedRecordLines>(proPath);
    else
        opened.emplace(proPath);
    result.settled = SettleInterruptedKeepWrite(ndxPath);
    if (!mapped) {
        LineReader reader(opened->File().Descriptor(), LineReader::DefaultBufferBytes());
        WriteEntries(reader, ndxPath, progress, outputs, result);
        return result;
    }
    MappedLineSource lines((*mapped)->BytesFrom(0));
    WriteEntries(lines, ndxPath, progress, outputs, result);
    // A file cut short while it was read gave zeros for its missing pages: no index of those.
    (*mapped)->RaiseIfCut();
    return result;
}

} // namespace qb
