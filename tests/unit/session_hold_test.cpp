#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "delivery/session_hold.h"
#include "engine/shout_tick.h"
#include "tests/unit/tick_fakes.h"

namespace ulmora {
namespace {

using Calls = std::vector<std::string>;

TEST(SessionState, TheSessionIsBackOnlyWhenItIsBothUnlockedAndConnected) {
    struct Case {
        const char* name;
        std::vector<SessionChange> changes;
        bool away;
        bool lastChanged;  // what the last change returned
    };
    using C = SessionChange;
    const Case cases[] = {
        {"locked", {C::Lock}, true, true},
        {"unlocked", {C::Lock, C::Unlock}, false, true},
        {"a remote session disconnected", {C::Disconnect}, true, true},
        {"connected again", {C::Disconnect, C::Connect}, false, true},
        {"connected again to its lock screen", {C::Lock, C::Disconnect, C::Connect}, true, false},
        {"then unlocked", {C::Lock, C::Disconnect, C::Connect, C::Unlock}, false, true},
        {"locked twice", {C::Lock, C::Lock}, true, false},
        {"an unlock never locked", {C::Unlock}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionState session;
        bool changed = false;
        for (SessionChange change : c.changes) changed = session.Apply(change);
        EXPECT_EQ(session.Away(), c.away);
        EXPECT_EQ(changed, c.lastChanged);
    }
}

// The run's tick with the session's hold in front of the sending.
class SessionHoldTest : public ::testing::Test {
protected:
    SessionHoldTest() {
        target.TargetTitle = u"Chat";
        for (const char16_t* line : {u"a", u"b", u"c"}) state.AppendLine(line);
        state.ContentLoaded = true;
    }
    TickPorts Ports() { return {hold, platform.random, &platform}; }
    TickOutcome Tick() { return Timer1_Timer(state, target, ShoutMode::Sequential, run, Ports()); }
    TickOutcome Step() { return RoundStep(state, run, Ports()); }
    void Lock() { hold.Session().Apply(SessionChange::Lock); }
    void Unlock() { hold.Session().Apply(SessionChange::Unlock); }

    class Clock : public RunClock {
    public:
        std::int64_t now = 1'000'000;
        std::int64_t NowMs() const override { return now; }
    } clock;
    ShoutRun run{&clock};
    ShoutState state;
    ScanWindow target;
    FakeForeground platform;
    Delivery delivery = kDefaultDelivery;
    SessionHold hold{platform.sender, [this] { return delivery; }};
};

TEST_F(SessionHoldTest, ALockInTheMiddleOfARun_ShouldHoldTheForegroundLinesAndLetTheBackgroundOnesGo) {
    // The sending behind the hold is the same fake for each: what differs is whether the hold lets
    // the line through to it.
    struct Case {
        Delivery delivery;
        bool bringsToFront;
        Calls whileLocked;  // the lines typed by two ticks while the screen is locked
        Calls afterUnlock;
    };
    const Case cases[] = {
        {Delivery::TypeCharacters, true, {"a"}, {"a", "b"}},
        {Delivery::SimulateKeys, true, {"a"}, {"a", "b"}},
        {Delivery::Paste, true, {"a"}, {"a", "b"}},
        {Delivery::Background, false, {"a", "b", "c"}, {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Ascii(Text(StoredNameOf(c.delivery))));
        state.SendPosition = 0;
        platform.calls.clear();
        delivery = c.delivery;
        run.Start(RunSettings{});
        EXPECT_TRUE(Tick().sent);

        Lock();
        const TickOutcome held = Tick();
        Tick();  // a tick while the line is held adds nothing
        EXPECT_EQ(platform.Lines(), c.whileLocked);
        if (c.bringsToFront) {
            ASSERT_TRUE(held.held);
            EXPECT_EQ(held.held->why, HoldReason::Waiting);
            EXPECT_TRUE(run.HoldingLine());
            EXPECT_EQ(run.LinesSent(), 1u) << "a held line is not counted";
            EXPECT_EQ(state.SendPosition, 2) << "the held line keeps its place";
        }

        Unlock();
        if (c.bringsToFront) {
            EXPECT_TRUE(Step().sent) << "the held line goes at once";
        }
        EXPECT_EQ(platform.Lines(), c.afterUnlock);
        EXPECT_FALSE(run.HoldingLine());
        EXPECT_EQ(run.LinesSent(), c.afterUnlock.size());
        EXPECT_EQ(run.Round(), nullptr);
        run.Stop();
    }
}

TEST_F(SessionHoldTest, TheRunsLimitsKeepCountingWhileTheScreenIsLocked) {
    // The minutes run on: the deadline ends the run with the line still held, and it never counts.
    run.Start(RunSettings{.StopAfterMinutes = 1});
    Tick();
    Lock();
    Tick();
    clock.now += 60'000;
    const std::optional<TickOutcome> deadline = RunDeadline_Timer(state, run, Ports());
    ASSERT_TRUE(deadline && deadline->stopped);
    EXPECT_EQ(deadline->stopped->reason, StopReason::Minutes);
    EXPECT_EQ(platform.Lines(), (Calls{"a"}));
    EXPECT_EQ(run.LinesSent(), 1u) << "the held line is not counted";
    EXPECT_EQ(state.SendPosition, 1) << "the line that never went is the next one again";

    // The lines count only what went out: the second line, held over the lock, is the last one.
    Unlock();
    platform.calls.clear();
    state.SendPosition = 0;
    run.Start(RunSettings{.StopAfterLines = 2});
    Tick();
    Lock();
    EXPECT_FALSE(Tick().stopped);
    Unlock();
    const TickOutcome last = Step();
    ASSERT_TRUE(last.stopped);
    EXPECT_EQ(last.stopped->reason, StopReason::Lines);
    EXPECT_EQ(platform.Lines(), (Calls{"a", "b"}));
}

TEST_F(SessionHoldTest, ALockBetweenTwoWindowsOfARound_ShouldHoldTheNextWindowUntilTheUnlock) {
    platform.windows = {11, 12};
    run.Start(RunSettings{.AllWindows = true});
    EXPECT_TRUE(Tick().stepSoon);
    Lock();
    EXPECT_TRUE(Step().held);
    EXPECT_EQ(platform.Lines(), (Calls{"#11:a"}));
    EXPECT_TRUE(Tick().stepSoon) << "the tick only keeps the held round going";
    EXPECT_TRUE(Step().held);
    Unlock();
    Step();
    EXPECT_EQ(platform.Lines(), (Calls{"#11:a", "#12:a"}));
    EXPECT_EQ(run.Round(), nullptr);
    EXPECT_EQ(run.LinesSent(), 1u);
}

}  // namespace
}  // namespace ulmora
