// The content tools through their windows.
//   --gui index FILE.PRO   The sifter opened on it through DoCommand (1600), timed: opening (index built,
//                          first record shown), moving to the next record, and the exit with nothing kept
//   --gui keep-write FILE.PRO
//                          The sifter opened on the index through DoCommand (1600), then Write Kept Records
//                          (1607) timed with frmWriting, and the exit
//   --gui reorder --move FROM:TO [--move FROM:TO ...] FILE.PRO
//                          The sifter opened on the index beside FILE.PRO (on FILE.PRO when there is none,
//                          which builds it), each move made as the user makes it (Jump answered FROM, Order
//                          answered TO), then Write Order (1608), First, and the exit
#include "BenchTools.h"
#include "ContentToolArgs.h"

#include "content/FrmQBF.h"
#include "content/FrmRank.h"
#include "content/FrmSift.h"
#include "content/FrmSort.h"
#include "content/KeepSettle.h"
#include "content/Sifter.h"
#include "platform/Paths.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"
#include "records/KeepMarks.h"
#include "run/CommandCodes.h"
#include "run/Dispatcher.h"
#include "run/RunState.h"
#include "widgets/Panel3D.h"
#include "widgets/Prompts.h"
#include "widgets/YieldingProgress.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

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

// What became of a keep-write a kill cut short, as the sifter or the index builder told it, said on stderr
// and taken from the messages shown; the run goes on.
void TellInterruptedWrites(qb::ScriptedPrompts& prompts) {
    auto& shown = prompts.messages;
    for (auto it = shown.begin(); it != shown.end();) {
        if (it->title == QString::fromLatin1(qb::kInterruptedWriteTitle)) {
            std::fprintf(stderr, "%s: %s\n", qb::kInterruptedWriteTitle, qb::ToPath(it->text).c_str());
            it = shown.erase(it);
        } else {
            ++it;
        }
    }
}

