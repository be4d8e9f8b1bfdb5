#pragma once
// The fields of a line (the text between delimiter characters) and the word tests that query by form and
// ranking make on them: is a term a whole field of a line, or the beginning of one; and the upper case both
// sides are compared in.
#include <cstdint>
#include <string>
#include <string_view>

namespace qb {

// The field delimiter set: the blank and every printable ASCII punctuation character except the hyphen and
// the question mark (31 characters; the double quote last).
inline constexpr std::string_view kFieldDelimiters = " `~!@#$%^&*()_=+[]{};:',.<>/\\|\"";

// A term prepared for the word tests: upper case, its trailing "*" (right truncation) already taken off.
struct WordTerm {
    std::string text;
    bool truncated = false; // matches every field that begins with the text; otherwise only an equal field
    // The same term as a filter writes it (CleanedText, upper case) where that differs from text: a field
    // that is either counts, once.
    std::string folded;
};

// A typed term (its "*" taken off) prepared for the word tests: upper-cased as it stands, which finds it in a
// record file of UTF-8 text, and folded to ASCII as the filters fold their lines, which finds it in what a
// filter wrote: "Müller" counts MÜLLER, Müller and MULLER, Muller. Both forms are made once, here, so that
// the lines are only upper-cased.
WordTerm TypedWordTerm(std::string_view typed, bool truncated);

// The ASCII letters of n bytes from text to upper case in out (the same place, or places that do not
// overlap), 16 at a time; other bytes are left as they are. True when text holds a byte of 0x80 or more.
bool UpperCaseAsciiBytes(const char* text, char* out, std::size_t n);

// The upper case that the word tests compare: ASCII letters to upper case, and each field (the text between
// delimiters and line ends) that holds a byte of 0x80 or more and is valid UTF-8 upper-cased by Unicode
// rules instead, so that a term and a line typed in other scripts or with accents still meet. A field that
// is not valid UTF-8 has its ASCII letters upper-cased only. upper's storage is reused from call to call.
void UpperCaseText(std::string_view text, std::string& upper);
std::string UpperCasedText(std::string_view text);

// How many fields of the field delimiter set's split count for term: fields equal to it (its text or its
// folded form), or for a truncated term fields that begin with it. text may hold several lines (CR and LF end
// a field as a line end does); both sides must already be upper case. An empty term, or one holding a
// delimiter, never counts.
std::int64_t CountTermFields(std::string_view text, const WordTerm& term);
// True when CountTermFields would be above 0 (stops at the first field that counts).
bool HasTermField(std::string_view text, const WordTerm& term);

} // namespace qb
