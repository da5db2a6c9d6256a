#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/line_now.h"
#include "tests/unit/tick_fakes.h"

namespace ulmora {
namespace {

using Calls = std::vector<std::string>;

// Public: the table of refusals sets the fixture up case by case.
class LineNowTest : public ::testing::Test {
public:
    LineNowTest() {
        target.TargetTitle = u"Chat";
        Load({u"a", u"b", u"c"});
    }
    void Load(std::initializer_list<const char16_t*> lines) {
        for (const char16_t* line : lines) state.AppendLine(line);
        state.ContentLoaded = true;
    }
    LineNow Now(ShoutMode mode = ShoutMode::Sequential) {
        return SendLineNow(state, target, mode, run, settings, platform.Ports());
    }
    TickOutcome Tick() { return Timer1_Timer(state, target, ShoutMode::Sequential, run, platform.Ports()); }

    ShoutRun run;
    ShoutState state;
    ScanWindow target;
    RunSettings settings;  // the window's
    FakeForeground platform;
};

TEST_F(LineNowTest, WhileStopped_ShouldSendTheNextLineOnARunOfItsOwnThatEndsWithTheLine) {
    state.SendPosition = 1;
    settings.StopAfterLines = 1;  // a limit of the window's settings ends no line sent now
    const LineNow now = Now();
    EXPECT_EQ(now.refused, LineNowRefusal::None);
    EXPECT_TRUE(now.ownRun);
    ASSERT_TRUE(now.outcome.sent);
    EXPECT_EQ(now.outcome.sent->line, 2);
    EXPECT_FALSE(now.outcome.stopped);
    EXPECT_EQ(platform.Lines(), (Calls{"b"}));
    EXPECT_EQ(state.SendPosition, 2) << "the sequential position moves as after a tick";
    EXPECT_FALSE(run.Running()) << "the run of its own is over with the line";

    // After the last line the next tick would send nothing: the line now is the first one.
    state.SendPosition = 3;
    EXPECT_EQ(Now().outcome.sent->line, 1);
    EXPECT_EQ(state.SendPosition, 1);
    EXPECT_EQ(Now(ShoutMode::Single).outcome.sent->line, 1);
    EXPECT_EQ(platform.Lines(), (Calls{"b", "a", "a"}));
}

TEST_F(LineNowTest, NoLinesNoTargetOrALineOnItsWay_ShouldSendNothingAndSayWhy) {
    struct Case {
        const char* name;
        std::function<void(LineNowTest&)> setUp;
        LineNowRefusal refused;
    };
    const Case cases[] = {
        {"no lines", [](LineNowTest& t) { t.state = ShoutState{}; }, LineNowRefusal::NoLines},
        {"every line removed", [](LineNowTest& t) { t.state = ShoutState{}; t.state.ContentLoaded = true; },
         LineNowRefusal::NoLines},
        {"no target", [](LineNowTest& t) { t.target.TargetTitle.reset(); }, LineNowRefusal::NoTarget},
        {"a window without a title", [](LineNowTest& t) { t.target.TargetTitle = u""; }, LineNowRefusal::NoTarget},
        {"a line being typed in pieces",
         [](LineNowTest& t) {
             t.run.Start(RunSettings{});
             t.platform.typeInPieces = true;
             t.Tick();
         },
         LineNowRefusal::LineOnItsWay},
        {"a line waiting for the person at the keyboard",
         [](LineNowTest& t) {
             t.run.Start(RunSettings{});
             t.platform.keyboardWaitMs = 2'000;
             t.Tick();
         },
         LineNowRefusal::LineOnItsWay},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineNowTest& t = *this;
        t.state = ShoutState{};
        t.Load({u"a", u"b"});
        t.target.TargetTitle = u"Chat";
        t.run.Stop();
        t.platform.typeInPieces = false;
        t.platform.typing = false;
        t.platform.keyboardWaitMs = 0;
        c.setUp(t);
        const std::size_t typed = t.platform.Lines().size();
        const std::int16_t position = t.state.SendPosition;
        const LineNow now = t.Now();
        EXPECT_EQ(now.refused, c.refused);
        EXPECT_FALSE(now.outcome.sent || now.outcome.held || now.outcome.stopped);
        EXPECT_EQ(t.platform.Lines().size(), typed) << "nothing more was typed";
        EXPECT_EQ(t.state.SendPosition, position);
    }
}

TEST_F(LineNowTest, WhileSending_ShouldSendTheNextLineOfTheRunAndCountIt) {
    run.Start(RunSettings{.StopAfterLines = 3});
    Tick();
    const LineNow now = Now();
    EXPECT_FALSE(now.ownRun);
    EXPECT_TRUE(now.outcome.sent);
    EXPECT_TRUE(run.Running());
    EXPECT_EQ(run.LinesSent(), 2u);
    // The run's own limit counts it: the next tick's line is the last.
    const TickOutcome last = Tick();
    EXPECT_EQ(platform.Lines(), (Calls{"a", "b", "c"}));
    ASSERT_TRUE(last.stopped);
    EXPECT_EQ(last.stopped->reason, StopReason::Lines);
}

TEST_F(LineNowTest, ALineThatMustWaitOrGoRoundTheWindows_ShouldKeepItsOwnRunUntilItIsOver) {
    // The person is typing: the line waits with the window's settings, then goes.
    platform.keyboardWaitMs = 1'000;
    LineNow now = Now();
    EXPECT_TRUE(now.outcome.held);
    EXPECT_TRUE(run.Running());
    EXPECT_FALSE(LineNowOver(run, platform.sender));
    platform.keyboardWaitMs = 0;
    EXPECT_TRUE(RoundStep(state, run, platform.Ports()).sent);
    EXPECT_TRUE(LineNowOver(run, platform.sender));
    run.Stop();

    // Every window with the title, one step at a time.
    settings.AllWindows = true;
    platform.windows = {11, 12};
    now = Now();
    EXPECT_TRUE(now.outcome.stepSoon);
    EXPECT_FALSE(LineNowOver(run, platform.sender));
    RoundStep(state, run, platform.Ports());
    EXPECT_TRUE(LineNowOver(run, platform.sender));
    EXPECT_EQ(platform.Lines(), (Calls{"a", "#11:b", "#12:b"}));
}

TEST_F(LineNowTest, AGoneTargetWhileStopped_ShouldSendNothingAndLeaveNoRun) {
    platform.existingTitles.clear();
    const LineNow now = Now();
    EXPECT_TRUE(now.ownRun);
    ASSERT_TRUE(now.outcome.stopped);
    EXPECT_EQ(now.outcome.stopped->reason, StopReason::TargetGone);
    EXPECT_FALSE(run.Running());
    EXPECT_TRUE(platform.Lines().empty());
    EXPECT_EQ(state.SendPosition, 0);
}

}  // namespace
}  // namespace ulmora
