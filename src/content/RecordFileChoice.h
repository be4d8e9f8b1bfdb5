#pragma once
// The record file choice that the sifter, query by form, ranking and sorting share: the open dialog, the
// refusals, the names derived from the choice and the index rebuilt for a picked record file.
#include "content/RecordFileChecks.h"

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
// directory) exists and the index's entries fit it (IndexFitRefusal: the tool's run checks the rest as it
// reads). The dialog's Cancel raises 32755.
RecordFileChosen ChooseRecordFile(const RecordFileChoiceSteps& steps);

} // namespace qb
