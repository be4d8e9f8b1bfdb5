/*
 * Run-time helpers: stat-based file tests, line counting, text cleaning that folds non-ASCII
 * characters to plain ASCII and drops control bytes, 1-based string searching and parsing, and
 * time conversions. It also keeps a process-wide table of numbered file handles, each mapping to a
 * descriptor and a stored position. Every handle read and write uses pread or pwrite at that
 * position, so FSeek only changes the stored number. A bad handle raises kErrBadFileName, while an
 * open failure in CSFOpen shows up as handle -1.
 */
#include "platform/Routines.h"

#include "platform/FileText.h"
#include "platform/LineReader.h"
#include "platform/RawIO.h"
#include "platform/RunTimeError.h"

#include <QChar>
#include <QList>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace qb {

// Returns -1 for true and 0 for false: -1 for a path naming a regular file (links followed), 0 for
// an empty path, a missing file, a folder or a device.
std::int32_t Exist(const std::string& path) {
    struct stat st {};
    return (!path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ? -1 : 0;
}

bool IsNonRegularFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

// Both names must stat successfully, and SameInode compares the results, so a link and its target
// count as one file.
bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {};
    struct stat sb {};
    return !a.empty() && !b.empty() && ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 &&
           SameInode(sa, sb);
}

// Returns path unchanged when it cannot be made absolute. When weakly_canonical fails, the
// absolute path is cleaned only lexically and its links stay unresolved.
std::string CanonicalName(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    if (ec)
        return path;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, ec);
    return ec ? absolute.lexically_normal().string() : canonical.string();
}

// The canonical comparison covers names whose files do not exist yet: "out/a.txt" and
// "out/../out/a.txt" match without any stat.
bool NamesOneFile(const std::string& a, const std::string& b) {
    return SameFile(a, b) || CanonicalName(a) == CanonicalName(b);
}

// Returns -1 when stat fails, so a missing file is told apart from an empty one of size 0.
std::int64_t FileSize(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return -1;
    return static_cast<std::int64_t>(st.st_size);
}

// Any run-time error while opening or reading gives -1; so does a count above INT32_MAX, through
// LineCountOf.
std::int32_t LineCount(const std::string& path) {
    try {
        // A buffer that stays in the processor's cache: the count reads each byte once, right away.
        LineReader reader(path,
                          std::min<std::size_t>(LineReader::DefaultBufferBytes(), std::size_t{128} << 10));
        return LineCountOf(reader.CountLines());
    } catch (const RunTimeError&) {
        return -1;
    }
}

std::int32_t LineCountOf(std::int64_t lines) {
    return lines > INT32_MAX ? -1 : static_cast<std::int32_t>(lines);
}

// ---- Cleaning

namespace {

// Punctuation and spaces, whose decompositions are not what a reader of plain text expects.
const char* PunctuationForm(char32_t c) {
    switch (c) {
    case 0x2018: // single quotes and primes
    case 0x2019:
    case 0x201A:
    case 0x201B:
    case 0x2039:
    case 0x203A:
    case 0x2032:
        return "'";
    case 0x201C: // double quotes
    case 0x201D:
    case 0x201E:
    case 0x201F:
    case 0x00AB:
    case 0x00BB:
    case 0x2033:
        return "\"";
    case 0x2212: // the minus sign
        return "-";
    case 0x2022:
        return "*";
    case 0x2026:
        return "...";
    default:
        break;
    }
    // Covers dashes not listed in the switch above; the switch runs first, so its entries win.
    if (c >= 0x2010 && c <= 0x2015) // hyphens and dashes
        return "-";
    if (QChar::category(c) == QChar::Separator_Space)
        return " ";
    return nullptr;
}

// Letters that have no decomposition of their own.
const char* LetterForm(char32_t c) {
    switch (c) {
    case 0x00DF:
        return "ss";
    case 0x00E6:
        return "ae";
    case 0x00C6:
        return "AE";
    case 0x0153:
        return "oe";
    case 0x0152:
        return "OE";
    case 0x00F8:
        return "o";
    case 0x00D8:
        return "O";
    case 0x0111:
    case 0x00F0:
        return "d";
    case 0x0110:
    case 0x00D0:
        return "D";
    case 0x0142:
        return "l";
    case 0x0141:
        return "L";
    case 0x00FE:
        return "th";
    case 0x00DE:
        return "Th";
    case 0x0131:
        return "i";
    default:
        return nullptr;
    }
}

bool IsCombiningMark(char32_t c) {
    const QChar::Category category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing;
}

// The plain form of one character above 127: the tables above, else its compatibility decomposition without
// combining marks when that is all ASCII letters and digits, else nothing.
std::string PlainFormOf(char32_t c) {
    if (const char* plain = PunctuationForm(c))
        return plain;
    if (const char* plain = LetterForm(c))
        return plain;
    // NFKD splits a letter into a base and combining marks. The marks are skipped, but any other
    // part that is not an ASCII letter or digit empties the whole result, so the character is
    // dropped.
    const QString decomposed = QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_KD);
    std::string plain;
    for (const char32_t d : decomposed.toUcs4()) {
        if (IsCombiningMark(d))
            continue;
        const bool alnum = (d >= 'a' && d <= 'z') || (d >= 'A' && d <= 'Z') || (d >= '0' && d <= '9');
        if (!alnum)
            return {};
        plain.push_back(static_cast<char>(d));
    }
    return plain;
}

