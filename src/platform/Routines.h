#pragma once
// The string and file routine pack. Texts are 8-bit byte strings; positions count from 1.
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace qb {

// -1 when a regular file exists at path, 0 when not.
std::int32_t Exist(const std::string& path);
// True when something other than a regular file (a folder, a FIFO, a device) is at path: no tool reads from
// it or writes to it.
bool IsNonRegularFile(const std::string& path);
// True when both paths name one existing file on disk (links and other spellings included).
bool SameFile(const std::string& a, const std::string& b);
// True when a and b are one file: one device and inode.
inline bool SameInode(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
// The file a name stands for, as one spelling: absolute, with links, "." and ".." resolved as far as the
// path exists. A name that cannot be made absolute (an empty one, a folder that is gone) stays as given.
std::string CanonicalName(const std::string& path);
// True when a and b are one file (SameFile) or, for files that may not exist yet, one CanonicalName.
bool NamesOneFile(const std::string& a, const std::string& b);
// The refusal of an output that is the run's own input (every tool's save step, and derived names).
inline constexpr const char* kOwnInputTitle = "Save File Error";
inline constexpr const char* kOwnInputText = "Output file must not be the\r\nsame as the input file.";
// Size in bytes; -1 when the file cannot be examined.
std::int64_t FileSize(const std::string& path);
// Lines as the line reader counts them; -1 when the file cannot be read.
std::int32_t LineCount(const std::string& path);
// A count of lines (LineCounter's) as LineCount gives it: -1 beyond what 32 bits hold.
std::int32_t LineCountOf(std::int64_t lines);

// First cleaning: every character above 127 (UTF-8, or a Windows-1252 byte: ReadFileChar) becomes its plain
// ASCII form: a fixed form for punctuation, spaces and a few letters, else its compatibility decomposition
// without accents when that is ASCII letters and digits; anything else is removed.
void LowAscii(std::string& text);
// Second cleaning: tab -> blank; form feed kept; other codes below 32 and 127 removed.
void RemCtrl(std::string& text);
// Both, in order: what every input line goes through before any test.
inline void CleanLine(std::string& text) {
    LowAscii(text);
    RemCtrl(text);
}
// A copy of text cleaned so: what a filter writes for text typed beyond ASCII (Müller as Muller), which the
// tools that search for typed text look for as well.
inline std::string CleanedText(std::string_view text) {
    std::string cleaned(text);
    CleanLine(cleaned);
    return cleaned;
}

std::int32_t InCount(std::string_view text, std::string_view sought);
std::int32_t InCountTbl(std::string_view text, std::string_view table);
std::int32_t InstrTbl(std::int32_t start, std::string_view text, std::string_view table);
std::int32_t Blanks(std::string_view text);
std::string QPTrim(std::string_view text);
// The same without a copy: the view of text without its leading and trailing blanks.
std::string_view QPTrimView(std::string_view text);
// "hh:mm:ss" (or "hh:mm") to seconds since midnight; -1 when not a time.
std::int32_t Time2Num(std::string_view time);
// Seconds to "hh:mm:ss"; a negative number or a day or more is taken modulo one day.
std::string Num2Time(std::int32_t seconds);
// The next word of line from position (1-based); position becomes the start of the following word,
// or 0 after the last word. A run of delimiters counts as one.
std::string ParseString(std::int32_t& position, std::string_view line, std::string_view delimiters);
void ReplaceChar(std::string& text, char from, char to);
// Replaces every occurrence of find, left to right; the search resumes after the inserted text.
void ReplaceAll(std::string& text, const std::string& find, const std::string& replacement);
void Swap(std::string& a, std::string& b, std::size_t count);

// The file name without folder ("\", "/" or ":") and without its last extension.
std::string BaseNameOf(const std::string& path);
// True when the file-name part of path (not a folder name) holds a point.
bool FileNameHasPoint(const std::string& path);

// Handle-based binary access, part of the pack as it stands. No tool calls these: a run's files belong to its
// run frame (readers that close themselves, outputs in its pending set), and no file is opened by a handle.
void FCreate(const std::string& path);
// Opens an existing file for reading and writing at byte 0; returns the handle in handle (or -1 on failure).
void CSFOpen(const std::string& path, std::int32_t& handle);
void FSeek(std::int32_t handle, std::int64_t offset);
// Reads buffer.size() bytes; fewer at the end of the file (buffer is shortened).
void FGet(std::int32_t handle, std::string& buffer);
// The next line without its line end; false at the end of the file.
bool FLInput(std::int32_t handle, std::string& line);
void FPut(std::int32_t handle, std::string_view text);
void FClose(std::int32_t handle);

} // namespace qb
