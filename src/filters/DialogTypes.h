#pragma once
// The Dialog specified-types filters without their windows: the checks of a type choice (shared by the
// type-choice windows and the headless runner) and the engines of both filters.
#include "filters/DialogFilter.h"
#include "filters/FilterEngine.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qb {

// A message that refuses a choice: its text and title (an empty title is the program's own).
struct ChoiceRefusal {
    std::string text;
    std::string title;
};

// The count box: how many types, 1 to 5.
struct TypeCount {
    enum class State { Empty, NotANumber, OutOfRange, Valid };
    State state = State::Empty;
    int n = 0; // for Valid
};
// Reads the count box's text: a whole number, blanks around it allowed. A text without any digit 1 to
// 9 ("0", "x") is not a number either.
TypeCount ReadTypeCount(std::string_view text);
// The message of a count that is not a number or not from 1 to 5.
std::optional<ChoiceRefusal> CountRefusal(const TypeCount& count);

using TypeTexts = std::array<std::string, kDialogTypeSlots>;

// Begin's checks of the one-file window, in order: the count given, the count valid, the first n type
// boxes filled. Boxes after the n-th are not tested.
std::optional<ChoiceRefusal> PikChoiceRefusal(std::string_view countText, const TypeTexts& types);

// The type boxes as Begin hands them to the one-file filter.
DialogTypeChoice PikTypeChoice(const TypeTexts& types);

// The one-file filter on paths: the records of the chosen types, one label sequence, and one empty line
// at the end. rules (made from PikTypeChoice) holds the counts for the window's odometers.
FilterResult RunPikEngine(DialogRules& rules, const FilterPaths& paths, Progress& progress,
                          const FilterOptions& options, PendingOutputs& outputs);

// The character codes a file box refuses as typed keys (folder and drive marks, wildcards, most control
// codes), and the message that refuses one.
bool IsRefusedFileNameKey(unsigned char c);
ChoiceRefusal RefusedFileNameKey(unsigned char c);
// The longest name a file box holds.
inline constexpr std::size_t kMaxTypeFileName = 250;

// One chosen row of the separate-files filter.
struct TypeFileRow {
    std::string type;
    std::string name; // the bare name as typed; the outputs are name + ".PRO" and name + ".NDX"
};

// Begin's checks of the separate-files window, in order: the count given and valid, the first n type
// boxes filled, the first n file boxes filled, then the names of the chosen rows: bare file names (no
// folder part, no "..", no control character) of at most kMaxTypeFileName characters, no two alike,
// none whose .PRO or .NDX is the capture or the run's .FSC or is taken by other than a regular file. badRow,
// when given, receives the row (1 to 5) whose name is refused, else 0.
std::optional<ChoiceRefusal> SepChoiceRefusal(std::string_view countText, const TypeTexts& types,
                                              const TypeTexts& names, const std::string& capture,
                                              const std::string& fsc, int* badRow = nullptr);

// The capture refusal of the separate-files input choice: a name ending in ".PRO" in any letter case, a
// capture that the run's .FSC would name, or a .FSC name taken by other than a regular file. "" when the
// capture can be filtered.
std::string SepInputRefusal(const std::string& capture);

struct SeparateFilesPaths {
    std::string input;
    std::string fsc;
    std::vector<TypeFileRow> rows; // the chosen rows, 1 to 5
};

// The separate-files filter: each chosen row's records to name.PRO and name.NDX in the current folder,
// each with its own label sequence, and the shared .FSC, all through outputs (committed or thrown away by
// the caller, as RunFilterEngine's). A row that received no record, and (in a run that kept records) a .FSC
// without a counted line, are withdrawn from the result. records in the result is the number of records kept,
// bytes and lines those of every record file together.
FilterResult RunSepEngine(DialogRules& rules, const SeparateFilesPaths& paths, Progress& progress,
                          const FilterOptions& options, PendingOutputs& outputs);

// The rules of the separate-files filter for these rows (rows beyond them take no part).
DialogTypeChoice SepTypeChoice(const std::vector<TypeFileRow>& rows);

// The zero-records message of both filters.
extern const char* const kZeroTypesMessage;

} // namespace qb
