#include "platform/CommitJournal.h"

#include "platform/JournalFiles.h"
#include "platform/TemporaryFiles.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qb {

namespace {

constexpr const char* kFirstLine = "Quillbrook commit journal 1";
// Far beyond what a commit writes (a line a output), so that a damaged journal is refused unread.
constexpr std::int64_t kMostJournalBytes = std::int64_t{64} << 20;
constexpr std::size_t kMostJournalLines = 1'000'000;

std::function<void(const std::string&)> gReport;

std::int64_t ChangeTime(const struct stat& st) {
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

bool Is(const struct stat& st, const FileIdentity& file) {
    return st.st_dev == file.dev && st.st_ino == file.ino;
}

// The earlier file as the journal names it: the same file, neither grown, cut nor written since.
bool Unchanged(const struct stat& st, const FileIdentity& file) {
    return Is(st, file) && st.st_size == file.size && ChangeTime(st) == file.mtimeNs;
}

void WriteIdentity(std::string& out, const FileIdentity& f, bool changeTime) {
    out += " " + std::to_string(f.dev) + " " + std::to_string(f.ino) + " " + std::to_string(f.size);
    if (changeTime)
        out += " " + std::to_string(f.mtimeNs);
}

bool ReadIdentity(JournalFields& fields, FileIdentity& f, bool changeTime) {
    std::uint64_t size = 0, mtime = 0;
    if (!fields.Number(f.dev, UINT64_MAX) || !fields.Number(f.ino, UINT64_MAX) ||
        !fields.Number(size, INT64_MAX) || (changeTime && !fields.Number(mtime, INT64_MAX)))
        return false;
    f.size = static_cast<std::int64_t>(size);
    f.mtimeNs = static_cast<std::int64_t>(mtime);
    return true;
}

// A name the commit can have written: a bare file name of the folder.
bool BareName(const std::string& name) {
    return !name.empty() && name.size() <= NAME_MAX && name != "." && name != ".." &&
           name.find('/') == std::string::npos;
}

// The steps of a journal's text; false for a journal that its writer cannot have written.
bool ReadSteps(const std::string& text, std::vector<CommitStep>& steps) {
    std::vector<std::string_view> lines;
    if (!JournalLines(text, kMostJournalLines, lines) || lines.size() < 2 || lines.front() != kFirstLine ||
        lines.back() != "E")
        return false;
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        JournalFields fields(lines[i]);
        std::string_view kind;
        std::uint64_t had = 0;
        CommitStep s;
        if (!fields.Word(kind) || (kind != "O" && kind != "R"))
            return false;
        s.removes = kind == "R";
        if (!s.removes &&
            (!fields.Name(s.temp) || !IsTemporaryName(s.temp) || !ReadIdentity(fields, s.tempFile, false)))
            return false;
        if (!fields.Name(s.final) || !BareName(s.final) || !fields.Number(had, 1) ||
            !ReadIdentity(fields, s.earlier, true) || !fields.Name(s.kept) ||
            (!s.kept.empty() && !IsTemporaryName(s.kept)) || !fields.AtEnd())
            return false;
        s.hadEarlier = had == 1;
        if (s.removes && !s.hadEarlier)
            return false;
        steps.push_back(std::move(s));
    }
    return true;
}

bool Stat(const std::string& path, struct stat& st) {
    return ::lstat(path.c_str(), &st) == 0;
}

// What the recovery did with one step.
enum class Done { Finished, AlreadyDone, Left };

Done FinishStep(const std::string& folder, const CommitStep& s) {
    const std::string final = folder + s.final;
    struct stat named {
    }, temp{}, kept{};
    const bool finalThere = Stat(final, named);
    const bool keptEarlier = !s.kept.empty() && Stat(folder + s.kept, kept) && Is(kept, s.earlier);
    if (s.removes) {
        if (!finalThere)
            return Done::AlreadyDone;
        if (!Unchanged(named, s.earlier) || ::unlink(final.c_str()) != 0)
            return Done::Left;
        return Done::Finished;
    }
    if (finalThere && named.st_dev == s.tempFile.dev && named.st_ino == s.tempFile.ino)
        return Done::AlreadyDone;
    const bool tempOurs = Stat(folder + s.temp, temp) && S_ISREG(temp.st_mode) &&
                          temp.st_uid == ::geteuid() && Is(temp, s.tempFile) &&
                          temp.st_size == s.tempFile.size;
    if (!tempOurs)
        return Done::Left;
    // The earlier file is still under its name, or moved aside by the commit to its kept name.
    const bool earlierThere =
        s.hadEarlier ? (finalThere ? Unchanged(named, s.earlier) : keptEarlier) : !finalThere;
    if (!earlierThere)
        return Done::Left;
    const int renamed = finalThere ? std::rename((folder + s.temp).c_str(), final.c_str())
                                   : RenameUnlessThere(folder + s.temp, final);
    return renamed == 0 ? Done::Finished : Done::Left;
}

// The kept second name of a step's earlier file goes where it is that file and the commit no longer needs
// it; where the step was left and the file has no other name, it takes its name again if that is free.
void RemoveKept(const std::string& folder, const CommitStep& s, Done done) {
    struct stat kept {};
    if (s.kept.empty() || !Stat(folder + s.kept, kept) || !Is(kept, s.earlier))
        return;
    if (done == Done::Left && kept.st_nlink == 1 && RenameUnlessThere(folder + s.kept, folder + s.final) == 0)
        return;
    ::unlink((folder + s.kept).c_str());
}

// The names, the first few of a long list and how many more: a divide has hundreds.
std::string Listed(const std::vector<std::string>& names) {
    constexpr std::size_t kNamed = 5;
    std::string out;
    for (std::size_t i = 0; i < names.size() && i < kNamed; ++i)
        out += (i == 0 ? "" : ", ") + names[i];
    if (names.size() > kNamed)
        out += " and " + std::to_string(names.size() - kNamed) + " more";
    return out;
}

void Report(const std::string& line) {
    if (gReport)
        gReport(line);
}

// Obeys one journal of folder; false when it is not obeyed.
bool FinishJournal(const std::string& folder, const std::string& name) {
    const std::string path = folder + name;
    const OwnJournal journal(path, kMostJournalBytes, true);
    std::vector<CommitStep> steps;
    switch (journal.state()) {
    case OwnJournal::State::Missing:
    case OwnJournal::State::Busy:
        return true; // finished meanwhile, or a live run's commit
    case OwnJournal::State::Read:
        if (ReadSteps(journal.Text(), steps))
            break;
        [[fallthrough]];
    case OwnJournal::State::Refused: {
        const std::string aside = SetJournalAside(path);
        Report(aside.empty()
                   ? "The journal of an interrupted commit was not obeyed: \"" + path + "\""
                   : "The journal of an interrupted commit was not obeyed and is now \"" + aside + "\"");
        return false;
    }
    }
    std::vector<std::string> named, removed, left;
    std::vector<Done> done;
    for (const CommitStep& s : steps) {
        done.push_back(FinishStep(folder, s));
        if (done.back() == Done::Finished)
            (s.removes ? removed : named).push_back(s.final);
        else if (done.back() == Done::Left)
            left.push_back(s.final);
    }
    for (std::size_t i = 0; i < steps.size(); ++i)
        RemoveKept(folder, steps[i], done[i]);
    // Removed while it is still the journal read, under its lock.
    struct stat now {};
    const auto [dev, ino] = journal.Identity();
    if (Stat(path, now) && now.st_dev == dev && now.st_ino == ino)
        ::unlink(path.c_str());
    if (!named.empty() || !removed.empty() || !left.empty())
        Report("Finished an interrupted commit in \"" + (folder.empty() ? std::string("./") : folder) + "\"" +
               (named.empty() ? "" : "; named: " + Listed(named)) +
               (removed.empty() ? "" : "; removed: " + Listed(removed)) +
               (left.empty() ? "" : "; left as they are: " + Listed(left)));
    return true;
}

} // namespace

