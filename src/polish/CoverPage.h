#pragma once
// The header or cover page: its fields as the cover window holds them and as the settings store keeps
// them, the header text of the two writers (a library or searcher, a research firm), the word wrap of the
// long fields, and the writing of the page alone or in front of a record file. No widgets here.
#include "platform/Progress.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qb {

inline constexpr const char* kCoverSection = "Header/Cover";

struct CoverFields {
    bool toRequester = true;
    bool toClient = false;
    bool fromLibrary = true;
    bool fromSearcher = false;
    bool fromFirm = false;
    bool savePrefix = true;
    bool savePrefixWithBreak = false;
    bool saveSepFile = false;
    std::string to, from1, from2, from3, subject, jobNo, database, memo;
    std::string date; // not stored: the window fills it with today's date
};

// The stored keys in the order they are read and written: eight options, then eight texts.
struct CoverKey {
    const char* key;
    bool CoverFields::*option;      // null for a text key
    std::string CoverFields::*text; // null for an option key
};
const std::array<CoverKey, 16>& CoverKeys();

// Reads the sixteen keys through lookup (nothing: the key is absent). An option stored as neither True nor
// False (in any case) takes its key's default. An option read as True selects it and clears the others of its
// group, so the later of two True keys wins; read as False it clears that option only.
CoverFields CoverFieldsFromStore(const std::function<std::optional<std::string>(const char* key)>& lookup);
// The sixteen values to store: options as True or False, texts without leading and trailing blanks.
void StoreCoverFields(const CoverFields& fields,
                      const std::function<void(const char* key, const std::string& value)>& store);

// Writes text as lines of at most width characters, each after indent blanks, breaking at blanks (the
// blanks at a break are dropped). A run longer than width without a blank is split at width. Characters,
// not bytes, are counted: a valid UTF-8 sequence is one character, any other byte one.
std::string WordWrapped(std::string_view text, std::size_t width = 70, std::size_t indent = 3);

enum class CoverWriter { Library, Firm };
// The writer the Save button picks: Library or Searcher selected gives the library writer, else Research
// Firm the firm writer; none of the three: nothing.
std::optional<CoverWriter> CoverWriterFor(const CoverFields& fields);
// The header text, CR LF line ends.
std::string CoverHeaderText(const CoverFields& fields, CoverWriter writer);

// "June 5, 2024".
std::string CoverDateText(int year, int month, int day);

enum class CoverSave { Prefix, PrefixWithBreak, SeparateFile };
std::optional<CoverSave> CoverSaveFor(const CoverFields& fields);

struct CoverWritten {
    std::int64_t lines = 0; // record-file lines copied
    std::int64_t bytes = 0; // bytes of the output
};

// Writes the header to output, and for a prefix run the form-feed line (with a break) and every line of the
// record file after it. The output is written under a private temporary name beside it and takes its
// name only when complete: an error leaves an earlier file of that name as it was. Progress gets the
// record-file lines copied. Raises RunTimeError; a prefix run whose output is the record file raises 75
// (callers refuse that choice first), one whose record file is past the limit of one raises 6 with that
// message (RaiseIfPastRecordFileLimit), before anything is written.
CoverWritten WriteCoverFile(const std::string& header, CoverSave save, const std::string& recordFile,
                            const std::string& output, Progress& progress);

} // namespace qb
