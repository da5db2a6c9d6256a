#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/shout_tick.h"
#include "tests/unit/tick_fakes.h"

namespace ulmora {
namespace {

using Calls = std::vector<std::string>;

class FakeClock : public RunClock {
public:
    // Moves only when a test changes it, so a deadline can be approached to the millisecond
    // without any real waiting.
    std::int64_t now = 1'000'000;
    std::int64_t NowMs() const override { return now; }
};

// The foreground sending's desktop, and what each tick or step said it did ("schedule" is the one
// timer of the window: asking again before it came gives one step).
class RunPlatform : public FakeForeground {
public:
    int scheduled = 0;
    TickOutcome Record(const TickOutcome& outcome) {
        for (const std::string& word : ulmora::Words(outcome)) calls.push_back(word);
        if (outcome.stepSoon) scheduled = 1;
        return outcome;
    }
};

class ShoutRunTest : public ::testing::Test {
protected:
    ShoutRunTest() { target.TargetTitle = u"Chat"; }
    void Load(std::initializer_list<const char16_t*> lines) {
        for (const char16_t* line : lines) state.AppendLine(line);
        state.ContentLoaded = true;
    }
    void Start(RunSettings settings) { run.Start(settings); }
    void Tick() {
        platform.Record(Timer1_Timer(state, target, ModeOfOption(option), run, platform.Ports()));
    }
    void Step() { platform.Record(RoundStep(state, run, platform.Ports())); }
    void LineTyped() { platform.Record(AfterLineTyped(state, run, LineOutcome::Sent, platform.Ports())); }
    bool Deadline() {
        const std::optional<TickOutcome> outcome = RunDeadline_Timer(state, run, platform.Ports());
        if (outcome) platform.Record(*outcome);
        return outcome.has_value();
    }
    // A tick and every window step it asked for, as the window's timer would run them.
    void TickRound() {
        Tick();
        RunScheduledSteps();
    }
    void RunScheduledSteps() {
        while (platform.scheduled > 0 && !platform.typing) {
            --platform.scheduled;
            Step();
        }
    }
    bool Stopped() const { return AnyStop(platform.calls); }

