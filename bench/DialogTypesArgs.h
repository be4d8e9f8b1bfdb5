#pragma once
// The arguments of dialog-pik and dialog-sep, shared by their engine runs and their runs through the
// windows: one --type per row in row order, their number being the count, then the capture.
#include "platform/RunTimeError.h"

#include <string>
#include <vector>

namespace qbbench {

struct DialogTypesChoice {
    std::vector<std::string> types;
    std::vector<std::string> names; // dialog-sep only: TYPE=NAME, split at the first "="
    std::string capture;
};

inline DialogTypesChoice ParseDialogTypesArgs(const std::vector<std::string>& args, bool withNames) {
    DialogTypesChoice c;
    std::size_t i = 0;
    for (; i + 1 < args.size() && args[i] == "--type"; i += 2) {
        const std::string& value = args[i + 1];
        if (!withNames) {
            c.types.push_back(value);
            continue;
        }
        const std::size_t eq = value.find('=');
        if (eq == std::string::npos)
            throw qb::RunTimeError(qb::kErrInvalidCall, "expected --type TYPE=NAME");
        c.types.push_back(value.substr(0, eq));
        c.names.push_back(value.substr(eq + 1));
    }
    if (i + 1 != args.size())
        throw qb::RunTimeError(qb::kErrInvalidCall, withNames ? "expected [--type TYPE=NAME]... CAPTURE"
                                                              : "expected [--type TYPE]... CAPTURE");
    c.capture = args[i];
    return c;
}

// The count box's text: the number of rows, typed as digits ("" for none).
inline std::string DialogTypesCount(const DialogTypesChoice& c) {
    return c.types.empty() ? std::string() : std::to_string(c.types.size());
}

} // namespace qbbench
