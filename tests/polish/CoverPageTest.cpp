// The header or cover page: the word wrap of the long fields, the header text of both writers, the
// settings as stored, and the page written alone or in front of a record file.
#include "polish/CoverPage.h"
#include "TestSupport.h"
#include "platform/RunTimeError.h"

#include <QDir>
#include <chrono>
#include <ctime>
#include <gtest/gtest.h>
#include <map>

using namespace qb;
using qbtest::FileExists;
using qbtest::ReadFile;
using qbtest::TempCwd;
using qbtest::WriteFile;

namespace {

std::string Blanks(std::size_t n) {
    return std::string(n, ' ');
}

TEST(CoverWordWrap, BreaksAtBlanksWithinTheWidth) {
    const std::string x70(70, 'x');
    struct Case {
        std::string text;
        std::string lines;
    } cases[] = {
        {"short text  ", "   short text  \r\n"},
        {"", "   \r\n"},
        {x70 + " abcd", "   " + x70 + "\r\n   abcd\r\n"},
        {std::string(70, 'y') + " z", "   " + std::string(70, 'y') + "\r\n   z\r\n"},
        // Three blanks at a break are all dropped; blanks before the last one in reach stay.
        {std::string(70, 'a') + "   " + std::string(20, 'b'),
         "   " + std::string(70, 'a') + "\r\n   " + std::string(20, 'b') + "\r\n"},
        {std::string(60, 'a') + "   " + std::string(20, 'b'),
         "   " + std::string(60, 'a') + "  \r\n   " + std::string(20, 'b') + "\r\n"},
        {"  lead " + std::string(70, 'c'), "     lead\r\n   " + std::string(70, 'c') + "\r\n"},
        // A run longer than the width without a blank is split at the width.
        {std::string(150, 'r'), "   " + std::string(70, 'r') + "\r\n   " + std::string(70, 'r') + "\r\n   " +
                                    std::string(10, 'r') + "\r\n"},
        // Typed line breaks are characters like any other.
        {"one\r\ntwo", "   one\r\ntwo\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WordWrapped(c.text), c.lines) << c.text;
}

TEST(CoverWordWrap, CountsUtf8CharactersNotBytes) {
    auto times = [](const std::string& c, std::size_t n) {
        std::string s;
        for (std::size_t i = 0; i < n; ++i)
            s += c;
        return s;
    };
    const std::string l = "\xC5\x82"; // a two-byte letter
    struct Case {
        std::string text;
        std::string lines;
    } cases[] = {
        {times(l, 70) + " z", "   " + times(l, 70) + "\r\n   z\r\n"},
        {times(l, 75), "   " + times(l, 70) + "\r\n   " + times(l, 5) + "\r\n"},
        // A split never falls inside a character.
        {"a" + times("\xE2\x82\xAC", 80),
         "   a" + times("\xE2\x82\xAC", 69) + "\r\n   " + times("\xE2\x82\xAC", 11) + "\r\n"},
        // A byte that is not part of valid UTF-8 is one character: the overlong C0 AF is two, a lone
        // continuation byte is one (and is kept), a cut sequence counts as the bytes it has.
        {"\xC0\xAF" + std::string(69, 'a') + " bb", "   \xC0\xAF" + std::string(68, 'a') + "\r\n   a bb\r\n"},
        {"\xA9" + std::string(69, 'a') + " bb", "   \xA9" + std::string(69, 'a') + "\r\n   bb\r\n"},
        {"\xE2\x82" + std::string(69, 'a') + " bb", "   \xE2\x82" + std::string(68, 'a') + "\r\n   a bb\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WordWrapped(c.text), c.lines) << c.text;
}

// A memo of one megabyte without a blank: each line's break is looked for within its own reach only, so the
// wrap takes time in proportion to the text.
TEST(CoverWordWrap, AMegabyteMemoWithoutBlanksWrapsInWellUnderASecond) {
    const std::string memo = std::string(1 << 20, 'm');
    // The time this thread spends, so that a loaded machine (tests run side by side) does not count; the
    // search from the start of the text for each line took seconds.
    const auto threadTime = [] {
        timespec t{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
    };
    const auto started = threadTime();
    const std::string lines = WordWrapped(memo);
    EXPECT_LT(threadTime() - started, std::chrono::milliseconds(500));
    const std::size_t full = memo.size() / 70, rest = memo.size() % 70;
    EXPECT_EQ(lines.size(), full * (3 + 70 + 2) + 3 + rest + 2);
    EXPECT_EQ(lines.substr(0, 75), "   " + std::string(70, 'm') + "\r\n");
    EXPECT_EQ(lines.substr(lines.size() - rest - 5), "   " + std::string(rest, 'm') + "\r\n");
}

CoverFields Full() {
    CoverFields f;
    f.to = "Dr. Reed";
    f.from1 = "City Library";
    f.from2 = "";
    f.from3 = "Reference Desk";
    f.subject = "Alloys";
    f.date = "June 5, 2024";
    f.jobNo = "J-17";
    f.database = "Metadex 1990-2024";
    f.memo = "Call first.";
    return f;
}

TEST(CoverHeader, LibraryWriterPutsEveryValueInColumnThirteen) {
    EXPECT_EQ(CoverHeaderText(Full(), CoverWriter::Library),
              "Requester:  Dr. Reed\r\n\r\n"
              "Library:    City Library\r\n" +
                  Blanks(12) +
                  "Reference Desk\r\n\r\n"
                  "Subject:    Alloys\r\n\r\n"
                  "Date:       June 5, 2024     Job No.:  J-17\r\n\r\n"
                  "Database(s) and Date(s) Searched:\r\n\r\n   Metadex 1990-2024\r\n\r\n"
                  "Memo:\r\n\r\n   Call first.\r\n\r\n");
}

TEST(CoverHeader, FirmWriterStartsWithTheSenderLinesAndTheDateAtColumnOne) {
    CoverFields f = Full();
    f.fromLibrary = false;
    f.fromFirm = true;
    f.database.clear();
    EXPECT_EQ(CoverHeaderText(f, CoverWriter::Firm), "City Library\r\nReference Desk\r\n\r\n"
                                                     "Requester:  Dr. Reed\r\n\r\n"
                                                     "Subject:    Alloys\r\n\r\n"
                                                     "June 5, 2024     Job No.:  J-17\r\n\r\n"
                                                     "Memo:\r\n\r\n   Call first.\r\n\r\n");
}

TEST(CoverHeader, BlocksOfPartlyFilledFields) {
    struct Case {
        const char* what;
        std::function<void(CoverFields&)> fill;
        CoverWriter writer;
        std::string text;
    } cases[] = {
        {"only From 2, searcher",
         [](CoverFields& f) { f.fromLibrary = false, f.fromSearcher = true, f.from2 = "Me"; },
         CoverWriter::Library, "Searcher:   Me\r\n\r\n"},
        {"no To option", [](CoverFields& f) { f.toRequester = false, f.to = "Ann"; }, CoverWriter::Library,
         Blanks(12) + "Ann\r\n\r\n"},
        {"client", [](CoverFields& f) { f.toRequester = false, f.toClient = true, f.to = " Ann "; },
         CoverWriter::Library, "Client:      Ann \r\n\r\n"},
        {"date alone, then memo", [](CoverFields& f) { f.date = "May 1, 2020", f.memo = "m"; },
         CoverWriter::Library, "Date:       May 1, 2020\r\nMemo:\r\n\r\n   m\r\n\r\n"},
        {"job alone", [](CoverFields& f) { f.jobNo = "7"; }, CoverWriter::Firm, "     Job No.:  7\r\n\r\n"},
        {"blanks only are empty", [](CoverFields& f) { f.subject = "   ", f.to = " "; }, CoverWriter::Library,
         ""},
    };
    for (const Case& c : cases) {
        CoverFields f;
        c.fill(f);
        EXPECT_EQ(CoverHeaderText(f, c.writer), c.text) << c.what;
    }
}

TEST(CoverSettings, DefaultsRoundTripAndOddValues) {
    std::map<std::string, std::string> store;
    auto lookup = [&store](const char* key) -> std::optional<std::string> {
        auto it = store.find(key);
        return it == store.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    const CoverFields empty = CoverFieldsFromStore(lookup);
    EXPECT_TRUE(empty.toRequester && empty.fromLibrary && empty.savePrefix);
    EXPECT_FALSE(empty.toClient || empty.fromSearcher || empty.fromFirm || empty.savePrefixWithBreak ||
                 empty.saveSepFile);

    CoverFields f = Full();
    f.to = "  Dr. Reed ";
    f.memo = "line one\r\nline two";
    f.fromLibrary = false;
    f.fromFirm = true;
    f.savePrefix = false;
    f.saveSepFile = true;
    StoreCoverFields(f, [&store](const char* key, const std::string& value) { store[key] = value; });
    EXPECT_EQ(store.size(), 16u);
    EXPECT_EQ(store["To"], "Dr. Reed");
    EXPECT_EQ(store["FromFirm"], "True");
    EXPECT_EQ(store["FromLibrary"], "False");
    const CoverFields back = CoverFieldsFromStore(lookup);
    EXPECT_EQ(back.to, "Dr. Reed");
    EXPECT_EQ(back.memo, "line one\r\nline two");
    EXPECT_TRUE(back.fromFirm && !back.fromLibrary && back.saveSepFile && !back.savePrefix);
    EXPECT_EQ(back.date, "");

    // Both To keys True: the later wins; all From keys False: none; a value that is no Boolean: default.
    store["ToRequester"] = "True";
    store["ToClient"] = "True";
    store["FromLibrary"] = store["FromSearcher"] = store["FromFirm"] = "False";
    store["SavePrefix"] = "yes";
    store["SaveSepFile"] = "False";
    const CoverFields odd = CoverFieldsFromStore(lookup);
    EXPECT_TRUE(odd.toClient && !odd.toRequester);
    EXPECT_FALSE(CoverWriterFor(odd).has_value());
    EXPECT_EQ(CoverSaveFor(odd), CoverSave::Prefix);
}

// A stored option is read in any case, as the store's other Booleans are; what is no Boolean keeps the
// default.
TEST(CoverSettings, StoredOptionsInAnyCase) {
    struct Case {
        const char* key;
        const char* stored;
        std::optional<CoverSave> save;
    } cases[] = {
        {"SaveSepFile", "True", CoverSave::SeparateFile},
        {"SaveSepFile", "true", CoverSave::SeparateFile},
        {"SaveSepFile", "TRUE", CoverSave::SeparateFile},
        {"SavePrefixWithBreak", "tRUE", CoverSave::PrefixWithBreak},
        {"SavePrefix", "False", std::nullopt},
        {"SavePrefix", "false", std::nullopt},
        {"SavePrefix", "FALSE", std::nullopt},
        {"SavePrefix", "yes", CoverSave::Prefix},
        {"SaveSepFile", "Truer", CoverSave::Prefix},
    };
    for (const Case& c : cases) {
        const CoverFields fields = CoverFieldsFromStore([&c](const char* key) -> std::optional<std::string> {
            return std::string_view(key) == c.key ? std::optional<std::string>(c.stored) : std::nullopt;
        });
        EXPECT_EQ(CoverSaveFor(fields), c.save) << c.key << "=" << c.stored;
    }
}

TEST(CoverDate, EnglishMonthNames) {
    EXPECT_EQ(CoverDateText(2024, 6, 5), "June 5, 2024");
    EXPECT_EQ(CoverDateText(2026, 12, 14), "December 14, 2026");
}

TEST(CoverWrite, SeparateFilePrefixAndPrefixWithBreak) {
    TempCwd cwd;
    WriteFile("rec.PRO", "Record - 1\r\n\r\nTI- A\rlast");
    NoProgress none;
    WriteCoverFile("H\r\n", CoverSave::SeparateFile, "", "cover.COV", none);
    EXPECT_EQ(ReadFile("cover.COV"), "H\r\n");
    const CoverWritten w = WriteCoverFile("H\r\n", CoverSave::Prefix, "rec.PRO", "out", none);
    EXPECT_EQ(w.lines, 4);
    EXPECT_EQ(ReadFile("out"), "H\r\nRecord - 1\r\n\r\nTI- A\r\nlast\r\n");
    WriteCoverFile("", CoverSave::PrefixWithBreak, "rec.PRO", "out", none);
    EXPECT_EQ(ReadFile("out"), "\f\r\nRecord - 1\r\n\r\nTI- A\r\nlast\r\n");
    EXPECT_EQ(QDir().entryList(QDir::Files | QDir::Hidden).size(), 3); // no temporary file left
}

TEST(CoverWrite, ErrorsLeaveAnEarlierOutputAndTheRecordFileAlone) {
    TempCwd cwd;
    WriteFile("rec.PRO", "Record - 1\r\n");
    WriteFile("out", "earlier");
    NoProgress none;
    EXPECT_THROW(WriteCoverFile("H\r\n", CoverSave::Prefix, "missing.PRO", "out", none), RunTimeError);
    EXPECT_EQ(ReadFile("out"), "earlier");
    EXPECT_THROW(WriteCoverFile("H\r\n", CoverSave::Prefix, "rec.PRO", "./rec.PRO", none), RunTimeError);
    EXPECT_EQ(ReadFile("rec.PRO"), "Record - 1\r\n");
    EXPECT_THROW(WriteCoverFile("H\r\n", CoverSave::SeparateFile, "", "nofolder/out", none), RunTimeError);
    EXPECT_EQ(QDir().entryList(QDir::Files | QDir::Hidden).size(), 2);
}

} // namespace