// PlainFormOf, each character worked out once: text holds few distinct characters above 127, and the
// decomposition costs far more than a look-up.
const std::string& CachedPlainForm(char32_t c) {
    // The cache lasts for the whole process and gains one entry per distinct character, including
    // characters whose plain form is empty.
    static std::unordered_map<char32_t, std::string> forms;
    auto it = forms.find(c);
    if (it == forms.end())
        it = forms.emplace(c, PlainFormOf(c)).first;
    return it->second;
}

} // namespace

void LowAscii(std::string& text) {
    auto first =
        std::find_if(text.begin(), text.end(), [](char ch) { return static_cast<unsigned char>(ch) > 127; });
    // Text with no byte above 127 is left untouched. Otherwise the ASCII prefix is copied as is
    // and the rest is decoded one character at a time.
    if (first == text.end())
        return;
    std::string out(text.begin(), first);
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    for (std::size_t i = static_cast<std::size_t>(first - text.begin()); i < size;) {
        if (p[i] < 128) {
            out.push_back(static_cast<char>(p[i++]));
            continue;
        }
        // ReadFileChar decodes one character from the bytes left and reports how many bytes it
        // used; i moves on by that count.
        const FileChar c = ReadFileChar(p + i, size - i);
        i += c.bytes;
        // A decoded code of 0 adds nothing to the output; its bytes are skipped.
        if (c.code == 0)
            continue;
        const std::string& plain = CachedPlainForm(c.code);
        // A space form at the very start would add a leading blank that the line did not have.
        if (!plain.empty() && plain[0] == ' ' && out.empty())
            continue;
        out.append(plain);
    }
    text.swap(out);
}

void RemCtrl(std::string& text) {
    auto isControl = [](char ch) {
        auto u = static_cast<unsigned char>(ch);
        // Control bytes are those below 32 except 12, plus 127. A tab becomes a space instead of
        // being removed, so "a\tb\x01c" becomes "a bc".
        return (u < 32 && u != 12) || u == 127;
    };
    auto first = std::find_if(text.begin(), text.end(), isControl);
    if (first == text.end())
        return;
    // Compacts in place from the first control byte on: out never passes it, so the bytes kept
    // overwrite the ones dropped.
    auto out = first;
    for (auto it = first; it != text.end(); ++it) {
        if (*it == '\t')
            *out++ = ' ';
        else if (!isControl(*it))
            *out++ = *it;
    }
    text.erase(out, text.end());
}

// ---- Strings

std::int32_t InCount(std::string_view text, std::string_view sought) {
    // An empty search string counts as 0 rather than matching everywhere. Matches do not overlap,
    // so "aa" occurs once in "aaa".
    if (sought.empty())
        return 0;
    std::int32_t n = 0;
    for (std::size_t at = text.find(sought); at != std::string_view::npos;
         at = text.find(sought, at + sought.size()))
        ++n;
    return n;
}

// Counts each byte of text that appears anywhere in table.
std::int32_t InCountTbl(std::string_view text, std::string_view table) {
    std::int32_t n = 0;
    for (char ch : text)
        if (table.find(ch) != std::string_view::npos)
            ++n;
    return n;
}

std::int32_t InstrTbl(std::int32_t start, std::string_view text, std::string_view table) {
    // Positions are 1-based, and a start below 1 counts as 1. With start 2, text "a,b;c" and table
    // ";,", the result is 2; 0 means no byte matched.
    if (start < 1)
        start = 1;
    for (std::size_t i = static_cast<std::size_t>(start - 1); i < text.size(); ++i)
        if (table.find(text[i]) != std::string_view::npos)
            return Narrow<std::int32_t>(i + 1);
    return 0;
}

