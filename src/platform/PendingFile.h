#pragma once
// An output written under a unique name beside its final path and renamed over it only by Commit, so that an
// unfinished run never leaves a partial file nor takes away the one that was there.
#include "platform/Files.h"

#include <memory>
#include <string>

namespace qb {

class PendingFile {
public:
    explicit PendingFile(const std::string& finalPath);
    ~PendingFile(); // removes the unnamed file unless committed
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    OutputFile& Out() { return *out_; }
    const std::string& FinalPath() const { return finalPath_; }
    // Closes the file (raising on a failed close) and moves it over the final path.
    void Commit();

private:
    std::string finalPath_;
    std::string tempPath_;
    std::unique_ptr<OutputFile> out_;
    bool committed_ = false;
};

} // namespace qb
