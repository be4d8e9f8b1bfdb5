#pragma once
// A file's line index for display: where each line ends, built a block at a time by the one line reader
// (so that its lines are the reader's lines on every line-end form), with lines and searches read on
// demand. It is sparse: it keeps where each block of lines starts (a block ends after a few thousand lines or
// a few hundred KB, whichever comes first) and finds the ends inside a block again, by the same reader, when
// a line of it is asked for; the last block's ends and a few blocks read last are kept. So it holds a small
// fraction of a byte a line, and a few bytes a MB of long lines, never the text.
#include "platform/LineReader.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qb {

class LineIndex {
public:
    // Opens path for reading; raises 53, 70 or 75 as the line reader does. Nothing is indexed yet.
    explicit LineIndex(const std::string& path);
    ~LineIndex();
    LineIndex(const LineIndex&) = delete;
    LineIndex& operator=(const LineIndex&) = delete;

    const std::string& Path() const { return path_; }
    // The size when opened; the index covers the file up to there.
    std::int64_t FileBytes() const { return fileBytes_; }

    // Indexes about `bytes` more of the file (whole lines); true once the whole file is indexed.
    bool IndexMore(std::int64_t bytes);
    // Indexes on until byte offset `offset` lies in an indexed line, or the file is done.
    void IndexThrough(std::int64_t offset);
    void IndexAll();
    bool Complete() const { return complete_; }

    // Lines indexed so far (all of them once Complete), and the bytes they take.
    std::int64_t Lines() const { return lines_; }
    std::int64_t IndexedBytes() const { return lastEnd_; }
    // Line k (0-based, indexed) spans [LineStart(k), LineEnd(k)); LineEnd includes its line end.
    std::int64_t LineStart(std::int64_t k) const;
    std::int64_t LineEnd(std::int64_t k) const;
    // The indexed line that holds byte offset (the last line for an offset at or past the end); -1 when
    // nothing is indexed.
    std::int64_t LineOfOffset(std::int64_t offset) const;
    // The longest indexed line in bytes, line end included.
    std::int64_t LongestLine() const { return longest_; }
    // Bytes the index holds in memory, its reading buffers left out.
    std::int64_t MemoryBytes() const;

    // Up to maxBytes of line k's text from column `from` (0-based), without the line end.
    std::string LineText(std::int64_t k, std::int64_t from = 0, std::int64_t maxBytes = INT64_MAX) const;
    // The bytes [from, from + count) of the file, fewer at its end.
    std::string Bytes(std::int64_t from, std::int64_t count) const;

    // Each occurrence of text at or after byte `from` in turn, until found returns true; exact bytes, case
    // included. found also gets the block of the file that the search holds, which takes in the occurrence
    // (block begins at byte blockFrom). The file is read in blocks that overlap by the text's length, so a
    // match across a block edge is found.
    using ByteHit = std::function<bool(std::int64_t at, std::string_view block, std::int64_t blockFrom)>;
    void FindEach(std::string_view text, std::int64_t from, const ByteHit& found) const;

    // Tests shrink the blocks so that small fixtures cross their edges.
    static void SetSearchBlockBytes(std::size_t bytes);
    // A block of lines ends once it holds this many lines, or once its lines take this many bytes; tests
    // shrink both so that small fixtures span many blocks. Applies to indexes made afterwards.
    static void SetLineBlockLimits(std::int64_t lines, std::int64_t bytes);
    static constexpr std::int64_t kBlockLines = 8192;
    static constexpr std::int64_t kBlockBytes = std::int64_t{256} << 10;

private:
    void Append(std::int64_t end);
    // The block that holds line k.
    std::size_t BlockOfLine(std::int64_t k) const;
    // The ends of block b's lines, in order: the last block's as indexed, any other's read again (and kept
    // among the blocks read last).
    const std::vector<std::int64_t>& BlockEnds(std::size_t b) const;

    // Where a block starts: its first line, and the byte offset where that line starts.
    struct Mark {
        std::int64_t firstLine;
        std::int64_t offset;
    };
    // The ends of a block read again.
    struct ReadBlock {
        std::size_t block = SIZE_MAX;
        std::vector<std::int64_t> ends;
    };
    static constexpr std::size_t kReadBlocksKept = 3;

    std::string path_;
    int fd_ = -1;
    std::int64_t fileBytes_ = 0;
    std::int64_t blockLines_;
    std::int64_t blockBytes_;
    std::unique_ptr<LineReader> reader_;
    std::vector<Mark> marks_;
    std::vector<std::int64_t> lastBlock_;           // the ends of the last block's lines
    mutable ReadBlock readBlocks_[kReadBlocksKept]; // the first used last
    mutable std::unique_ptr<LineReader> blockReader_;
    std::int64_t lines_ = 0;
    std::int64_t lastEnd_ = 0;
    std::int64_t longest_ = 0;
    bool complete_ = false;
};

} // namespace qb
