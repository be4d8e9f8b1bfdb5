#include "content/Reorder.h"

#include "platform/Routines.h"
#include "platform/RunTimeError.h"
#include "records/IndexFit.h"
#include "records/IndexedRecords.h"
#include "records/MappedRecordLines.h"
#include "records/RecordCopy.h"
#include "records/RecordSpan.h"

#include <algorithm>
#include <optional>

namespace qb {

std::int32_t MoveRecordInOrder(std::vector<std::int32_t>& order, std::int32_t record, std::int32_t target) {
    const auto first = order.begin() + 1;
    const auto last = order.end() - 1; // the slot after the last position stays 0
    auto from = std::find(first, last, record);
    const auto to = first + (target - 1);
    if (from == last) { // not in the order: it enters at the target, the rest shifts up
        std::move_backward(to, last - 1, last);
        *to = record;
    } else if (from < to) {
        std::rotate(from, from + 1, to + 1);
    } else {
        std::rotate(to, from, from + 1);
    }
    return target;
}

ReorderedWritten WriteReorderedRecordFile(const std::string& ndxPath, const std::string& proPath,
                                          const std::vector<std::int32_t>& order, std::int32_t numRecs,
                                          const std::string& ordPath, Progress& progress,
                                          PendingOutputs& outputs, const MappedRecordLines* mapped) {
    ReorderedWritten written;
    // The .ORD may not be the record file itself (one named .ORD, or reached through a link) or its index.
    if (IsRecordFileOrIndex(ordPath, ndxPath, proPath)) {
        written.ownInput = true;
        return written;
    }
    // The record file mapped once, before anything is read: every pass reads that file, and each of its bytes
    // is read once however far the order jumps. The entries are read once, checked against its size; the
    // records are then taken in the user's order, each checked as it is read, with the text that follows it
    // up to the next record (or the end of the file). The read of the entries is reported too: on a large
    // index it is a phase of its own.
    std::optional<MappedRecordLines> own;
    const MappedRecordLines& records = mapped ? *mapped : own.emplace(proPath);
    std::vector<RecordSpan> spans;
    spans.reserve(static_cast<std::size_t>(std::max(numRecs, 0)));
    bool more = false; // the index holds entries after numRecs
    ForEachFittingEntry(ndxPath, proPath, records.Size(),
                        [&spans, &more, &progress, numRecs](std::int64_t k, const NdxRec& e) {
                            more = k > numRecs;
                            if (more)
                                return false;
                            spans.push_back(RecordSpan::Of(e));
                            progress.Update(0, 0);
                            return true;
                        });
    records.RaiseIfResized();
    std::vector<bool> checked(spans.size(), false);
    const auto checkTextAfter = [&](std::size_t at) {
        checked[at] = true;
        // After the last entry taken, when the index holds more, the rest was not asked for.
        if (at + 1 == spans.size() && more)
            return;
        const std::int64_t textEnd = at + 1 < spans.size() ? spans[at + 1].start : records.Size();
        if (!records.LineEndsOnly(spans[at].end, textEnd))
            MappedMismatch(ndxPath, proPath, records);
    };

    OutputFile& out = outputs.Create(ordPath);
    for (std::int32_t position = 1; position <= numRecs; ++position) {
        const std::int32_t record = order[static_cast<std::size_t>(position)];
        if (record < 1 || static_cast<std::size_t>(record) > spans.size())
            RaiseError(kErrBadRecordNumber);
        const RecordSpan& span = spans[static_cast<std::size_t>(record - 1)];
        ++written.records;
        std::int64_t line = 0;
        progress.Update(0, written.records);
        // Every line is reported: the window's sink repaints and yields on its own clock.
        ReadFittingRecord(ndxPath, proPath, records, span, [&] {
            return records.ForEachLine(span, [&](std::string_view text, std::string_view) {
                out.WriteLine(text);
                progress.Update(++line, written.records);
            });
        });
        checkTextAfter(static_cast<std::size_t>(record - 1));
        if (span.first)
            out.Write("\r\n");
        written.lines += line;
        progress.Update(line, written.records);
    }
    // The text after a record the order left out is checked all the same.
    for (std::size_t at = 0; at < spans.size(); ++at)
        if (!checked[at])
            checkTextAfter(at);
    out.Write("\r\n");
    records.RaiseIfResized();
    written.bytes = out.BytesWritten();
    outputs.Close(ordPath);
    progress.Finish(0, written.records);
    return written;
}

} // namespace qb
