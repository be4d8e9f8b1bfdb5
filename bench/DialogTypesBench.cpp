// The Dialog specified-types filters in the headless runner.
//   dialog-pik --type T1 [--type T2 ...] CAPTURE             specified types to one file (200, 201)
//   dialog-sep --type T1=NAME1 [--type T2=NAME2 ...] CAPTURE  specified types to separate files (300, 301)
// One --type per row in row order, their number being the count; each value is what the user types into
// the row's boxes (typed letters of a type become capitals). The engine run applies the window's checks
// and refuses as it does (exit 4); the run through the window is in DialogTypesBenchGui.cpp.
#include "BenchTools.h"
#include "DialogTypesArgs.h"
#include "FilterRuns.h"

#include "filters/DialogTypes.h"
#include "filters/FilterNames.h"
#include "platform/Paths.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"

namespace {

using qbbench::Refused;
using qbbench::RunResult;

// What typing text into a type box gives, or the box's refusal of a key.
std::string TypedType(const std::string& text) {
    std::string typed;
    for (char ch : text) {
        if (ch == '\r')
            throw Refused{"Field Navigation Error", "Use TAB key to advance from this field."};
        typed += (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
    }
    return typed;
}

// What typing text into a file box gives, or the box's refusal of a key.
std::string TypedName(const std::string& text) {
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\r')
            throw Refused{"Field Navigation Error", "Use TAB key to advance from this field."};
        if (qb::IsRefusedFileNameKey(c)) {
            const qb::ChoiceRefusal r = qb::RefusedFileNameKey(c);
            throw Refused{r.title.empty() ? "Quillbrook" : r.title, r.text}; // the title the box shows
        }
    }
    if (text.size() > qb::kMaxTypeFileName)
        throw Refused{"File Specification Error", "Your file name now has over 250 characters."};
    return text;
}

template <class Texts>
Texts Rows(const std::vector<std::string>& values, std::string (*typed)(const std::string&)) {
    Texts rows;
    for (std::size_t k = 0; k < values.size() && k < rows.size(); ++k)
        rows[k] = typed(values[k]);
    return rows;
}

void CheckCapture(const std::string& capture, const std::string& refusal) {
    if (qb::Exist(capture) == 0)
        qb::RaiseError(qb::kErrFileNotFound);
    if (!refusal.empty())
        throw Refused{"Open File Error", refusal};
}

RunResult PikEngine(const std::vector<std::string>& args) {
    const qbbench::DialogTypesChoice c = qbbench::ParseDialogTypesArgs(args, false);
    CheckCapture(c.capture, qb::FilterInputRefusal(c.capture));
    const auto types = Rows<qb::TypeTexts>(c.types, TypedType);
    if (const auto refusal = qb::PikChoiceRefusal(qbbench::DialogTypesCount(c), types))
        throw Refused{refusal->title, refusal->text};
    const qb::FilterOutputNames names = qb::NameFilterOutputs(c.capture);
    qb::DialogRules rules(qb::PikTypeChoice(types));
    qb::PendingOutputs outputs;
    qb::NoProgress quiet;
    return qbbench::FinishFilterRun(
        qb::RunPikEngine(rules, {c.capture, names.pro, names.ndx, names.fsc}, quiet, {}, outputs), outputs);
}

RunResult SepEngine(const std::vector<std::string>& args) {
    const qbbench::DialogTypesChoice c = qbbench::ParseDialogTypesArgs(args, true);
    CheckCapture(c.capture, qb::SepInputRefusal(c.capture));
    const auto types = Rows<qb::TypeTexts>(c.types, TypedType);
    const auto names = Rows<qb::TypeTexts>(c.names, TypedName);
    const std::string fsc = qb::NameFilterOutputs(c.capture).fsc;
    if (const auto refusal = qb::SepChoiceRefusal(qbbench::DialogTypesCount(c), types, names, c.capture, fsc))
        throw Refused{refusal->title, refusal->text};
    qb::SeparateFilesPaths paths{c.capture, fsc, {}};
    for (std::size_t k = 0; k < c.types.size(); ++k)
        paths.rows.push_back({types[k], names[k]});
    qb::DialogRules rules(qb::SepTypeChoice(paths.rows));
    qb::PendingOutputs outputs;
    qb::NoProgress quiet;
    return qbbench::FinishFilterRun(qb::RunSepEngine(rules, paths, quiet, {}, outputs), outputs);
}

const qbbench::BenchToolRegistration
    kPik({"dialog-pik", "--type TYPE [--type TYPE]... CAPTURE", PikEngine, {}});
const qbbench::BenchToolRegistration
    kSep({"dialog-sep", "--type TYPE=NAME [--type TYPE=NAME]... CAPTURE", SepEngine, {}});

} // namespace
