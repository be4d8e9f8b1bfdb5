#include "content/ContentCommands.h"

#include "content/Sifter.h"
#include "shell/CommandCodes.h"
#include "shell/Dispatcher.h"

namespace qb {

void InstallContentCommands() {
    SetCommandRow(kCmdOpenSifter, {nullptr, OpenSifter});
    SetCommandRow(kCmdShowRecordOrdView, {nullptr, ShowRecordOrdView});
    SetCommandRow(kCmdShowRecordProView, {nullptr, ShowRecordProView});
    SetCommandRow(kCmdKeepRecord, {nullptr, KeepRecord});
    SetCommandRow(kCmdKeepExpress, {nullptr, KeepExpress});
    SetCommandRow(kCmdUnkeepRecord, {nullptr, UnkeepRecord});
    SetCommandRow(kCmdWriteKeptRecords, {nullptr, WriteKeptRecords});
    SetCommandRow(kCmdJumpToRecord, {nullptr, JumpToRecord});
    SetCommandRow(kCmdFindTextInRecord, {nullptr, FindTextInRecord});
    SetCommandRow(kCmdRepeatFindInRecord, {nullptr, RepeatFindInRecord});
}

} // namespace qb
