#include "filters/AdHocFilter.h"

namespace qb {

namespace {

// The marker as the lines it is compared with are: cleaned, so that a marker typed with accents, dashes or
// quotes matches the line the user typed it into.
std::string CleanedMarker(std::string marker) {
    CleanCaptureLine(marker);
    return marker;
}

AdHocMarkers CleanedMarkers(AdHocMarkers markers) {
    markers.begin = CleanedMarker(std::move(markers.begin));
    markers.end = CleanedMarker(std::move(markers.end));
    return markers;
}

} // namespace

AdHocMarkerRefusal CheckAdHocMarkers(const AdHocMarkers& markers) {
    // A marker of blanks only would make every empty line a record start (or end); one that cleaning
    // leaves blank (symbols, other scripts) would do the same, where the user meant a line of text.
    if (LineTrimmed(markers.begin).empty())
        return {"Specify a beginning marker.", "Marker Error"};
    if (LineTrimmed(CleanedMarker(markers.begin)).empty())
        return {"The beginning marker has no character the filter can match.", "Marker Error"};
    if (!markers.beginAndEnd)
        return {};
    if (LineTrimmed(markers.end).empty())
        return {"Specify an ending marker, or choose Beginning Marker Only.", "Marker Error", true};
    if (LineTrimmed(CleanedMarker(markers.end)).empty())
        return {"The ending marker has no character the filter can match.", "Marker Error", true};
    return {};
}

AdHocRules::AdHocRules(AdHocMarkers markers)
    : markers_(CleanedMarkers(std::move(markers))), trimmedBegin_(LineTrimmed(markers_.begin)),
      trimmedEnd_(LineTrimmed(markers_.end)) {}

void AdHocRules::Begin(RecordFileWriter& pro, OutputFile* /*fsc*/, const std::string& prevLineAtStart) {
    pro_ = &pro;
    inRecord_ = false;
    prevEmpty_ = prevLineAtStart.empty();
}

void AdHocRules::Line(std::string_view line, unsigned /*anchors*/) {
    // Markers are compared trimmed of blanks, so a line that stays out as a marker always starts (or ends)
    // a record and no text is lost to a blank typed with the marker or left in the capture.
    const std::string_view trimmed = LineTrimmed(line);
    const bool isBegin = trimmed == trimmedBegin_;
    const bool isEnd = markers_.beginAndEnd && trimmed == trimmedEnd_;
    if (isBegin) {
        inRecord_ = true;
        if (pro_->RecordCount() > 0)
            pro_->WriteEmptyLine();
        pro_->WriteLabel(pro_->RecordCount() + 1);
        pro_->WriteEmptyLine();
    }
    if (isEnd)
        inRecord_ = false;
    // Of a run of empty lines only the first is written.
    if (inRecord_ && !isBegin && !isEnd && !(line.empty() && prevEmpty_))
        pro_->WriteLine(line);
    prevEmpty_ = line.empty();
}

} // namespace qb
