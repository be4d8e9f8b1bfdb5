/*
 * Tests the scripted prompts seam and two helpers that turn the program's dialog text into Qt
 * form. ScriptedPrompts hands out the answers queued with AnswerMessage and AnswerFile, and
 * records each message box it shows. A file dialog with no queued answer throws a cancel error.
 * MessageText and QtFilters rewrite line ends and filter lists.
 */
#include "platform/Prompts.h"
#include "platform/RunTimeError.h"

#include <gtest/gtest.h>

using namespace qb;

namespace {

TEST(PromptsSeam, ScriptedAnswersAndRecords) {
    ScriptedPrompts p;
    p.AnswerMessage(MsgAnswer::No);
    p.AnswerFile("/tmp/x.cap", 2);
    EXPECT_EQ(p.Message("Line 1\r\nLine 2", "Title", MsgIcon::Exclamation, MsgButtons::YesNo), MsgAnswer::No);
    FileChoice c = p.OpenFile({"Open", "Captures|*.CAP|All|*.*", 1, {}, true});
    EXPECT_EQ(c.path, "/tmp/x.cap");
    EXPECT_EQ(c.filterIndex, 2);
    try {
        // The one queued file answer went to the first OpenFile, so this call has none left and
        // must raise kErrCancel.
        p.OpenFile({"Open", "All|*.*", 1, {}, true});
        FAIL() << "an unanswered file dialog must cancel";
    } catch (const RunTimeError& e) {
        EXPECT_EQ(e.number(), kErrCancel);
    }
    // Only Message adds to messages; the two OpenFile calls leave it at one entry.
    ASSERT_EQ(p.messages.size(), 1u);
    EXPECT_EQ(p.messages[0].title, "Title");
    EXPECT_EQ(p.messages[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(MessageText("a\r\nb\rc"), "a\nb\nc");
    // Each description and pattern pair becomes one list entry, and ";" between patterns becomes a
    // blank inside the parentheses.
    EXPECT_EQ(QtFilters("Captures|*.REF;*.LOG|All Files|*.*"),
              (QStringList{"Captures (*.REF *.LOG)", "All Files (*.*)"}));
    // A description that shows its pattern already does not get it twice.
    EXPECT_EQ(QtFilters("All Files (*.*)|*.*|.PRO & .NDX Files|*.PRO;*.NDX|Two (*.A *.B)|*.A;*.B|"),
              (QStringList{"All Files (*.*)", ".PRO & .NDX Files (*.PRO *.NDX)", "Two (*.A *.B)"}));
}

} // namespace
