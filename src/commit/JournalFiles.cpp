/*
 * Handles the files that hold journals, and the text inside them. A journal is written to a
 * temporary file in its folder and renamed into place, optionally keeping a second descriptor open
 * to it. The user's state folder lies under XDG_STATE_HOME or ~/.local/state and must be this
 * user's and writable by nobody else; a path there stands for a folder by its last name and a
 * digest of its absolute path. OwnJournal opens an existing journal only when it is this user's
 * regular file, locks it as asked and reads it whole. Journal text is space-separated words,
 * hex-escaped names and bytes, and a last line sealing the rest with its digest.
 */
#include "commit/JournalFiles.h"

#include "commit/ByteDigest.h"
#include "commit/FileLocks.h"
#include "commit/TemporaryFiles.h"
#include "platform/Paths.h"
#include "platform/RawIO.h"
#include "platform/RunTimeError.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qb {

namespace {

// Error 75 with the folder it concerns.
[[noreturn]] void RaiseForFolder(const std::string& folder) {
    throw RunTimeError(kErrPathFileAccess, ErrorDescription(kErrPathFileAccess) + ": \"" + folder + "\"");
}

// The user's own folder, made 0700 where missing when make; raises where it is there and not a folder of
// this user that nobody else may write. False where it is missing (and not made).
bool OwnFolder(const std::string& folder, bool make) {
    // EEXIST is let through here: the lstat below decides whether what is there is acceptable.
    if (make && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        RaiseForFolder(folder);
    struct stat st {};
    // lstat, not stat: a link in the folder's place is not followed, so it fails S_ISDIR and
    // raises.
    if (::lstat(folder.c_str(), &st) != 0) {
        if (!make && errno == ENOENT)
            return false;
        RaiseForFolder(folder);
    }
    // 022 masks the group and other write bits, so a folder others could write into raises, as
    // does one owned by another user.
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 022) != 0)
        RaiseForFolder(folder);
    return true;
}

// The folders leading to path made where missing (as the user's umask makes them).
void MakeParents(const std::string& path) {
    // The search starts at 1 so that the leading slash makes no mkdir of an empty name; for
    // /home/u/.local/state/ it makes /home, /home/u, /home/u/.local, then /home/u/.local/state. A
    // last part with no slash after it is not made.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        if (::mkdir(path.substr(0, slash).c_str(), 0777) != 0 && errno != EEXIST)
            RaiseForFolder(path.substr(0, slash));
}

std::uint64_t PathDigest(std::string_view text) {
    std::uint64_t h = 1469598103934665603ULL; // FNV-1a
    // Each byte is XORed in before the multiply; equal paths always give equal digests, so a
    // folder maps to the same journal name on every run.
    for (const char c : text) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ULL;
    }
    return h;
}

// The journals' one hex codec: upper-case digits in a name's "%XX", lower-case ones for bytes, each read
// back only in the case its writer writes.
enum class HexCase { Upper, Lower };

void PutHexByte(std::string& out, unsigned char byte, HexCase letters) {
    static constexpr char kDigits[] = "0123456789abcdef";
    // The high half goes first: byte 0x3A gives "3a", or "3A" with Upper.
    for (const unsigned digit : {static_cast<unsigned>(byte >> 4), static_cast<unsigned>(byte & 15)}) {
        const char c = kDigits[digit];
        out += letters == HexCase::Upper && c >= 'a' ? static_cast<char>(c - 'a' + 'A') : c;
    }
}

// Only the six letters of the given case count: with Upper, 'a' gives -1, so a name escape in
// lower case, or a byte in upper case, fails to parse.
int HexDigitValue(char c, HexCase letters) {
    const char a = letters == HexCase::Upper ? 'A' : 'a';
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= a && c < a + 6)
        return c - a + 10;
    return -1;
}

// The byte that two digits give; -1 where they are not two digits of that case.
int HexByte(char high, char low, HexCase letters) {
    const int h = HexDigitValue(high, letters), l = HexDigitValue(low, letters);
    // For example '4' and '1' give 4 * 16 + 1 = 65.
    return h < 0 || l < 0 ? -1 : h * 16 + l;
}

} // namespace

