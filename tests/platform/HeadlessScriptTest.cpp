#include "platform/HeadlessScript.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace {

using platform::HeadlessScript;
using platform::ScriptEvent;
using Verb = ScriptEvent::Verb;

struct GoodLine {
    const char* line;
    uint64_t tick;
    Verb verb;
    int x, y, button, value;
    const char* text;
};

const GoodLine kGood[] = {
    {"0 move 10 20", 0, Verb::Move, 10, 20, 0, 0, ""},
    {"5 down 400 300 0", 5, Verb::Down, 400, 300, 0, 0, ""},
    {"6 up -5 700 1", 6, Verb::Up, -5, 700, 1, 0, ""},  // a release outside the window
    {"7 down 1 2 2", 7, Verb::Down, 1, 2, 2, 0, ""},
    {"8 wheel -3", 8, Verb::Wheel, 0, 0, 0, -3, ""},
    {"9 key 114", 9, Verb::Key, 0, 0, 0, 114, ""},
    {"10 keyup 65", 10, Verb::KeyUp, 0, 0, 0, 65, ""},
    {"11 text hello  world ", 11, Verb::Text, 0, 0, 0, 0, "hello  world "},
    {"12 text жж€", 12, Verb::Text, 0, 0, 0, 0, "жж€"},
    {"13 focus 0", 13, Verb::Focus, 0, 0, 0, 0, ""},
    {"14 focus 1", 14, Verb::Focus, 0, 0, 0, 1, ""},
    {"15 capture shots/a.png", 15, Verb::Capture, 0, 0, 0, 0, "shots/a.png"},
    {"\t16\tquit  ", 16, Verb::Quit, 0, 0, 0, 0, ""},
    {"17 move 3 4\r", 17, Verb::Move, 3, 4, 0, 0, ""},  // a Windows line end
};

TEST(HeadlessScriptTest, EveryVerbParses) {
    for (const GoodLine& g : kGood) {
        SCOPED_TRACE(g.line);
        HeadlessScript script;
        script.Parse(g.line, "s.txt");
        EXPECT_TRUE(script.GetErrors().empty()) << script.GetErrors()[0];
        auto events = script.TakeDue(1000);
        ASSERT_EQ(events.size(), 1u);
        const ScriptEvent& e = events[0];
        EXPECT_EQ(e.tick, g.tick);
        EXPECT_EQ(e.verb, g.verb);
        EXPECT_EQ(e.x, g.x);
        EXPECT_EQ(e.y, g.y);
        EXPECT_EQ(e.button, g.button);
        EXPECT_EQ(e.value, g.value);
        EXPECT_EQ(e.text, g.text);
    }
}

struct BadLine {
    const char* line;
    const char* message;  // the whole report, for a script named "s.txt" on line 2
};

const BadLine kBad[] = {
    {"x move 1 2", "s.txt:2: bad tick \"x\""},
    {"-1 move 1 2", "s.txt:2: bad tick \"-1\""},
    {"99999999999999999999999 quit", "s.txt:2: bad tick \"99999999999999999999999\""},
    {"3", "s.txt:2: missing verb"},
    {"3 jump 1", "s.txt:2: unknown verb \"jump\""},
    {"3 move 1", "s.txt:2: move takes 2 arguments, not 1"},
    {"3 move 1 2 3", "s.txt:2: move takes 2 arguments, not 3"},
    {"3 move a 2", "s.txt:2: bad position"},
    {"3 move 99999999999 2", "s.txt:2: bad position"},
    {"3 down 1 2 3", "s.txt:2: bad button \"3\" (0 left, 1 right, 2 middle)"},
    {"3 down 1 2", "s.txt:2: down takes 3 arguments, not 2"},
    {"3 wheel 1.5", "s.txt:2: bad wheel notches \"1.5\""},
    {"3 key 0", "s.txt:2: bad virtual key \"0\" (1-255)"},
    {"3 key 256", "s.txt:2: bad virtual key \"256\" (1-255)"},
    {"3 keyup", "s.txt:2: keyup takes 1 argument, not 0"},
    {"3 focus 2", "s.txt:2: focus takes 0 or 1"},
    {"3 text", "s.txt:2: text needs some text"},
    {"3 capture", "s.txt:2: capture takes 1 argument, not 0"},
    {"3 quit now", "s.txt:2: quit takes 0 arguments, not 1"},
};

TEST(HeadlessScriptTest, BadLinesAreReportedAndSkipped) {
    for (const BadLine& b : kBad) {
        SCOPED_TRACE(b.line);
        HeadlessScript script;
        // A good line on either side still runs.
        script.Parse(std::string("1 move 5 5\n") + b.line + "\n4 quit\n", "s.txt");
        ASSERT_EQ(script.GetErrors().size(), 1u);
        EXPECT_EQ(script.GetErrors()[0], b.message);
        auto events = script.TakeDue(100);
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].verb, Verb::Move);
        EXPECT_EQ(events[1].verb, Verb::Quit);
    }
}

TEST(HeadlessScriptTest, EventsComeOutByTickKeepingFileOrderWithinATick) {
    HeadlessScript script;
    script.Parse(
        "# a comment\n"
        "\n"
        "20 capture late.png\n"
        "3 key 65\n"
        "   # indented comment\n"
        "3 keyup 65\n"
        "0 move 1 1\n"
        "3 text a\n",
        "s.txt");
    EXPECT_TRUE(script.GetErrors().empty());
    EXPECT_EQ(script.Size(), 5u);

    EXPECT_TRUE(script.TakeDue(0).size() == 1);
    EXPECT_TRUE(script.TakeDue(2).empty());
    auto three = script.TakeDue(3);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[0].verb, Verb::Key);
    EXPECT_EQ(three[1].verb, Verb::KeyUp);
    EXPECT_EQ(three[2].verb, Verb::Text);
    EXPECT_EQ(three[0].line, 4);
    EXPECT_FALSE(script.Empty());
    // A tick skipped over still delivers its events.
    auto rest = script.TakeDue(50);
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0].text, "late.png");
    EXPECT_TRUE(script.Empty());
    EXPECT_TRUE(script.TakeDue(1000).empty());
}

TEST(HeadlessScriptTest, LoadsAFileAndReportsAMissingOne) {
    testing_support::TempDir dir;
    const std::string path = dir.Write("input.txt", "2 move 7 8\n2 bogus\n");
    HeadlessScript script;
    ASSERT_TRUE(script.Load(path));
    ASSERT_EQ(script.GetErrors().size(), 1u);
    EXPECT_EQ(script.GetErrors()[0], path + ":2: unknown verb \"bogus\"");
    EXPECT_EQ(script.Size(), 1u);

    HeadlessScript missing;
    std::string error;
    EXPECT_FALSE(missing.Load(dir / "nothing.txt", &error));
    EXPECT_EQ(error, "cannot read the script \"" + (dir / "nothing.txt") + "\"");
    EXPECT_TRUE(missing.Empty());
}

TEST(HeadlessScriptTest, BinaryGarbageIsReportedNotACrash) {
    std::string garbage;
    for (int i = 0; i < 512; ++i) garbage += static_cast<char>((i * 37) & 0xFF);
    HeadlessScript script;
    script.Parse(garbage, "g");
    EXPECT_FALSE(script.GetErrors().empty());
    script.TakeDue(UINT64_MAX);
}

}  // namespace
