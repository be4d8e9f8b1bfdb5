// The file display widget offscreen: loading in slices, lines and selections against the line reader,
// searching, scrolling, clicking and releasing.
#include "widgets/FileDisplay.h"
#include "TestSupport.h"
#include "platform/LineReader.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"
#include "widgets/YieldingProgress.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace qb;
using qbtest::TempCwd;
using qbtest::WriteFile;

namespace {

class Display : public ::testing::Test {
protected:
    void SetUp() override {
        display.resize(400, 200);
        display.show();
    }
    void TearDown() override {
        FileDisplay::SetLoadSliceBytes(std::int64_t{8} << 20);
        LineIndex::SetLineBlockLimits(LineIndex::kBlockLines, LineIndex::kBlockBytes);
        YieldingProgress::SetDefaultIntervalMs(yieldInterval);
    }
    void Load(const std::string& name, const std::string& bytes) {
        WriteFile(name, bytes);
        QSignalSpy complete(&display, &FileDisplay::LoadComplete);
        display.SetFile(QString::fromStdString(name));
        ASSERT_TRUE(complete.count() == 1 || complete.wait(5000));
    }
    TempCwd cwd;
    FileDisplay display;
    const int yieldInterval = YieldingProgress::DefaultIntervalMs();
};

TEST_F(Display, LinesAndSelectionsAreTheLineReadersAlsoWhereCrLfStraddlesAnEdge) {
    // Lines of every form; the tiny slices, index blocks and buffer put CR and LF of a pair on different
    // sides.
    std::string bytes;
    std::vector<std::string> raw; // each line with its own line end
    const char* ends[] = {"\r\n", "\n", "\r", "\r\n", "\r\n"};
    for (int i = 0; i < 60; ++i) {
        std::string line =
            std::string(static_cast<std::size_t>(i % 7), static_cast<char>('a' + i % 26)) + ends[i % 5];
        raw.push_back(line);
        bytes += line;
    }
    raw.push_back("last");
    bytes += "last";
    for (std::int64_t slice : {1, 3, 1 << 20}) {
        SCOPED_TRACE("slice " + std::to_string(slice));
        FileDisplay::SetLoadSliceBytes(slice);
        LineIndex::SetLineBlockLimits(slice, 2 * slice);
        const qbtest::LineReaderSmallBuffer small(3);
        QSignalSpy complete(&display, &FileDisplay::LoadComplete);
        WriteFile("mixed.txt", bytes);
        display.SetFile("mixed.txt");
        if (slice == 1) {
            EXPECT_TRUE(display.Loading()); // the rest comes in slices of the event loop
        }
        ASSERT_TRUE(complete.count() == 1 || complete.wait(5000));
        EXPECT_EQ(complete.count(), 1);
        ASSERT_EQ(display.LineCount(), LineCount("mixed.txt"));
        ASSERT_EQ(display.LineCount(), static_cast<std::int64_t>(raw.size()));
        for (std::int64_t k = 1; k <= display.LineCount(); ++k) {
            display.SetSelectedLine(k);
            EXPECT_EQ(display.SelectedLine(), k);
            EXPECT_EQ(display.SelectedText(), raw[static_cast<std::size_t>(k - 1)]) << "line " << k;
        }
    }
}

TEST_F(Display, SearchRunsFromTheSelectionStartBetweenItsTwoEvents) {
    Load("s.txt", "alpha\r\nbeta gamma\r\nbeta\r\n");
    std::vector<std::string> events;
    QObject::connect(&display, &FileDisplay::SearchRequest,
                     [&] { events.push_back("request " + std::to_string(display.SelStart())); });
    QObject::connect(&display, &FileDisplay::SearchComplete, [&] {
        events.push_back("complete " + std::to_string(display.SelStart()) + "/" +
                         std::to_string(display.SelLength()));
    });
    struct Step {
        std::int64_t from;
        const char* text;
        std::int64_t start, length, line;
    };
    const Step steps[] = {
        {0, "beta", 8, 4, 2},                          // nothing selected: from the start of the file
        {9, "beta", 20, 4, 3},                         // from just after the first match's start
        {20, "beta", 20, 4, 3},                        // a match at the selection start itself
        {21, "beta", 21, 0, 0},                        // nothing further: the length is 0, the start stays
        {1, "gamma", 13, 5, 2}, {1, "Gamma", 1, 0, 0}, // case counts
    };
    for (const Step& s : steps) {
        events.clear();
        display.SetSelStart(s.from);
        display.SetSelLength(0);
        display.SetSearchText(s.text);
        EXPECT_EQ(display.SelStart(), s.start) << s.text << " from " << s.from;
        EXPECT_EQ(display.SelLength(), s.length) << s.text << " from " << s.from;
        if (s.length > 0) {
            EXPECT_EQ(display.SelectedLine(), s.line);
            EXPECT_EQ(display.SelectedText(), s.text);
        }
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0], "request " + std::to_string(s.from));
        EXPECT_EQ(display.SearchText(), s.text);
    }
}

