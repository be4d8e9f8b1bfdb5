#pragma once
// The file viewer's engine side: which files it shows, and the split of a viewed file in two at a line with
// the checks of the two names.
#include <cstdint>
#include <functional>
#include <string>

namespace qb {

// What the open step finds of a chosen file: its size, or the message that refuses it (a file that is not
// a regular file, or an empty one). Raises the run-time error of a file that cannot be examined.
struct ViewableFile {
    std::int64_t bytes = 0;
    std::string refusalTitle, refusalText;
};
ViewableFile CheckViewableFile(const std::string& path);

// The viewer's refusal of a split while no line is selected.
inline constexpr const char* kSplitNeedsALine =
    "To use the Split command it is necessary first to select the line where the file being viewed will be "
    "split.  The line is selected by clicking on it with the mouse.\r\n\r\nThe segment of the file from the "
    "beginning to the line just before the selected one will be written to the first new file, and the "
    "segment of the file from the selected line to the end will be written to the second new file.";

struct SplitCounts {
    std::int64_t firstLines = 0, secondLines = 0;
    std::int64_t bytes = 0; // written to both files
};

// Copies lines 1 to at - 1 of input to first and lines at to the end to second, each line with CR LF.
// Both parts are pending outputs that take their names together once both are whole, so an error leaves
// any old files of those names as they were. progress gets the number of lines read so far, after each
// line.
SplitCounts SplitFileAtLine(const std::string& input, std::int64_t at, const std::string& first,
                            const std::string& second,
                            const std::function<void(std::int64_t lines)>& progress = {});

// The message that refuses a pair of names, or "" when they can be written: an empty name, a name that is
// the viewed file, a name taken by other than a regular file (a folder), or both names one file.
std::string SplitNamesRefusal(const std::string& input, const std::string& first, const std::string& second);

// The message that refuses a typed name (a name that is a folder, or holds a control character), or "".
// A typed name may hold a folder; a bare name lies in the current folder.
std::string TypedSplitNameRefusal(const std::string& name);

} // namespace qb
