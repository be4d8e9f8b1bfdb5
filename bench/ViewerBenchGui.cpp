// The file viewer and its split through their windows.
//   --gui view FILE    The viewer opened on FILE through DoCommand (2900), timed: the first screen painted,
//                      the whole file indexed as the load goes on by itself, and a Find of a text that is
//                      not there (the whole file read), in ASCII and with letters beyond it; then opened
//                      again, and Ctrl+End pressed as soon as the first screen is there: the time until the
//                      last screen is painted, and the longest the event loop had to wait meanwhile
//   --gui split FILE LINE OUT1 OUT2
//                      The viewer opened on FILE, line LINE selected, frmSplit with the names chosen as in
//                      its Save As dialog, and the split through DoCommand (2901)
#include "BenchTools.h"

#include "platform/Paths.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"
#include "run/CommandCodes.h"
#include "run/Dispatcher.h"
#include "run/RunState.h"
#include "shell/FrmFileView.h"
#include "shell/FrmSplit.h"
#include "shell/ViewerFiles.h"
#include "widgets/FileDisplay.h"
#include "widgets/Prompts.h"
#include "widgets/YieldingProgress.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

using qbbench::Refused;
using qbbench::RunResult;

void NeedArgs(const std::vector<std::string>& args, std::size_t n) {
    if (args.size() != n)
        throw qb::RunTimeError(qb::kErrInvalidCall, "wrong number of arguments");
}

double MillisecondsSince(const QElapsedTimer& clock) {
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// Raises what the run's windows reported: an error, or the first message of a refusal.
void ReportOutcome(const QString& error, const qb::ScriptedPrompts& prompts) {
    if (!error.isEmpty())
        throw qb::RunTimeError(std::atoi(qb::Rs().gsErrNum.c_str()), qb::Rs().gsErrDesc);
    if (!prompts.messages.empty())
        throw Refused{prompts.messages[0].title.toStdString(), prompts.messages[0].text.toStdString()};
}

// Opens the viewer on path through DoCommand.
void OpenViewer(const std::string& path, qb::ScriptedPrompts& prompts, QString& error) {
    prompts.AnswerFile(qb::FromPath(path));
    qb::SetPrompts(&prompts);
    qb::SetErrorReporter([&error](const QString& text) { error = text; });
    qb::DoCommand(qb::kCmdViewFile);
    ReportOutcome(error, prompts);
}

// Yields until the display has painted more than `paints` times.
void WaitForPaint(const qb::FileDisplay& display, std::int64_t paints) {
    while (display.PaintCount() <= paints)
        qb::YieldToEventLoop();
}

struct CtrlEndTimes {
    double ms;            // from the key to the last screen painted
    double longestWaitMs; // the longest the event loop did not run meanwhile
};

// Ctrl+End pressed on the display as a user presses it. A timer that fires whenever the event loop runs
// notes the gaps between its runs.
CtrlEndTimes PressCtrlEnd(qb::FileDisplay& display) {
    QElapsedTimer clock;
    QElapsedTimer sinceLoop;
    double longest = 0;
    QTimer beat;
    beat.setInterval(0);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        longest = std::max(longest, MillisecondsSince(sinceLoop));
        sinceLoop.restart();
    });
    beat.start();
    clock.start();
    sinceLoop.start();
    const std::int64_t paints = display.PaintCount();
    const std::int64_t top = display.TopLine();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QCoreApplication::sendEvent(&display, &press);
    longest = std::max(longest, MillisecondsSince(sinceLoop));
    if (display.TopLine() != top)
        WaitForPaint(display, paints);
    return {MillisecondsSince(clock), longest};
}

