// The line tools through their windows: the tool's command through DoCommand with frmRenumber, the file
// dialogs answered with INPUT (and OUTPUT where the tool asks for one), frmReplaceLabels filled in and
// the records per page typed where the tool asks; Okay is pressed at the end. A run that did not finish
// was refused (exit 4, its first message on stderr); the messages of a run that finished are notices
// (Divide's "Files Limit"), printed on stderr as the engine run prints them.
#include "PolishBench.h"

#include "BenchTools.h"

#include "platform/Paths.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"
#include "polish/Divide.h"
#include "polish/FrmRenumber.h"
#include "polish/FrmReplaceLabels.h"
#include "polish/PolishCommands.h"
#include "run/Dispatcher.h"
#include "run/RunState.h"
#include "widgets/Prompts.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace {

using qbbench::RunResult;

// Fills in the replace dialog as soon as it is up and presses Replace.
void AnswerReplaceDialog(const qb::Replacement& r) {
    QTimer::singleShot(0, [r] {
        qb::FrmReplaceLabels* d = qb::LoadedReplaceLabelsForm();
        if (!d || !d->isVisible()) {
            AnswerReplaceDialog(r);
            return;
        }
        if (r.mode == qb::ReplaceMode::Single) {
            d->txtSingleReplacement->setText(qb::TypedText(r.single));
        } else {
            (r.mode == qb::ReplaceMode::Double ? d->optDouble : d->optSurround)->click();
            d->txtBeginningMarker->setText(qb::TypedText(r.beginning));
            d->txtEndingMarker->setText(qb::TypedText(r.ending));
        }
        d->cmdReplace_Click();
    });
}

long long OdometerValue(const qb::Panel3D* panel) {
    return std::atoll(panel->caption().trimmed().toLatin1().constData());
}

RunResult LineToolGui(const qb::LineToolInfo& info, std::vector<std::string> args) {
    const LineToolOptions options = TakeLineToolOptions(info, args);
    const bool chosen = !info.setup.saveFilter.isEmpty();
    qbbench::NeedArgs(args, chosen ? 2 : 1, chosen ? 2 : 1);
    // The files as named from where the run started: the open dialog makes the input's folder current.
    for (std::string& path : args)
        path = qb::WholePath(path);
    qb::ScriptedPrompts prompts;
    for (const std::string& path : args)
        prompts.AnswerFile(qb::FromPath(path));
    if (options.perPageAnswer)
        prompts.AnswerInput(qb::TypedText(*options.perPageAnswer));
    if (options.replacement)
        AnswerReplaceDialog(*options.replacement);
    qb::SetPrompts(&prompts);
    QString error;
    qb::SetErrorReporter([&error](const QString& text) { error = text; });
    qb::DoCommand(qb::LineToolCommandOf(info.tool));
    qb::SetPrompts(nullptr);
    qb::SetErrorReporter({});
    if (!error.isEmpty())
        throw qb::RunTimeError(std::atoi(qb::Rs().gsErrNum.c_str()), qb::Rs().gsErrDesc);
    qb::FrmRenumber* form = qb::LoadedRenumberForm();
    const bool finished = form && form->phase() == qb::FrmRenumber::Phase::Finished;
    // A refusal: the window showed its message, asked again and was cancelled.
    if (!finished && !prompts.messages.empty())
        qbbench::Refuse(qb::ToPath(prompts.messages.front().title),
                        qb::ToPath(prompts.messages.front().text));
    if (!finished)
        throw qbbench::Refused{"Not run", "the tool refused its files or its answer, or ended without a run"};
    for (const qb::ScriptedPrompts::Shown& notice : prompts.messages)
        std::fprintf(stderr, "%s: %s\n", qb::ToPath(notice.title).c_str(), qb::ToPath(notice.text).c_str());
    RunResult r;
    r.lines = OdometerValue(form->pnlLineOdom);
    r.records = OdometerValue(form->pnlRecOdom);
    if (std::string_view(info.tool) == "divide") {
        // The last file shown is the number of files written.
        const std::string last = qb::ToPath(form->pnlFileName->caption());
        const int files = last.size() > 3 ? std::atoi(last.substr(last.size() - 3).c_str()) : 0;
        for (int n = 1; n <= files; ++n)
            r.bytes += qb::FileSize(qb::DividedFileName(qb::DerivedBaseName(args[0]), n));
    } else {
        r.bytes = qb::FileSize(chosen ? args[1] : qb::Rs().gsOutFile);
    }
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
