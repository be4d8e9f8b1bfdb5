// The fit of an index to its record file.
#include "records/IndexFit.h"

#include "platform/Paths.h"
#include "records/IndexFile.h"
#include "records/RecordLabel.h"
#include "records/RecordLines.h"

#include <algorithm>
#include <climits>
#include <fcntl.h>

namespace qb {

Refusal UnfitIndexRefusal(const std::string& ndxPath, const std::string& proPath) {
    return Refusal{"The index\r\n" + FromPath(ndxPath) + "\r\ndoes not fit the record file\r\n" +
                       FromPath(proPath) + ".",
                   "File Format Error", true};
}

IndexMismatch::IndexMismatch(const std::string& ndxPath, const std::string& proPath)
    : RunTimeError(kErrBadRecordNumber, UnfitIndexRefusal(ndxPath, proPath)) {}

bool IndexFit::Fits(std::int64_t k, const NdxRec& e) {
    const std::int64_t start = RecordStartByte(e);
    const std::int64_t lines = RecordLineCount(e);
    // Every line but an unended last one takes at least one byte.
    const bool fits = e.lRecNum == k && e.lOffset >= 0 && e.lOffset <= fileBytes_ && e.lLength >= 1 &&
                      start >= end_ && start + e.lLength <= fileBytes_ && lines >= 1 &&
                      lines <= fileBytes_ - start + 1 && (e.iKept == 0 || e.iKept == 1);
    end_ = start + e.lLength;
    return fits;
}

namespace {
// True when the bytes of file from offset on are line ends only: empty lines after the last record.
bool OnlyLineEndsFrom(const OpenedFile& file, std::int64_t offset) {
    char block[4096];
    for (std::int64_t at = offset; at < file.Size();) {
        const std::size_t got = file.ReadAt(block, sizeof block, at);
        if (got == 0)
            return false; // the file shrank under us
        if (std::any_of(block, block + got, [](char c) { return c != '\r' && c != '\n'; }))
            return false;
        at += static_cast<std::int64_t>(got);
    }
    return true;
}
} // namespace

void ForEachFittingEntry(const std::string& ndxPath, const std::string& proPath,
                         const std::function<bool(std::int64_t k, const NdxRec& e)>& visit) {
    const OpenedFile index(ndxPath, O_RDONLY);
    const OpenedFile records(proPath, O_RDONLY);
    if (index.Size() < kEntryBytes)
        return;
    if (index.Size() % kEntryBytes != 0)
        throw IndexMismatch(ndxPath, proPath);
    IndexFit fit(records.Size());
    NdxRec e;
    bool stopped = false;
    ScanEntries(index, INT64_MAX, [&](std::int64_t k, std::string_view raw) {
        if (stopped)
            return;
        NdxRec::DecodeTo(raw, e);
        if (!fit.Fits(k, e))
            throw IndexMismatch(ndxPath, proPath);
        stopped = !visit(k, e);
    });
    if (!stopped && !OnlyLineEndsFrom(records, fit.End()))
        throw IndexMismatch(ndxPath, proPath);
}

bool IndexIsWholeEntries(const std::string& ndxPath) {
    const std::int64_t bytes = OpenedFile(ndxPath, O_RDONLY).Size();
    return bytes > 0 && bytes % kEntryBytes == 0;
}

bool StartsWithLabel(const RecordSpan& span, std::string_view bytes) {
    if (span.first) {
        const std::string_view record = bytes.substr(0, static_cast<std::size_t>(span.end - span.start));
        const std::size_t label = record.find_first_not_of("\r\n");
        bytes.remove_prefix(label == std::string_view::npos ? bytes.size() : label);
    }
    return IsContentRecordLabel(bytes);
}

bool IndexEntriesFit(const std::string& ndxPath, const std::string& proPath) {
    if (!IndexIsWholeEntries(ndxPath))
        return false;
    try {
        ForEachFittingEntry(ndxPath, proPath, [](std::int64_t, const NdxRec&) { return true; });
        return true;
    } catch (const IndexMismatch&) {
        return false;
    }
}

bool IndexFitsRecordFile(const std::string& ndxPath, const std::string& proPath) {
    if (!IndexIsWholeEntries(ndxPath))
        return false;
    try {
        // Read, not mapped: a record file cut while it is checked ends the check, and the check does not
        // hold the whole file in memory.
        RecordLines records(ndxPath, proPath);
        ForEachFittingEntry(ndxPath, proPath, [&records](std::int64_t, const NdxRec& e) {
            records.Read(e, [](std::string_view) {});
            return true;
        });
        return true;
    } catch (const IndexMismatch&) {
        return false;
    }
}

} // namespace qb