TEST_F(Display, TopLineAndTopPositionScrollAndAnnounceTheChange) {
    std::string bytes;
    for (int i = 1; i <= 100; ++i)
        bytes += "line " + std::to_string(i) + "\r\n";
    Load("t.txt", bytes);
    QSignalSpy changes(&display, &FileDisplay::TopIndexChange);
    display.SetTopLine(40);
    EXPECT_EQ(display.TopLine(), 40);
    EXPECT_EQ(display.verticalScrollBar()->value(), 39);
    EXPECT_EQ(changes.count(), 1);
    display.SetTopLine(40);
    EXPECT_EQ(changes.count(), 1); // no change, no event
    display.SetTopLine(100);       // the last line can stand on top
    EXPECT_EQ(display.TopLine(), 100);
    display.SetTopLine(500);
    EXPECT_EQ(display.TopLine(), 100);
    // Line 10 starts at byte 72 (9 lines of 8 bytes): position 73; any position in it puts it on top.
    EXPECT_EQ(display.LineStartPosition(10), 73);
    for (std::int64_t position : {73, 75, 81}) {
        display.SetTopPosition(position);
        EXPECT_EQ(display.TopLine(), 10) << position;
        EXPECT_EQ(display.LineStartPosition(display.TopLine()), 73);
    }
    display.SetTopPosition(82);
    EXPECT_EQ(display.TopLine(), 11);
    display.verticalScrollBar()->setValue(4); // the user drags the scroll bar
    EXPECT_EQ(display.TopLine(), 5);
    QTest::keyClick(&display, Qt::Key_Down);
    EXPECT_EQ(display.TopLine(), 6);
    QTest::keyClick(&display, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(display.TopLine(), 1);
}

TEST_F(Display, AClickSelectsTheWholeLineUnderTheMouseAndShiftClickExtendsIt) {
    Load("c.txt", "one\r\ntwo\r\nthree\r\n\r\nfive");
    const int h = display.fontMetrics().height();
    display.SetTopLine(2);
    QTest::mouseClick(display.viewport(), Qt::LeftButton, {}, QPoint(10, h + h / 2));
    EXPECT_EQ(display.SelectedLine(), 3);
    EXPECT_EQ(display.SelectedText(), "three\r\n");
    QTest::mouseClick(display.viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 3 * h + h / 2));
    EXPECT_EQ(display.SelectedLine(), 3);
    EXPECT_EQ(display.SelectedText(), "three\r\n\r\nfive");
    QTest::mouseClick(display.viewport(), Qt::LeftButton, {}, QPoint(10, 2 * h + h / 2));
    EXPECT_EQ(display.SelectedLine(), 4); // an empty line still has its line end to select
    EXPECT_EQ(display.SelLength(), 2);
    QTest::mouseClick(display.viewport(), Qt::LeftButton, {}, QPoint(10, 9 * h));
    EXPECT_EQ(display.SelectedLine(), 4); // below the last line: nothing changes
    display.SetSelectedLine(0);
    EXPECT_EQ(display.SelectedLine(), 0);
    EXPECT_EQ(display.SelectedText(), "");
}

