#pragma once
// How the bytes of a file read as text. Files on this desktop are UTF-8 and older captures Windows-1252, so a
// valid UTF-8 sequence is its character and any other byte above 127 its Windows-1252 character. The first
// cleaning (LowAscii) reads bytes this way, and every view that shows file text decodes through ShownText,
// only what it shows.
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qb {

// One character of a file at p (left >= 1 bytes): its code point and the bytes it takes. A byte that has no
// Windows-1252 character (0x81, 0x8D, 0x8F, 0x90, 0x9D) gives code point 0.
struct FileChar {
    char32_t code;
    std::size_t bytes;
};
FileChar ReadFileChar(const unsigned char* p, std::size_t left);

// Length of the valid UTF-8 sequence of 2 to 4 bytes at p (left bytes from p on), decoding it into c; 0 when
// none starts there (an ASCII byte, or a byte read as a Windows-1252 character).
std::size_t DecodeUtf8(const unsigned char* p, std::size_t left, char32_t& c);

// What the views show for a byte that has no character.
inline constexpr char32_t kNoCharacter = 0xFFFD;

// What a byte that begins no valid UTF-8 sequence stands for when bytes are decoded: its Windows-1252
// character (text shown from a file), or one character of its own, U+DC80 to U+DCFF, which no valid UTF-8
// gives (file names, so that a name's bytes come back as they were).
enum class OtherBytes { Windows1252, Escaped };
inline constexpr char16_t kEscapedByte = 0xDC00; // + the byte (0x80 to 0xFF)

// The bytes as text: each valid UTF-8 sequence its character, a byte-order mark included, and each other
// byte above 127 as `others` says.
QString DecodedText(std::string_view bytes, OtherBytes others);

// The bytes as shown text (DecodedText with Windows-1252 for the other bytes).
QString ShownText(std::string_view bytes);
// The same, and for each UTF-16 unit of the text the offset in bytes where its character begins, then
// bytes.size(): unitStarts.size() == text.size() + 1.
QString ShownText(std::string_view bytes, std::vector<std::size_t>& unitStarts);

// Where the character that holds byte `at` begins: `at` itself, or the lead byte of the valid UTF-8 sequence
// (up to 3 bytes before it) that takes it in.
std::size_t ShownCharStart(std::string_view bytes, std::size_t at);

// The length of bytes without a UTF-8 sequence cut off at the end, for text read a count of bytes at a time:
// the cut character is shown whole by the next read, not as Windows-1252 letters now.
std::size_t WholeCharsLength(std::string_view bytes);

// A text found as shown: where its bytes begin in the file and how many there are.
struct ShownMatch {
    std::int64_t at = -1;
    std::int64_t bytes = 0;
    bool found() const { return at >= 0; }
};

// What a search needs of a file: findEach calls found for each occurrence of an exact byte string at or after
// from, in order, until found returns true, with the bytes it holds around the occurrence (block, which
// begins at byte blockFrom); read gives count bytes from an offset (fewer at the end).
struct FileBytes {
    using Hit = std::function<bool(std::int64_t at, std::string_view block, std::int64_t blockFrom)>;
    std::function<void(std::string_view text, std::int64_t from, const Hit& found)> findEach;
    std::function<std::string(std::int64_t from, std::int64_t count)> read;
};

// The first place at or after byte `from` where the file shows text (exact, case included). Each character
// may stand in the file in either form, UTF-8 or Windows-1252. The bytes are searched for a piece of the
// text whose bytes are fixed (a run of three or more ASCII characters, else each form of its longest
// character in UTF-8), and only the places found are decoded, in the block the search holds, so a search
// runs at about the speed of the byte search.
ShownMatch FindShownText(const QString& text, std::int64_t from, const FileBytes& file);

} // namespace qb
