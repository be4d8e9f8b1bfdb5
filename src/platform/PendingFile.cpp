#include "platform/PendingFile.h"

#include "platform/RunTimeError.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace qb {

PendingFile::PendingFile(const std::string& finalPath) : finalPath_(finalPath) {
    for (int attempt = 0;; ++attempt) {
        tempPath_ = finalPath + ".~" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        const int fd = ::open(tempPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            break;
        }
        if (errno != EEXIST || attempt > 100)
            RaiseFromErrno(errno, kErrPathFileAccess);
    }
    out_ = std::make_unique<OutputFile>(tempPath_, OutputFile::Mode::Truncate);
}

PendingFile::~PendingFile() {
    if (!committed_) {
        out_.reset();
        std::remove(tempPath_.c_str());
    }
}

void PendingFile::Commit() {
    out_->Close();
    if (std::rename(tempPath_.c_str(), finalPath_.c_str()) != 0)
        RaiseFromErrno(errno, kErrPathFileAccess);
    committed_ = true;
}

} // namespace qb