std::int32_t Blanks(std::string_view text) {
    // Counts leading spaces only, not tabs; a text made only of spaces returns its whole length.
    std::size_t i = text.find_first_not_of(' ');
    return Narrow<std::int32_t>(i == std::string_view::npos ? text.size() : i);
}

std::string_view QPTrimView(std::string_view text) {
    const std::size_t b = text.find_first_not_of(' ');
    // Trims spaces only; an empty or all-space text gives an empty view.
    if (b == std::string_view::npos)
        return {};
    return text.substr(b, text.find_last_not_of(' ') - b + 1);
}

std::string QPTrim(std::string_view text) {
    return std::string(QPTrimView(text));
}

// Accepts H:M or H:M:S with one or two digits per field: "9:05" gives 32700 and "23:59:59" gives
// 86399. A three-digit field, a separator other than ':', an empty field as in "9:05:", a missing
// minutes field or an out-of-range value gives -1.
std::int32_t Time2Num(std::string_view time) {
    int parts[3] = {0, 0, 0};
    int count = 0;
    std::size_t i = 0;
    while (count < 3) {
        std::size_t digits = 0;
        int value = 0;
        while (i < time.size() && time[i] >= '0' && time[i] <= '9' && digits < 2) {
            value = value * 10 + (time[i++] - '0');
            ++digits;
        }
        if (digits == 0)
            return -1;
        parts[count++] = value;
        if (i == time.size())
            break;
        if (time[i++] != ':')
            return -1;
    }
    if (i != time.size() || count < 2 || parts[0] > 23 || parts[1] > 59 || parts[2] > 59)
        return -1;
    return parts[0] * 3600 + parts[1] * 60 + parts[2];
}

std::string Num2Time(std::int32_t seconds) {
    // Wraps into one day, negatives included: -1 gives 23:59:59 and 90000 gives 01:00:00.
    std::int32_t s = seconds % 86400;
    if (s < 0)
        s += 86400;
    char out[16];
    std::snprintf(out, sizeof out, "%02d:%02d:%02d", s / 3600, (s / 60) % 60, s % 60);
    return out;
}

// position is 1-based, both input and output. With line "  ab, cd", delimiters " ," and position
// 1, the call returns "ab" and sets position to 7. The next call returns "cd" and sets 0, which
// also means no word was found or the position was out of range.
std::string ParseString(std::int32_t& position, std::string_view line, std::string_view delimiters) {
    if (position < 1 || static_cast<std::size_t>(position) > line.size()) {
        position = 0;
        return {};
    }
    std::size_t b = line.find_first_not_of(delimiters, static_cast<std::size_t>(position - 1));
    if (b == std::string_view::npos) {
        position = 0;
        return {};
    }
    std::size_t e = line.find_first_of(delimiters, b);
    std::string word(line.substr(b, e == std::string_view::npos ? std::string_view::npos : e - b));
    std::size_t next =
        e == std::string_view::npos ? std::string_view::npos : line.find_first_not_of(delimiters, e);
    position = next == std::string_view::npos ? 0 : Narrow<std::int32_t>(next + 1);
    return word;
}

void ReplaceChar(std::string& text, char from, char to) {
    std::replace(text.begin(), text.end(), from, to);
}

void ReplaceAll(std::string& text, const std::string& find, const std::string& replacement) {
    if (find.empty())
        return;
    std::size_t pos = 0;
    // The search resumes after the inserted text, so a replacement that contains find (such as "a"
    // to "aa") is not replaced again.
    while ((pos = text.find(find, pos)) != std::string::npos) {
        text.replace(pos, find.size(), replacement);
        pos += replacement.size();
    }
}

