#pragma once
// Insert hard page breaks: a copy of a record file with a line holding a form feed before the label of
// every record that starts a new page of N records (records N + 1, 2N + 1, ...). Here a label is a line
// that starts with "Record - " (with its blank): a body line that only mentions a record label, such as
// "NT- cf. Record - 17", is no record and gets no page break.
#include "polish/LineTool.h"

namespace qb {

// The answer to "How many records per page (1 to 99):", tested in the order the user is told of it.
struct RecordsPerPage {
    enum class Verdict { Accepted, NonNumeric, Zero, Empty, OutOfRange };
    Verdict verdict = Verdict::Empty;
    int perPage = 0; // 1 to 99 when accepted
    // The refusal's message box (exclamation icon); empty for Accepted and Empty.
    const char* title = "";
    const char* text = "";
};
RecordsPerPage ReadRecordsPerPage(std::string_view answer);

class PageBreaksRule : public LineRule {
public:
    explicit PageBreaksRule(int perPage) : perPage_(perPage) {}
    bool IsLabel(std::string_view line) const override { return line.starts_with("Record - "); }
    void OnLabel(LineRun& run, std::string& line) override;
    void OnLine(LineRun& run, std::string& line) override { run.Out().WriteLine(line); }

private:
    std::int64_t perPage_;
    std::int64_t onPage_ = 0;
};

} // namespace qb
