#pragma once
// The diction list: the words of any text file with how often each occurs, most frequent first, written
// to base name + ".DIC". Words listed in an omit list are left out, and lines holding a record label are
// skipped, so the labels of a record file are not counted. Plain C++: the window drives it through a
// Progress sink (lines read, distinct words so far).
#include "commit/PendingFile.h"
#include "platform/Progress.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace qb {

// The characters that end a word: blank, `~!@#$%^&*()_=+[]{};:',.<>/?\| and the double quote. The hyphen,
// the tab and the digits belong to words.
inline constexpr std::string_view kDictionDelimiters = " `~!@#$%^&*()_=+[]{};:',.<>/?\\|\"";
// A word is listed with at most this many characters; longer words are counted by that cut form. A
// character is a valid UTF-8 sequence or any other byte, so a word is never cut inside a UTF-8 character.
inline constexpr std::size_t kDictionWordWidth = 35;
inline constexpr const char* kOmitListName = "OMIT.LST";

class DictionTable {
public:
    // omit: the omit list's lines as read; a word equal to one of them (after lower-casing) is left out.
    explicit DictionTable(const std::vector<std::string>& omit = {});

    // One input line as read. A doubled hyphen separates words; a line that holds "Record - " gives none.
    // Words are lower-cased: by Unicode rules, with the word as context (a capital sigma that ends it
    // becomes the final sigma), when they are valid UTF-8, else A to Z only.
    void AddLine(std::string_view line);

    std::int64_t UniqueWords() const { return static_cast<std::int64_t>(counts_.size()); }
    // The words in the order the list writes them: highest count first, equal counts by character codes.
    std::vector<std::pair<std::string, std::int64_t>> Ordered() const;

private:
    void AddWord(std::string_view word);

    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::int64_t, Hash, std::equal_to<>> counts_;
    std::unordered_set<std::string, Hash, std::equal_to<>> omit_;
    std::string spaced_; // the line with its doubled hyphens replaced
    std::string word_;
};

// The lines of an omit list (any line end); raises when it cannot be read.
std::vector<std::string> ReadOmitList(const std::string& path);

// The list's second line as the window writes it: the date (MM-dd-yyyy), three blanks, the time of day.
std::string DictionStamp();

// The list file of a table. inputAsChosen is the path the heading names; stamp the date and time text.
// dicPath is one of outputs: it takes its name when the caller commits, so an error leaves no partial list
// and an earlier list of that name stays as it was. Returns the bytes written.
std::int64_t WriteDictionList(const DictionTable& table, const std::string& dicPath,
                              const std::string& inputAsChosen, const std::string& stamp,
                              PendingOutputs& outputs);

// True when the list would replace the input it is made of (an input named .DIC, or reached by a link).
bool DictionListIsItsInput(const std::string& input, const std::string& dicPath);

struct DictionRun {
    bool ownInput = false; // refused (DictionListIsItsInput): nothing read or written
    bool cancelled = false;
    std::int64_t lines = 0;
    std::int64_t words = 0; // distinct words
    std::int64_t bytes = 0; // bytes of the list file
};

// Reads the input (progress after every line: lines read, distinct words), then writes the list through
// outputs, with the date-and-time line that stamp gives as it is written (tests fix it). A list that would
// be its input is refused, and a cancelled run writes nothing. Raises RunTimeError.
DictionRun BuildDictionFile(const std::string& input, const std::string& dicPath,
                            const std::vector<std::string>& omit, Progress& progress, PendingOutputs& outputs,
                            const std::function<std::string()>& stamp = DictionStamp);

// The list's name for an input: base name + ".DIC" in the current directory, or beside the input when
// its file name has no point.
std::string DictionListName(const std::string& input);

} // namespace qb
