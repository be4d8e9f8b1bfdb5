// The polish tools in the headless runner.
//   renumber INPUT OUTPUT   Renumber record labels (command 2400)
#include "BenchTools.h"

#include "platform/Paths.h"
#include "platform/Prompts.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"
#include "polish/FrmRenumber.h"
#include "polish/Renumber.h"
#include "shell/CommandCodes.h"
#include "shell/Dispatcher.h"
#include "shell/RunState.h"

#include <cstdio>

namespace {

using qbbench::RunResult;

void NeedArgs(const std::vector<std::string>& args, std::size_t n) {
    if (args.size() != n)
        throw qb::RunTimeError(qb::kErrInvalidCall, "wrong number of arguments");
}

// What the tool itself does: the line count for its progress bar, then the copy.
RunResult RenumberEngine(const std::vector<std::string>& args) {
    NeedArgs(args, 2);
    const std::int32_t lineCount = qb::LineCount(args[0]);
    (void)lineCount;
    qb::LineRun run(args[0], args[1]);
    qb::RenumberRule rule;
    qb::NoProgress progress;
    run.Open();
    const qb::LineRun::Outcome outcome = run.Run(rule, progress);
    RunResult r{run.Lines(), run.Records(), run.BytesWritten(), false};
    if (outcome == qb::LineRun::Outcome::FormatRefused) {
        std::fprintf(stderr, "%s\n", run.Refusal().c_str());
        run.CloseQuietly();
        run.DeleteCreatedOutputs();
        r.zeroRecords = true;
    }
    return r;
}

// The same through DoCommand, frmRenumber and scripted file dialogs; Okay is pressed at the end.
RunResult RenumberGui(const std::vector<std::string>& args) {
    NeedArgs(args, 2);
    qb::ScriptedPrompts prompts;
    prompts.AnswerFile(qb::FromPath(args[0]));
    prompts.AnswerFile(qb::FromPath(args[1]));
    qb::SetPrompts(&prompts);
    QString error;
    qb::SetErrorReporter([&error](const QString& text) { error = text; });
    qb::DoCommand(qb::kCmdRenumberRecordLabels);
    qb::SetPrompts(nullptr);
    if (!error.isEmpty())
        throw qb::RunTimeError(std::atoi(qb::Rs().gsErrNum.c_str()), qb::Rs().gsErrDesc);
    for (const auto& m : prompts.messages)
        std::fprintf(stderr, "%s: %s\n", qPrintable(m.title), qPrintable(m.text));
    qb::FrmRenumber* form = qb::LoadedRenumberForm();
    if (!form || form->phase() != qb::FrmRenumber::Phase::Finished)
        return RunResult{0, 0, 0, true};
    RunResult r{form->pnlLineOdom->caption().trimmed().toLongLong(),
                form->pnlRecOdom->caption().trimmed().toLongLong(), qb::FileSize(args[1]), false};
    form->cmdOkay->click();
    return r;
}

const qbbench::BenchToolRegistration kRenumber({"renumber", "INPUT OUTPUT", RenumberEngine, RenumberGui});

} // namespace