// A wait for the whole index whose file is released in one of its yields ends there, without the index
// that went with the file.
TEST_F(Display, AWaitForTheIndexEndsWhenItsFileIsReleasedInAYield) {
    YieldingProgress::SetDefaultIntervalMs(0);
    FileDisplay::SetLoadSliceBytes(64);
    std::string bytes;
    for (int i = 0; i < 1000; ++i)
        bytes += "line " + std::to_string(i) + "\r\n";
    WriteFile("w.txt", bytes);
    display.SetFile("w.txt");
    int told = 0;
    QObject::connect(&display, &FileDisplay::IndexWaitProgress, [&] {
        if (++told == 2)
            display.SetFile(QString(QChar(0)));
    });
    QSignalSpy ended(&display, &FileDisplay::IndexWaitEnd);
    EXPECT_FALSE(display.WaitForIndex());
    EXPECT_EQ(told, 2);
    EXPECT_EQ(ended.count(), 1);
    EXPECT_FALSE(display.HasFile());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(Display, ReleasingEmptiesTheDisplayAndAMissingFileRaises) {
    Load("r.txt", "text\r\n");
    display.SetSelectedLine(1);
    display.SetFile(QString(QChar(0)));
    EXPECT_FALSE(display.HasFile());
    EXPECT_EQ(display.File(), "");
    EXPECT_EQ(display.TopLine(), 0);
    EXPECT_EQ(display.SelStart(), 0);
    EXPECT_EQ(display.LineCount(), 0);
    (void)display.grab(); // paints an empty display
    try {
        display.SetFile("absent.txt");
        FAIL() << "no error";
    } catch (const RunTimeError& e) {
        EXPECT_EQ(e.number(), kErrFileNotFound);
    }
    EXPECT_FALSE(display.HasFile());
}

// Columns are the characters shown: scrolled sideways, a line with letters of two bytes starts at the same
// column as a line of ASCII, and a search brings the found characters into view.
TEST_F(Display, Utf8ColumnsAreCharactersAlsoWhenScrolledSideways) {
    Load("cols.txt", "M\xC3\xBCller, Jos\xC3\xA9, \xC5\x81\xC3\xB3"
                     "d\xC5\xBA\tend\x01\r\nMueller, Jose\r\n" +
                         std::string(300, 'x') + " Jos\xE9\r\n");
    EXPECT_EQ(display.RowInView(1).text, QString::fromUtf8("Müller, José, Łódź end·"));
    const int m = display.fontMetrics().horizontalAdvance(QLatin1Char('M'));
    display.horizontalScrollBar()->setValue(3 * m);
    EXPECT_EQ(display.RowInView(1).text, QString::fromUtf8("ler, José, Łódź end·"));
    EXPECT_EQ(display.RowInView(2).text, "ller, Jose");
    display.horizontalScrollBar()->setValue(0);
    display.SetSearchText(QString::fromUtf8("José"));
    EXPECT_EQ(display.SelectedText(), "Jos\xC3\xA9");
    display.SetSelStart(display.SelStart() + display.SelLength()); // on after the match, as the viewer goes
    display.SetSearchText(QString::fromUtf8("José"));
    EXPECT_EQ(display.SelectedLine(), 3);
    EXPECT_EQ(display.SelectedText(), "Jos\xE9");
    EXPECT_TRUE(display.RowInView(3).text.contains(QString::fromUtf8("José")))
        << display.RowInView(3).text.toStdString();
}

TEST_F(Display, PaintsOnlyWhatIsVisibleOfAHugeLine) {
    // A single line of 4 MiB: painting it, scrolling it sideways and selecting it stays cheap.
    Load("wide.txt", std::string(std::size_t{4} << 20, 'w') + "\r\n");
    EXPECT_GT(display.horizontalScrollBar()->maximum(), 1000000);
    display.horizontalScrollBar()->setValue(display.horizontalScrollBar()->maximum());
    display.SetSelectedLine(1);
    (void)display.grab();
    EXPECT_GT(display.PaintCount(), 0);
    EXPECT_EQ(display.SelLength(), (std::int64_t{4} << 20) + 2);
}

} // namespace