std::string BaseNameOf(const std::string& path) {
    // Backslash, slash and colon all count as separators, and only the last dot is cut:
    // "C:\dir.x\name.tar.gz" gives "name.tar".
    const std::size_t sep = path.find_last_of("\\/:");
    const std::string name = sep == std::string::npos ? path : path.substr(sep + 1);
    // The extension is looked for in the file name only, never in a folder name.
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

bool FileNameHasPoint(const std::string& path) {
    const std::size_t sep = path.find_last_of("\\/:");
    // Looks for a dot only after the last separator, so "dir.d/file" has none.
    return path.find('.', sep == std::string::npos ? 0 : sep + 1) != std::string::npos;
}

void Swap(std::string& a, std::string& b, std::size_t count) {
    // Exchanges only the first count bytes, capped at the shorter string's length; neither length
    // changes.
    count = std::min({count, a.size(), b.size()});
    std::swap_ranges(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(count), b.begin());
}

// ---- Handles

namespace {
// pos is the handle's own offset for reads and writes, separate from the descriptor's, because
// every access goes through pread or pwrite.
struct Handle {
    int fd;
    std::int64_t pos;
};
std::map<std::int32_t, Handle>& Handles() {
    static std::map<std::int32_t, Handle> handles;
    return handles;
}
// An unknown number raises kErrBadFileName here, whereas FClose ignores one.
Handle& HandleOf(std::int32_t h) {
    auto it = Handles().find(h);
    if (it == Handles().end())
        RaiseError(kErrBadFileName);
    return it->second;
}
} // namespace

void FCreate(const std::string& path) {
    // Creates the file or truncates it to zero length, then closes it at once; a failed close
    // raises.
    const int fd = OpenRegularFile(path, O_WRONLY | O_CREAT | O_TRUNC);
    if (::close(fd) != 0)
        RaiseFromErrno(errno, kErrDeviceIO);
}

void CSFOpen(const std::string& path, std::int32_t& handle) {
    handle = -1;
    // Open failures are not raised; handle stays -1. A new handle takes the lowest free number
    // from 1 up, so once handle 1 is closed the next open gets 1 again.
    int fd = -1;
    try {
        fd = OpenRegularFile(path, O_RDWR);
    } catch (const RunTimeError&) {
        return;
    }
    std::int32_t h = 1;
    while (Handles().count(h))
        ++h;
    Handles()[h] = Handle{fd, 0};
    handle = h;
}

void FSeek(std::int32_t handle, std::int64_t offset) {
    // Only the stored offset moves: a negative offset becomes 0, and an offset past the end makes
    // later reads return nothing.
    HandleOf(handle).pos = offset < 0 ? 0 : offset;
}

void FGet(std::int32_t handle, std::string& buffer) {
    Handle& h = HandleOf(handle);
    // Reads up to buffer's current size, so the caller sizes buffer first. Near the end of the
    // file, buffer is shortened to what was read and pos moves by that much.
    buffer.resize(ReadAt(h.fd, buffer.data(), buffer.size(), h.pos));
    h.pos += static_cast<std::int64_t>(buffer.size());
}

// Reads one line ending in LF, CR or CR LF, without the ending. It returns false only when nothing
// could be read at pos, so a last line with no ending still returns true.
bool FLInput(std::int32_t handle, std::string& line) {
    Handle& h = HandleOf(handle);
    line.clear();
    char chunk[4096];
    bool any = false;
    for (;;) {
        ssize_t r = ::pread(h.fd, chunk, sizeof chunk, h.pos);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            RaiseFromErrno(errno, kErrDeviceIO);
        if (r == 0)
            return any;
        any = true;
        for (ssize_t i = 0; i < r; ++i) {
            if (chunk[i] == '\n' || chunk[i] == '\r') {
                line.append(chunk, static_cast<std::size_t>(i));
                h.pos += i + 1;
                // After a CR, the next byte is checked for LF, either in this chunk or with a
                // one-byte pread at the new pos, so a CR LF split across chunks still counts as
                // one line end.
                if (chunk[i] == '\r') {
                    char next = 0;
                    if (i + 1 < r ? (next = chunk[i + 1], true) : ::pread(h.fd, &next, 1, h.pos) == 1)
                        if (next == '\n')
                            ++h.pos;
                }
                return true;
            }
        }
        // No line end in this chunk, so the whole chunk joins the line and reading goes on from
        // the next offset.
        line.append(chunk, static_cast<std::size_t>(r));
        h.pos += r;
    }
}

void FPut(std::int32_t handle, std::string_view text) {
    Handle& h = HandleOf(handle);
    // Writes at the handle's position and advances it; writing inside the file overwrites bytes in
    // place, and writing past its end extends it.
    WriteAt(h.fd, text, h.pos);
    h.pos += static_cast<std::int64_t>(text.size());
}

void FClose(std::int32_t handle) {
    auto it = Handles().find(handle);
    if (it == Handles().end())
        return;
    int fd = it->second.fd;
    // The entry is erased before close, so even a close that fails frees the handle number.
    Handles().erase(it);
    if (::close(fd) != 0)
        RaiseFromErrno(errno, kErrDeviceIO);
}

} // namespace qb
