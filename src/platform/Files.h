#pragma once
// Files opened by number for the length of one run, with large buffers and checked errors.
#include "platform/LineReader.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
    enum class Mode { Truncate, Append };
    // reuse: a buffer to write through, when it is no smaller than the first buffer and no larger than
    // bufferBytes.
    OutputFile(const std::string& path, Mode mode, std::size_t bufferBytes = std::size_t{1} << 20,
               OutputBuffer reuse = {});
    // Writes through a descriptor already open for writing (path names it in messages); the object owns it.
    OutputFile(int fd, const std::string& path, std::size_t bufferBytes, OutputBuffer reuse = {});
    ~OutputFile(); // closes quietly; call Close() to learn of errors
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void Write(std::string_view bytes);
    void WriteLine(std::string_view text) { // the text and CR LF
        Write(text);
        Write("\r\n");
    }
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

// Fixed-size records addressed by 1-based record number.
class RandomFile {
public:
    enum class Access { ReadOnly, ReadWrite };
    RandomFile(const std::string& path, std::size_t recordBytes, Access access);
    ~RandomFile();
    RandomFile(const RandomFile&) = delete;
    RandomFile& operator=(const RandomFile&) = delete;

    // Reads record n into out (recordBytes long); false when it lies past the end.
    bool Get(std::int64_t n, std::string& out);
    void Put(std::int64_t n, std::string_view record);
    std::int64_t RecordCount() const;
    std::int64_t SizeBytes() const;
    std::size_t RecordBytes() const { return recordBytes_; }
    void Close();

private:
    std::string path_;
    int fd_ = -1;
    std::size_t recordBytes_;
};

// The table of numbered files (1..255).
class FileTable {
public:
    int FreeFile() const; // lowest free number; raises 67 when none
    void OpenInput(int n, const std::string& path);
    void OpenOutput(int n, const std::string& path);
    void OpenAppend(int n, const std::string& path);
    void OpenRandom(int n, const std::string& path, std::size_t recordBytes,
                    RandomFile::Access access = RandomFile::Access::ReadWrite);
    bool IsOpen(int n) const;
    void Close(int n);        // raises on a failed close of an output
    void CloseQuietly(int n); // for clean-up paths: errors are dropped
    void CloseAll();          // the safety net: closes everything, errors dropped

    LineReader& In(int n);
    OutputFile& Out(int n);
    RandomFile& Rnd(int n);

private:
    struct Entry {
        std::unique_ptr<LineReader> in;
        std::unique_ptr<OutputFile> out;
        std::unique_ptr<RandomFile> rnd;
    };
    Entry& Slot(int n);
    void Claim(int n);
    std::map<int, Entry> open_;
};

FileTable& Files();

// A write past the process's file-size limit fails as on a full disk (error 61), so that the run is
// abandoned and cleaned up like any other, instead of the signal ending the program on the spot with its
// temporary files left behind. Called once at program start.
void TreatFileSizeLimitAsFullDisk();

} // namespace qb
