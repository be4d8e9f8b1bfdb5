// The filters through their window: the host's command through DoCommand with frmFilter, the open dialog
// answered with INPUT and OK pressed at the end (every row of the host table; for adhoc, the marker dialog
// answered with the markers first).
#include "AdHocArgs.h"
#include "BenchTools.h"

#include "filters/FilterCommands.h"
#include "filters/FilterHosts.h"
#include "filters/FrmFilter.h"
#include "filters/FrmFltAdHoc.h"
#include "platform/Paths.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"
#include "run/Dispatcher.h"
#include "run/RunState.h"
#include "widgets/Panel3D.h"
#include "widgets/Prompts.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <cstdlib>

namespace {

using qbbench::RunResult;

long long OdometerValue(const qb::Panel3D* panel) {
    return std::atoll(panel->caption().trimmed().toLatin1().constData());
}

RunResult RunGui(const qb::FilterHostInfo& info, const std::vector<std::string>& args) {
    qbbench::NeedArgs(args, 1, 1);
    const std::string& input = args[0];
    qb::ScriptedPrompts prompts;
    prompts.AnswerFile(qb::FromPath(input));
    qb::SetPrompts(&prompts);
    bool failed = false;
    qb::SetErrorReporter([&](const QString&) { failed = true; });
    qb::DoCommand(qb::FilterHostCommandOf(info.tool));
    qb::SetPrompts(nullptr);
    qb::SetErrorReporter({});

    if (failed)
        throw qb::RunTimeError(std::atoi(qb::Rs().gsErrNum.c_str()), qb::Rs().gsErrDesc);
    RunResult out;
    for (const auto& shown : prompts.messages) {
        if (shown.title == "Zero Records")
            out.zeroRecords = true;
        else // the open dialog refused the capture (and was cancelled), or the marker dialog its markers
            throw qbbench::Refused{qb::TypedBytes(shown.title), qb::TypedBytes(shown.text)};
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

// Answers the marker dialog once it is up (it runs its own modal loop): the markers, then OK, and Cancel
// when OK refused them.
void AnswerMarkerDialog(const qb::AdHocMarkers& markers, int triesLeft = 1000) {
    QTimer::singleShot(0, [markers, triesLeft] {
        qb::FrmFltAdHoc* dialog = qb::LoadedAdHocDialog();
        if (!dialog || !dialog->isVisible()) {
            if (triesLeft > 0)
                AnswerMarkerDialog(markers, triesLeft - 1);
            return;
        }
        dialog->cboBM->setEditText(qb::TypedText(markers.begin));
        if (markers.beginAndEnd) {
            dialog->optBMandEM->click();
            dialog->cboEM->setEditText(qb::TypedText(markers.end));
        }
        dialog->cmdOkay->click();
        if (dialog->isVisible())
            dialog->cmdCancel->click();
    });
}

const qbbench::BenchToolRegistration
    kHosts(qbbench::BenchToolRegistration::Side::Windows, [](std::vector<qbbench::BenchTool>& tools) {
        for (qbbench::BenchTool& tool : tools)
            if (qb::FindFilterHost(tool.name))
                tool.gui = [name = tool.name](const std::vector<std::string>& args) {
                    return RunGui(qb::FilterHostNamed(name), args);
                };
    });

const qbbench::BenchToolRegistration
    kAdHoc(qbbench::BenchToolRegistration::Side::Windows, [](std::vector<qbbench::BenchTool>& tools) {
        for (qbbench::BenchTool& tool : tools)
            if (tool.name == "adhoc")
                tool.gui = [](const std::vector<std::string>& args) {
                    const qbbench::AdHocArgs parsed = qbbench::ParseAdHocArgs(args);
                    AnswerMarkerDialog(parsed.markers);
                    return RunGui(qb::FilterHostNamed("adhoc"), parsed.input);
                };
    });

} // namespace
