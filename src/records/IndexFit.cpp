// The fit of an index to its record file.
#include "records/IndexFit.h"

#include "platform/LineEnds.h"
#include "platform/Paths.h"
#include "records/IndexFile.h"
#include "records/RecordLabel.h"

#include <algorithm>
#include <climits>
#include <fcntl.h>

namespace qb {

Refusal UnfitIndexRefusal(const std::string& ndxPath, const std::string& proPath) {
    // Both by their whole paths, however a tool came by them (picked, made from the other's name, typed to
    // the runner), as the run windows name their files: each stands on a line of its own.
    return Refusal{"The index\r\n" + ShownPath(ndxPath) + "\r\ndoes not fit the record file\r\n" +
                       ShownPath(proPath) + ".",
                   "File Format Error", true};
}

IndexMismatch::IndexMismatch(const std::string& ndxPath, const std::string& proPath)
    : RunTimeError(kErrBadRecordNumber, UnfitIndexRefusal(ndxPath, proPath)) {}

bool IndexFit::Fits(std::int64_t k, const NdxRec& e) {
    const RecordSpan span = RecordSpan::Of(e);
    // Every line but an unended last one takes at least one byte.
    const bool fits = e.lRecNum == k && e.lOffset >= 0 && e.lOffset <= fileBytes_ && e.lLength >= 1 &&
                      span.start >= end_ && span.end <= fileBytes_ && span.lines >= 1 &&
                      span.lines <= fileBytes_ - span.head + 1 && (e.iKept == 0 || e.iKept == 1);
    gapStart_ = end_;
    end_ = span.end;
    return fits;
}

void ForEachFittingEntry(const std::string& ndxPath, const std::string& proPath, std::int64_t fileBytes,
                         const LineEndsCheck& lineEndsOnly,
                         const std::function<bool(std::int64_t k, const NdxRec& e)>& visit) {
    const OpenedFile index(ndxPath, O_RDONLY);
    if (index.Size() < kEntryBytes)
        return;
    if (index.Size() % kEntryBytes != 0)
        throw IndexMismatch(ndxPath, proPath);
    IndexFit fit(fileBytes);
    NdxRec e;
    bool stopped = false;
    ScanEntries(index, INT64_MAX, [&](std::int64_t k, std::string_view raw) {
        if (stopped)
            return;
        NdxRec::DecodeTo(raw, e);
        if (!fit.Fits(k, e) || (lineEndsOnly && !lineEndsOnly(fit.GapStart(), RecordStartByte(e))))
            throw IndexMismatch(ndxPath, proPath);
        stopped = !visit(k, e);
    });
    if (!stopped && lineEndsOnly && !lineEndsOnly(fit.End(), fileBytes))
        throw IndexMismatch(ndxPath, proPath);
}

void ForEachFittingEntry(const std::string& ndxPath, const std::string& proPath, std::int64_t fileBytes,
                         const std::function<bool(std::int64_t k, const NdxRec& e)>& visit) {
    ForEachFittingEntry(ndxPath, proPath, fileBytes, nullptr, visit);
}

bool IndexIsWholeEntries(const std::string& ndxPath) {
    const std::int64_t bytes = OpenedFile(ndxPath, O_RDONLY).Size();
    return bytes > 0 && bytes % kEntryBytes == 0;
}

bool HoldsItsLabel(const RecordSpan& span, std::string_view bytes) {
    if (!span.first || span.head > span.start) {
        const auto head = static_cast<std::size_t>(
            std::min<std::int64_t>(span.head - span.start, static_cast<std::int64_t>(bytes.size())));
        // Before a filter's record 1 label, only line ends.
        return OnlyLineEnds(bytes.substr(0, head)) && IsContentRecordLabel(bytes.substr(head));
    }
    // Record 1 with its lines counted from byte 0: a line before its end that is a label.
    const std::string_view record =
        bytes.substr(0, static_cast<std::size_t>(std::max<std::int64_t>(span.end - span.start, 0)));
    for (std::size_t line = 0; line < record.size();) {
        if (IsContentRecordLabel(bytes.substr(line)))
            return true;
        const std::size_t lineEnd = record.find_first_of("\r\n", line);
        if (lineEnd == std::string_view::npos)
            return false;
        line = lineEnd + 1; // a CR LF's LF is taken as an empty line: it is no label
    }
    return false;
}

bool IndexEntriesFit(const std::string& ndxPath, const std::string& proPath) {
    if (!IndexIsWholeEntries(ndxPath))
        return false;
    try {
        ForEachFittingEntry(ndxPath, proPath, ReadableFileLength(proPath),
                            [](std::int64_t, const NdxRec&) { return true; });
        return true;
    } catch (const IndexMismatch&) {
        return false;
    }
}

} // namespace qb
