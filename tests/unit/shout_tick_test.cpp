#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/shout_tick.h"
#include "tests/unit/tick_fakes.h"

namespace ulmora {
namespace {

class ShoutTick : public ::testing::Test {
protected:
    void SetUp() override {
        target.TargetTitle = u"Chat";
        platform.existingTitles = {u"Chat"};
    }
    void Load(std::initializer_list<const char16_t*> lines) {
        for (const char16_t* line : lines) state.AppendLine(line);
        state.ContentLoaded = true;
    }
    // A tick of a run never started: the plain tick.
    void Tick() {
        ShoutRun plain;
        const TickOutcome outcome =
            Timer1_Timer(state, target, ModeOfOption(option), plain, platform.Ports());
        if (outcome.sent) linesSent.push_back(outcome.sent->line);
        if (outcome.notSent) linesNotSent.emplace_back(outcome.notSent->line, outcome.notSent->why);
        for (const std::string& word : Words(outcome))
            if (word.rfind("sent ", 0) != 0) platform.calls.push_back(word);
    }

    ShoutState state;
    ScanWindow target;
    FakeForeground platform;
    int option = 1;  // the option button selected
    std::vector<int> linesSent;  // what each tick said went out
    std::vector<std::pair<int, LineOutcome>> linesNotSent;  // and what it said did not, and why
};

// The line and its Enter are two SendKeys calls, which is what lets a failed line go without its
// Enter.
TEST_F(ShoutTick, SequentialActivatesThenSendsTheLineAndEnterSeparately) {
    Load({u"hello", u"world"});
    Tick();
    EXPECT_EQ(platform.calls,
              (std::vector<std::string>{"find Chat", "activate Chat", "send hello", "send {Enter}"}));
    EXPECT_EQ(state.SendPosition, 1);
}

TEST_F(ShoutTick, ATargetRunningAsAdministrator_ShouldGetNothingAndStopTheSending) {
    Load({u"1", u"2", u"3"});
    Tick();
    platform.elevatedTitles = {u"Chat"};
    for (int option : {1, 2, 3}) {
        option = option;
        platform.calls.clear();
        platform.randomValues = {0.5f};
        Tick();
        const std::vector<std::string> stop = {"stop: elevated"};
        EXPECT_TRUE(std::search(platform.calls.begin(), platform.calls.end(), stop.begin(), stop.end()) !=
                    platform.calls.end())
            << option;
        EXPECT_TRUE(platform.Sends().empty()) << option;
        EXPECT_EQ(std::count_if(platform.calls.begin(), platform.calls.end(),
                                [](const std::string& c) { return c.rfind("activate", 0) == 0; }),
                  0)
            << option;
    }
    // The line it could not send is the one the sequential mode sends next.
    EXPECT_EQ(state.SendPosition, 1);
}

TEST_F(ShoutTick, SequentialRoundHasOneEmptyTickAfterTheLastLine) {
    Load({u"1", u"2", u"3"});
    for (int i = 0; i < 6; ++i) Tick();
    EXPECT_EQ(platform.Sends(), (std::vector<std::string>{"1", "{Enter}", "2", "{Enter}", "3", "{Enter}",
                                                         "1", "{Enter}", "2", "{Enter}"}));
    EXPECT_EQ(state.SendPosition, 2);
}

// With a count of 0 each tick is the empty one, so the target is looked up but never activated.
TEST_F(ShoutTick, SequentialWithNoLinesNeverSendsAndNeverStops) {
    Load({});
    for (int i = 0; i < 3; ++i) {
        Tick();
        EXPECT_EQ(state.SendPosition, 0);
    }
    EXPECT_EQ(platform.calls, (std::vector<std::string>{"find Chat", "find Chat", "find Chat"}));
}

TEST_F(ShoutTick, SequentialContinuesAfterTicksInOtherModes) {
    Load({u"1", u"2", u"3"});
    Tick();
    Tick();
    option = 2;
    platform.randomValues = {0.0f, 0.5f};
    Tick();
    Tick();
    option = 3;
    Tick();
    option = 1;
    platform.calls.clear();
    Tick();
    EXPECT_EQ(platform.Sends(), (std::vector<std::string>{"3", "{Enter}"}));
}

TEST_F(ShoutTick, SequentialAtTheLargestCountGoesRoundWithoutOverflow) {
    for (int i = 1; i <= kMaxLines; ++i) state.AppendLine(i == kMaxLines ? u"last" : u"x");
    // Starts just before the last line instead of ticking through the whole list; the next tick
    // sends line kMaxLines and leaves the position equal to the count.
    state.SendPosition = kMaxLines - 1;
    Tick();
    EXPECT_EQ(platform.Sends(), (std::vector<std::string>{"last", "{Enter}"}));
    EXPECT_EQ(state.SendPosition, kMaxLines);
    platform.calls.clear();
    Tick();
    EXPECT_TRUE(platform.Sends().empty());
    EXPECT_EQ(state.SendPosition, 0);
    Tick();
    EXPECT_EQ(platform.Sends(), (std::vector<std::string>{"x", "{Enter}"}));
}

TEST_F(ShoutTick, RandomReseedsOnEveryTickBeforeItDraws) {
    Load({u"a", u"b", u"c", u"d"});
    option = 2;
    platform.randomValues = {0.5f};
    Tick();
    EXPECT_EQ(platform.calls, (std::vector<std::string>{"find Chat", "randomize", "rnd", "activate Chat",
                                                       "send c", "send {Enter}"}));
    EXPECT_EQ(state.SendPosition, 0);
}

TEST(RandomPick, UsesTheExactProductOfTheSinglePrecisionFactors) {
    struct Case {
        int lineCount;
        float r;
        int pick;
    };
    const float justBelowOne = 0.99999994f;  // the largest float below 1
    for (const Case& c : std::vector<Case>{
             {1, 0.0f, 1},
             {1, justBelowOne, 1},
             {3, justBelowOne, 3},
             {kMaxLines, justBelowOne, kMaxLines},
             {kMaxLines, 0.0f, 1},
             // 0.1f is slightly above 0.1, so 10 x 0.1f is slightly above 1.
             {10, 0.1f, 2},
             // 0.7f is slightly below 0.7: 10 x 0.7f stays below 7, though it rounds to 7 in float.
             {10, 0.7f, 7},
         }) {
        EXPECT_EQ(RandomPick(c.lineCount, c.r), c.pick) << c.lineCount << " x " << c.r;
    }
}

TEST_F(ShoutTick, SingleLineAlwaysSendsTheFirstLine) {
    Load({u"first", u"second"});
    option = 3;
    Tick();
    Tick();
    EXPECT_EQ(platform.Sends(), (std::vector<std::string>{"first", "{Enter}", "first", "{Enter}"}));
    EXPECT_EQ(state.SendPosition, 0);
}

TEST_F(ShoutTick, AMissingTargetStopsTheSendingAndTypesNothing) {
    struct Case {
        const char* name;
        std::optional<Text> title;
        std::set<Text> existing;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        // Looked up once, then the stop; the sequential mode keeps its place.
        {"the window is gone", Text(u"Chat"), {}, {"find Chat", "stop: target gone"}},
        // No lookup at all: a lookup without a name would match any window.
        {"no target picked yet", std::nullopt, {u"Chat"}, {"stop: target gone"}},
        // An empty title names no window, even when some window has none.
        {"the picked title is empty", Text(u""), {u""}, {"stop: target gone"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state = ShoutState{};
        Load({u"a"});
        state.SendPosition = 1;
        target.TargetTitle = c.title;
        platform.existingTitles = c.existing;
        platform.calls.clear();
        Tick();
        EXPECT_EQ(platform.calls, c.calls);
        EXPECT_EQ(state.SendPosition, 1);
    }
}

TEST_F(ShoutTick, FailedActivationTypesNothingKeepsSendingAndRetriesTheLine) {
    Load({u"a", u"b"});
    Tick();
    for (int mode : {1, 2, 3}) {
        option = mode;
        platform.activationWorks = false;
        platform.randomValues = {0.0f};
        platform.calls.clear();
        Tick();
        EXPECT_TRUE(platform.Sends().empty()) << "mode " << mode;
        EXPECT_FALSE(AnyStop(platform.calls)) << "mode " << mode;
    }
    EXPECT_EQ(state.SendPosition, 1);
    platform.activationWorks = true;
    option = 1;
    platform.calls.clear();
    Tick();
    EXPECT_EQ(platform.Sends(), (std::vector<std::string>{"b", "{Enter}"}));
}

// Part of the line may already be in the target, so the position moves on as after a full send,
// but Enter is withheld. Typed::Nothing differs: there the line stays due.
TEST_F(ShoutTick, LineThatDidNotGoOutWholeGetsNoEnter_AndIsNotSentAgain) {
    Load({u"a", u"b"});
    platform.typed = Typed::Broken;
    Tick();
    EXPECT_EQ(platform.Sends(), (std::vector<std::string>{"a"}));
    platform.typed = Typed::Whole;
    platform.calls.clear();
    Tick();
    EXPECT_EQ(platform.Sends(), (std::vector<std::string>{"b", "{Enter}"}));
}

TEST_F(ShoutTick, LineThatCouldNotStartCountsAsAFailedActivation) {
    Load({u"a", u"b"});
    platform.typed = Typed::Nothing;  // the clipboard was held by another program
    for (int mode : {1, 2, 3}) {
        option = mode;
        platform.randomValues = {0.0f};
        platform.calls.clear();
        Tick();
        EXPECT_EQ(platform.Sends(), (std::vector<std::string>{"a"})) << "mode " << mode;  // no Enter
        EXPECT_FALSE(AnyStop(platform.calls)) << "mode " << mode;
    }
    EXPECT_EQ(state.SendPosition, 0);  // sequential mode tries the same line again
    platform.typed = Typed::Whole;
    option = 1;
    platform.calls.clear();
    Tick();
    EXPECT_EQ(platform.Sends(), (std::vector<std::string>{"a", "{Enter}"}));
}

TEST_F(ShoutTick, RandomAndSingleLineWithNothingLoadedTouchNoWindow) {
    Load({});
    for (int mode : {2, 3}) {
        option = mode;
        platform.randomValues = {0.5f};
        platform.calls.clear();
        Tick();
        for (const auto& call : platform.calls) {
            EXPECT_EQ(call.rfind("activate", 0), std::string::npos) << "mode " << mode;
            EXPECT_EQ(call.rfind("send", 0), std::string::npos) << "mode " << mode;
        }
    }
}

TEST_F(ShoutTick, ReportsTheLineThatWentOutInEveryModeAndNoneWhenNothingDid) {
    struct Case {
        const char* name;
        int mode;
        bool activationWorks;
        Typed typed;
        std::vector<int> linesSent;  // over four ticks from line 1 on
        std::vector<std::pair<int, LineOutcome>> linesNotSent = {};
    };
    using enum LineOutcome;
    const Case cases[] = {
        {"sequential, with the empty tick", 1, true, Typed::Whole, {1, 2, 3}},
        {"random", 2, true, Typed::Whole, {1, 2, 3, 3}},
        {"single line", 3, true, Typed::Whole, {1, 1, 1, 1}},
        // The sequential mode tries the same line again.
        {"target would not come to the front", 1, false, Typed::Whole, {}, {{1, NotInFront}, {1, NotInFront}, {1, NotInFront}, {1, NotInFront}}},
        {"line broken off, no Enter", 2, true, Typed::Broken, {}, {{1, Cut}, {2, Cut}, {3, Cut}, {3, Cut}}},
        {"line could not start", 3, true, Typed::Nothing, {}, {{1, NotStarted}, {1, NotStarted}, {1, NotStarted}, {1, NotStarted}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShoutState fresh;
        state = fresh;
        Load({u"a", u"b", u"c"});
        linesSent.clear();
        linesNotSent.clear();
        option = c.mode;
        platform.activationWorks = c.activationWorks;
        platform.typed = c.typed;
        platform.randomValues = {0.0f, 0.4f, 0.7f, 0.99f};
        for (int i = 0; i < 4; ++i) Tick();
        EXPECT_EQ(linesSent, c.linesSent);
        EXPECT_EQ(linesNotSent, c.linesNotSent);
    }
}

}  // namespace
}  // namespace ulmora