RunResult IndexGui(const std::vector<std::string>& args) {
    qbbench::NeedArgs(args, 1, 1);
    // Whole: the open dialog makes the file's folder current.
    const std::string file = qb::WholePath(args[0]);
    qb::ScriptedPrompts prompts;
    prompts.AnswerFile(qb::FromPath(file));
    qb::SetPrompts(&prompts);
    QString error;
    qb::SetErrorReporter([&error](const QString& text) { error = text; });

    QElapsedTimer clock;
    clock.start();
    qb::DoCommand(qb::kCmdOpenSifter);
    qb::YieldToEventLoop(); // the first record painted
    const double openMs = MillisecondsSince(clock);
    if (!error.isEmpty())
        throw qb::RunTimeError(std::atoi(qb::Rs().gsErrNum.c_str()), qb::Rs().gsErrDesc);
    TellInterruptedWrites(prompts);
    if (!qb::SifterIsOpen())
        RefuseAsShown(prompts);
    const std::int32_t records = qb::Rs().glNumRecs;

    // Next as the menu item and the tool bar move, each move painted before the next.
    const int moves = std::min<std::int32_t>(records - 1, 2000);
    std::vector<double> movesMs;
    for (int i = 0; i < moves; ++i) {
        clock.restart();
        qb::SifterWindow().mnuNavigate_Click(0);
        qb::YieldToEventLoop();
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
    return RunResult{0, records, qb::FileSize(file), false};
}

RunResult KeepWriteGui(const std::vector<std::string>& args) {
    qbbench::NeedArgs(args, 1, 1);
    // The index beside the record file, where the sifter's indexing of it puts it; the keep files land
    // there too, the open dialog making that folder current.
    const std::string pro = qb::WholePath(args[0]);
    const std::string ndx = std::filesystem::path(pro).replace_extension(".NDX").string();
    qb::ScriptedPrompts prompts;
    prompts.AnswerFile(qb::FromPath(ndx));
    qb::SetPrompts(&prompts);
    QString error;
    qb::SetErrorReporter([&error](const QString& text) { error = text; });
    qb::DoCommand(qb::kCmdOpenSifter);
    qb::YieldToEventLoop();
    if (!error.isEmpty())
        throw qb::RunTimeError(std::atoi(qb::Rs().gsErrNum.c_str()), qb::Rs().gsErrDesc);
    TellInterruptedWrites(prompts);
    if (!qb::SifterIsOpen())
        RefuseAsShown(prompts);
    const std::int32_t records = qb::Rs().glNumRecs;
    // With no record kept the writer writes nothing, as the engine run does, and the run ends as that one.
    const bool nothingKept = qb::KeptEntryNumbers(qb::SiftedIndex(), records).empty();

    const std::size_t shownBefore = prompts.messages.size();
    QElapsedTimer clock;
    clock.start();
    qb::SifterWindow().mnuKeep_Click(5); // Write Kept Records
    const double writeMs = MillisecondsSince(clock);
    if (!error.isEmpty())
        throw qb::RunTimeError(std::atoi(qb::Rs().gsErrNum.c_str()), qb::Rs().gsErrDesc);
    TellInterruptedWrites(prompts);
    // The writer's refusal (an index found not to fit its record file as it is read).
    if (prompts.messages.size() > shownBefore) {
        const auto& shown = prompts.messages[shownBefore];
        qb::SetPrompts(nullptr);
        qbbench::Refuse(qb::ToPath(shown.title), qb::ToPath(shown.text));
    }
    qb::SifterWindow().mnuFile_Click(3);
    qb::SetPrompts(nullptr);
    std::printf("keep write_ms=%.1f\n", writeMs);
    return RunResult{0, records, qb::FileSize(pro), nothingKept};
}

RunResult ReorderGui(const std::vector<std::string>& args) {
    const qbbench::ReorderArgs parsed = qbbench::ParseReorderArgs(args);
    const std::string pro = qb::WholePath(parsed.file);
    const std::string ndx = std::filesystem::path(pro).replace_extension(".NDX").string();
    qb::ScriptedPrompts prompts;
    prompts.AnswerFile(qb::FromPath(qb::Exist(ndx) == -1 ? ndx : pro));
    qb::SetPrompts(&prompts);
    QString error;
    qb::SetErrorReporter([&error](const QString& text) { error = text; });
    const auto raiseIfFailed = [&error] {
        if (!error.isEmpty())
            throw qb::RunTimeError(std::atoi(qb::Rs().gsErrNum.c_str()), qb::Rs().gsErrDesc);
    };
    qb::DoCommand(qb::kCmdOpenSifter);
    qb::YieldToEventLoop();
    raiseIfFailed();
    TellInterruptedWrites(prompts);
    if (!qb::SifterIsOpen())
        RefuseAsShown(prompts);
    // A dialog's refusal (or the writer's) ends the run with its message, as the engine run ends.
    const auto refuseIfShown = [&prompts] {
        TellInterruptedWrites(prompts);
        if (prompts.messages.empty())
            return;
        const auto shown = prompts.messages.front();
        qb::SetPrompts(nullptr);
        qbbench::Refuse(qb::ToPath(shown.title), qb::ToPath(shown.text));
    };
    // An empty FROM or TO is the empty answer the dialog's Cancel gives.
    for (const auto& [from, to] : parsed.moves) {
        prompts.AnswerInput(qb::TypedText(from));
        qb::SifterWindow().mnuNavigate_Click(4); // Jump
        raiseIfFailed();
        refuseIfShown();
        prompts.AnswerInput(qb::TypedText(to));
        qb::SifterWindow().mnuOrder_Click(0); // Order
        raiseIfFailed();
        refuseIfShown();
    }
    const std::int32_t records = qb::Rs().glNumRecs;
    const std::string ord = qb::Rs().gsBaseName + ".ORD";
    qb::SifterWindow().mnuOrder_Click(3); // Write Order
    raiseIfFailed();
    refuseIfShown();
    // Left at its first record, the sifter leaves no bookmark: the folder holds what the engine run leaves.
    qb::SifterWindow().mnuNavigate_Click(2);
    qb::SifterWindow().mnuFile_Click(3);
    qb::SetPrompts(nullptr);
    return RunResult{0, records, qb::FileSize(ord), false};
}

// --- query, rank, sort ---

using qbbench::Refused;
using qbbench::ToolArgs;

Refused RefusalOf(const QString& title, const QString& text) {
    return Refused{qb::TypedBytes(title), qb::TypedBytes(text)};
}

// Types text (UTF-8, as given on the command line) into a box key by key, so that the window's key checks
// see every character.
void TypeInto(QLineEdit* box, const std::string& text) {
    for (const QChar c : qb::TypedText(text)) {
        const QString typed(c);
        QKeyEvent press(QEvent::KeyPress, c == u' ' ? Qt::Key_Space : Qt::Key_unknown, Qt::NoModifier, typed);
        QCoreApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, c == u' ' ? Qt::Key_Space : Qt::Key_unknown, Qt::NoModifier,
                          typed);
        QCoreApplication::sendEvent(box, &release);
    }
}

