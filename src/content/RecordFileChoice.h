#pragma once
// The record file choice that the sifter, query by form, ranking and sorting share: the open dialog, the
// refusals, the names derived from the choice and the index rebuilt for a picked record file.
#include "content/RecordFileChecks.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace qb {

class MappedRecordLines;

struct RecordFileChoiceSteps {
    // The tool's line in the type refusal, e.g. "The sifter requires that you specify".
    QString toolLine;
    // The tool's steps before each showing of the dialog.
    std::function<void()> beforeDialog;
    // Runs once the names are set, just before a picked record file is indexed.
    std::function<void()> beforeBuild;
    // Sets glNumRecs from the index (every tool but query by form).
    bool countRecords = true;
    // The tool's run reads the records through a mapping of the record file (query by form, ranking,
    // sorting, the sifter): a picked record file is indexed through such a mapping, kept for that run
    // (RecordsForRun, TakeChosenRecords).
    bool mapForRun = false;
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

// The records a run on proPath reads: the mapping the choice indexed them through (mapForRun), taken once,
// while it still maps the file of that name at the size it mapped; else a mapping made now. Choosing a record
// file and running on it so reads it once.
std::unique_ptr<const MappedRecordLines> RecordsForRun(const std::string& proPath);
// The mapping the choice indexed proPath through, taken once, while it still maps the file of that name at
// the size it mapped; else none.
std::unique_ptr<MappedRecordLines> TakeChosenRecords(const std::string& proPath);
// Lets go of the choice's mapping, for a form closed without a run (the next choice lets go of it too).
void DropChosenRecords();

} // namespace qb