// Returns false only when the folder refuses a new file with permission denied; any other failure
// raises after closing what was opened and removing the temporary file.
bool WriteJournal(const std::string& path, std::string_view text, int* held) {
    std::string temp;
    int fd = -1;
    try {
        fd = CreateTemporary(FolderOf(path), temp);
    } catch (const RunTimeError& error) {
        if (error.number() == kErrPermissionDenied)
            return false;
        throw;
    }
    // A second descriptor holds the lock past the close that reports the write's errors.
    int lock = -1;
    try {
        if (held) {
            // flock locks belong to the open file description, which the duplicate shares, so any
            // lock fd holds stays held through lock after fd is closed.
            lock = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
            if (lock < 0)
                RaiseFromErrno(errno, kErrTooManyFiles);
        }
        WriteAll(fd, text);
        // close is checked because a network file system may report a failed write only here.
        if (::close(std::exchange(fd, -1)) != 0)
            RaiseFromErrno(errno, kErrDeviceIO);
        // The rename replaces any file at path in one step, so a reader sees the earlier journal
        // or the complete new one, never a partial one.
        if (std::rename(temp.c_str(), path.c_str()) != 0)
            RaiseFromErrno(errno, kErrPathFileAccess);
    } catch (...) {
        for (const int open : {fd, lock})
            if (open >= 0)
                ::close(open);
        std::remove(temp.c_str());
        throw;
    }
    // The caller then owns the duplicate; closing it releases the lock.
    if (held)
        *held = lock;
    return true;
}

std::string UserJournalFolder(JournalFolderUse use) {
    const char* state = std::getenv("XDG_STATE_HOME");
    std::string base;
    // XDG_STATE_HOME counts only when absolute; otherwise HOME must be absolute, or error 75 names
    // it (or ~ where it is unset).
    if (state && state[0] == '/') {
        base = state;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/')
            RaiseForFolder(home ? home : "~");
        base = std::string(home) + "/.local/state";
    }
    if (base.back() != '/')
        base += '/';
    // Only with Make are the parents and the folder made; otherwise a missing folder is not raised
    // on and its path is still returned.
    const bool make = use == JournalFolderUse::Make;
    if (make)
        MakeParents(base);
    const std::string folder = base + "quillbrook/";
    OwnFolder(folder, make);
    return folder;
}

std::string UserJournalPath(const std::string& standsFor, std::string_view extension, JournalFolderUse use) {
    std::string absolute = standsFor;
    // A relative name is joined to the working directory, so the digest is taken over an absolute
    // path.
    if (absolute.empty() || absolute[0] != '/') {
        char here[4096];
        if (!::getcwd(here, sizeof here))
            RaiseFromErrno(errno, kErrPathFileAccess);
        absolute = std::string(here) + "/" + standsFor;
    }
    // The file name, cut so that the whole stays within a file name's limit.
    std::string name = absolute.substr(absolute.rfind('/') + 1).substr(0, 100);
    char digest[17];
    // %016llx writes the 64-bit digest as exactly 16 lower-case hex digits, which with the
    // terminator fill the 17 bytes.
    std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(PathDigest(absolute)));
    return UserJournalFolder(use) + name + "-" + digest + std::string(extension);
}

bool OfThisUser(const struct stat& st) {
    return st.st_uid == ::geteuid();
}

// A link, a FIFO, another user's file, or one that group or others may write never counts.
bool IsOwnJournalFile(const struct stat& st) {
    return S_ISREG(st.st_mode) && OfThisUser(st) && (st.st_mode & 022) == 0;
}