// Runs command through DoCommand with the record file answered; act runs once window is up. The first message
// of a refusal (any but those in quiet) is thrown as the window's refusal.
void RunToolGui(int command, const std::string& file, const std::function<QWidget*()>& window,
                const std::function<void()>& act, qb::ScriptedPrompts& prompts) {
    prompts.AnswerFile(qb::FromPath(file));
    qb::SetPrompts(&prompts);
    QString error;
    qb::SetErrorReporter([&error](const QString& text) { error = text; });
    bool acted = false;
    auto actOnce = [&] {
        if (acted)
            return;
        acted = true;
        act();
    };
    // A modal window is acted on from inside the command; a modeless one once the command has returned.
    std::function<void(int)> when = [&](int triesLeft) {
        QTimer::singleShot(0, [&, triesLeft] {
            if (acted)
                return;
            if (QWidget* w = window(); w && w->isVisible())
                actOnce();
            else if (triesLeft > 0 && qb::CommandRunning())
                when(triesLeft - 1);
        });
    };
    when(1000);
    qb::DoCommand(command);
    if (QWidget* w = window(); w && w->isVisible())
        actOnce();
    qb::SetPrompts(nullptr);
    qb::SetErrorReporter({});
    if (!error.isEmpty())
        throw qb::RunTimeError(std::atoi(qb::Rs().gsErrNum.c_str()), qb::Rs().gsErrDesc);
}

void ThrowFirstRefusal(const qb::ScriptedPrompts& prompts, std::initializer_list<const char*> notRefusals) {
    for (const auto& m : prompts.messages) {
        bool quiet = false;
        for (const char* title : notRefusals)
            quiet = quiet || m.title == title;
        if (!quiet)
            throw RefusalOf(m.title, m.text);
    }
}

// After a run started from a tool window's own button: whether it finished (its Okay is shown), the count
// its odometer shows into r, and the window closed by Okay, or by Cancel when the run did not start.
bool CloseAfterRun(QWidget& window, QPushButton* okay, QPushButton* cancel, const qb::Panel3D* odometer,
                   RunResult& r) {
    const bool finished = okay->isVisible();
    r.records = odometer->caption().trimmed().toLongLong();
    if (finished)
        okay->click();
    else if (window.isVisible())
        cancel->click();
    return finished;
}

