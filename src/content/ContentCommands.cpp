/*
 * Registers the content tools' commands with the dispatcher. A fixed table pairs each command code
 * with the procedure that starts it, and InstallContentCommands copies every row into the
 * dispatcher's table.
 */
#include "content/ContentCommands.h"

#include "content/FrmDiction.h"
#include "content/FrmQBF.h"
#include "content/FrmRank.h"
#include "content/FrmSort.h"
#include "content/Sifter.h"
#include "run/CommandCodes.h"
#include "run/Dispatcher.h"

namespace qb {

namespace {

// The content tools' commands: one row per code with its entry procedure.
struct ContentCommand {
    int code;
    // Takes no arguments and returns nothing; it becomes the row's target in the dispatcher.
    void (*target)();
};

constexpr ContentCommand kContentCommands[] = {
    {kCmdOpenSifter, OpenSifter},
    {kCmdShowRecordOrdView, ShowRecordOrdView},
    {kCmdShowRecordProView, ShowRecordProView},
    {kCmdKeepRecord, KeepRecord},
    {kCmdKeepExpress, KeepExpress},
    {kCmdUnkeepRecord, UnkeepRecord},
    {kCmdWriteKeptRecords, WriteKeptRecords},
    {kCmdReorderRecord, ReorderRecord},
    {kCmdWriteReorderedRecords, WriteReorderedRecords},
    {kCmdJumpToRecord, JumpToRecord},
    {kCmdFindTextInRecord, FindTextInRecord},
    {kCmdRepeatFindInRecord, RepeatFindInRecord},
    {kCmdBuildDictionList, BuildDictionList},
    {kCmdStartQueryByForm, StartQueryByForm},
    {kCmdRunQuery, RunQuery},
    {kCmdStartRank, StartRank},
    {kCmdRankRecords, RankRecords},
    {kCmdStartSort, StartSort},
};

} // namespace

void InstallContentCommands() {
    // Every row is installed with nullptr in its pre-step place, beside its target.
    for (const ContentCommand& row : kContentCommands)
        SetCommandRow(row.code, {nullptr, row.target});
}

} // namespace qb
