/*
 * Turns a recovery of the commits cut short in an index's folder into the report, and the text,
 * that the program shows of it. SettleInterruptedKeepWrite runs FinishCutShortCommits, throws for
 * a journal a live run still holds, and adds each journal's device and inode to dealtWith so a
 * later look passes it over. It keeps the journals not followed, and the followed ones with
 * appends that rewrite fields in this index. Other commits go to ReportCommitRecovery.
 * InterruptedWriteText then writes one paragraph per kept journal, each keep file in it through
 * FileText, which uses RecordList and Without to say which records stay marked.
 */
#include "content/KeepSettle.h"

#include "commit/TemporaryFiles.h"
#include "platform/Paths.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"

#include <algorithm>

namespace qb {

namespace {

using Outcome = KeepSettleReport::File::Outcome;

// The records of runs for a message: "record 2", "records 2, 4, 6-8".
std::string RecordList(const std::vector<KeepMarkRun>& runs) {
    // Each run adds "first" or "first-last", so runs {2,1},{4,1},{6,3} give "2, 4, 6-8". "record"
    // is singular only for one run of one entry; a single run {2,3} gives "records 2-4".
    std::string list;
    for (const KeepMarkRun& run : runs) {
        if (!list.empty())
            list += ", ";
        list += std::to_string(run.first);
        if (run.count > 1)
            list += "-" + std::to_string(run.first + run.count - 1);
    }
    return (runs.size() == 1 && runs[0].count == 1 ? "record " : "records ") + list;
}

// The entries of runs that are not in part (runs within them), as runs.
std::vector<KeepMarkRun> Without(const std::vector<KeepMarkRun>& runs, const std::vector<KeepMarkRun>& part) {
    std::vector<KeepMarkRun> rest;
    for (const KeepMarkRun& run : runs) {
        // next is the first entry of this run not yet covered by part; the gap before each overlap
        // is kept.
        std::int64_t next = run.first;
        const std::int64_t end = run.first + run.count;
        for (const KeepMarkRun& p : part) {
            // The overlap of p with this run; from >= to means they share no entry. Example: run
            // {2,6} covers entries 2 to 7, and p {4,2} gives from 4 and to 6. That pushes {2,2},
            // and next becomes 6.
            const std::int64_t from = std::max(p.first, run.first), to = std::min(p.first + p.count, end);
            if (from >= to)
                continue;
            if (from > next)
                rest.push_back({next, from - next, run.mark});
            next = std::max(next, to);
        }
        // The tail after the last overlap: in the example, {6,2}, carrying the run's own mark.
        if (next < end)
            rest.push_back({next, end - next, run.mark});
    }
    return rest;
}

// A journal as the message names it: by its name in the index's folder, else by its path.
std::string Shown(const std::string& ndxPath, const std::string& path) {
    // When the journal lies in the index's folder, the folder's part of its path is cut off,
    // leaving its name there. Otherwise the full path is shown, as in the user's state folder.
    return FolderOf(path) == FolderOf(ndxPath) ? path.substr(FolderOf(path).size()) : path;
}

std::string FileText(const KeepSettleReport::File& f, bool marksDropped) {
    std::string text = f.name;
    switch (f.outcome) {
    case Outcome::Complete:
        text += " held its records already";
        break;
    case Outcome::Finished:
        text += " is finished";
        break;
    case Outcome::Changed:
        text += " was changed after the write and is left as it is";
        break;
    case Outcome::Gone:
        text += " is gone since the write and is not made again";
        break;
    case Outcome::OwnBytesGone:
        text += " is left as it is, since the write's own copy of its records is gone";
        break;
    }
    const std::string records = RecordList(f.runs);
    // A finished or already complete keep file holds its records, so all of them are told as
    // unmarked, whatever marksDropped says.
    if (f.outcome == Outcome::Complete || f.outcome == Outcome::Finished)
        return text + ": " + records + " in it, no longer marked for it.";
    if (marksDropped)
        return text + ": " + records + " no longer marked, since the index is built anew.";
    // A record unmarked or marked again since the kill keeps what it holds now.
    const std::vector<KeepMarkRun> unmarked = Without(f.runs, f.stillMarked);
    // Without(runs, stillMarked) gives the records whose marks were cleared or changed since the
    // kill. If there are none, every record is still marked.
    if (unmarked.empty())
        return text + ": " + records + " still marked for it.";
    if (f.stillMarked.empty())
        return text + ": " + records + " no longer marked for it.";
    return text + ": " + RecordList(f.stillMarked) + " still marked for it; " + RecordList(unmarked) +
           " no longer marked for it.";
}

} // namespace

std::string InterruptedWriteText(const KeepSettleReport& report) {
    std::string text;
    // Journals are told one per paragraph, separated by a blank line of CR LF pairs.
    for (const KeepSettleReport::Journal& j : report.journals) {
        if (!text.empty())
            text += "\r\n\r\n";
        const std::string notFollowed =
            "The file " + j.name +
            " is a journal of an interrupted write that cannot be followed.  It was not "
            "followed, and ";
        switch (j.state) {
        case KeepSettleReport::Journal::State::SetAside:
            text += notFollowed + "is set aside as " + j.asideAs + ".";
            // continue goes on to the next journal, so a journal not followed gets only this
            // sentence.
            continue;
        case KeepSettleReport::Journal::State::NotFollowed:
            text += notFollowed + "is left as it is.";
            continue;
        case KeepSettleReport::Journal::State::Followed:
            break;
        }
        text += "An earlier Write Kept Records on this index was cut short.";
        for (const KeepSettleReport::File& f : j.files)
            text += "\r\n" + FileText(f, report.marksDropped);
        // madeDone: the journal was followed but could not be removed, so it was rewritten to say
        // it is done.
        if (j.madeDone)
            text += "\r\nIts journal " + j.name +
                    " cannot be removed; it now says it is done and is not followed again.";
    }
    return text;
}

bool CutShortWriteWaits(const std::string& ndxPath, const KeepSettleReport& settled) {
    // Journals in settled.dealtWith are passed over, so one left in place after a settle does not
    // count as waiting again.
    return CutShortCommitWaits(FolderOf(ndxPath), settled.dealtWith);
}

KeepSettleReport SettleInterruptedKeepWrite(const std::string& ndxPath, const LockWait& wait,
                                            const KeepSettleReport& earlier) {
    KeepSettleReport report;
    // Earlier journals carry over, even when ndxPath is empty and nothing else is done.
    report.dealtWith = earlier.dealtWith;
    if (ndxPath.empty())
        return report;
    const std::string folder = FolderOf(ndxPath);
    const CommitRecovery recovery = FinishCutShortCommits(folder, wait, earlier.dealtWith);
    // recovery.others, the journals passed over in this folder, also join dealtWith so they are
    // not looked at again.
    report.dealtWith.insert(report.dealtWith.end(), recovery.others.begin(), recovery.others.end());
    ReportCommitRecovery(OtherUsersJournalsLine(folder, recovery));
    for (const CommitRecovery::Journal& j : recovery.journals) {
        using State = CommitRecovery::Journal::State;
        // Held by a live run at once, where the caller would not wait.
        if (j.state == State::Waiting || j.state == State::Busy)
            throw RunTimeError(kErrFileAlreadyOpen, ErrorDescription(kErrFileAlreadyOpen) + ": \"" +
                                                        Shown(ndxPath, j.path) + "\"");
        report.dealtWith.emplace_back(j.dev, j.ino);
        // Only Finished and MadeDone count as followed; every other state that gets past the throw
        // is told as set aside or not followed.
        const bool followed = j.state == State::Finished || j.state == State::MadeDone;
        KeepSettleReport::Journal told;
        told.name = Shown(ndxPath, j.path);
        told.madeDone = j.state == State::MadeDone;
        if (!followed) {
            told.state = j.state == State::SetAside ? KeepSettleReport::Journal::State::SetAside
                                                    : KeepSettleReport::Journal::State::NotFollowed;
            told.asideAs = Shown(ndxPath, j.asideAs);
            report.journals.push_back(std::move(told));
            continue;
        }
        // A keep-write on this index clears marks in it; any other commit is told as every recovery is.
        for (const CommitRecovery::Append& a : j.appends) {
            // Only appends whose rewritten file names this same index count as a keep-write on it.
            // A journal with none is told as a plain recovery.
            if (a.rewritten.empty() || !NamesOneFile(a.rewritten, ndxPath))
                continue;
            KeepSettleReport::File file{a.final, a.outcome, {}, {}};
            for (const FieldRewrite& w : a.rewrites)
                file.runs.push_back(KeepMarkRunOf(w));
            for (const FieldRewrite& w : a.stillExpected)
                file.stillMarked.push_back(KeepMarkRunOf(w));
            told.files.push_back(std::move(file));
        }
        if (told.files.empty())
            ReportCommitRecovery(CommitRecoveryLine(folder, j));
        else
            report.journals.push_back(std::move(told));
    }
    // What the killed runs left in the index's folder.
    if (!recovery.journals.empty() && recovery.Obeyed())
        RemoveLeftTemporaryFiles(folder);
    return report;
}

} // namespace qb