RunResult QueryGui(const std::vector<std::string>& args) {
    const ToolArgs parsed = qbbench::ParseToolArgs(args, {"--nest1", "--nest2", "--nest3"});
    const qb::QueryBoxes boxes = qbbench::QueryBoxesOf(parsed);
    const std::string pro = qbbench::RecordFileOf(parsed.file);
    const std::string qry = qb::BaseNameOf(pro) + ".QRY";
    qb::ScriptedPrompts prompts;
    RunResult r;
    bool finished = false;
    RunToolGui(
        qb::kCmdStartQueryByForm, parsed.file, [] { return qb::QueryWindowIfLoaded(); },
        [&] {
            qb::FrmQBF& w = qb::QueryWindow();
            for (std::size_t i = 0; i < boxes.size(); ++i)
                w.txt[i]->setText(qb::TypedText(boxes[i]));
            prompts.AnswerFile(qb::FromPath(qry));
            w.cmdSubmit->click();
            finished = CloseAfterRun(w, w.cmdOkay, w.cmdCancel, w.pnlHitRecord, r);
        },
        prompts);
    ThrowFirstRefusal(prompts, {"Zero Hits"});
    if (!finished)
        throw qb::RunTimeError(qb::kErrCancel, "the query did not run");
    r.bytes = qb::FileSize(qry) < 0 ? 0 : qb::FileSize(qry);
    r.zeroRecords = r.records == 0;
    return r;
}

RunResult RankGui(const std::vector<std::string>& args) {
    const ToolArgs parsed = qbbench::ParseToolArgs(args, {"--term"});
    const qb::RankBoxes boxes = qbbench::RankBoxesOf(parsed);
    const std::string pro = qbbench::RecordFileOf(parsed.file);
    qb::ScriptedPrompts prompts;
    RunResult r;
    bool finished = false;
    RunToolGui(
        qb::kCmdStartRank, parsed.file, [] { return qb::RankWindowIfLoaded(); },
        [&] {
            qb::FrmRank& w = qb::RankWindow();
            for (std::size_t t = 0; t < qb::kRankTerms; ++t) {
                TypeInto(w.txtRankTerm[t], boxes.terms[t]);
                TypeInto(w.txtRankWt[t], boxes.weights[t]);
            }
            if (prompts.messages.empty())
                w.cmdBegin->click();
            finished = CloseAfterRun(w, w.cmdOkay, w.cmdCancel, w.pnlRecOdom, r);
        },
        prompts);
    ThrowFirstRefusal(prompts, {});
    if (!finished)
        throw qb::RunTimeError(qb::kErrCancel, "the ranking did not run");
    r.bytes = qb::FileSize(qb::BaseNameOf(pro) + ".RNK");
    return r;
}

RunResult SortGui(const std::vector<std::string>& args) {
    const ToolArgs parsed = qbbench::ParseToolArgs(args, {"--tag"});
    const std::string tag = qbbench::SortTagOf(parsed);
    const std::string pro = qbbench::RecordFileOf(parsed.file);
    qb::ScriptedPrompts prompts;
    RunResult r;
    bool finished = false;
    RunToolGui(
        qb::kCmdStartSort, parsed.file, [] { return qb::SortWindowIfLoaded(); },
        [&] {
            qb::FrmSort& w = qb::SortWindow();
            TypeInto(w.txtSortFieldTag, tag);
            w.cmdBegin->click();
            finished = CloseAfterRun(w, w.cmdOkay, w.cmdCancel, w.pnlRecOdom, r);
        },
        prompts);
    ThrowFirstRefusal(prompts, {});
    if (!finished)
        throw qb::RunTimeError(qb::kErrCancel, "the sort did not run");
    r.bytes = qb::FileSize(qb::BaseNameOf(pro) + ".SRT");
    return r;
}

const qbbench::BenchToolRegistration kGui(qbbench::BenchToolRegistration::Side::Windows,
                                          [](std::vector<qbbench::BenchTool>& tools) {
                                              for (qbbench::BenchTool& tool : tools) {
                                                  if (tool.name == "index")
                                                      tool.gui = IndexGui;
                                                  else if (tool.name == "keep-write")
                                                      tool.gui = KeepWriteGui;
                                                  else if (tool.name == "query")
                                                      tool.gui = QueryGui;
                                                  else if (tool.name == "rank")
                                                      tool.gui = RankGui;
                                                  else if (tool.name == "sort")
                                                      tool.gui = SortGui;
                                                  else if (tool.name == "reorder")
                                                      tool.gui = ReorderGui;
                                              }
                                          });

} // namespace
