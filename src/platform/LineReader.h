#pragma once
// The one reader of 8-bit text lines. A line ends at CR LF, a lone CR or a lone LF; the end of the file
// ends a last line without a line end, and a file ending in a line end has no extra empty line.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qb {

// Counts the lines of bytes given piece after piece, ending them as the line reader does: what its
// CountLines and the count of a mapped file share.
class LineCounter {
public:
    void Add(std::string_view bytes);
    std::int64_t Lines() const { return ends_ + (open_ ? 1 : 0); }

private:
    std::int64_t ends_ = 0;
    bool afterCR_ = false; // the last byte added is a CR
    bool open_ = false;    // bytes since the last line end
};

class LineReader {
public:
    // Opens path for reading; raises 53 (not found), 70 (no access) or 75.
    explicit LineReader(const std::string& path, std::size_t bufferBytes = DefaultBufferBytes());
    // Reads the file open at fd, from byte 0, by position (pread): the descriptor stays the caller's, open
    // after the reader is gone, and other reads of it do not move this reader.
    LineReader(int fd, std::size_t bufferBytes);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The next line without its line end into line; false at the end of the file.
    bool Next(std::string& line);
    // The same line as a view, valid until the next call: no copy when the line lies in the buffer.
    bool NextView(std::string_view& line);
    // Reads to the end and returns how many lines Next would have returned, counting the line ends in
    // bulk instead of line by line.
    std::int64_t CountLines();

    // Byte offset of the line Next returned last, and of the byte after its line end.
    std::int64_t LineStart() const { return lineStart_; }
    std::int64_t Position() const { return bufferOffset_ + static_cast<std::int64_t>(pos_); }
    bool AtEnd();

    // Moves to a byte offset (the start of a line) for the next Next.
    void Seek(std::int64_t offset);

    // Tests shrink the buffer so that small fixtures cross buffer boundaries.
    static std::size_t DefaultBufferBytes();
    static void SetDefaultBufferBytes(std::size_t bytes);

private:
    bool Fill();

    int fd_ = -1;
    bool ownsFd_ = true;
    // Not zero-filled: a run over a one-line file touches one page of it, not megabytes.
    std::unique_ptr<char[]> buf_;
    std::size_t bufBytes_;
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    std::int64_t bufferOffset_ = 0;
    std::int64_t lineStart_ = 0;
    bool eof_ = false;
    std::string spill_; // NextView's line when it crosses the end of the buffer
};

} // namespace qb
