// The line tools through their window: the tool's command through DoCommand with frmRenumber, the file
// dialogs answered with INPUT (and OUTPUT where the tool asks for one); Okay is pressed at the end.
#include "BenchTools.h"

#include "platform/Paths.h"
#include "platform/Prompts.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"
#include "polish/FrmRenumber.h"
#include "polish/LineTools.h"
#include "shell/Dispatcher.h"
#include "shell/RunState.h"

#include <cstdio>
#include <cstdlib>

namespace {

using qbbench::RunResult;

RunResult LineToolGui(const qb::LineToolInfo& info, const std::vector<std::string>& args) {
    const bool chosen = !info.setup.saveFilter.isEmpty();
    qbbench::NeedArgs(args, chosen ? 2 : 1, chosen ? 2 : 1);
    qb::ScriptedPrompts prompts;
    for (const std::string& path : args)
        prompts.AnswerFile(qb::FromPath(path));
    qb::SetPrompts(&prompts);
    QString error;
    qb::SetErrorReporter([&error](const QString& text) { error = text; });
    qb::DoCommand(info.command);
    qb::SetPrompts(nullptr);
    qb::SetErrorReporter({});
    if (!error.isEmpty())
        throw qb::RunTimeError(std::atoi(qb::Rs().gsErrNum.c_str()), qb::Rs().gsErrDesc);
    // A refusal: the window showed its message, asked again and was cancelled.
    if (!prompts.messages.empty())
        qbbench::Refuse(qb::ToPath(prompts.messages.front().title),
                        qb::ToPath(prompts.messages.front().text));
    qb::FrmRenumber* form = qb::LoadedRenumberForm();
    if (!form || form->phase() != qb::FrmRenumber::Phase::Finished)
        qb::RaiseError(qb::kErrCancel);
    RunResult r{form->pnlLineOdom->caption().trimmed().toLongLong(),
                form->pnlRecOdom->caption().trimmed().toLongLong(),
                qb::FileSize(chosen ? args[1] : qb::Rs().gsOutFile), false};
    form->cmdOkay->click();
    return r;
}

const qbbench::BenchToolRegistration
    kLineTools(qbbench::BenchToolRegistration::Side::Windows, [](std::vector<qbbench::BenchTool>& tools) {
        for (qbbench::BenchTool& tool : tools)
            if (qb::FindLineTool(tool.name))
                tool.gui = [name = tool.name](const std::vector<std::string>& args) {
                    return LineToolGui(*qb::FindLineTool(name), args);
                };
    });

} // namespace
