/*
 * Shows the shared open dialog until a path passes RefuseRecordFile, sets the run state's file
 * names from it and, for a record file, builds its index. When the tool asks, that build reads
 * through a mapping kept in gChosenRecords. The tool's run then takes that mapping once, through
 * RecordsForRun or TakeChosenRecords. A new choice or DropChosenRecords lets go of it.
 */
#include "content/RecordFileChoice.h"

#include "content/FrmIndexing.h"
#include "content/RecordIndexBuilder.h"
#include "platform/Paths.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"
#include "records/IndexFile.h"
#include "records/MappedRecordLines.h"
#include "run/RunState.h"
#include "run/Services.h"
#include "widgets/CommonDialog.h"
#include "widgets/Prompts.h"
#include "widgets/YieldingProgress.h"

#include <QStringList>
#include <optional>
#include <sys/stat.h>

namespace qb {

namespace {

// Pairs of description and pattern separated by bars; filterIndex 1 selects the first pair, both
// extensions.
constexpr const char* kChoiceFilter = ".PRO & .NDX Files|*.PRO;*.NDX|.PRO Files|*.PRO|.NDX Files|*.NDX|"
                                      "All Files (*.*)|*.*|";

void EmptyChoiceNames() {
    RunState& rs = Rs();
    rs.gsInFile.clear();
    rs.gsBaseName.clear();
    rs.gsProFile.clear();
    rs.gsNdxFile.clear();
    CMDialog1().fileName.clear(); // refusals empty the dialog's name
}

// The mapping a picked record file was indexed through, until its run takes it.
std::unique_ptr<MappedRecordLines> gChosenRecords;

void Refuse(const QString& text, const QString& title, MsgIcon icon = MsgIcon::Exclamation) {
    // The names are emptied before the message is shown, so a refused path never stays in the run
    // state.
    EmptyChoiceNames();
    Prompt().Message(text, title, icon);
}

} // namespace

RecordFileChosen ChooseRecordFile(const RecordFileChoiceSteps& steps) {
    RunState& rs = Rs();
    // A mapping left from an earlier choice is released before the dialog shows.
    DropChosenRecords();
    for (;;) {
        if (steps.beforeDialog)
            steps.beforeDialog();
        CommonDialog& dialog = CMDialog1();
        dialog.filter = kChoiceFilter;
        dialog.filterIndex = 1;
        rs.gsInFile = ToPath(dialog.ShowOpen());

        if (const std::optional<RecordFileRefusal> refusal = RefuseRecordFile(rs.gsInFile, steps.toolLine)) {
            Refuse(refusal->text, refusal->title,
                   refusal->critical ? MsgIcon::Critical : MsgIcon::Exclamation);
            continue;
        }
        const bool pickedIndex = LastExtension(rs.gsInFile) == ".NDX";
        // Only an index pick sets the base name and the index name here; a record file pick sets
        // the record file name alone before the build.
        if (pickedIndex) {
            rs.gsBaseName = BaseNameOf(rs.gsInFile);
            rs.gsNdxFile = rs.gsInFile;
            rs.gsProFile = rs.gsBaseName + ".PRO";
        } else {
            rs.gsProFile = rs.gsInFile;
        }
        YieldToEventLoop();
        if (!pickedIndex) {
            if (steps.beforeBuild)
                steps.beforeBuild();
            std::unique_ptr<MappedRecordLines> mapped;
            BuildRecordIndex(steps.mapForRun ? &mapped : nullptr);
            // A cancelled build clears the flag and ends the choice with the names emptied.
            if (rs.giCancel == 1) {
                rs.giCancel = 0;
                EmptyChoiceNames();
                return RecordFileChosen::Abandoned;
            }
            // mapped is still null when mapForRun is off, and then no mapping is kept.
            gChosenRecords = std::move(mapped);
        }
        if (steps.countRecords) {
            rs.glNumRecs = Narrow<std::int32_t>(IndexEntryCount(rs.gsNdxFile));
        }
        return pickedIndex ? RecordFileChosen::Index : RecordFileChosen::RecordFile;
    }
}

std::unique_ptr<MappedRecordLines> TakeChosenRecords(const std::string& proPath) {
    std::unique_ptr<MappedRecordLines> chosen = std::move(gChosenRecords);
    // The mapping is moved out, so a second call gets none; a mapping of another file is dropped.
    if (chosen && !chosen->Maps(proPath))
        chosen.reset();
    return chosen;
}

std::unique_ptr<const MappedRecordLines> RecordsForRun(const std::string& proPath) {
    if (std::unique_ptr<MappedRecordLines> chosen = TakeChosenRecords(proPath))
        return chosen;
    return std::make_unique<const MappedRecordLines>(proPath);
}

void DropChosenRecords() {
    gChosenRecords.reset();
}

} // namespace qb
