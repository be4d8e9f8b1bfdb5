// The filters in the headless runner: dialog-all, stn, orbit.
//   engine: the host's engine on INPUT, outputs named and written as the program names them;
//   --gui:  the same command through DoCommand with frmFilter, the open dialog answered with INPUT and
//           OK pressed at the end.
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

const std::string& OneInput(const std::vector<std::string>& args) {
    if (args.size() != 1)
        throw qb::RunTimeError(qb::kErrInvalidCall, "expected one argument: INPUT");
    return args[0];
}

RunResult RunEngine(const qb::FilterHostInfo& info, const std::vector<std::string>& args) {
    const std::string& input = OneInput(args);
    if (qb::Exist(input) == 0)
        qb::RaiseError(qb::kErrFileNotFound);
    if (const std::string refusal = qb::FilterInputRefusal(input); !refusal.empty())
        throw qb::RunTimeError(qb::kErrPathFileAccess, refusal);
    const qb::FilterOutputNames names = qb::NameFilterOutputs(input);
    qb::CreatedOutputs created;
    qb::NoProgress quiet;
    try {
        const qb::FilterResult r =
            qb::RunHostFilter(info.host, {input, names.pro, names.ndx, names.fsc}, quiet, {}, created);
        RunResult out;
        out.lines = r.lines;
        out.records = r.records;
        out.bytes = r.proBytes;
        if (r.records == 0) { // as the program's zero-records step: nothing is left
            created.DeleteAll();
            out.zeroRecords = true;
        }
        return out;
    } catch (...) {
        created.DeleteAll();
        throw;
    }
}

long long OdometerValue(const qb::Panel3D* panel) {
    return std::atoll(panel->caption().trimmed().toLatin1().constData());
}

RunResult RunGui(const qb::FilterHostInfo& info, const std::vector<std::string>& args) {
    const std::string& input = OneInput(args);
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

qbbench::BenchTool Tool(const qb::FilterHostInfo& info) {
    qbbench::BenchTool tool;
    tool.name = info.tool;
    tool.usage = "INPUT";
    tool.engine = [&info](const std::vector<std::string>& args) { return RunEngine(info, args); };
    tool.gui = [&info](const std::vector<std::string>& args) { return RunGui(info, args); };
    return tool;
}

const qbbench::BenchToolRegistration dialogAll(Tool(qb::HostInfo(qb::FilterHost::DialogAll)));
const qbbench::BenchToolRegistration stn(Tool(qb::HostInfo(qb::FilterHost::Stn)));
const qbbench::BenchToolRegistration orbit(Tool(qb::HostInfo(qb::FilterHost::Orbit)));

} // namespace
