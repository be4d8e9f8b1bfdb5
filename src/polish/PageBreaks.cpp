/*
 * Turns the records-per-page answer into a verdict, and as the page-break rule writes a form-feed
 * line before each label that would begin record perPage_+1 on a page.
 */
#include "polish/PageBreaks.h"

#include <algorithm>

namespace qb {

RecordsPerPage ReadRecordsPerPage(std::string_view answer) {
    using V = RecordsPerPage::Verdict;
    constexpr const char* kChoose = "Please choose a number from 1 to 99.";
    // An empty answer passes this test, so "" reaches the Empty case, which has no message; "0" is
    // caught just below.
    if (!std::all_of(answer.begin(), answer.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return {V::NonNumeric, 0, "Non-numeric Input Error", kChoose};
    if (answer == "0")
        return {V::Zero, 0, "Zero Input Error", kChoose};
    if (answer.empty())
        return {V::Empty, 0, "", ""};
    // Digits only: leading zeros count for nothing, and any number of digits is simply out of range.
    const std::size_t first = std::min(answer.find_first_not_of('0'), answer.size());
    const std::string_view digits = answer.substr(first);
    // "007" leaves "7", accepted as 7; "000" leaves nothing and "100" three digits, both out of
    // range.
    if (!digits.empty() && digits.size() <= 2)
        return {V::Accepted, std::stoi(std::string(digits)), "", ""};
    return {V::OutOfRange, 0, "Invalid Number of Records Per Page", "The valid range is 1 to 99."};
}

void PageBreaksRule::OnLabel(LineRun& run, std::string& line) {
    // With perPage_ 2, the third label makes onPage_ 3, so a form feed comes first and that label
    // counts as 1.
    if (++onPage_ == perPage_ + 1) {
        run.Out().WriteLine("\f");
        onPage_ = 1;
    }
    run.Out().WriteLine(line);
}

} // namespace qb
