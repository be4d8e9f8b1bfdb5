// The filters through their window: the host's command through DoCommand with frmFilter, the open dialog
// answered with INPUT and OK pressed at the end (every row of the host table).
#include "BenchTools.h"

#include "filters/FilterHosts.h"
#include "filters/FrmFilter.h"
#include "platform/Panel3D.h"
#include "platform/Paths.h"
#include "platform/Prompts.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"
#include "shell/Dispatcher.h"
#include "shell/RunState.h"

#include <QPushButton>
#include <cstdlib>

namespace {

using qbbench::RunResult;

long long OdometerValue(const qb::Panel3D* panel) {
    return std::atoll(panel->caption().trimmed().toLatin1().constData());
}

RunResult RunGui(const qb::FilterHostInfo& info, const std::vector<std::string>& args) {
    if (args.size() != 1)
        throw qb::RunTimeError(qb::kErrInvalidCall, "expected one argument: INPUT");
    const std::string& input = args[0];
    qb::ScriptedPrompts prompts;
    prompts.AnswerFile(qb::FromPath(input));
    qb::SetPrompts(&prompts);
    bool failed = false;
    qb::SetErrorReporter([&](const QString&) { failed = true; });
    qb::DoCommand(info.command);
    qb::SetPrompts(nullptr);
    qb::SetErrorReporter({});

    if (failed)
        throw qb::RunTimeError(std::atoi(qb::Rs().gsErrNum.c_str()), qb::Rs().gsErrDesc);
    RunResult out;
    for (const auto& shown : prompts.messages) {
        if (shown.title == "Zero Records")
            out.zeroRecords = true;
        else if (shown.text == "File not found.") // the open dialog asked again and was cancelled
            qb::RaiseError(qb::kErrFileNotFound);
        else // the open dialog refused the capture
            throw qb::RunTimeError(qb::kErrPathFileAccess, qb::ToBytes(shown.text));
    }
    qb::FrmFilter& form = qb::frmFilter();
    if (out.zeroRecords)
        return out;
    if (!form.cmdOkay->isVisible())
        throw qb::RunTimeError(qb::kErrCancel);
    out.lines = OdometerValue(form.pnlLineOdom);
    out.records = OdometerValue(form.pnlRecOdom);
    out.bytes = qb::FileSize(qb::ToPath(form.pnlProFile->caption().mid(1)));
    form.cmdOkay->click();
    return out;
}

const qbbench::BenchToolRegistration
    kHosts(qbbench::BenchToolRegistration::Side::Windows, [](std::vector<qbbench::BenchTool>& tools) {
        for (qbbench::BenchTool& tool : tools)
            if (qb::FindFilterHost(tool.name))
                tool.gui = [name = tool.name](const std::vector<std::string>& args) {
                    return RunGui(qb::FilterHostNamed(name), args);
                };
    });

} // namespace
