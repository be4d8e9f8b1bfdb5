#include "content/Reorder.h"

#include "platform/Routines.h"
#include "platform/RunTimeError.h"
#include "records/IndexFile.h"
#include "records/IndexFit.h"
#include "records/RecordCopy.h"
#include "records/RecordLines.h"

#include <algorithm>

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
                                          PendingOutputs& outputs) {
    ReorderedWritten written;
    // The .ORD may not be the record file itself (one named .ORD, or reached through a link) or its index.
    if (IsRecordFileOrIndex(ordPath, ndxPath, proPath)) {
        written.ownInput = true;
        return written;
    }
    // Every entry read once, in one pass that checks the index's fit as the other readers' passes do; the
    // records are then taken in the user's order. The read is reported too: on a large index it is a phase
    // of its own.
    std::vector<NdxRec> entries;
    entries.reserve(static_cast<std::size_t>(std::max(numRecs, 0)));
    ForEachFittingEntry(ndxPath, proPath, [&entries, &progress, numRecs](std::int64_t k, const NdxRec& e) {
        if (k > numRecs)
            return false;
        entries.push_back(e);
        progress.Update(0, 0);
        return true;
    });

    OutputFile& out = outputs.Create(ordPath);
    RecordLines reader(ndxPath, proPath);
    for (std::int32_t position = 1; position <= numRecs; ++position) {
        const std::int32_t record = order[static_cast<std::size_t>(position)];
        if (record < 1 || static_cast<std::size_t>(record) > entries.size())
            RaiseError(kErrBadRecordNumber);
        const NdxRec& e = entries[static_cast<std::size_t>(record - 1)];
        ++written.records;
        std::int64_t line = 0;
        progress.Update(0, written.records);
        // Every line is reported: the window's sink repaints and yields on its own clock.
        reader.Read(e, [&](std::string_view text) {
            out.WriteLine(text);
            progress.Update(++line, written.records);
        });
        if (e.lRecNum == 1)
            out.Write("\r\n");
        written.lines += line;
        progress.Update(line, written.records);
    }
    out.Write("\r\n");
    reader.RaiseIfResized();
    written.bytes = out.BytesWritten();
    outputs.Close(ordPath);
    progress.Finish(0, written.records);
    return written;
}

} // namespace qb
