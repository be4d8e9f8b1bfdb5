#pragma once
// Helpers of the filter tests: running an engine on a capture held in a string, reading an index back,
// and checking an index against its processed record file.
#include "filters/FilterHosts.h"
#include "filters/RecordIndex.h"
#include "platform/LineReader.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace qbtest {

// Shrinks the line reader's buffer while it lives, so that small fixtures cross buffer boundaries.
class LineReaderSmallBuffer {
public:
    explicit LineReaderSmallBuffer(std::size_t bytes = 7) : previous_(qb::LineReader::DefaultBufferBytes()) {
        qb::LineReader::SetDefaultBufferBytes(bytes);
    }
    ~LineReaderSmallBuffer() { qb::LineReader::SetDefaultBufferBytes(previous_); }

private:
    std::size_t previous_;
};

// The lines joined, each ended by CR LF.
std::string Crlf(std::initializer_list<std::string_view> lines);

std::vector<qb::NdxRec> ReadIndex(const std::string& path);

// "" when entries are the record index of pro as the filters write it (numbering, offsets, lengths,
// line numbers, kept marks, the end of the last record); otherwise what is wrong.
std::string IndexMismatch(const std::string& pro, const std::vector<qb::NdxRec>& entries);

struct EngineRun {
    qb::FilterResult result;
    std::string pro, fsc;
    std::vector<qb::NdxRec> entries;
    bool proExists = false, ndxExists = false, fscExists = false;
};

// Runs host's engine on capture (written to CAP.LOG in the current folder) with outputs CAP.PRO,
// CAP.NDX and CAP.FSC in the current folder, and reads them back.
EngineRun RunEngineOn(const qb::FilterHostInfo& host, const std::string& capture,
                      const qb::FilterOptions& options = {});

} // namespace qbtest