bool IsCommitJournalName(std::string_view name) {
    const std::string_view prefix = kCommitJournalPrefix;
    if (!name.starts_with(prefix))
        return false;
    // The rest is a temporary name's: process number, "-", number.
    return IsTemporaryName(std::string(kTemporaryPrefix) + std::string(name.substr(prefix.size())));
}

int WriteCommitJournal(const std::string& folder, const std::vector<CommitStep>& steps,
                       std::string& journal) {
    std::string text = std::string(kFirstLine) + "\n";
    for (const CommitStep& s : steps) {
        if (s.removes) {
            text += "R";
        } else {
            text += "O " + JournalName(s.temp);
            WriteIdentity(text, s.tempFile, false);
        }
        text += " " + JournalName(s.final) + " " + (s.hadEarlier ? "1" : "0");
        WriteIdentity(text, s.earlier, true);
        text += " " + JournalName(s.kept) + "\n";
    }
    text += "E\n";
    static unsigned next = 0;
    int held = -1;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        journal = folder + kCommitJournalPrefix + std::to_string(::getpid()) + "-" + std::to_string(next++);
        struct stat st {};
        if (::lstat(journal.c_str(), &st) == 0)
            continue; // a run of this number elsewhere
        return WriteJournal(journal, text, &held) ? held : -1;
    }
    return -1;
}

bool FinishCutShortCommits(const std::string& folder) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return true;
    std::vector<std::string> journals;
    while (const dirent* item = ::readdir(dir))
        if (IsCommitJournalName(item->d_name))
            journals.emplace_back(item->d_name);
    ::closedir(dir);
    std::sort(journals.begin(), journals.end());
    bool obeyed = true;
    for (const std::string& name : journals)
        obeyed = FinishJournal(folder, name) && obeyed;
    return obeyed;
}

void SetCommitRecoveryReport(std::function<void(const std::string& line)> report) {
    gReport = std::move(report);
}

} // namespace qb
