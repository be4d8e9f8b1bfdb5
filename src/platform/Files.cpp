#include "platform/Files.h"

#include "platform/RawIO.h"
#include "platform/RunTimeError.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qb {

// ---- OutputFile

OutputFile::OutputFile(const std::string& path, Mode mode, std::size_t bufferBytes, OutputBuffer reuse)
    : OutputFile(-1, path, bufferBytes, std::move(reuse)) {
    int flags = O_WRONLY | O_CREAT | (mode == Mode::Append ? O_APPEND : O_TRUNC);
    fd_ = OpenRegularFile(path, flags);
}

OutputFile::OutputFile(int fd, const std::string& path, std::size_t bufferBytes, OutputBuffer reuse)
    : path_(path), fd_(fd), bufBytes_(std::min<std::size_t>(bufferBytes ? bufferBytes : 1, 64 << 10)),
      maxBufBytes_(bufferBytes ? bufferBytes : 1) {
    if (reuse.bytes && reuse.size >= bufBytes_ && reuse.size <= maxBufBytes_) {
        buf_ = std::move(reuse.bytes);
        bufBytes_ = reuse.size;
    } else {
        buf_ = std::make_unique_for_overwrite<char[]>(bufBytes_);
    }
}

OutputFile::~OutputFile() {
    if (fd_ >= 0) {
        try {
            Flush();
        } catch (...) {
        }
        ::close(fd_);
    }
}

void OutputFile::Write(std::string_view bytes) {
    if (fd_ < 0)
        RaiseError(kErrBadFileName);
    written_ += static_cast<std::int64_t>(bytes.size());
    if (used_ + bytes.size() > bufBytes_ && bufBytes_ < maxBufBytes_) {
        const std::size_t grown = std::min(maxBufBytes_, std::max(bufBytes_ * 2, used_ + bytes.size()));
        auto bigger = std::make_unique_for_overwrite<char[]>(grown);
        std::memcpy(bigger.get(), buf_.get(), used_);
        buf_ = std::move(bigger);
        bufBytes_ = grown;
    }
    if (used_ + bytes.size() <= bufBytes_) {
        std::memcpy(buf_.get() + used_, bytes.data(), bytes.size());
        used_ += bytes.size();
        return;
    }
    Flush();
    if (bytes.size() >= bufBytes_) {
        WriteAll(fd_, bytes);
        return;
    }
    std::memcpy(buf_.get(), bytes.data(), bytes.size());
    used_ = bytes.size();
}

void OutputFile::Flush() {
    const std::size_t used = used_;
    used_ = 0;
    WriteAll(fd_, std::string_view(buf_.get(), used));
}

void OutputFile::Close() {
    if (fd_ < 0)
        return;
    int fd = fd_;
    try {
        Flush();
    } catch (...) {
        fd_ = -1;
        ::close(fd);
        throw;
    }
    fd_ = -1;
    if (::close(fd) != 0)
        RaiseFromErrno(errno, kErrDeviceIO);
}

void OutputFile::Drop() {
    used_ = 0;
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

OutputBuffer OutputFile::TakeBuffer() {
    Drop();
    OutputBuffer taken{std::move(buf_), bufBytes_};
    bufBytes_ = 0;
    return taken;
}

// ---- RandomFile

RandomFile::RandomFile(const std::string& path, std::size_t recordBytes, Access access)
    : path_(path), recordBytes_(recordBytes) {
    if (recordBytes == 0)
        RaiseError(kErrBadRecordLength);
    fd_ = OpenRegularFile(path, access == Access::ReadOnly ? O_RDONLY : (O_RDWR | O_CREAT));
}

RandomFile::~RandomFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool RandomFile::Get(std::int64_t n, std::string& out) {
    if (n < 1)
        RaiseError(kErrBadRecordNumber);
    out.assign(recordBytes_, '\0');
    const std::int64_t at = (n - 1) * static_cast<std::int64_t>(recordBytes_);
    return ReadAt(fd_, out.data(), recordBytes_, at) == recordBytes_;
}

void RandomFile::Put(std::int64_t n, std::string_view record) {
    if (n < 1)
        RaiseError(kErrBadRecordNumber);
    if (record.size() != recordBytes_)
        RaiseError(kErrBadRecordLength);
    WriteAt(fd_, record, (n - 1) * static_cast<std::int64_t>(recordBytes_));
}

std::int64_t RandomFile::SizeBytes() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        RaiseFromErrno(errno, kErrDeviceIO);
    return static_cast<std::int64_t>(st.st_size);
}

std::int64_t RandomFile::RecordCount() const {
    return SizeBytes() / static_cast<std::int64_t>(recordBytes_);
}

void RandomFile::Close() {
    if (fd_ < 0)
        return;
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        RaiseFromErrno(errno, kErrDeviceIO);
}

// ---- FileTable

FileTable& Files() {
    static FileTable table;
    return table;
}

int FileTable::FreeFile() const {
    for (int n = 1; n <= 255; ++n)
        if (!open_.count(n))
            return n;
    RaiseError(kErrTooManyFiles);
}

void FileTable::Claim(int n) {
    if (n < 1 || n > 255)
        RaiseError(kErrBadFileName);
    if (open_.count(n))
        RaiseError(kErrFileAlreadyOpen);
}

void FileTable::OpenInput(int n, const std::string& path) {
    Claim(n);
    auto reader = std::make_unique<LineReader>(path);
    open_[n].in = std::move(reader);
}

void FileTable::OpenOutput(int n, const std::string& path) {
    Claim(n);
    auto out = std::make_unique<OutputFile>(path, OutputFile::Mode::Truncate);
    open_[n].out = std::move(out);
}

void FileTable::OpenAppend(int n, const std::string& path) {
    Claim(n);
    auto out = std::make_unique<OutputFile>(path, OutputFile::Mode::Append);
    open_[n].out = std::move(out);
}

void FileTable::OpenRandom(int n, const std::string& path, std::size_t recordBytes,
                           RandomFile::Access access) {
    Claim(n);
    auto rnd = std::make_unique<RandomFile>(path, recordBytes, access);
    open_[n].rnd = std::move(rnd);
}

bool FileTable::IsOpen(int n) const {
    return open_.count(n) != 0;
}

FileTable::Entry& FileTable::Slot(int n) {
    auto it = open_.find(n);
    if (it == open_.end())
        RaiseError(kErrBadFileName);
    return it->second;
}

void FileTable::Close(int n) {
    auto it = open_.find(n);
    if (it == open_.end())
        return;
    Entry entry = std::move(it->second);
    open_.erase(it);
    if (entry.out)
        entry.out->Close();
    if (entry.rnd)
        entry.rnd->Close();
}

void FileTable::CloseQuietly(int n) {
    try {
        Close(n);
    } catch (const RunTimeError&) {
    }
}

void FileTable::CloseAll() {
    while (!open_.empty())
        CloseQuietly(open_.begin()->first);
}

LineReader& FileTable::In(int n) {
    Entry& e = Slot(n);
    if (!e.in)
        RaiseError(kErrBadFileMode);
    return *e.in;
}

OutputFile& FileTable::Out(int n) {
    Entry& e = Slot(n);
    if (!e.out)
        RaiseError(kErrBadFileMode);
    return *e.out;
}

RandomFile& FileTable::Rnd(int n) {
    Entry& e = Slot(n);
    if (!e.rnd)
        RaiseError(kErrBadFileMode);
    return *e.rnd;
}

void TreatFileSizeLimitAsFullDisk() {
    std::signal(SIGXFSZ, SIG_IGN); // the write then fails with EFBIG
}

} // namespace qb
