/*
 * Holds the size limit for record files and builds the one refusal shown when a file is past it. A
 * test value lowers the limit only while it is set. Readers check a file's size through
 * RecordFileSizeRefusal, and writers check a byte count through RaiseIfPastRecordFileLimit. Both
 * carry the message from RecordFileTooLarge.
 */
#include "records/RecordFileLimit.h"

#include "platform/Paths.h"
#include "platform/Routines.h"

namespace qb {

namespace {
// 0 means no test limit is set; any other value stored here is above 0 and below the real limit.
std::int64_t gTestLimit = 0;
} // namespace

std::int64_t RecordFileByteLimit() {
    return gTestLimit > 0 ? gTestLimit : kRecordFileByteLimit;
}

void SetRecordFileByteLimitForTests(std::int64_t bytes) {
    // A value of 0, a negative one, or one at or past the real limit clears the test limit instead
    // of raising it. For example, 4096 sets it, while 3000000000 puts the real limit back.
    gTestLimit = bytes > 0 && bytes < kRecordFileByteLimit ? bytes : 0;
}

// side picks "is" or "would be" and the advice. The text names 2,147,483,647 even while a test
// limit is in force.
Refusal RecordFileTooLarge(const std::string& file, RecordFileSide side) {
    const bool read = side == RecordFileSide::Read;
    return Refusal{FromPath(file) + (read ? "\r\nis" : "\r\nwould be") +
                       " larger than a record file may be: 2,147,483,647 bytes,\r\n"
                       "the most its index can point into.\r\n\r\n" +
                       (read ? "Split it into smaller files first, for example with Split\r\n"
                               "in the file viewer's File menu, and use each part in turn."
                             : "Split the capture into smaller files first, for example with Split\r\n"
                               "in the file viewer's File menu, and filter each part in turn."),
                   kRecordFileTooLargeTitle};
}

std::optional<Refusal> RecordFileSizeRefusal(const std::string& path) {
    // A size equal to the limit passes; one byte more is refused.
    if (FileSize(path) <= RecordFileByteLimit())
        return std::nullopt;
    return RecordFileTooLarge(path, RecordFileSide::Read);
}

void RaiseIfPastRecordFileLimit(std::int64_t bytes, const std::string& file, RecordFileSide side) {
    // Like RecordFileSizeRefusal, a count equal to the limit passes.
    if (bytes > RecordFileByteLimit())
        throw RunTimeError(kErrOverflow, RecordFileTooLarge(file, side));
}

} // namespace qb
