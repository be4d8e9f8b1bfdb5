#pragma once
// What the engine and the window runs of the line tools share: the options some tools take before
// their files.
#include "polish/LineTools.h"
#include "polish/ReplaceLabels.h"

#include <optional>
#include <string>
#include <vector>

struct LineToolOptions {
    std::optional<qb::Replacement> replacement; // replace: the dialog's mode and texts
    std::optional<std::string> perPageAnswer;   // pagebreaks: the answer to the input box
};

// Takes replace's "--single TEXT" (or "--double B,E", "--surround B,E") and pagebreaks' "--per N" off the
// front of args; raises the usage error when they are missing.
LineToolOptions TakeLineToolOptions(const qb::LineToolInfo& info, std::vector<std::string>& args);