RunResult ViewGui(const std::vector<std::string>& args) {
    NeedArgs(args, 1);
    const std::string file = qb::WholePath(args[0]); // the open dialog makes its folder current
    qb::ScriptedPrompts prompts;
    QString error;
    QElapsedTimer clock;
    clock.start();
    OpenViewer(file, prompts, error);
    qb::FileDisplay& display = *qb::FileViewWindow().MhFileDisplay1;
    WaitForPaint(display, 0);
    const double firstMs = MillisecondsSince(clock);
    while (display.Loading())
        qb::YieldToEventLoop();
    const double indexedMs = MillisecondsSince(clock);

    // Find, through the menu, a text that is not in the file: the search reads it all.
    prompts.AnswerInput(QString("QqZzNotThere"));
    clock.restart();
    qb::FileViewWindow().mnuSearch_Click(0);
    const double searchMs = MillisecondsSince(clock);
    // The same for a text with letters beyond ASCII, which is found as shown in either form.
    prompts.AnswerInput(QString::fromUtf8("Müller, José"));
    clock.restart();
    qb::FileViewWindow().mnuSearch_Click(0);
    const double utf8SearchMs = MillisecondsSince(clock);
    const long long lines = display.LineCount();
    qb::FileViewWindow().mnuFile_Click(5);

    // Opened again: Ctrl+End at once, before the load has gone far.
    const std::int64_t paints = display.PaintCount();
    prompts.messages.clear(); // the Finds' "not found"
    OpenViewer(file, prompts, error);
    qb::FileDisplay& again = *qb::FileViewWindow().MhFileDisplay1;
    WaitForPaint(again, again.PaintCount() > paints ? again.PaintCount() - 1 : paints);
    const CtrlEndTimes end = PressCtrlEnd(again);
    qb::FileViewWindow().mnuFile_Click(5);
    qb::SetPrompts(nullptr);
    std::printf("view first_ms=%.1f indexed_ms=%.1f search_ms=%.1f utf8_search_ms=%.1f end_ms=%.1f "
                "end_longest_wait_ms=%.1f\n",
                firstMs, indexedMs, searchMs, utf8SearchMs, end.ms, end.longestWaitMs);
    return RunResult{lines, 0, qb::FileSize(file), false};
}

RunResult SplitGui(std::vector<std::string> args) {
    NeedArgs(args, 4);
    // The files as named from where the run started: each dialog makes its file's folder current.
    for (const std::size_t path : {std::size_t{0}, std::size_t{2}, std::size_t{3}})
        args[path] = qb::WholePath(args[path]);
    qb::ScriptedPrompts prompts;
    QString error;
    OpenViewer(args[0], prompts, error);
    qb::FrmFileView& view = qb::FileViewWindow();
    qb::FileDisplay& display = *view.MhFileDisplay1;
    const std::int64_t lines = display.LineCount();
    const std::optional<std::int64_t> at = qb::ParseLineNumber(qb::TypedText(args[1]));
    if (!at || *at < 1 || *at > lines)
        throw Refused{"Split File Error", qb::kSplitNeedsALine};
    display.SetSelectedLine(*at);
    view.mnuFile_Click(3);
    qb::FrmSplit& form = qb::SplitWindow();
    prompts.AnswerFile(qb::FromPath(args[2]));
    form.txtSplitFile_DblClick(1);
    prompts.AnswerFile(qb::FromPath(args[3]));
    form.txtSplitFile_DblClick(2);
    form.cmdSplit_Click();
    qb::SetPrompts(nullptr);
    ReportOutcome(error, prompts);
    // Split with a box left empty only moves the focus to it: the names are refused, nothing is written.
    if (form.cmdOkay->isHidden())
        throw Refused{"Split File Error", qb::SplitNamesRefusal(args[0], args[2], args[3])};
    form.cmdOkay_Click();
    view.mnuFile_Click(5);
    return RunResult{lines, 0, qb::FileSize(args[2]) + qb::FileSize(args[3]), false};
}

const qbbench::BenchToolRegistration kGui(qbbench::BenchToolRegistration::Side::Windows,
                                          [](std::vector<qbbench::BenchTool>& tools) {
                                              for (qbbench::BenchTool& tool : tools) {
                                                  if (tool.name == "view")
                                                      tool.gui = ViewGui;
                                                  else if (tool.name == "split")
                                                      tool.gui = SplitGui;
                                              }
                                          });

} // namespace