    FakeClock clock;
    ShoutRun run{&clock};
    ShoutState state;
    ScanWindow target;
    RunPlatform platform;
    int option = 1;  // the option button selected
};

// ---- every value 0 --------------------------------------------------------------------------

TEST_F(ShoutRunTest, WithEverySettingAtZeroARunMakesExactlyThePlainTicksCalls) {
    struct Scenario {
        const char* name;
        int option;
        bool activationWorks;
        Typed typed;
        bool targetThere;
    };
    const Scenario scenarios[] = {
        {"sequential", 1, true, Typed::Whole, true},      {"random", 2, true, Typed::Whole, true},
        {"single line", 3, true, Typed::Whole, true},     {"not in front", 1, false, Typed::Whole, true},
        {"broken off", 2, true, Typed::Broken, true},     {"clipboard busy", 1, true, Typed::Nothing, true},
        {"target gone", 1, true, Typed::Whole, false},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        // The same eight ticks (a sequential round of three lines has its empty tick) through the
        // plain tick and through a started run with every setting at 0.
        auto ticks = [&](bool withRun) {
            ShoutState fresh;
            for (const char16_t* line : {u"a", u"", u"c"}) fresh.AppendLine(line);
            fresh.ContentLoaded = true;
            FakeClock c;
            ShoutRun r{&c};
            r.Start(RunSettings{});
            ShoutRun never;  // a run never started: the plain tick
            RunPlatform p;
            p.activationWorks = s.activationWorks;
            p.typed = s.typed;
            if (!s.targetThere) p.existingTitles.clear();
            p.randomValues = {0.0f, 0.0f, 0.5f, 0.9f, 0.1f, 0.0f, 0.7f, 0.3f};
            for (int i = 0; i < 8; ++i) {
                p.Record(Timer1_Timer(fresh, target, ModeOfOption(s.option), withRun ? r : never, p.Ports()));
            }
            return std::make_pair(p.calls, fresh.SendPosition);
        };
        const auto plain = ticks(false);
        EXPECT_EQ(ticks(true), plain);
        EXPECT_FALSE(plain.first.empty());
    }
}

// ---- counting lines ---------------------------------------------------------------------------

TEST_F(ShoutRunTest, EveryLineThatWentOutCountsTheEmptyOneTooButNotTheSequentialPause) {
    Load({u"a", u"", u"c"});
    Start(RunSettings{.StopAfterLines = 4});
    for (int i = 0; i < 4; ++i) Tick();  // a, the empty line, c, the pause
    EXPECT_EQ(run.LinesSent(), 3u);
    EXPECT_FALSE(Stopped());
    platform.calls.clear();
    Tick();
    EXPECT_EQ(platform.calls, (Calls{"find Chat", "activate Chat", "send a", "send {Enter}", "sent 1", "stop: lines 4"}));
    EXPECT_EQ(run.LinesSent(), 4u);
    EXPECT_FALSE(run.Running());
}

TEST_F(ShoutRunTest, ALineThatDidNotGoOutIsNotCounted) {
    struct Case {
        const char* name;
        bool activationWorks;
        Typed typed;
    };
    for (const Case& c : {Case{"target not in front", false, Typed::Whole},
                          Case{"cut short, no Enter", true, Typed::Broken},
                          Case{"clipboard busy", true, Typed::Nothing}}) {
        SCOPED_TRACE(c.name);
        for (int option : {1, 2, 3}) {
            ShoutState fresh;
            state = fresh;
            Load({u"a", u"b"});
            Start(RunSettings{.StopAfterLines = 1});
            option = option;
            platform.activationWorks = c.activationWorks;
            platform.typed = c.typed;
            platform.calls.clear();
            for (int i = 0; i < 3; ++i) Tick();
            EXPECT_EQ(run.LinesSent(), 0u) << "mode " << option;
            EXPECT_FALSE(Stopped()) << "mode " << option;
        }
    }
}

TEST_F(ShoutRunTest, TheCountStartsAgainWhenTheBoxIsTickedAgain) {
    Load({u"a"});
    option = 3;
    Start(RunSettings{.StopAfterLines = 2});
    Tick();
    run.Stop();  // the user unticked the box
    Start(RunSettings{.StopAfterLines = 2});
    Tick();
    EXPECT_EQ(run.LinesSent(), 1u);
    EXPECT_FALSE(Stopped());
    Tick();
    EXPECT_TRUE(Stopped());
}

TEST_F(ShoutRunTest, ALineTypedInPiecesIsCountedWhenItWentOutAndTheStopWaitsForItsEnd) {
    Load({u"long line"});
    option = 3;
    platform.typeInPieces = true;
    Start(RunSettings{.StopAfterLines = 1});
    Tick();
    EXPECT_FALSE(Stopped()) << "the stop would cut the line still being typed";
    platform.typing = false;
    LineTyped();
    EXPECT_EQ(platform.calls.back(), "stop: lines 1");
}

// A line typed in pieces that ended short: cut (the target left the front) or typed whole but not
// read by the target in time. Either is told apart in its outcome, not counted, and the sending goes on.
class LineEndedShortTest : public ShoutRunTest, public ::testing::WithParamInterface<LineOutcome> {};

TEST_P(LineEndedShortTest, IsNotCountedAndTheNextTickSendsTheNextLine) {
    Load({u"long line", u"next"});
    platform.typeInPieces = true;
    Start(RunSettings{.StopAfterLines = 1});
    Tick();
    platform.typing = false;
    const TickOutcome ended = platform.Record(AfterLineTyped(state, run, GetParam(), platform.Ports()));
    ASSERT_TRUE(ended.notSent);
    EXPECT_EQ(ended.notSent->line, 1);
    EXPECT_EQ(ended.notSent->why, GetParam());
    EXPECT_FALSE(ended.sent);
    EXPECT_EQ(run.LinesSent(), 0u);
    EXPECT_FALSE(Stopped());
    platform.typeInPieces = false;
    Tick();
    EXPECT_EQ(platform.Lines(), (Calls{"long line", "next"}));
    EXPECT_EQ(run.LinesSent(), 1u);
    EXPECT_EQ(platform.calls.back(), "stop: lines 1");
}

INSTANTIATE_TEST_SUITE_P(CutOrNotReadInTime, LineEndedShortTest,
                         ::testing::Values(LineOutcome::Cut, LineOutcome::NotTaken),
                         [](const ::testing::TestParamInfo<LineOutcome>& info) {
                             return std::string(info.param == LineOutcome::Cut ? "Cut" : "NotTaken");
                         });

TEST_F(ShoutRunTest, ADeliveryThatGivesUpStopsTheRunMidRound_WithoutCountingItsLineOrTypingIntoTheRest) {
    Load({u"long line", u"next"});
    platform.windows = {11, 12};
    platform.typeInPieces = true;
    Start(RunSettings{.AllWindows = true});
    Tick();
    platform.typing = false;
    // The line was cut (the target left its paste unread), and the sending gives up on the target.
    platform.Record(AfterLineTyped(state, run, LineOutcome::Cut, platform.Ports()));
    platform.Record(DeliveryGaveUp(state, run, StopReason::TargetTakesNoPaste));
    EXPECT_EQ(platform.calls.back(), "stop: no paste");
    EXPECT_FALSE(run.Running());
    EXPECT_EQ(run.Round(), nullptr) << "the window left in the round gets nothing";
    EXPECT_EQ(run.LinesSent(), 0u);
    RunScheduledSteps();
    EXPECT_EQ(platform.Lines(), (Calls{"#11:long line"}));
}

// ---- the minutes deadline ---------------------------------------------------------------------

TEST_F(ShoutRunTest, TheDeadlineStopsTheSendingOnItsOwnTimerAndNoTickSendsPastIt) {
    Load({u"a"});
    option = 3;
    Start(RunSettings{.StopAfterMinutes = 2});
    EXPECT_EQ(run.TimeLeft(), 120'000);
    clock.now += 119'999;
    EXPECT_FALSE(Deadline()) << "a timer that came early is set again";
    EXPECT_EQ(run.TimeLeft(), 1);
    Tick();
    EXPECT_EQ(platform.Lines(), (Calls{"a"}));
    clock.now += 1;
    platform.calls.clear();
    EXPECT_TRUE(Deadline());
    EXPECT_EQ(platform.calls, (Calls{"stop: minutes 2"}));

    // A tick that comes first, before the window's timer, stops without typing.
    Start(RunSettings{.StopAfterMinutes = 1});
    clock.now += 60'000;
    platform.calls.clear();
    Tick();
    EXPECT_EQ(platform.calls, (Calls{"stop: minutes 1"}));
    EXPECT_FALSE(Deadline()) << "no deadline once stopped";
}

TEST_F(ShoutRunTest, ALineBeingTypedAtTheDeadlineFinishesFirst) {
    Load({u"long line"});
    option = 3;
    platform.typeInPieces = true;
    Start(RunSettings{.StopAfterMinutes = 1});
    Tick();
    clock.now += 60'000;
    platform.calls.clear();
    EXPECT_TRUE(Deadline());
    Tick();  // a tick while the line is still typed neither types nor stops
    EXPECT_TRUE(platform.calls.empty()) << platform.calls.front();
    platform.typing = false;
    LineTyped();  // it counts once its Enter is out, and then the run ends
    EXPECT_EQ(platform.calls, (Calls{"sent 1", "stop: minutes 1"}));
}

// ---- the schedule's stop time ----------------------------------------------------------------

TEST_F(ShoutRunTest, TheStopTimeLetsTheLineBeingTypedFinishAndNoTickSendsPastIt) {
    Load({u"long line"});
    option = 3;
    platform.typeInPieces = true;
    Start(RunSettings{});
    Tick();
    platform.calls.clear();
    platform.Record(RunStopTime(state, run, platform.Ports()));
    Tick();
    EXPECT_TRUE(platform.calls.empty()) << platform.calls.front();
    platform.typing = false;
    LineTyped();
    EXPECT_EQ(platform.calls, (Calls{"sent 1", "stop: stop time"}));

    // Nothing on its way: it stops at once; a run still waiting for its start stops as well.
    platform.typeInPieces = false;
    for (const bool running : {true, false}) {
        if (running) Start(RunSettings{});
        platform.calls.clear();
        platform.Record(RunStopTime(state, run, platform.Ports()));
        EXPECT_EQ(platform.calls, (Calls{"stop: stop time"})) << running;
        EXPECT_FALSE(run.Running());
    }
}

TEST_F(ShoutRunTest, TheStopThatComesFirstKeepsItsReason) {
    Load({u"a"});
    option = 3;
    platform.typeInPieces = true;
    Start(RunSettings{.StopAfterLines = 1});
    Tick();
    // The stop time comes while the line is typed; the line limit, reached once it is out, comes later.
    platform.Record(RunStopTime(state, run, platform.Ports()));
    platform.typing = false;
    platform.calls.clear();
    LineTyped();
    EXPECT_EQ(platform.calls, (Calls{"sent 1", "stop: stop time"}));

    Start(RunSettings{.StopAfterMinutes = 1});
    clock.now += 60'000;
    run.CheckDeadline();
    platform.calls.clear();
    platform.Record(RunStopTime(state, run, platform.Ports()));
    EXPECT_EQ(platform.calls, (Calls{"stop: minutes 1"}));
}

TEST_F(ShoutRunTest, WithoutMinutesThereIsNoDeadline) {
    Start(RunSettings{.StopAfterLines = 5});
    // No limit is nullopt and not 0, which would look like a deadline due now. Two weeks on the
    // clock, twice the longest limit, change nothing.
    EXPECT_EQ(run.TimeLeft(), std::nullopt);
    clock.now += 10'080LL * 60'000 * 2;
    EXPECT_FALSE(run.CheckDeadline());
    EXPECT_EQ(run.EndDue(), RunEnd::None);
}

TEST_F(ShoutRunTest, TheLongestDeadlineIsAWeek) {
    Start(RunSettings{.StopAfterMinutes = 10'080});
    // 10,080 minutes times 60,000 ms, which still fits a signed 32-bit number.
    EXPECT_EQ(run.TimeLeft(), 604'800'000);
}

// ---- no repeat --------------------------------------------------------------------------------

TEST(RandomPickAvoiding, NeverPicksTheTextSentLastWhileAnotherTextIsThere) {
    struct Case {
        const char* name;
        std::vector<const char16_t*> lines;
        const char16_t* last;
        std::vector<int> allowed;  // the lines a pick may give
    };
    const Case cases[] = {
        {"three texts", {u"a", u"b", u"c"}, u"a", {2, 3}},
        {"the last text twice", {u"a", u"b", u"a", u"c"}, u"a", {2, 4}},
        {"two texts, one twice", {u"x", u"y", u"y"}, u"y", {1}},
        {"last text no longer loaded", {u"a", u"b"}, u"z", {1, 2}},
        {"one text", {u"a"}, u"a", {1}},
        {"one text twice", {u"a", u"a"}, u"a", {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShoutState state;
        for (const char16_t* line : c.lines) state.AppendLine(line);
        // r over the whole range: every allowed line comes equally often (to one draw), no other.
        std::map<int, int> picks;
        const int draws = 6000;
        // Sweeps r evenly from 0 up to just under 1. With 6000 draws and two allowed lines each
        // should come 3000 times; the tolerance of 1 leaves room for float rounding at the border
        // between them.
        for (int i = 0; i < draws; ++i) ++picks[RandomPickAvoiding(state, Text(c.last), static_cast<float>(i) / draws)];
        std::vector<int> picked;
        for (const auto& [line, count] : picks) {
            picked.push_back(line);
            EXPECT_NEAR(count, draws / static_cast<int>(c.allowed.size()), 1) << "line " << line;
        }
        // The map is sorted by line number, so the picked lines can be compared with the ascending
        // list directly.
        EXPECT_EQ(picked, c.allowed);
    }
}

TEST(RandomPickAvoiding, WithNothingSentYetItIsThePlainPick) {
    ShoutState state;
    for (const char16_t* line : {u"a", u"b", u"c"}) state.AppendLine(line);
    for (float r : {0.0f, 0.3f, 0.34f, 0.67f, 0.99999994f}) EXPECT_EQ(RandomPickAvoiding(state, std::nullopt, r), RandomPick(3, r));
}

TEST_F(ShoutRunTest, NoRepeatInTheRandomModeSkipsTheTextSentLastAndOnlyThen) {
    Load({u"a", u"b", u"a"});
    option = 2;
    // 0.0 picks line 1 ("a") plainly; 0.99 picks line 3 ("a") plainly.
    platform.randomValues = {0.0f, 0.0f, 0.99f};
    Start(RunSettings{.NoRepeat = true});
    TickRound();
    TickRound();
    TickRound();
    EXPECT_EQ(platform.Lines(), (Calls{"a", "b", "a"}));
    // Without the setting the same draws repeat "a".
    platform.calls.clear();
    platform.randomValues = {0.0f, 0.0f};
    Start(RunSettings{});
    Tick();
    Tick();
    EXPECT_EQ(platform.Lines(), (Calls{"a", "a"}));
}

TEST_F(ShoutRunTest, NoRepeatRemembersTheTextThatWentOutNotOneThatFailed) {
    Load({u"a", u"b"});
    option = 2;
    Start(RunSettings{.NoRepeat = true});
    platform.randomValues = {0.0f};
    Tick();  // "a" goes out
    platform.activationWorks = false;
    platform.randomValues = {0.0f};
    Tick();  // "b" is picked but does not go out
    platform.activationWorks = true;
    platform.calls.clear();
    platform.randomValues = {0.0f};
    Tick();
    EXPECT_EQ(platform.Lines(), (Calls{"b"}));
}

// ---- every window with the title ----------------------------------------------------------------

TEST(ArrangeWindows, KeepsTheOrderOfTheRunDropsWindowsGoneAndAppendsNewOnes) {
    ShoutRun run;
    run.Start(RunSettings{.AllWindows = true});
    // Each activation changes the z-order, so following the listing as it comes would shuffle the
    // windows from line to line. The run keeps its own order: 7 and 3 hold their places below
    // although the listing changes, and 9 goes to the end.
    EXPECT_EQ(run.ArrangeWindows({7, 3}), (std::vector<WindowId>{7, 3}));
    EXPECT_EQ(run.ArrangeWindows({3, 9, 7}), (std::vector<WindowId>{7, 3, 9}));  // z-order changed
    EXPECT_EQ(run.ArrangeWindows({9, 3}), (std::vector<WindowId>{3, 9}));
    EXPECT_EQ(run.ArrangeWindows({7, 9, 3}), (std::vector<WindowId>{3, 9, 7}));  // 7 came back: new
    run.Start(RunSettings{.AllWindows = true});
    EXPECT_EQ(run.ArrangeWindows({9, 3}), (std::vector<WindowId>{9, 3})) << "a new run starts afresh";
}

TEST_F(ShoutRunTest, EachTickTypesItsLineIntoEveryWindowOneStepAtATime) {
    Load({u"a", u"b"});
    platform.windows = {11, 12, 13};
    Start(RunSettings{.AllWindows = true});
    Tick();
    // The first window at the tick, each next one on a step of its own.
    EXPECT_EQ(platform.calls, (Calls{"find Chat", "list Chat", "activate #11 Chat", "send a", "send {Enter}", "sent 1",
                                     "schedule"}));
    RunScheduledSteps();
    platform.windows = {13, 14, 11, 12};  // z-order changes as each comes to the front; 14 is new
    TickRound();
    EXPECT_EQ(platform.Lines(), (Calls{"#11:a", "#12:a", "#13:a", "#11:b", "#12:b", "#13:b", "#14:b"}));
    EXPECT_EQ(run.LinesSent(), 2u) << "a line counts once, however many windows got it";
    EXPECT_EQ(state.SendPosition, 2) << "the line advances once per tick";
}

TEST_F(ShoutRunTest, AWindowThatWillNotComeToTheFrontIsSkippedOnThatTick) {
    Load({u"a", u"b"});
    platform.windows = {11, 12, 13};
    platform.staysBehind = {12};
    Start(RunSettings{.AllWindows = true});
    TickRound();
    platform.staysBehind = {};
    TickRound();
    EXPECT_EQ(platform.Lines(), (Calls{"#11:a", "#13:a", "#11:b", "#12:b", "#13:b"}));
}

TEST_F(ShoutRunTest, AWindowRunningAsAdministratorStopsTheRoundBeforeItIsActivated) {
    Load({u"a", u"b"});
    platform.windows = {11, 12, 13};
    platform.elevated = {12};
    Start(RunSettings{.AllWindows = true});
    TickRound();
    EXPECT_EQ(platform.Lines(), (Calls{"#11:a"}));
    const Calls stop = {"stop: elevated"};
    EXPECT_TRUE(std::search(platform.calls.begin(), platform.calls.end(), stop.begin(), stop.end()) != platform.calls.end());
    EXPECT_EQ(std::find(platform.calls.begin(), platform.calls.end(), "activate #12 Chat"), platform.calls.end());
    EXPECT_FALSE(run.Running());
    EXPECT_EQ(run.Round(), nullptr);
}

TEST_F(ShoutRunTest, ASequentialLineThatReachedNoWindowIsTriedAgain) {
    Load({u"a", u"b"});
    platform.windows = {11, 12};
    platform.staysBehind = {11, 12};
    Start(RunSettings{.AllWindows = true});
    TickRound();
    EXPECT_EQ(state.SendPosition, 0);
    EXPECT_EQ(run.LinesSent(), 0u);
    platform.staysBehind = {11};
    TickRound();
    EXPECT_EQ(platform.Lines(), (Calls{"#12:a"}));
    EXPECT_EQ(state.SendPosition, 1);
    EXPECT_EQ(run.LinesSent(), 1u);
}

TEST_F(ShoutRunTest, TheAutomaticStopComesOnlyWhenNoWindowWithTheTitleIsLeft) {
    Load({u"a"});
    option = 3;
    platform.windows = {11, 12};
    Start(RunSettings{.AllWindows = true});
    TickRound();
    platform.windows = {12};  // one closed
    TickRound();
    EXPECT_FALSE(Stopped());
    platform.windows = {};
    platform.existingTitles.clear();
    platform.calls.clear();
    TickRound();
    EXPECT_EQ(platform.calls, (Calls{"find Chat", "stop: target gone"}));
    EXPECT_EQ(platform.Lines(), Calls{});
}

TEST_F(ShoutRunTest, AStopBetweenTwoWindowsTypesIntoNoFurtherWindow) {
    Load({u"a"});
    option = 3;
    platform.windows = {11, 12};
    Start(RunSettings{.AllWindows = true});
    Tick();
    run.Stop();  // F10 or a click, handled before the scheduled step
    RunScheduledSteps();
    EXPECT_EQ(platform.Lines(), (Calls{"#11:a"}));
}

TEST_F(ShoutRunTest, ATickWhileTheRoundStillGoesTypesNothingAndOnlyKeepsTheRoundGoing) {
    Load({u"a", u"b"});
    platform.windows = {11, 12};
    Start(RunSettings{.AllWindows = true});
    Tick();
    platform.calls.clear();
    Tick();
    EXPECT_EQ(platform.calls, (Calls{"schedule"}));
    RunScheduledSteps();
    EXPECT_EQ(platform.Lines(), (Calls{"#12:a"}));
    EXPECT_EQ(state.SendPosition, 1);

    // While the line is still typed the tick does not even do that.
    platform.typeInPieces = true;
    Tick();
    platform.calls.clear();
    Tick();
    EXPECT_TRUE(platform.calls.empty());
}

TEST_F(ShoutRunTest, TheNextWindowWaitsUntilALineTypedInPiecesHasEnded) {
    Load({u"long"});
    option = 3;
    platform.windows = {11, 12};
    platform.typeInPieces = true;
    Start(RunSettings{.AllWindows = true});
    Tick();
    EXPECT_EQ(platform.scheduled, 0);
    EXPECT_EQ(platform.Lines(), (Calls{"#11:long"}));
    platform.typing = false;
    LineTyped();
    RunScheduledSteps();
    EXPECT_EQ(platform.Lines(), (Calls{"#11:long", "#12:long"}));
    platform.typing = false;
    LineTyped();
    RunScheduledSteps();
    EXPECT_EQ(run.Round(), nullptr);
}

TEST_F(ShoutRunTest, TheLastCountedLineReachesEveryWindowBeforeTheStop) {
    Load({u"a", u"b"});
    platform.windows = {11, 12};
    Start(RunSettings{.StopAfterLines = 2, .AllWindows = true});
    TickRound();
    TickRound();
    EXPECT_EQ(platform.Lines(), (Calls{"#11:a", "#12:a", "#11:b", "#12:b"}));
    EXPECT_EQ(platform.calls.back(), "stop: lines 2");
}

TEST_F(ShoutRunTest, AtTheDeadlineTheWindowsStillWaitingGetNothing) {
    Load({u"a"});
    option = 3;
    platform.windows = {11, 12, 13};
    Start(RunSettings{.StopAfterMinutes = 1, .AllWindows = true});
    Tick();
    clock.now += 60'000;
    EXPECT_TRUE(Deadline());
    RunScheduledSteps();
    EXPECT_EQ(platform.Lines(), (Calls{"#11:a"}));
    EXPECT_EQ(platform.calls.back(), "stop: minutes 1");
}

// ---- a line that waits for the keyboard ------------------------------------------------------

TEST_F(ShoutRunTest, ALineThatWaitsKeepsItsPlaceAndGoesWhenTheKeyboardIsStill) {
    Load({u"a", u"b"});
    Start(RunSettings{});
    platform.keyboardWaitMs = 2'000;
    TickRound();
    EXPECT_TRUE(platform.Lines().empty());
    EXPECT_EQ(state.SendPosition, 1) << "the sequential mode keeps the place of the waiting line";
    ASSERT_NE(run.Round(), nullptr);
    EXPECT_TRUE(run.HoldingLine());

    TickRound();  // a tick while the line waits adds nothing
    TickRound();
    EXPECT_TRUE(platform.Lines().empty());
    EXPECT_EQ(state.SendPosition, 1);

    platform.keyboardWaitMs = 0;  // the sending says the line may go
    Step();
    RunScheduledSteps();
    EXPECT_EQ(platform.Lines(), (Calls{"a"}));
    EXPECT_FALSE(run.HoldingLine());
    EXPECT_EQ(run.LinesSent(), 1u);
    EXPECT_EQ(run.Round(), nullptr);
    TickRound();
    EXPECT_EQ(platform.Lines(), (Calls{"a", "b"}));
}

TEST_F(ShoutRunTest, AHeldLineSaysUntilWhenWhenTheKeyboardIsWhatItWaitsFor) {
    struct Case {
        const char* name;
        std::int64_t keyboardWaitMs;
        bool turnFree;
        std::optional<std::int64_t> forMs;
    };
    const Case cases[] = {
        {"the person at the keyboard", 2'500, true, 2'500},
        {"another Ulmora's turn", 0, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShoutState lines;
        lines.AppendLine(u"a");
        lines.ContentLoaded = true;
        ShoutRun held{&clock};
        held.Start(RunSettings{});
        platform.keyboardWaitMs = c.keyboardWaitMs;
        platform.turnFree = c.turnFree;
        TickOutcome outcome = Timer1_Timer(lines, target, ShoutMode::Sequential, held, platform.Ports());
        ASSERT_TRUE(outcome.held);
        EXPECT_EQ(outcome.held->why, HoldReason::Waiting);
        EXPECT_EQ(outcome.held->forMs, c.forMs);
        ASSERT_TRUE(held.HoldingLine());
        EXPECT_EQ(held.HeldUntil(), c.forMs ? std::optional<std::int64_t>(clock.now + *c.forMs) : std::nullopt);

        // Still waiting when the sending asks again: the time is the new one.
        clock.now += 1'000;
        if (c.forMs) platform.keyboardWaitMs = 800;
        outcome = RoundStep(lines, held, platform.Ports());
        ASSERT_TRUE(outcome.held);
        EXPECT_EQ(held.HeldUntil(), c.forMs ? std::optional<std::int64_t>(clock.now + 800) : std::nullopt);

        platform.keyboardWaitMs = 0;
        platform.turnFree = true;
        outcome = RoundStep(lines, held, platform.Ports());
        EXPECT_FALSE(outcome.held);
        EXPECT_FALSE(held.HeldUntil()) << "the line went";
    }
}

TEST_F(ShoutRunTest, TheDeadlineEndsTheRunWhileALineWaitsAndTheLineIsNotCountedAsSent) {
    Load({u"a", u"b"});
    Start(RunSettings{.StopAfterMinutes = 1});
    platform.keyboardWaitMs = 5'000;
    TickRound();
    clock.now += 60'000;
    platform.calls.clear();
    EXPECT_TRUE(Deadline()) << "on time, not after the wait";
    EXPECT_EQ(platform.calls, (Calls{"stop: minutes 1"}));
    EXPECT_EQ(state.SendPosition, 0) << "the line that never went is the next one again";
    EXPECT_EQ(run.LinesSent(), 0u);
}

TEST_F(ShoutRunTest, AWindowOfARoundWaitsAndTheRoundGoesOnFromIt) {
    Load({u"a"});
    option = 3;
    platform.windows = {11, 12};
    Start(RunSettings{.AllWindows = true});
    Tick();  // the first window gets the line at once
    platform.keyboardWaitMs = 1'000;
    RunScheduledSteps();
    EXPECT_EQ(platform.Lines(), (Calls{"#11:a"}));
    ASSERT_NE(run.Round(), nullptr);
    EXPECT_TRUE(run.HoldingLine()) << "a window of a round waits too";
    platform.keyboardWaitMs = 0;
    Step();
    RunScheduledSteps();
    EXPECT_EQ(platform.Lines(), (Calls{"#11:a", "#12:a"}));
    EXPECT_EQ(run.Round(), nullptr);
    EXPECT_EQ(run.LinesSent(), 1u);
}

// ---- a line longer than a message may be ------------------------------------------------------

RunSettings MessagesOf(std::uint32_t most, RunSettings settings = {}) {
    settings.format.MaxLength = most;
    return settings;
}

TEST_F(ShoutRunTest, ALongLineGoesOutOneMessagePerTickAndCountsOnceWithItsLast) {
    Load({u"abcdefghij", u"xy"});
    Start(MessagesOf(4, RunSettings{.StopAfterLines = 2}));
    for (int i = 0; i < 4; ++i) Tick();
    EXPECT_EQ(platform.Sends(), (Calls{"abcd", "{Enter}", "efgh", "{Enter}", "ij", "{Enter}", "xy", "{Enter}"}));
    const auto said = [&](const std::string& word) {
        return std::count(platform.calls.begin(), platform.calls.end(), word);
    };
    EXPECT_EQ(said("message 1 1/3") + said("message 1 2/3") + said("message 1 3/3"), 3);
    EXPECT_EQ(said("sent 1"), 1) << "the list's selection and the count take the line once";
    EXPECT_EQ(said("message 2 1/1"), 0) << "a line that fits goes as before";
    EXPECT_EQ(platform.calls.back(), "stop: lines 2") << "the limit counted lines, not messages";
    EXPECT_EQ(state.SendPosition, 2);
}

TEST_F(ShoutRunTest, TheMessagesOfALineGoOnWhateverTheModeAndTheNextLineFollowsTheLast) {
    Load({u"one", u"abcdefgh", u"tri"});
    Start(MessagesOf(4));
    Tick();
    Tick();  // line 2's first message
    option = 2;
    platform.randomValues = {0.0f};
    Tick();  // its second, though the random mode would pick line 1
    option = 1;
    Tick();
    EXPECT_EQ(platform.Lines(), (Calls{"one", "abcd", "efgh", "tri"}));
    EXPECT_EQ(platform.randomValues.size(), 1u) << "no line was picked while the line went on";
    // The single-line mode sends all of the first line each time round.
    state = ShoutState{};
    Load({u"abcdefgh"});
    option = 3;
    platform.calls.clear();
    for (int i = 0; i < 4; ++i) Tick();
    EXPECT_EQ(platform.Lines(), (Calls{"abcd", "efgh", "abcd", "efgh"}));
}

TEST_F(ShoutRunTest, AStopBetweenTwoMessagesEndsTheLineThere) {
    Load({u"abcdefghij", u"xy"});
    Start(MessagesOf(4, RunSettings{.StopAfterMinutes = 1}));
    Tick();
    clock.now += 60'000;
    EXPECT_TRUE(Deadline());
    EXPECT_EQ(platform.calls.back(), "stop: minutes 1");
    EXPECT_EQ(run.LinesSent(), 0u);
    // Ticked again: the next line, not the rest of the one stopped.
    Start(MessagesOf(4));
    Tick();
    Tick();  // the sequential pause
    Tick();
    run.Stop();  // the box unticked, or F10
    Start(MessagesOf(4));
    Tick();
    EXPECT_EQ(platform.Lines(), (Calls{"abcd", "xy", "abcd", "xy"}));
}

TEST_F(ShoutRunTest, AMessageThatReachedNoWindowGoesAgainAndABrokenOneEndsItsLine) {
    Load({u"abcdefghij", u"xy"});
    Start(MessagesOf(4));
    Tick();
    platform.activationWorks = false;
    Tick();
    platform.activationWorks = true;
    Tick();
    EXPECT_EQ(platform.Lines(), (Calls{"abcd", "efgh"})) << "the second message, once the window came";
    EXPECT_EQ(state.SendPosition, 1);

    platform.typed = Typed::Broken;  // the target lost the front part way through
    Tick();
    platform.typed = Typed::Whole;
    Tick();
    EXPECT_EQ(platform.Lines(), (Calls{"abcd", "efgh", "ij", "xy"}));
    EXPECT_EQ(run.LinesSent(), 1u);

    // A first message that reached nothing: the line is tried again from its start.
    platform.calls.clear();
    Tick();  // the sequential pause
    platform.activationWorks = false;
    Tick();
    EXPECT_EQ(state.SendPosition, 0);
    platform.activationWorks = true;
    Tick();
    Tick();
    EXPECT_EQ(platform.Lines(), (Calls{"abcd", "efgh"}));
}

TEST_F(ShoutRunTest, EachMessageGoesToEveryWindowOfTheTitleAndTheLineCountsOnce) {
    Load({u"abcdefgh"});
    option = 3;
    platform.windows = {11, 12};
    Start(MessagesOf(4, RunSettings{.AllWindows = true}));
    TickRound();
    TickRound();
    EXPECT_EQ(platform.Lines(), (Calls{"#11:abcd", "#12:abcd", "#11:efgh", "#12:efgh"}));
    EXPECT_EQ(run.LinesSent(), 1u);
    EXPECT_EQ(std::count(platform.calls.begin(), platform.calls.end(), "message 1 2/2"), 2) << "one per window";
}

TEST_F(ShoutRunTest, AMessageTypedInPiecesCountsWhenItsEnterIsOut) {
    Load({u"abcdefgh"});
    option = 3;
    platform.typeInPieces = true;
    Start(MessagesOf(4));
    Tick();
    platform.typing = false;
    const TickOutcome first = AfterLineTyped(state, run, LineOutcome::Sent, platform.Ports());
    ASSERT_TRUE(first.message);
    EXPECT_EQ(first.message->part, (MessagePart{1, 2}));
    EXPECT_EQ(first.message->keys, u"abcd");
    EXPECT_FALSE(first.sent);
    Tick();
    platform.typing = false;
    const TickOutcome last = AfterLineTyped(state, run, LineOutcome::Sent, platform.Ports());
    ASSERT_TRUE(last.message && last.sent);
    EXPECT_EQ(last.message->part, (MessagePart{2, 2}));
    EXPECT_EQ(run.LinesSent(), 1u);
}

}  // namespace
}  // namespace ulmora
