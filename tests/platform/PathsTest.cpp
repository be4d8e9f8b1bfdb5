// File names between bytes and Qt's strings: every name comes back byte for byte, and a name a file dialog
// showed lossily is found again.
#include "TestSupport.h"

#include "platform/Paths.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace qb;
using qbtest::TempCwd;
using qbtest::WriteFile;

namespace {

TEST(FileNames, EveryNameComesBackByteForByte) {
    struct Row {
        std::string bytes;
        QString text; // what the windows show and pass on
    } rows[] = {
        {"plain.PRO", "plain.PRO"},
        {"caf\xc3\xa9.txt", QString::fromUtf8("caf\xc3\xa9.txt")},
        {"\xf0\x9f\x93\x9a.kep", QString::fromUtf8("\xf0\x9f\x93\x9a.kep")}, // beyond 16 bits: a pair
        {"\xef\xbf\xbd.txt", QString::fromUtf8("\xef\xbf\xbd.txt")},         // U+FFFD itself, valid
        {"caf\xe9.txt", QString("caf") + QChar(0xDCE9) + ".txt"},            // Latin-1
        {"o\xff.out", QString("o") + QChar(0xDCFF) + ".out"},
        {"\x80", QString(QChar(0xDC80))},
        {"cut\xc3", QString("cut") + QChar(0xDCC3)},                              // a sequence cut short
        {"\xc0\xaf", QString(QChar(0xDCC0)) + QChar(0xDCAF)},                     // an overlong '/'
        {"\xed\xb3\xa9", QString(QChar(0xDCED)) + QChar(0xDCB3) + QChar(0xDCA9)}, // an encoded surrogate
        {"\xf4\x90\x80\x80",
         QString(QChar(0xDCF4)) + QChar(0xDC90) + QChar(0xDC80) + QChar(0xDC80)}, // > U+10FFFF
        {"dir\xe9/f\xc3\xa9\xff", QString("dir") + QChar(0xDCE9) + "/f" + QChar(0xE9) + QChar(0xDCFF)},
        {"\xef\xbb\xbf"
         "bom",
         QString(QChar(0xFEFF)) + "bom"}, // a byte-order mark is a character of the name
    };
    for (const Row& row : rows) {
        EXPECT_EQ(FromPath(row.bytes), row.text) << row.bytes;
        EXPECT_EQ(ToPath(FromPath(row.bytes)), row.bytes) << row.bytes;
        EXPECT_EQ(ToPath(row.text), row.bytes) << row.bytes;
    }
}

// A path's folder part keeps its slash; a bare name has none.
TEST(FileNames, TheFolderPartEndsWithItsSlash) {
    const struct {
        std::string path, folder;
    } rows[] = {
        {"", ""}, {"a.kep", ""}, {"/a.kep", "/"}, {"d/e/a.kep", "d/e/"}, {"d/", "d/"}, {"/d/.kep", "/d/"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(FolderOf(row.path), row.folder) << row.path;
}

// Typed text is kept as typed, a byte-order mark that begins it included; bytes that are no UTF-8 (which
// typing never gives) show as U+FFFD.
TEST(TypedTexts, ComeBackAsTyped) {
    struct Row {
        std::string bytes;
        QString text;
    } rows[] = {
        {"", ""},
        {"-begin- ", "-begin- "},
        {"caf\xc3\xa9", QString("caf") + QChar(0xE9)},
        {"\xef\xbb\xbf"
         "bom",
         QString(QChar(0xFEFF)) + "bom"},
        {"a\xef\xbb\xbf"
         "b",
         QString("a") + QChar(0xFEFF) + "b"},
        {"\xef\xbb\xbf\xef\xbb\xbf", QString(QChar(0xFEFF)) + QChar(0xFEFF)},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(TypedText(row.bytes), row.text) << row.bytes;
        EXPECT_EQ(TypedBytes(row.text), row.bytes) << row.bytes;
    }
    EXPECT_EQ(TypedText("caf\xe9"), QString("caf") + QChar(0xFFFD));
    EXPECT_EQ(TypedText("cut\xc3"), QString("cut") + QChar(0xFFFD));
}

// The toolkit's file dialog shows each byte that is not UTF-8 as U+FFFD and hands that text back.
TEST(FileNames, ANameTheFileDialogShowedLossilyIsFoundAgain) {
    TempCwd cwd;
    WriteFile("caf\xe9.txt", "latin-1 name");
    WriteFile("tw\xe9.txt", "one of two");
    WriteFile("tw\xe8.txt", "two of two");
    WriteFile("\xef\xbf\xbd.txt", "the replacement character itself");
    ::mkdir("d\xff", 0700);
    WriteFile("d\xff/in\xfe.PRO", "in a folder");
    ::mkdir("d\xe9p", 0700);
    WriteFile("d\xe9p/r\xe9sum\xe9.PRO", "typed as shown");
    WriteFile("\x93q\x94.txt", "curly quotes");
    WriteFile("na\xefve.txt", "one of two shown the same");
    WriteFile("na\xc3\xaf\x76\x65.cap", "other");
    const std::string here = cwd.Path("");
    auto shown = [](const std::string& bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); };
    struct Row {
        std::string chosen; // the bytes of the name the user saw and picked
        std::string found;
    } rows[] = {
        {here + "caf\xe9.txt", here + "caf\xe9.txt"},
        {here + "d\xff/in\xfe.PRO", here + "d\xff/in\xfe.PRO"},
        {here + "\xef\xbf\xbd.txt", here + "\xef\xbf\xbd.txt"}, // there as named
        {here + "tw\xe9.txt", here + "tw\xef\xbf\xbd.txt"},     // two match: left as the dialog gave it
        {here + "gone\xe9.txt", here + "gone\xef\xbf\xbd.txt"}, // none
        {"caf\xe9.txt", "caf\xe9.txt"},                         // in the current folder
        {"plain.txt", "plain.txt"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ToPath(ChosenFileName(shown(row.chosen))), row.found) << row.chosen;

    // The dialog lists no such name, so the user types it as the program shows it: its bytes that are not
    // UTF-8 as Windows-1252 characters.
    struct Typed {
        QString typed;
        std::string found;
    } typedRows[] = {
        {QString::fromUtf8(here + "caf\u00e9.txt"), here + "caf\xe9.txt"},
        {QString::fromUtf8("caf\u00e9.txt"), "caf\xe9.txt"},
        {QString::fromUtf8(here + "d\u00e9p/r\u00e9sum\u00e9.PRO"), here + "d\xe9p/r\xe9sum\xe9.PRO"},
        {QString::fromUtf8(here + "\u201cq\u201d.txt"), here + "\x93q\x94.txt"}, // beyond Latin-1
        {QString::fromUtf8(here + "d\u00e9p/new.PRO"), here + "d\xe9p/new.PRO"}, // a new file in it
        {QString::fromUtf8(here + "caf\u00e8.txt"), here + "caf\xc3\xa8.txt"},   // none: as typed
        {QString::fromUtf8(here + "Caf\u00e9.txt"), here + "Caf\xc3\xa9.txt"},   // case counts
        {QString::fromUtf8(here + "na\u00efve.txt"), here + "na\xefve.txt"},
        {QString::fromUtf8(here + "na\u00efve.cap"), here + "na\xc3\xafve.cap"}, // there as typed
        {"", ""},
    };
    for (const Typed& row : typedRows)
        EXPECT_EQ(ToPath(ChosenFileName(row.typed)), row.found) << row.typed.toStdString();
    // The temporary folder's own removal goes by the lossy names.
    for (const char* name : {"caf\xe9.txt", "tw\xe9.txt", "tw\xe8.txt", "d\xff/in\xfe.PRO",
                             "d\xe9p/r\xe9sum\xe9.PRO", "\x93q\x94.txt", "na\xefve.txt"})
        ::unlink(name);
    ::rmdir("d\xff");
    ::rmdir("d\xe9p");
}

} // namespace
