// HGlobal: the journal, the command-runner hook, the message log, quoting.
#include "engine/CommandDoor.h"

#include <hevra/HGlobal.h>

#include <gtest/gtest.h>

using namespace hevra::engine;

namespace {
// Clears the journal and message log so each test finds its own entries from index 0, and removes
// the command runner afterwards, since a runner's lambda may capture locals of the finished test.
struct GlobalTest : testing::Test {
    void SetUp() override
    {
        clearJournal();
        clearMessages();
    }
    void TearDown() override { setCommandRunner(nullptr); }
};
}  // namespace

TEST_F(GlobalTest, ExecuteCommandRecordsTextAndFlags)
{
    // The two booleans are the display and undo flags each journal entry keeps; a call made at the
    // top level is at depth 0.
    EXPECT_TRUE(HGlobal::executeCommand("print 1;", true, false));
    EXPECT_TRUE(HGlobal::executeCommand("select -cl;", false, true));
    ASSERT_EQ(journal().size(), 2u);
    EXPECT_EQ(journal()[0].text, "print 1;");
    EXPECT_TRUE(journal()[0].display);
    EXPECT_FALSE(journal()[0].undo);
    EXPECT_FALSE(journal()[1].display);
    EXPECT_TRUE(journal()[1].undo);
    EXPECT_EQ(journal()[1].depth, 0);
}

TEST_F(GlobalTest, TheCommandRunnerHookRunsTextAndGivesResults)
{
    std::vector<std::string> seen;
    // The runner gets the request text and fills the typed result; the status it returns is what
    // executeCommand answers and what the journal entry records.
    setCommandRunner([&](const CommandRequest& r, CommandResult& result) -> HStatus {
        seen.push_back(r.text);
        if (r.text == "fail") return HStatus::statusFailure;
        if (r.text == "nested") return HGlobal::executeCommand("inner");
        if (r.text == "list") {
            result.kind = CommandResult::stringArray;
            result.strings = {"a", "b"};
            return HStatus::statusSuccess;
        }
        result.kind = CommandResult::intValue;
        result.intResult = 42;
        return HStatus::statusSuccess;
    });
    int i = 0;
    double d = 0;
    HString s;
    HStringArray list;
    // The int result 42 is converted for each overload: 42.0 for a double and "42" for a string.
    EXPECT_TRUE(HGlobal::executeCommand("number", i));
    EXPECT_EQ(i, 42);
    EXPECT_TRUE(HGlobal::executeCommand("number", d));
    EXPECT_EQ(d, 42.0);
    EXPECT_TRUE(HGlobal::executeCommand("number", s));
    EXPECT_EQ(s, "42");
    EXPECT_TRUE(HGlobal::executeCommand("list", list));
    EXPECT_EQ(list.length(), 2u);
    // The string form of an array result is its first element.
    EXPECT_EQ(HGlobal::executeCommandStringResult("list"), "a");
    EXPECT_FALSE(HGlobal::executeCommand("fail"));
    EXPECT_EQ(journal().back().status, HStatus::statusFailure);
    // A command run from inside the runner is journalled at depth 1 and is the last entry once the
    // outer call has returned.
    EXPECT_TRUE(HGlobal::executeCommand("nested"));
    EXPECT_EQ(journal().back().text, "inner");
    EXPECT_EQ(journal().back().depth, 1);
}

TEST_F(GlobalTest, MessagesGoToTheLogAndToStandardErrorWithAPrefix)
{
    testing::internal::CaptureStderr();
    HGlobal::displayInfo("loaded");
    HGlobal::displayWarning("nothing selected");
    HGlobal::displayError("bad value");
    // Each kind gets its own prefix on standard error, one line per message, while the log keeps
    // the bare text and its kind.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "// Info: loaded\n// Warning: nothing selected\n// Error: bad value\n");
    ASSERT_EQ(messages().size(), 3u);
    EXPECT_EQ(messages()[1].kind, MessageKind::warning);
    EXPECT_EQ(messages()[2].text, "bad value");
}

// A long session keeps the recent messages and texts, not all of them: the
// logs stop growing past twice what they keep, and the newest are there.
TEST_F(GlobalTest, TheLogsKeepTheRecentEntries)
{
    // Echo is off so the posts do not flood standard error. Posting 2k+10 forces at least one
    // trim; with k of 100, "209" is last and the entry 100 from the end is "110", so the newest k
    // are consecutive.
    setMessageEcho(false);
    const size_t posted = 2 * kKeptMessages + 10;
    for (size_t i = 0; i < posted; ++i) postMessage(MessageKind::info, std::to_string(i));
    setMessageEcho(true);
    EXPECT_LE(messages().size(), 2 * kKeptMessages);
    EXPECT_GE(messages().size(), kKeptMessages);
    EXPECT_EQ(messages().back().text, std::to_string(posted - 1));
    EXPECT_EQ(messages()[messages().size() - kKeptMessages].text, std::to_string(posted - kKeptMessages));

    setCommandRunner([](const CommandRequest&, CommandResult&) { return HStatus(HStatus::statusSuccess); });
    const size_t ran = 2 * kKeptJournalEntries + 10;
    for (size_t i = 0; i < ran; ++i) {
        CommandResult result;
        runCommand(CommandRequest{std::to_string(i), false, false, ""}, result);
    }
    EXPECT_LE(journal().size(), 2 * kKeptJournalEntries);
    EXPECT_GE(journal().size(), kKeptJournalEntries);
    EXPECT_EQ(journal().back().text, std::to_string(ran - 1));
}

TEST_F(GlobalTest, QuoteTextEscapesForCommandText)
{
    // Wraps the text in double quotes and escapes backslash, quote and newline: C:\new "file"
    // followed by a newline becomes "C:\\new \"file\"\n".
    EXPECT_EQ(HGlobal::quoteText("C:\\new \"file\"\n"), "\"C:\\\\new \\\"file\\\"\\n\"");
}
