#pragma once
// The sifter's state that is not a window: the user's order of the records (lOrder), the bookmark file and
// the reading of whole numbers typed into its input boxes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qb {

// lOrder: slot i (1 to glNumRecs) holds the record number at position i; slots 0 and glNumRecs + 1 hold 0.
// Empty while no record file is open in the sifter.
std::vector<std::int32_t>& RecordOrder();
// The identity order for numRecs records (earlier contents are discarded).
void InitRecordOrder(std::int32_t numRecs);
void FreeRecordOrder();
// The first position holding record, or numRecs + 1 when none does.
std::int32_t PositionOfRecord(std::int32_t record);
// The record number at position (a position outside the order gives 0).
std::int32_t RecordAtPosition(std::int32_t position);

// A whole number typed by the user: blanks around it are ignored and a fraction goes to the nearest whole
// number, a half to the even neighbour. Nothing when the text is not a number. The value is not
// range-checked: callers compare it with their own bounds.
std::optional<double> ParseWholeNumber(std::string_view text);

// The bookmark (base name + ".WRK"): one line holding the record number at which the sifter resumes.
struct Bookmark {
    enum class State { Missing, Empty, Unreadable, Number };
    State state = State::Missing;
    double number = 0;
};
Bookmark ReadBookmark(const std::string& path);
// Writes number and CR LF, replacing the file.
void WriteBookmark(const std::string& path, std::int32_t number);
// The exit rule: a number between the first and the last record is written; the first or the last record
// deletes an existing bookmark; anything else leaves the file alone.
void SettleBookmark(const std::string& path, std::int32_t record, std::int32_t numRecs);

} // namespace qb
