#include "polish/PolishCommands.h"

#include "platform/Paths.h"
#include "polish/FrmCover.h"
#include "polish/FrmRenumber.h"
#include "polish/FrmReplaceLabels.h"
#include "polish/LineToolFrame.h"
#include "polish/LineTools.h"
#include "polish/PageBreaks.h"
#include "run/CommandCodes.h"
#include "run/Dispatcher.h"
#include "run/RunState.h"
#include "run/SharedDialogs.h"
#include "widgets/Prompts.h"

#include <string>

namespace qb {

namespace {

int gRecordsPerPage = 0;

// Insert hard page breaks asks how many records go on a page once its files are chosen: until an
// answer is accepted, or ends the tool quietly on an empty answer or Cancel.
bool AskRecordsPerPage() {
    for (;;) {
        const std::optional<QString> typed =
            Prompt().Input("How many records per page (1 to 99):", "Records per Page", "");
        const RecordsPerPage answer = ReadRecordsPerPage(TypedBytes(typed.value_or(QString())));
        switch (answer.verdict) {
        case RecordsPerPage::Verdict::Accepted:
            gRecordsPerPage = answer.perPage;
            return true;
        case RecordsPerPage::Verdict::Empty:
            Rs().gsInFile.clear();
            Rs().gsOutFile.clear();
            return false;
        default:
            Prompt().Message(answer.text, answer.title, MsgIcon::Exclamation);
        }
    }
}

} // namespace

std::vector<LineToolCommand>& LineToolCommands() {
    static std::vector<LineToolCommand> commands = {
        {"renumber", kCmdRenumberRecordLabels},    {"delete", kCmdDeleteRecordLabels},
        {"undelimit", kCmdUndelimitDialogRecords}, {"replace", kCmdReplaceRecordLabels},
        {"linebreaks", kCmdRemoveHardLineBreaks},  {"pagebreaks", kCmdInsertHardPageBreaks},
        {"divide", kCmdDivideRecordsToFiles},
    };
    return commands;
}

int LineToolCommandOf(std::string_view tool) {
    for (const LineToolCommand& row : LineToolCommands())
        if (tool == row.tool)
            return row.command;
    return 0;
}

void InstallPolishCommands() {
    // What the windows ask before or during a run.
    if (LineToolInfo* replace = FindLineTool("replace")) {
        // The dialog is hidden by then and keeps the texts of this run.
        replace->setup.makeRule = [] {
            return std::make_unique<ReplaceLabelsRule>(ReplaceLabelsForm().Choice());
        };
        replace->setup.onCancel = ResetReplaceLabelsForm;
    }
    if (LineToolInfo* pageBreaks = FindLineTool("pagebreaks")) {
        pageBreaks->setup.beforeRun = AskRecordsPerPage;
        pageBreaks->setup.makeRule = [] { return std::make_unique<PageBreaksRule>(gRecordsPerPage); };
    }
    for (const LineToolCommand& command : LineToolCommands())
        SetCommandRow(command.command, {nullptr, [tool = std::string(command.tool)] {
                                            if (const LineToolInfo* row = FindLineTool(tool))
                                                RunLineTool(row->setup);
                                        }});
    // The Label Changes items put frmRenumber back in its entry state before they send their code.
    for (const int code : {kCmdRenumberRecordLabels, kCmdDeleteRecordLabels, kCmdReplaceRecordLabels})
        SetMenuStep(code, ResetRenumberForm);
    // Replace first asks for its mode and texts; a cancelled dialog ends the command at once.
    CommandRow replace = GetCommandRow(kCmdReplaceRecordLabels);
    replace.preStep = ShowReplaceLabelsDialog;
    SetCommandRow(kCmdReplaceRecordLabels, replace);
    SetCoverForm([]() -> ProgressWindow* { return &CoverWindow(); });
    SetCommandRow(kCmdWriteCoverFromLibrary, {nullptr, WriteCoverFromLibrary});
    SetCommandRow(kCmdWriteCoverFromFirm, {nullptr, WriteCoverFromFirm});
    SetCommandRow(kCmdSaveCoverSettings, {nullptr, SaveCoverSettings});
    SetCommandRow(kCmdLoadCoverSettings, {nullptr, LoadCoverSettings});
}

} // namespace qb
