// The content tools through their windows.
//   --gui index FILE.PRO   The sifter opened on it through DoCommand (1600), timed: opening (index built,
//                          first record shown), moving to the next record, and the exit with nothing kept
//   --gui keep-write FILE.PRO
//                          The sifter opened on the index through DoCommand (1600), then Write Kept Records
//                          (1607) timed with frmWriting, and the exit
#include "BenchTools.h"

#include "content/FrmSift.h"
#include "content/Sifter.h"
#include "platform/Paths.h"
#include "platform/Prompts.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"
#include "shell/CommandCodes.h"
#include "shell/Dispatcher.h"
#include "shell/RunState.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

using qbbench::RunResult;

// The open dialog's refusal that the sifter's window showed, when it did not open.
[[noreturn]] void RefuseAsShown(const qb::ScriptedPrompts& prompts) {
    qb::SetPrompts(nullptr);
    if (prompts.messages.empty())
        qb::RaiseError(qb::kErrCancel);
    const auto& shown = prompts.messages.front();
    qbbench::Refuse(qb::ToPath(shown.title), qb::ToPath(shown.text));
}

double MillisecondsSince(const QElapsedTimer& clock) {
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

RunResult IndexGui(const std::vector<std::string>& args) {
    qbbench::NeedArgs(args, 1, 1);
    qb::ScriptedPrompts prompts;
    prompts.AnswerFile(qb::FromPath(args[0]));
    qb::SetPrompts(&prompts);
    QString error;
    qb::SetErrorReporter([&error](const QString& text) { error = text; });

    QElapsedTimer clock;
    clock.start();
    qb::DoCommand(qb::kCmdOpenSifter);
    QCoreApplication::processEvents(); // the first record painted
    const double openMs = MillisecondsSince(clock);
    if (!error.isEmpty())
        throw qb::RunTimeError(std::atoi(qb::Rs().gsErrNum.c_str()), qb::Rs().gsErrDesc);
    if (!qb::SifterIsOpen())
        RefuseAsShown(prompts);
    const std::int32_t records = qb::Rs().glNumRecs;

    // Next as the menu item and the tool bar move, each move painted before the next.
    const int moves = std::min<std::int32_t>(records - 1, 2000);
    std::vector<double> movesMs;
    for (int i = 0; i < moves; ++i) {
        clock.restart();
        qb::SifterWindow().mnuNavigate_Click(0);
        QCoreApplication::processEvents();
        movesMs.push_back(MillisecondsSince(clock));
    }
    std::sort(movesMs.begin(), movesMs.end());
    double totalMs = 0;
    for (double ms : movesMs)
        totalMs += ms;

    clock.restart();
    qb::SifterWindow().mnuFile_Click(3); // Exit Sifter, nothing kept
    const double exitMs = MillisecondsSince(clock);
    qb::SetPrompts(nullptr);

    auto percentile = [&movesMs](double p) {
        return movesMs.empty()
                   ? 0.0
                   : movesMs[static_cast<std::size_t>(p * static_cast<double>(movesMs.size() - 1))];
    };
    std::printf(
        "sift open_ms=%.1f next_avg_ms=%.3f next_p95_ms=%.3f next_max_ms=%.3f moves=%d exit_ms=%.2f\n",
        openMs, moves ? totalMs / moves : 0.0, percentile(0.95), percentile(1.0), moves, exitMs);
    return RunResult{0, records, qb::FileSize(args[0]), false};
}

RunResult KeepWriteGui(const std::vector<std::string>& args) {
    qbbench::NeedArgs(args, 1, 1);
    const std::string ndx = qb::BaseNameOf(args[0]) + ".NDX";
    qb::ScriptedPrompts prompts;
    prompts.AnswerFile(qb::FromPath(ndx));
    qb::SetPrompts(&prompts);
    QString error;
    qb::SetErrorReporter([&error](const QString& text) { error = text; });
    qb::DoCommand(qb::kCmdOpenSifter);
    QCoreApplication::processEvents();
    if (!error.isEmpty())
        throw qb::RunTimeError(std::atoi(qb::Rs().gsErrNum.c_str()), qb::Rs().gsErrDesc);
    if (!qb::SifterIsOpen())
        RefuseAsShown(prompts);
    const std::int32_t records = qb::Rs().glNumRecs;

    QElapsedTimer clock;
    clock.start();
    qb::SifterWindow().mnuKeep_Click(5); // Write Kept Records
    const double writeMs = MillisecondsSince(clock);
    if (!error.isEmpty())
        throw qb::RunTimeError(std::atoi(qb::Rs().gsErrNum.c_str()), qb::Rs().gsErrDesc);
    qb::SifterWindow().mnuFile_Click(3);
    qb::SetPrompts(nullptr);
    std::printf("keep write_ms=%.1f\n", writeMs);
    return RunResult{0, records, qb::FileSize(args[0]), false};
}

const qbbench::BenchToolRegistration kGui(qbbench::BenchToolRegistration::Side::Windows,
                                          [](std::vector<qbbench::BenchTool>& tools) {
                                              for (qbbench::BenchTool& tool : tools) {
                                                  if (tool.name == "index")
                                                      tool.gui = IndexGui;
                                                  else if (tool.name == "keep-write")
                                                      tool.gui = KeepWriteGui;
                                              }
                                          });

} // namespace
