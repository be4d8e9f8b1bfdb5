#pragma once
// Replace record labels: a copy of a record file with text of the user's own in place of each label line.
//   Single:   each label line becomes the single text.
//   Double:   the records are framed by a beginning and an ending marker; the label lines go.
//   Surround: as Double, with each label line kept right after its beginning marker.
// Every run ends with the ending marker (empty in Single mode) and an empty line.
#include "polish/LineTool.h"

namespace qb {

enum class ReplaceMode { Single, Double, Surround };

struct Replacement {
    ReplaceMode mode = ReplaceMode::Single;
    std::string single;    // Single mode
    std::string beginning; // Double and Surround modes
    std::string ending;    // Double and Surround modes; empty in Single mode
};

class ReplaceLabelsRule : public LineRule {
public:
    explicit ReplaceLabelsRule(Replacement replacement);
    void OnLabel(LineRun& run, std::string& line) override;
    void OnLine(LineRun& run, std::string& line) override;
    void End(LineRun& run) override;

private:
    Replacement r_;
};

} // namespace qb
