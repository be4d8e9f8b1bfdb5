#pragma once
// The arguments of the runner's query, rank, sort and reorder tools, read alike by their engine and window
// runs.
#include "content/QueryEngine.h"
#include "content/RankEngine.h"
#include "content/RecordFileChecks.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace qbbench {

// Options "--NAME VALUE" before the one FILE argument.
struct ToolArgs {
    std::vector<std::pair<std::string, std::string>> options;
    std::string file;
};
inline ToolArgs ParseToolArgs(const std::vector<std::string>& args,
                              std::initializer_list<const char*> names) {
    ToolArgs parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.rfind("--", 0) == 0 && i + 1 < args.size() &&
            std::find_if(names.begin(), names.end(), [&a](const char* n) { return a == n; }) != names.end()) {
            parsed.options.emplace_back(a, args[++i]);
        } else if (parsed.file.empty() && i + 1 == args.size()) {
            parsed.file = a;
        } else {
            throw qb::RunTimeError(qb::kErrInvalidCall, "unexpected argument " + a);
        }
    }
    if (parsed.file.empty())
        throw qb::RunTimeError(qb::kErrInvalidCall, "no record file given");
    return parsed;
}

// The record file choice's checks, then the index: built where none exists, reused otherwise. Returns the
// index.
inline std::string RecordFileOf(const std::string& file) {
    return qb::LastExtension(file) == ".NDX" ? qb::BaseNameOf(file) + ".PRO" : file;
}

inline qb::QueryBoxes QueryBoxesOf(const ToolArgs& parsed) {
    qb::QueryBoxes boxes;
    for (const auto& [name, value] : parsed.options) {
        const std::size_t nest = static_cast<std::size_t>(name.back() - '1');
        std::size_t item = 0;
        std::size_t start = 0;
        for (;;) {
            const std::size_t comma = value.find(',', start);
            if (item > 2)
                throw qb::RunTimeError(qb::kErrInvalidCall, "more than three terms in " + name);
            boxes[nest * 3 + item++] = value.substr(start, comma - start);
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
    }
    return boxes;
}

inline qb::RankBoxes RankBoxesOf(const ToolArgs& parsed) {
    qb::RankBoxes boxes;
    std::size_t t = 0;
    for (const auto& [name, value] : parsed.options) {
        if (t == qb::kRankTerms)
            throw qb::RunTimeError(qb::kErrInvalidCall, "more than six terms");
        const std::size_t eq = value.rfind('=');
        if (eq == std::string::npos)
            throw qb::RunTimeError(qb::kErrInvalidCall, "--term needs TERM=WEIGHT");
        boxes.terms[t] = value.substr(0, eq);
        boxes.weights[t] = value.substr(eq + 1);
        ++t;
    }
    return boxes;
}

inline std::string SortTagOf(const ToolArgs& parsed) {
    if (parsed.options.size() != 1)
        throw qb::RunTimeError(qb::kErrInvalidCall, "sort takes one --tag");
    return parsed.options[0].second;
}

// reorder's "--move FROM:TO [--move FROM:TO ...] FILE.PRO": the moves in order (FROM and TO as typed into
// the Jump and Order dialogs, either empty), then the record file.
struct ReorderArgs {
    std::vector<std::pair<std::string, std::string>> moves;
    std::string file;
};
inline ReorderArgs ParseReorderArgs(const std::vector<std::string>& args) {
    ReorderArgs parsed;
    std::size_t i = 0;
    for (; i + 1 < args.size() && args[i] == "--move"; i += 2) {
        const std::size_t colon = args[i + 1].find(':');
        if (colon == std::string::npos)
            throw qb::RunTimeError(qb::kErrInvalidCall, "--move takes FROM:TO");
        parsed.moves.emplace_back(args[i + 1].substr(0, colon), args[i + 1].substr(colon + 1));
    }
    if (i + 1 != args.size())
        throw qb::RunTimeError(qb::kErrInvalidCall, "expected the arguments: --move FROM:TO ... FILE.PRO");
    parsed.file = args[i];
    return parsed;
}

} // namespace qbbench
