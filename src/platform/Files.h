#pragma once
// The buffered output file of every writer, with checked errors.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qb {

// The buffer of an output that is done with, handed to the next output of the same run: a run that writes
// many small files (one per record) then takes its buffer once, not once per file.
struct OutputBuffer {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
};

// Buffered sequential writer. Every failed write or close raises (61 disk full, 70, 75, 57).
class OutputFile {
public:
    // Writes through a descriptor already open for writing (path names it in messages); the object owns it.
    // Every output of a run comes from its pending outputs (commit/PendingFile.h). reuse: a buffer to
    // write through, when it is no smaller than the first buffer and no larger than bufferBytes.
    OutputFile(int fd, const std::string& path, std::size_t bufferBytes, OutputBuffer reuse = {});
    ~OutputFile(); // closes quietly; call Close() to learn of errors
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void Write(std::string_view bytes) { Write(bytes, {}); }
    void WriteLine(std::string_view text) { Write(text, "\r\n"); } // the text and CR LF
    void Flush();
    void Close();
    // Closes without writing what is still buffered: for an output that is being thrown away.
    void Drop();
    // After Close or Drop: the buffer, for the next output.
    OutputBuffer TakeBuffer();
    // Bytes written through this object (not counting what an appended file held before).
    std::int64_t BytesWritten() const { return written_; }
    const std::string& Path() const { return path_; }

private:
    // bytes, then more: one buffer check and copy for a line and its line end.
    void Write(std::string_view bytes, std::string_view more);

    std::string path_;
    int fd_ = -1;
    // The buffer starts small and doubles up to its full size as the output grows, so that a run that
    // creates many small outputs (one file per record) does not allocate a large buffer for each.
    std::unique_ptr<char[]> buf_;
    std::size_t bufBytes_;
    std::size_t maxBufBytes_;
    std::size_t used_ = 0;
    std::int64_t written_ = 0;
};

// A write past the process's file-size limit fails as on a full disk (error 61), so that the run is
// abandoned and cleaned up like any other, instead of the signal ending the program on the spot with its
// temporary files left behind. Called once at program start.
void TreatFileSizeLimitAsFullDisk();

} // namespace qb
