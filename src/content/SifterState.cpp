/*
 * Keeps the sifter's record order in one static vector shared through RecordOrder; InitRecordOrder
 * fills it with the identity and FreeRecordOrder empties it, and the lookups read it with zero
 * slots at both ends. ParseWholeNumber reads the first line of the bookmark file for ReadBookmark.
 * WriteBookmark replaces that file through a PendingFile committed once the line is written, and
 * SettleBookmark decides whether to write or delete it.
 */
#include "content/SifterState.h"

#include "commit/PendingFile.h"
#include "platform/Files.h"
#include "platform/LineReader.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace qb {

std::vector<std::int32_t>& RecordOrder() {
    static std::vector<std::int32_t> order;
    return order;
}

void InitRecordOrder(std::int32_t numRecs) {
    // Two extra slots, for position 0 and numRecs + 1, stay 0, and a negative count gives only
    // those two: numRecs 3 gives {0, 1, 2, 3, 0}.
    std::vector<std::int32_t> order(static_cast<std::size_t>(numRecs < 0 ? 0 : numRecs) + 2, 0);
    for (std::int32_t i = 1; i <= numRecs; ++i)
        order[static_cast<std::size_t>(i)] = i;
    RecordOrder().swap(order);
}

void FreeRecordOrder() {
    std::vector<std::int32_t>().swap(RecordOrder());
}

std::int32_t PositionOfRecord(std::int32_t record) {
    const auto& order = RecordOrder();
    // The slot count less the two end slots; an order of fewer than two slots counts as no
    // records.
    const std::int32_t numRecs = Narrow<std::int32_t>(order.size() < 2 ? 0 : order.size() - 2);
    for (std::int32_t i = 1; i <= numRecs; ++i)
        if (order[static_cast<std::size_t>(i)] == record)
            return i;
    return numRecs + 1;
}

std::int32_t RecordAtPosition(std::int32_t position) {
    const auto& order = RecordOrder();
    return position >= 0 && static_cast<std::size_t>(position) < order.size()
               ? order[static_cast<std::size_t>(position)]
               : 0;
}

std::optional<double> ParseWholeNumber(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return std::nullopt;
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    // from_chars takes no leading '+': drop one, but not in front of another sign.
    if (text.front() == '+') {
        text.remove_prefix(1);
        // A second sign after the dropped '+', as in "+-5", is refused.
        if (text.empty() || text.front() == '+' || text.front() == '-')
            return std::nullopt;
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing text such as "12abc" is refused, and so are the infinities and NaN, which
    // from_chars would otherwise accept.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return std::nearbyint(value); // the default rounding mode sends a half to the even neighbour
}

Bookmark ReadBookmark(const std::string& path) {
    Bookmark mark;
    if (Exist(path) == 0)
        return mark;
    LineReader reader(path, 4096);
    std::string line;
    if (!reader.Next(line)) {
        mark.state = Bookmark::State::Empty;
        return mark;
    }
    const std::optional<double> n = ParseWholeNumber(line);
    mark.state = n ? Bookmark::State::Number : Bookmark::State::Unreadable;
    mark.number = n.value_or(0);
    return mark;
}

void WriteBookmark(const std::string& path, std::int32_t number) {
    PendingFile out(path, 64);
    out.Out().WriteLine(std::to_string(number));
    out.Commit();
}

void SettleBookmark(const std::string& path, std::int32_t record, std::int32_t numRecs) {
    // With numRecs 1, record 1 is both first and last and takes the deleting branch; 0 or beyond
    // numRecs does nothing.
    if (record > 1 && record < numRecs)
        WriteBookmark(path, record);
    else if ((record == 1 || record == numRecs) && Exist(path) != 0 && std::remove(path.c_str()) != 0)
        RaiseError(kErrPathFileAccess);
}

} // namespace qb
