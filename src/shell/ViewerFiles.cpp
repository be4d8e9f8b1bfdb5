#include "shell/ViewerFiles.h"

#include "commit/PendingFile.h"
#include "platform/EndSignals.h"
#include "platform/LineReader.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace qb {

namespace {

constexpr std::size_t kBufferBytes = std::size_t{1} << 20;

} // namespace

ViewableFile CheckViewableFile(const std::string& path) {
    ViewableFile check;
    // Only a regular file is opened: a pipe or a device would hang the display.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        RaiseFromErrno(errno, kErrPathFileAccess);
    check.bytes = static_cast<std::int64_t>(st.st_size);
    if (!S_ISREG(st.st_mode)) {
        check.refusalTitle = "File Open Error";
        check.refusalText = path + "\r\n\r\nis not a file that can be viewed.";
    } else if (check.bytes <= 0) {
        check.refusalTitle = "Zero-Length File";
        check.refusalText = path + "\r\n\r\nis a zero-length file.";
    }
    return check;
}

SplitCounts SplitFileAtLine(const std::string& input, std::int64_t at, const std::string& first,
                            const std::string& second, const std::function<void(std::int64_t)>& progress) {
    SplitCounts counts;
    LineReader in(input);
    PendingOutputs parts;
    std::string_view line;
    std::int64_t read = 0;
    OutputFile& out1 = parts.Create(first, kBufferBytes);
    while (read < at - 1 && in.NextView(line)) {
        out1.WriteLine(line);
        ++read;
        if (progress)
            progress(read);
        EndIfSignalled(); // the split's window does not yield while it copies
    }
    counts.firstLines = read;
    counts.bytes += out1.BytesWritten();
    parts.Close(first);
    OutputFile& out2 = parts.Create(second, kBufferBytes);
    while (in.NextView(line)) {
        out2.WriteLine(line);
        ++read;
        if (progress)
            progress(read);
        EndIfSignalled(); // the split's window does not yield while it copies
    }
    counts.secondLines = read - counts.firstLines;
    counts.bytes += out2.BytesWritten();
    parts.Commit();
    return counts;
}

std::string SplitNamesRefusal(const std::string& input, const std::string& first, const std::string& second) {
    if (first.empty() || second.empty())
        return std::string("The ") + (first.empty() ? "first" : "second") +
               " file has no name.  Please type or choose a name for the new file.";
    for (const std::string& name : {first, second})
        if (NamesOneFile(name, input))
            return name + "\r\n\r\nis the file being split.  Please choose another name for the new file.";
    // A folder (or a FIFO, a device) cannot take a part: refused before anything is written.
    for (const std::string& name : {first, second})
        if (IsNonRegularFile(name))
            return name + "\r\n\r\nis not a regular file.  Please choose another name for the new file.";
    if (NamesOneFile(first, second))
        return "The first file and the second file have the same name.  Please choose two different names.";
    return {};
}

std::string TypedSplitNameRefusal(const std::string& name) {
    // A name may lie in another folder, as a path chosen in the Save As dialog may; it must name a file.
    const std::string last = name.substr(name.find_last_of('/') + 1);
    const bool folder = last.empty() || last == "." || last == "..";
    bool control = false;
    for (const char c : name)
        control = control || static_cast<unsigned char>(c) < 32 || c == 127;
    if (folder || control)
        return name + "\r\n\r\nis not a file name.  Type the name of a file, or double click in the box to "
                      "choose a file in the Save As dialog.";
    return {};
}

} // namespace qb
