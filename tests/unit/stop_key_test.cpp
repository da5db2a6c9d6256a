#include <gtest/gtest.h>

#include <vector>

#include "delivery/click_guard.h"
#include "delivery/stop_key.h"

namespace ulmora {
namespace {

constexpr unsigned kF9 = 0x78, kF10 = 0x79, kF11 = 0x7A, kLetterA = 0x41;

WatchedKey Person(unsigned vk, bool down) { return {vk, down, false}; }
WatchedKey Injected(unsigned vk, bool down) { return {vk, down, true}; }

using Phase = StopKeyFilter::Phase;

TEST(StopKeyFilter, OnlyTheF10ThePersonPressesStopsTheSending) {
    struct Case {
        WatchedKey key;
        KeyVerdict verdict;
    };
    for (const Case& c : std::vector<Case>{
             {Person(kF10, true), KeyVerdict::SwallowAndStop},
             {Injected(kF10, true), KeyVerdict::PassOn},  // typed by a program: {F10} in a line
             {Injected(kF10, false), KeyVerdict::PassOn},
             {Person(kF10, false), KeyVerdict::PassOn},   // a release whose press came before the watch
             {Person(kF9, true), KeyVerdict::PassOn},
             {Person(kF11, true), KeyVerdict::PassOn},
             {Person(kLetterA, true), KeyVerdict::PassOn},
         }) {
        StopKeyFilter filter;
        filter.Arm();
        EXPECT_EQ(filter.Decide(c.key), c.verdict)
            << "key " << c.key.virtualKey << (c.key.down ? " down" : " up") << (c.key.injected ? " injected" : "");
    }
}

TEST(StopKeyFilter, SwallowsThePressItsRepeatsAndTheRelease_StoppingOnce) {
    StopKeyFilter filter;
    filter.Arm();
    EXPECT_EQ(filter.Decide(Person(kF10, true)), KeyVerdict::SwallowAndStop);
    EXPECT_EQ(filter.Decide(Person(kF10, true)), KeyVerdict::Swallow);  // auto-repeat
    EXPECT_EQ(filter.Decide(Person(kF10, true)), KeyVerdict::Swallow);
    // Keys a program types meanwhile are left alone and do not end the held press.
    EXPECT_EQ(filter.Decide(Injected(kF10, false)), KeyVerdict::PassOn);
    EXPECT_TRUE(filter.Holding());
    EXPECT_EQ(filter.Decide(Person(kF10, false)), KeyVerdict::Swallow);
    EXPECT_FALSE(filter.Holding());
    EXPECT_EQ(filter.Decide(Person(kF10, false)), KeyVerdict::PassOn);  // nothing held any more
    // A second press while the sending has not yet stopped asks again; the window ignores it then.
    EXPECT_EQ(filter.Decide(Person(kF10, true)), KeyVerdict::SwallowAndStop);
}

TEST(StopKeyFilter, WithoutTheSendingF10BelongsToTheWindowInFront) {
    StopKeyFilter idle;
    EXPECT_EQ(idle.Decide(Person(kF10, true)), KeyVerdict::PassOn);
    EXPECT_EQ(idle.Decide(Person(kF10, false)), KeyVerdict::PassOn);

    StopKeyFilter stopped;
    stopped.Arm();
    stopped.Disarm();  // stopped by the box: no F10 held
    EXPECT_EQ(stopped.Decide(Person(kF10, true)), KeyVerdict::PassOn);
    EXPECT_EQ(stopped.Decide(Person(kF10, false)), KeyVerdict::PassOn);
}

TEST(StopKeyFilter, HookGoesAtOnceWhenNoF10IsHeld_AndIsInstalledAfreshAtTheNextStart) {
    StopKeyFilter filter;
    EXPECT_EQ(filter.CurrentPhase(), Phase::Idle);
    EXPECT_FALSE(filter.Arm()) << "the first start needs a hook";
    EXPECT_EQ(filter.CurrentPhase(), Phase::Armed);
    EXPECT_TRUE(filter.Arm()) << "a second start while running keeps the hook";
    EXPECT_FALSE(filter.TryRetire()) << "the hook may not go while the sending runs";
    filter.Disarm();
    EXPECT_EQ(filter.CurrentPhase(), Phase::Draining);
    EXPECT_TRUE(filter.TryRetire());
    EXPECT_EQ(filter.CurrentPhase(), Phase::Idle);
    EXPECT_FALSE(filter.Arm()) << "after the hook went, the next start installs one again";
}

TEST(StopKeyFilter, HookStaysAfterTheStopUntilTheF10ThatCausedItIsReleased) {
    StopKeyFilter filter;
    filter.Arm();
    ASSERT_EQ(filter.Decide(Person(kF10, true)), KeyVerdict::SwallowAndStop);
    filter.Disarm();  // the window has unticked its box
    EXPECT_FALSE(filter.TryRetire());
    EXPECT_EQ(filter.Decide(Person(kF10, true)), KeyVerdict::Swallow);  // still held: repeats swallowed
    EXPECT_EQ(filter.Decide(Person(kF10, false)), KeyVerdict::Swallow);
    EXPECT_TRUE(filter.TryRetire());
    // A fresh press after the release is the window's own again.
    EXPECT_EQ(filter.Decide(Person(kF10, true)), KeyVerdict::PassOn);
}

TEST(StopKeyFilter, StartingAgainWhileTheReleaseIsAwaitedKeepsTheHook) {
    StopKeyFilter filter;
    filter.Arm();
    ASSERT_EQ(filter.Decide(Person(kF10, true)), KeyVerdict::SwallowAndStop);
    filter.Disarm();
    EXPECT_TRUE(filter.Arm()) << "the hook still in place serves the new run";
    EXPECT_FALSE(filter.TryRetire());
    // The old press's repeats and release do not stop the new run; the next press does.
    EXPECT_EQ(filter.Decide(Person(kF10, true)), KeyVerdict::Swallow);
    EXPECT_EQ(filter.Decide(Person(kF10, false)), KeyVerdict::Swallow);
    EXPECT_EQ(filter.Decide(Person(kF10, true)), KeyVerdict::SwallowAndStop);
}

TEST(StopKeyFilter, AnF10HeldWhenTheSendingStarts_ShouldNotStopWhatItStarted) {
    // Ctrl+F10, the start/stop hotkey, started the sending and is still held: its repeats and its
    // release go nowhere (the window in front would open its menu), and the next press stops.
    StopKeyFilter filter;
    filter.Arm();
    WatchedKey repeat = Person(kF10, true);
    repeat.alreadyDown = true;
    EXPECT_EQ(filter.Decide(repeat), KeyVerdict::Swallow);
    EXPECT_EQ(filter.Decide(repeat), KeyVerdict::Swallow);
    EXPECT_EQ(filter.Decide(Person(kF10, false)), KeyVerdict::Swallow);
    EXPECT_EQ(filter.Decide(Person(kF10, true)), KeyVerdict::SwallowAndStop);
}

TEST(StopKeyFilter, AReleaseThatNeverComesHoldsTheHookOnlyAfterTheStop) {
    StopKeyFilter running;
    running.Arm();
    ASSERT_EQ(running.Decide(Person(kF10, true)), KeyVerdict::SwallowAndStop);
    running.ForgetHeldKey();  // ignored while the sending runs: the press is still taken
    EXPECT_TRUE(running.Holding());
    EXPECT_EQ(running.Decide(Person(kF10, true)), KeyVerdict::Swallow);

    running.Disarm();
    EXPECT_FALSE(running.TryRetire());
    running.ForgetHeldKey();
    EXPECT_TRUE(running.TryRetire());
    EXPECT_EQ(running.CurrentPhase(), Phase::Idle);
}

TEST(StopKeyFilter, ResetLeavesNoHookAndNoHeldKey) {
    StopKeyFilter filter;
    filter.Arm();
    ASSERT_EQ(filter.Decide(Person(kF10, true)), KeyVerdict::SwallowAndStop);
    filter.Reset();
    EXPECT_EQ(filter.CurrentPhase(), Phase::Idle);
    EXPECT_FALSE(filter.Holding());
    EXPECT_EQ(filter.Decide(Person(kF10, false)), KeyVerdict::PassOn);
    filter.Disarm();  // a stop after a failed start changes nothing
    EXPECT_EQ(filter.CurrentPhase(), Phase::Idle);
}

TEST(ButtonHeldInProgram, OnlyAButtonHeldInThisProgramsWindowsHoldsTheTick) {
    struct Case {
        PointerState pointer;
        bool held;
    };
    for (const Case& c : std::vector<Case>{
             {{false, true, false, false}, false},  // the program in front, no button down
             {{false, true, true, false}, false},
             {{true, true, false, false}, true},    // a press on 自动喊话
             {{true, false, true, false}, true},    // a drag that started in the program, now over another window
             {{true, true, true, false}, true},
             {{true, false, false, false}, false},  // a button held in another program's window
             {{false, false, false, false}, false},
             {{false, true, false, true}, true},    // released, but the release is not handled yet
             {{false, false, false, true}, true},   // a press on the program not handled yet
             {{true, false, false, true}, true},
         }) {
        EXPECT_EQ(ButtonHeldInProgram(c.pointer), c.held)
            << c.pointer.buttonDown << c.pointer.programInFront << c.pointer.programHasCapture
            << c.pointer.buttonMessageWaiting;
    }
}

}  // namespace
}  // namespace ulmora
