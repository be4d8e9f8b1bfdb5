#pragma once
// Captures of hosts without a filter of their own, in which the user has put a marker line in front of
// every record (and, if wanted, a second marker line after it).
#include "filters/FilterEngine.h"

#include <string>
#include <string_view>

namespace qb {

// The markers chosen in the marker dialog (or given to the headless runner).
struct AdHocMarkers {
    std::string begin;
    std::string end;          // used in begin-and-end mode only
    bool beginAndEnd = false; // false: a record runs to the next beginning marker
};

// Why markers cannot be used, as the marker dialog tells the user; empty when they can. Markers are
// compared with the cleaned lines (LowAscii, RemCtrl), so they are cleaned too: one that cleaning leaves
// blank is refused.
struct AdHocMarkerRefusal {
    std::string text;
    std::string title;
    bool endingMarker = false; // the refusal is of the ending marker
    bool refused() const { return !text.empty(); }
};
AdHocMarkerRefusal CheckAdHocMarkers(const AdHocMarkers& markers);

class AdHocRules final : public HostRules {
public:
    explicit AdHocRules(AdHocMarkers markers);
    void Begin(RecordFileWriter& pro, OutputFile* fsc, const std::string& prevLineAtStart) override;
    void Line(std::string_view line, unsigned anchors) override;

private:
    AdHocMarkers markers_; // cleaned as the lines are
    std::string trimmedBegin_, trimmedEnd_;
    RecordFileWriter* pro_ = nullptr;
    bool inRecord_ = false;  // bInRecord
    bool prevEmpty_ = false; // the previous input line is empty
};

} // namespace qb
