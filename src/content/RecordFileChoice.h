#pragma once
// The record file choice that the sifter, query by form, ranking and sorting share: the open dialog, the
// refusals, the names derived from the choice and the index rebuilt for a picked record file.
#include <QString>
#include <functional>
#include <optional>
#include <string>

namespace qb {

struct RecordFileChoiceSteps {
    // The tool's line in the type refusal, e.g. "The sifter requires that you specify".
    QString toolLine;
    // The tool's steps before each showing of the dialog.
    std::function<void()> beforeDialog;
    // Runs once the names are set, just before a picked record file is indexed.
    std::function<void()> beforeBuild;
    // Sets glNumRecs from the index (every tool but query by form).
    bool countRecords = true;
};

enum class RecordFileChosen {
    Abandoned, // the builder was cancelled or refused the file: the names are emptied, the command ends
    RecordFile,
    Index,
};

// Asks until a file is accepted. A record file (last extension ".PRO") is always indexed anew; an index (last
// extension ".NDX") is used as it is, provided its record file (its base name + ".PRO" in the current
// directory) exists and the index fits it. The dialog's Cancel raises 32755.
RecordFileChosen ChooseRecordFile(const RecordFileChoiceSteps& steps);

// Why a chosen path cannot be used, as the choice's message box says it.
struct RecordFileRefusal {
    QString text;
    QString title;
    bool critical = false; // the critical icon; otherwise the exclamation mark
};
// The checks of the choice on a chosen path, in their order (the kind of file, its length, the index and the
// record file present, a picked index fitting its record file, the index to be built not being the record
// file itself); the headless runner makes them too.
std::optional<RecordFileRefusal> RefuseRecordFile(const std::string& path, const QString& toolLine);

// The last extension of a path's file name (".PRO"), or "" when the file name has no point.
std::string LastExtension(const std::string& path);

} // namespace qb
