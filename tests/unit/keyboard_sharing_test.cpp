#include "delivery/keyboard_sharing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "delivery/foreground_delivery.h"
#include "tests/unit/foreground_fakes.h"

namespace ulmora {
namespace {

constexpr unsigned kA = 'A';

TEST(TypingWatch, OnlyThePersonsKeysInAnotherProgramHoldALineBack) {
    struct Case {
        const char* what;
        // Filled in as key code, pressed, and typed by a program.
        WatchedKey key;
        bool ownWindowInFront;
        bool counts;
    };
    const Case cases[] = {
        {"a key in another program", {kA, true, false}, false, true},
        {"a key in this program's window", {kA, true, false}, true, false},
        {"the stop key", {kStopVirtualKey, true, false}, false, false},
        {"a key a program typed", {kA, true, true}, false, false},
        {"a release", {kA, false, false}, false, false},
    };
    for (const Case& c : cases) {
        TypingWatch watch;
        watch.Saw(c.key, 10'000, [&] { return c.ownWindowInFront; });
        // Asked at the very moment of the key, so a key that counts leaves the full 3 seconds and
        // any other leaves nothing.
        EXPECT_EQ(watch.WaitLeftMs(3, 10'000), c.counts ? 3'000 : 0) << c.what;
    }
}

TEST(TypingWatch, TheStartStopHotkeysOwnKeys_ShouldNotHoldALineBack) {
    constexpr unsigned kF9 = 0x78, kS = 'S', kLeftControl = 0xA2, kRightAlt = 0xA5, kLeftShift = 0xA0;
    struct Case {
        const char* what;
        ShortcutKeys shortcut;
        unsigned key;
        std::uint8_t held;  // modifiers down at that key
        bool counts;
    };
    const Case cases[] = {
        {"the shortcut's modifier", {kF9, kHeldControl}, kLeftControl, 0, false},
        {"its key with its modifiers", {kF9, kHeldControl}, kF9, kHeldControl, false},
        {"its key alone", {kF9, kHeldControl}, kF9, 0, true},
        {"its key with another modifier too", {kF9, kHeldControl}, kF9, kHeldControl | kHeldShift, true},
        {"a modifier it does not use", {kF9, kHeldControl}, kLeftShift, 0, true},
        {"another key with its modifiers", {kF9, kHeldControl}, kA, kHeldControl, true},
        {"a letter shortcut: the letter typed alone", {kS, kHeldControl | kHeldAlt}, kS, 0, true},
        {"a letter shortcut pressed", {kS, kHeldControl | kHeldAlt}, kS, kHeldControl | kHeldAlt, false},
        {"a letter shortcut's right Alt", {kS, kHeldControl | kHeldAlt}, kRightAlt, kHeldControl, false},
        {"no shortcut: a modifier is a key like any", {}, kLeftControl, 0, true},
    };
    for (const Case& c : cases) {
        TypingWatch watch;
        watch.SetShortcut(c.shortcut);
        watch.Saw({c.key, true, false}, 10'000, [] { return false; }, [&] { return c.held; });
        EXPECT_EQ(watch.WaitLeftMs(3, 10'000), c.counts ? 3'000 : 0) << c.what;
    }
}

TEST(TypingWatch, TheLineWaitsUntilTheKeyboardHasBeenStillForTheSecondsSet) {
    TypingWatch watch;
    // A fresh watch must not look like one that saw a key at time 0, which would give 3'000 here.
    EXPECT_EQ(watch.WaitLeftMs(3, 0), 0) << "no key seen yet";
    watch.Saw({kA, true, false}, 10'000, [] { return false; });
    // The key at 10'000 holds the line until 13'000, so 2'000 are left at 11'000.
    EXPECT_EQ(watch.WaitLeftMs(3, 11'000), 2'000);
    watch.Saw({kA, true, false}, 12'500, [] { return false; });  // typing on moves the wait
    // The second key moves the end from 13'000 to 15'500, and at exactly 15'500 the wait is over.
    EXPECT_EQ(watch.WaitLeftMs(3, 13'000), 2'500);
    EXPECT_EQ(watch.WaitLeftMs(3, 15'500), 0);
    // The seconds are given with the question, not with the key: the same key at 12'500 now holds
    // until 72'500, which leaves 57'000.
    EXPECT_EQ(watch.WaitLeftMs(60, 15'500), 57'000);
    EXPECT_EQ(watch.WaitLeftMs(0, 12'500), 0) << "0 seconds: no waiting";
}

TEST(ShouldGiveBack, OnlyAnotherProgramsWindowThatIsStillThereAndShownComesBack) {
    const std::vector<WindowId> targets = {7, 8};
    struct Case {
        const char* what;
        // Filled in as window, still there, shown, minimised, and belonging to this program. The
        // first row is the one that qualifies; the others spoil it in one way or another.
        WindowBefore before;
        bool back;
    };
    const Case cases[] = {
        {"another program's window", {5, true, true, false, false}, true},
        {"no window was in front", {0, false, false, false, false}, false},
        {"this program's own window", {5, true, true, false, true}, false},
        {"one of the targets", {8, true, true, false, false}, false},
        {"closed since", {5, false, false, false, false}, false},
        {"hidden since", {5, true, false, false, false}, false},
        {"minimised since", {5, true, true, true, false}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(ShouldGiveBack(c.before, targets), c.back) << c.what;
    // The window itself would qualify, so the empty target list alone decides.
    EXPECT_FALSE(ShouldGiveBack({5, true, true, false, false}, {})) << "no target came to the front";
}

// The foreground deliveries' side of the sharing over the shared fakes, with a target that may take
// a moment to come to the front. Notes in `calls` what the sending asked of the system.
class SharingInput : public WindowLookup, public WindowForward {
public:
    std::vector<std::string> calls;
    WindowId front = 5;  // another program's window
    testing::FakeKeys keys{front, &calls};
    testing::FakeLevel level;
    testing::FakeTurn turn{&calls};
    testing::FakeFront fronts{front, &calls};
    ForegroundDelivery Delivery() { return {keys, level, turn, fronts, *this, *this}; }

    std::int64_t& keyboardWaitMs = turn.keyboardWaitMs;
    bool& turnFree = turn.turnFree;
    bool& turnHeld = turn.turnHeld;
    bool& typing = keys.typing;                      // the line goes on being typed after SendKeys
    bool& returnFocus = fronts.returnFocus;
    int& clipboardHeldFor = keys.clipboardHeldFor;  // sends that find the clipboard held
    bool activationWorks = true;
    int slowSteps = 0;  // asks before the target is in front (or has not come)
    bool coming = false;

    SharingInput() { returnFocus = true; }

    bool FindTopLevelWindow(const Text&) override { return true; }
    bool AppActivate(const Text&) override {
        calls.push_back("activate");
        coming = false;
        if (slowSteps > 0) {
            --slowSteps;  // still on its way to the front
            coming = true;
            return false;
        }
        if (activationWorks) front = 7;
        return activationWorks;
    }
    bool ComingToFront() override { return coming; }
    // The lines go to the title alone or to the window a test names; nothing is chosen among windows.
    std::vector<WindowId> VisibleWindowsTitled(const Text&) override { return {}; }
    std::vector<WindowSeen> VisibleTopLevelWindows() override { return {}; }
    bool AppActivateWindow(WindowId window, const LineTarget&) override {
        calls.push_back("activate #" + std::to_string(window));
        front = window;
        return true;
    }
};

using Calls = std::vector<std::string>;
const LineTarget kChat{u"Chat", std::nullopt};

TEST(ForegroundSharing, ALineWaitsForTheKeyboardAndForTheTurnWithoutTouchingAnything) {
    SharingInput input;
    ForegroundDelivery delivery = input.Delivery();
    input.keyboardWaitMs = 1'500;
    EXPECT_EQ(delivery.SendLine(kChat, u"hi"), LineOutcome::Waiting);
    EXPECT_EQ(delivery.Waiting(), LineWait::Keyboard);
    EXPECT_FALSE(delivery.MayGoOn());

    input.keyboardWaitMs = 0;
    input.turnFree = false;  // another Ulmora is typing
    EXPECT_EQ(delivery.SendLine(kChat, u"hi"), LineOutcome::Waiting);
    EXPECT_EQ(delivery.Waiting(), LineWait::Turn);
    EXPECT_FALSE(delivery.MayGoOn());
    EXPECT_TRUE(input.calls.empty()) << input.calls.front();

    input.turnFree = true;
    EXPECT_TRUE(delivery.MayGoOn());
    EXPECT_FALSE(input.turnHeld) << "a look at the turn does not keep it";
    EXPECT_EQ(delivery.Waiting(), LineWait::None);
}

TEST(ForegroundSharing, TheTurnCoversBringingForwardTypingAndGivingTheFrontBack) {
    SharingInput input;
    ForegroundDelivery delivery = input.Delivery();
    EXPECT_EQ(delivery.SendLine(kChat, u"hi"), LineOutcome::Sent);
    EXPECT_EQ(input.calls, (Calls{"take turn", "activate", "send hi", "send {Enter}", "back to #5 after #7", "give up turn"}));

    input.calls.clear();
    input.returnFocus = false;
    input.front = 5;
    EXPECT_EQ(delivery.SendLine(kChat, u"hi"), LineOutcome::Sent);
    EXPECT_EQ(input.calls, (Calls{"take turn", "activate", "send hi", "send {Enter}", "give up turn"})) << "ReturnFocus off";

    input.calls.clear();
    input.returnFocus = true;
    input.front = 5;
    input.activationWorks = false;
    EXPECT_EQ(delivery.SendLine(kChat, u"hi"), LineOutcome::NotInFront);
    EXPECT_EQ(input.calls, (Calls{"take turn", "activate", "give up turn"})) << "nothing came forward: nothing goes back";
}

TEST(ForegroundSharing, ATargetSlowToComeForward_ShouldHaveItsLineWait_WithTheTurnKeptAndNothingTyped) {
    for (const bool comes : {true, false}) {
        SCOPED_TRACE(comes ? "it comes" : "it never comes");
        SharingInput input;
        ForegroundDelivery delivery = input.Delivery();
        input.slowSteps = 2;
        input.activationWorks = comes;
        for (int ask = 0; ask < 2; ++ask) {
            EXPECT_EQ(delivery.SendLine(kChat, u"hi"), LineOutcome::Waiting);
            EXPECT_EQ(delivery.Waiting(), LineWait::Front);
            EXPECT_TRUE(input.turnHeld) << "no other Ulmora types meanwhile";
        }
        EXPECT_EQ(std::count(input.calls.begin(), input.calls.end(), "send hi"), 0);
        EXPECT_EQ(delivery.SendLine(kChat, u"hi"), comes ? LineOutcome::Sent : LineOutcome::NotInFront);
        EXPECT_EQ(std::count(input.calls.begin(), input.calls.end(), "send hi"), comes ? 1 : 0);
        EXPECT_FALSE(input.turnHeld);
        EXPECT_EQ(input.front, 5) << "the window in front before is in front again";
        EXPECT_EQ(delivery.Waiting(), LineWait::None);
    }
}

TEST(ForegroundSharing, AClipboardHeldByAnotherProgram_ShouldHaveTheLineWait_WithTheTurnKept) {
    SharingInput input;
    ForegroundDelivery delivery = input.Delivery();
    input.clipboardHeldFor = 2;
    for (int ask = 0; ask < 2; ++ask) {
        EXPECT_EQ(delivery.SendLine(kChat, u"hi"), LineOutcome::Waiting);
        EXPECT_EQ(delivery.Waiting(), LineWait::Clipboard);
        EXPECT_TRUE(input.turnHeld);
        EXPECT_EQ(input.front, 7) << "the target stays in front";
    }
    EXPECT_EQ(delivery.SendLine(kChat, u"hi"), LineOutcome::Sent);
    EXPECT_EQ(std::count(input.calls.begin(), input.calls.end(), "send hi"), 1);
    EXPECT_EQ(std::count(input.calls.begin(), input.calls.end(), "send {Enter}"), 1);
    EXPECT_FALSE(input.turnHeld);
    EXPECT_EQ(input.front, 5);
}

TEST(ForegroundSharing, AStopWhileTheTargetComesForward_ShouldEndTheTurn) {
    SharingInput input;
    ForegroundDelivery delivery = input.Delivery();
    input.slowSteps = 1;
    EXPECT_EQ(delivery.SendLine(kChat, u"hi"), LineOutcome::Waiting);
    delivery.Stop();
    EXPECT_FALSE(input.turnHeld);
    EXPECT_EQ(delivery.Waiting(), LineWait::None);
}

TEST(ForegroundSharing, TheFrontGoesBackAfterTheLastWindowOfARoundAndAfterAPacedLineHasEnded) {
    SharingInput input;
    ForegroundDelivery delivery = input.Delivery();
    delivery.SendLine({.title = u"Chat", .window = 11, .moreWindowsFollow = true}, u"hi");
    delivery.SendLine({.title = u"Chat", .window = 12}, u"hi");
    EXPECT_EQ(input.calls, (Calls{"take turn", "activate #11", "send hi", "send {Enter}", "activate #12", "send hi", "send {Enter}",
                                  "back to #5 after #12", "give up turn"}));

    input.calls.clear();
    input.typing = true;  // a paced line goes on after its tick
    delivery.SendLine(kChat, u"hi");
    EXPECT_FALSE(input.calls.empty());
    EXPECT_TRUE(input.turnHeld) << "the turn lasts until the line has ended";
    input.typing = false;
    delivery.LineTypingEnded();
    EXPECT_EQ(input.calls.back(), "give up turn");
    EXPECT_EQ(input.calls[input.calls.size() - 2], "back to #5 after #7");

    input.typing = true;
    delivery.SendLine(kChat, u"hi");
    delivery.Stop();  // the user stopped it part way
    EXPECT_FALSE(input.turnHeld);
}

}  // namespace
}  // namespace ulmora
