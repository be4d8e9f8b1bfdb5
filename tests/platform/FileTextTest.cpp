// File text as shown: UTF-8 where it is valid, any other byte as Windows-1252; where characters begin; a
// read cut inside a character; and the search for shown text in the bytes of a file.
#include "platform/FileText.h"

#include <gtest/gtest.h>

#include <string>

using namespace qb;

namespace {

QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

TEST(FileTextUtf8, BytesShowAsUtf8WhereValidElseAsWindows1252) {
    struct Case {
        const char* name;
        std::string bytes;
        QString shown;
    };
    const Case cases[] = {
        {"ASCII", "Record - 1", "Record - 1"},
        {"UTF-8 letters", "M\xC3\xBCller, Jos\xC3\xA9", U("Müller, José")},
        {"three and four bytes", "\xE2\x80\x94 \xE2\x82\xAC \xF0\x9F\x98\x80", U("— € 😀")},
        {"one Windows-1252 byte in a line", "Caf\xE9 au lait", U("Café au lait")},
        {"Windows-1252 punctuation", "\x80\x96\x94\x85", U("€–”…")},
        {"a byte the code page lacks", "a\x81z", U("a\uFFFDz")},
        {"a lone continuation byte", "\xA9 2024", U("© 2024")},
        {"an overlong form", "\xC0\xAF", U("À¯")},
        {"an encoded surrogate", "\xED\xA0\x80", U("í\u00A0€")},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", U("ô\uFFFD€€")},
        {"a sequence cut by the end", "ab\xE2\x82", U("abâ‚")},
        {"a lead byte before ASCII", "\xC3(", U("Ã(")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShownText(c.bytes), c.shown) << c.name;
        std::vector<std::size_t> starts;
        EXPECT_EQ(ShownText(c.bytes, starts), c.shown) << c.name;
        EXPECT_EQ(starts.size(), static_cast<std::size_t>(c.shown.size()) + 1) << c.name;
    }
}

TEST(FileTextUtf8, EachUnitKnowsWhereItsCharacterBegins) {
    std::vector<std::size_t> starts;
    const QString shown = ShownText("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xE9z", starts);
    EXPECT_EQ(shown, U("aé€😀éz"));
    // The two units of the emoji both begin at its lead byte.
    EXPECT_EQ(starts, (std::vector<std::size_t>{0, 1, 3, 6, 6, 10, 11, 12}));
}

TEST(FileTextUtf8, CharacterStartsAndReadsCutInsideACharacter) {
    const std::string bytes = "a\xC3\xA9\xE2\x82\xAC\xA9z";
    struct Start {
        std::size_t at, start;
    };
    for (const Start s :
         {Start{0, 0}, Start{1, 1}, Start{2, 1}, Start{4, 3}, Start{5, 3}, Start{6, 6}, Start{7, 7}})
        EXPECT_EQ(ShownCharStart(bytes, s.at), s.start) << "byte " << s.at;

    struct Cut {
        std::string bytes;
        std::size_t whole;
    };
    const Cut cuts[] = {
        {"ab", 2},         {"ab\xC3", 2}, {"ab\xE2\x82", 2}, {"ab\xE2\x82\xAC", 5}, {"ab\xF0\x9F\x98", 2},
        {"ab\xE0\x80", 4}, // cannot begin a valid sequence: shown as it is
        {"ab\xED\xA0", 4}, {"ab\xFF", 3}, {"ab\x80", 3},     {"\xC3", 0},
    };
    for (const Cut& c : cuts)
        EXPECT_EQ(WholeCharsLength(c.bytes), c.whole) << ShownText(c.bytes).toStdString();
}

// A file in memory searched as the display searches one: the byte search, then the decoding around each
// place, in the bytes the search holds (all of them, or only those it found, so that the rest is read).
ShownMatch Find(const std::string& file, const QString& text, std::int64_t from = 0, bool holdAll = true) {
    FileBytes bytes{
        [&](std::string_view sought, std::int64_t at, const FileBytes::Hit& found) {
            for (std::size_t i = file.find(sought, static_cast<std::size_t>(at)); i != std::string::npos;
                 i = file.find(sought, i + 1)) {
                const std::string_view held =
                    holdAll ? std::string_view(file) : std::string_view(file).substr(i, sought.size());
                if (found(static_cast<std::int64_t>(i), held, holdAll ? 0 : static_cast<std::int64_t>(i)))
                    return;
            }
        },
        [&file](std::int64_t at, std::int64_t count) {
            return at >= static_cast<std::int64_t>(file.size())
                       ? std::string()
                       : file.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(count));
        }};
    return FindShownText(text, from, bytes);
}

TEST(FileTextUtf8, TextIsFoundAsShownInEitherForm) {
    // "José" in UTF-8 at 0, in Windows-1252 at 8; "JosÃ©" (bytes that UTF-8 shows as "José") nowhere.
    const std::string file = "Jos\xC3\xA9 | Jos\xE9 | M\xC3\xBCller, Jos\xE9 \x80 5 \xE2\x82\xAC";
    struct Case {
        QString text;
        std::int64_t from, at, bytes;
    };
    const Case cases[] = {
        {U("José"), 0, 0, 5},
        {U("José"), 1, 8, 4},
        {U("JosÃ©"), 0, -1, 0},
        {U("Müller, José"), 0, 15, 13}, // ü in UTF-8, é in Windows-1252
        {U("é"), 0, 3, 2},
        {U("é"), 4, 11, 1},
        {U("€"), 0, 29, 1},
        {U("€ 5 €"), 0, 29, 7},
        {U("€"), 31, 33, 3},
        {U("ü"), 0, 16, 2},
        {U("Josés"), 0, -1, 0},
        {"Jos", 9, 24, 3},
        {"Jos", 25, -1, 0},
        // Short runs of ASCII: found by their longest character, wherever it stands.
        {U("Ü x"), 0, -1, 0},
        {U("r, J"), 0, 21, 4},
        {U("ller, Jos"), 0, 18, 9},
        {U(" 5 €"), 0, 30, 6},
        {U("s€"), 0, -1, 0},
    };
    for (const Case& c : cases) {
        for (const bool holdAll : {true, false}) {
            const std::string trace = c.text.toStdString() + " from " + std::to_string(c.from) +
                                      (holdAll ? "" : ", the bytes around read");
            const ShownMatch m = Find(file, c.text, c.from, holdAll);
            EXPECT_EQ(m.at, c.at) << trace;
            EXPECT_EQ(m.bytes, c.bytes) << trace;
            if (m.found()) {
                EXPECT_EQ(
                    ShownText(file.substr(static_cast<std::size_t>(m.at), static_cast<std::size_t>(m.bytes))),
                    c.text)
                    << trace;
            }
        }
    }
}

TEST(FileTextUtf8, ACharacterIsNotFoundInsideAnotherOne) {
    // "©" is byte A9, which here is the last byte of "é": the file shows no "©".
    EXPECT_FALSE(Find("Jos\xC3\xA9", U("©")).found());
    EXPECT_FALSE(Find("Jos\xC3\xA9", U("s©")).found());
    EXPECT_EQ(Find("Jos\xC3\xA9 \xA9", U("©")).at, 6);
}

} // namespace