// The first failing check sets Missing, Others, Busy or Refused and returns; only a file read
// whole in text_ ends as Read.
OwnJournal::OwnJournal(const std::string& path, std::int64_t maxBytes, Lock lockMode, const LockWait* wait) {
    const bool lock = lockMode == Lock::Take;
    struct stat named {};
    // lstat first, so a link in the journal's place is judged as a link and refused, not followed.
    if (::lstat(path.c_str(), &named) != 0) {
        state_ = errno == ENOENT ? State::Missing : State::Refused;
        return;
    }
    if (!OfThisUser(named)) {
        state_ = State::Others;
        return;
    }
    state_ = State::Refused;
    if (!IsOwnJournalFile(named))
        return;
    // Open for writing where it is locked: a network file system locks no file open only for reading.
    fd_ = ::open(path.c_str(), (lock ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    struct stat opened {};
    if (fd_ < 0) {
        if (errno == ENOENT)
            state_ = State::Missing;
        return;
    }
    // The opened file must be the inode lstat judged and still pass its checks, or the state stays
    // Refused.
    if (::fstat(fd_, &opened) != 0 || !SameInode(opened, named) || !IsOwnJournalFile(opened))
        return;
    dev_ = opened.st_dev;
    ino_ = opened.st_ino;
    if (lock && Flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        // Only a held lock with a positive bound is waited for; without wait, or with a bound of
        // 0, it gives Busy. Other errors refuse, except those of a lockless file system, which
        // reads on unlocked.
        if (errno == EWOULDBLOCK && wait && wait->bound.count() > 0) {
            TakeLockOrRaise(fd_, path, std::chrono::steady_clock::now() + wait->bound, *wait);
        } else if (errno == EWOULDBLOCK) {
            state_ = State::Busy;
            return;
        } else if (!LocksUnsupported(errno)) {
            return;
        }
    }
    // Read under the lock: the run that held it may have finished and removed it meanwhile.
    if (lock && (::lstat(path.c_str(), &named) != 0 || !SameInode(opened, named))) {
        state_ = State::Missing;
        return;
    }
    // A journal over maxBytes is refused unread, which bounds the buffer.
    if (::fstat(fd_, &opened) != 0 || opened.st_size > maxBytes)
        return;
    try {
        text_.resize(static_cast<std::size_t>(opened.st_size));
        char beyond = 0;
        // The one-byte read at the old end must find nothing: a file that grew or shrank since
        // fstat is refused with text_ emptied, as on any read error.
        if (ReadAt(fd_, text_.data(), text_.size(), 0) != text_.size() ||
            ReadAt(fd_, &beyond, 1, opened.st_size) != 0) {
            text_.clear();
            return;
        }
    } catch (const RunTimeError&) {
        text_.clear();
        return;
    }
    state_ = State::Read;
}

OwnJournal::~OwnJournal() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool OwnJournal::Rewrite(std::string_view text) {
    // Only a journal read whole is rewritten: truncated, then written from offset 0; on failure it
    // returns false and text_ keeps the earlier text.
    if (state_ != State::Read || ::ftruncate(fd_, 0) != 0)
        return false;
    try {
        WriteAt(fd_, text, 0);
    } catch (const RunTimeError&) {
        return false;
    }
    text_ = text;
    return true;
}

std::string SetJournalAside(const std::string& path) {
    // Tries path.aside, then path.aside-2 up to -999, replacing no name that exists; "" when all
    // are taken or a rename fails for another reason.
    for (int n = 1; n < 1000; ++n) {
        const std::string aside = path + ".aside" + (n == 1 ? std::string() : "-" + std::to_string(n));
        if (RenameUnlessThere(path, aside) == 0)
            return aside;
        if (errno != EEXIST)
            return {};
    }
    return {};
}

bool JournalFields::Word(std::string_view& word) {
    if (rest_.empty())
        return false;
    // Words are split by exactly one space: two in a row, or a leading one, give an empty word and
    // false. "a b" yields a, then b, then false.
    if (!first_) {
        if (rest_[0] != ' ')
            return false;
        rest_.remove_prefix(1);
    }
    first_ = false;
    const std::size_t end = rest_.find(' ');
    word = rest_.substr(0, end);
    rest_.remove_prefix(word.size());
    return !word.empty();
}

bool JournalFields::Number(std::uint64_t& value, std::uint64_t max) {
    std::string_view word;
    // Leading zeros are refused so each number has one spelling; 20 digits is the most a uint64
    // has.
    if (!Word(word) || word.size() > 20 || (word.size() > 1 && word[0] == '0'))
        return false;
    value = 0;
    for (const char c : word) {
        if (c < '0' || c > '9')
            return false;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Overflow is caught before it happens: with max 255, value 25 and digit 6 fail since 25 >
        // (255 - 6) / 10 = 24, while digit 5 passes.
        if (digit > max || value > (max - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    return true;
}

bool JournalFields::Name(std::string& name) {
    std::string_view word;
    if (!Word(word))
        return false;
    name.clear();
    // A lone % stands for the empty name, which JournalName writes for it.
    if (word == "%")
        return true;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const auto c = static_cast<unsigned char>(word[i]);
        // A raw space or non-ASCII byte is refused; such bytes come only as %XX escapes.
        if (c <= ' ' || c > '~')
            return false;
        if (c != '%') {
            name += static_cast<char>(c);
            continue;
        }
        // An escape needs two digits after the %, both within the word.
        if (i + 2 >= word.size())
            return false;
        const int byte = HexByte(word[i + 1], word[i + 2], HexCase::Upper);
        if (byte < 0)
            return false;
        name += static_cast<char>(byte);
        i += 2;
    }
    return !name.empty();
}

bool JournalFields::Bytes(std::string& bytes, std::size_t maxBytes) {
    std::string_view word;
    // The length is checked before decoding: two lower-case digits per byte, at most maxBytes
    // bytes.
    if (!Word(word) || word.size() % 2 != 0 || word.size() > 2 * maxBytes)
        return false;
    bytes.clear();
    for (std::size_t i = 0; i < word.size(); i += 2) {
        const int byte = HexByte(word[i], word[i + 1], HexCase::Lower);
        if (byte < 0)
            return false;
        bytes += static_cast<char>(byte);
    }
    return true;
}

// Escapes %, space, control and non-ASCII bytes as upper-case %XX so a name is one word: "a b%"
// becomes "a%20b%25".
std::string JournalName(std::string_view name) {
    if (name.empty())
        return "%";
    std::string out;
    for (const char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= ' ' || c > '~' || c == '%') {
            out += '%';
            PutHexByte(out, c, HexCase::Upper);
        } else {
            out += ch;
        }
    }
    return out;
}

// Two lower-case digits per byte, with no separators: bytes 0x01 and 0xFF give "01ff".
std::string JournalBytes(std::string_view bytes) {
    std::string out;
    out.reserve(2 * bytes.size());
    for (const char c : bytes)
        PutHexByte(out, static_cast<unsigned char>(c), HexCase::Lower);
    return out;
}

// The end line holds E and the body's digest in decimal; UnsealedJournal recomputes it over the
// same text.
std::string SealedJournal(std::string text) {
    ByteDigest digest;
    digest.Add(text);
    return text + "E " + std::to_string(digest.Value()) + "\n";
}

bool UnsealedJournal(std::string_view text, std::string_view& body) {
    if (text.empty() || text.back() != '\n')
        return false;
    // The last line is the end line and body is all before it, final newline included: for "a\nE
    // 7\n" body is "a\n" and the end line "E 7".
    const std::size_t last = text.rfind('\n', text.size() - 2);
    body = text.substr(0, last == std::string_view::npos ? 0 : last + 1);
    JournalFields end(text.substr(body.size(), text.size() - body.size() - 1));
    std::string_view e;
    std::uint64_t read = 0;
    // The end line must be exactly E, one space and a number.
    if (!end.Word(e) || e != "E" || !end.Number(read, UINT64_MAX) || !end.AtEnd())
        return false;
    ByteDigest digest;
    digest.Add(body);
    // A journal cut short loses its end line or fails the digest, so only a whole journal unseals.
    return digest.Value() == read;
}

// Lines come without their newlines; text must end in one, and more than maxLines lines fails.
// Empty text gives no lines.
bool JournalLines(std::string_view text, std::size_t maxLines, std::vector<std::string_view>& lines) {
    lines.clear();
    if (!text.empty() && text.back() != '\n')
        return false;
    while (!text.empty()) {
        if (lines.size() == maxLines)
            return false;
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    return true;
}

} // namespace qb
