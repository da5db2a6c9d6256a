#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "delivery/foreground_delivery.h"
#include "targeting/target_choice.h"
#include "engine/shout_tick.h"
#include "tests/unit/tick_fakes.h"
#include "tests/unit/window_fakes.h"

namespace ulmora {
namespace {

TEST(TitleMatches, ExactOrContainedWithAsciiLettersInEitherCase) {
    struct Case {
        const char16_t* title;
        const char16_t* text;
        bool contains;
        bool matches;
    };
    // Case counts when whole titles are compared and is ignored when the text need only be
    // contained: qq against QQ fails in row 2 and passes in row 4. The text must lie within the
    // title, not the reverse, so the title Chat does not match chat window.
    const Case cases[] = {
        {u"群聊 - QQ", u"群聊 - QQ", false, true},
        {u"(3) 群聊 - QQ", u"群聊 - QQ", false, false},
        {u"群聊 - qq", u"群聊 - QQ", false, false},
        {u"(3) 群聊 - QQ", u"群聊", true, true},
        {u"(3) 群聊 - qq", u"群聊 - QQ", true, true},
        {u"Chat", u"chat window", true, false},
        {u"ＱＱ", u"qq", true, false},  // only ASCII letters fold
        {u"", u"", false, false},      // an empty text names no window
        {u"anything", u"", true, false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The row's index, counted from 0, tells which case failed.
        SCOPED_TRACE(i);
        EXPECT_EQ(TitleMatches(cases[i].title, cases[i].text, cases[i].contains), cases[i].matches);
    }
}

// The defaults describe a visible window of another program, the kind that can be chosen.
WindowSeen Seen(WindowId id, const Text& title, bool visible = true, bool ours = false) {
    return {.id = id, .title = title, .visible = visible, .ours = ours, .program = {}};
}

// Leaving out picked asks for a choice by title alone.
LineTarget Wanted(const Text& title, bool contains = false, std::optional<WindowId> picked = std::nullopt) {
    return {.title = title, .window = std::nullopt, .titleContains = contains, .picked = picked};
}

// Topmost first: two clients of one game, a chat window, Ulmora itself and a hidden window.
const std::vector<WindowSeen> kDesktop = {
    Seen(1, u"Game"),
    Seen(2, u"Game"),
    Seen(3, u"(2) 群聊 - Chat"),
    Seen(4, u"Ulmora - chat", true, true),
    Seen(5, u"Game", false),
};

TEST(ChooseWindow, ThePickedWindowWhileItQualifiesElseTheTopmostThatDoes) {
    struct Case {
        const char* name;
        LineTarget target;
        std::optional<WindowId> chosen;
        std::vector<WindowId> round;
    };
    // In each row chosen is the first entry of round, or nothing when round is empty. Picking 2
    // gives {2, 1}: the picked window moves to the front and the other follows. A pick that is
    // gone (9), hidden (5) or titled differently (3) is no error; the order falls back to {1, 2}.
    const Case cases[] = {
        {"title alone: the topmost", Wanted(u"Game"), 1, {1, 2}},
        {"the picked one first", Wanted(u"Game", false, 2), 2, {2, 1}},
        {"picked and gone", Wanted(u"Game", false, 9), 1, {1, 2}},
        {"picked and hidden", Wanted(u"Game", false, 5), 1, {1, 2}},
        {"picked, its title changed", Wanted(u"Game", false, 3), 1, {1, 2}},
        {"contains, any case", Wanted(u"chat", true), 3, {3}},
        {"contains, picked one changed its title", Wanted(u"群聊", true, 3), 3, {3}},
        {"contains never takes Ulmora's own", Wanted(u"Ulmora", true, 4), std::nullopt, {}},
        {"nothing matches", Wanted(u"Mail"), std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChooseWindow(kDesktop, c.target), c.chosen);
        EXPECT_EQ(RoundWindows(kDesktop, c.target), c.round);
    }
}

// The tick and the foreground delivery over a desktop the test changes between ticks.
struct DesktopPlatform {
    testing::FakeDesktop windows;
    testing::FakeKeys keys{windows.front};
    testing::FakeLevel level;
    testing::FakeTurn turn;
    testing::FakeFront fronts{windows.front};
    ForegroundDelivery sender{keys, level, turn, fronts, windows, windows};
    bool stopped = false;

    FakeRandom random;
    TickPorts Ports() { return {sender, random}; }
};

class TargetChoiceTick : public ::testing::Test {
protected:
    TargetChoiceTick() {
        for (const char16_t* line : {u"a", u"b", u"c", u"d"}) state.AppendLine(line);
        state.ContentLoaded = true;
        platform.windows.desktop = {Seen(1, u"Game"), Seen(2, u"Game"), Seen(7, u"Notes")};
        target.TargetTitle = u"Game";
        target.PickedWindow = 2;  // the lower of the two
    }
    void Tick() { Note(Timer1_Timer(state, target, ShoutMode::Sequential, run, platform.Ports())); }
    void Note(const TickOutcome& outcome) {
        if (outcome.stopped) platform.stopped = true;
    }
    void TickRound() {
        Tick();
        while (run.Round()) Note(RoundStep(state, run, platform.Ports()));
    }

    ShoutState state;
    ScanWindow target;
    ShoutRun run;
    DesktopPlatform platform;
};

TEST_F(TargetChoiceTick, TheLinesGoToThePickedLookAlikeUntilItCloses) {
    run.Start({});
    Tick();
    Tick();
    platform.windows.Close(2);
    Tick();
    EXPECT_EQ(platform.keys.Lines(), (std::vector<std::string>{"2:a", "2:b", "1:c"}));
    EXPECT_FALSE(platform.stopped);
}

TEST_F(TargetChoiceTick, ATitleThatChanges_GoesOnOnlyWhileItContainsTheText) {
    platform.windows.desktop = {Seen(3, u"群聊 - Chat"), Seen(4, u"Ulmora - 群聊", true, true)};
    target.TargetTitle = u"群聊";
    target.PickedWindow = 3;

    run.Start({.TitleContains = true});
    Tick();
    platform.windows.Retitle(3, u"(1) 群聊 - CHAT");
    Tick();
    EXPECT_EQ(platform.keys.Lines(), (std::vector<std::string>{"3:a", "3:b"}));
    EXPECT_FALSE(platform.stopped);

    platform.windows.Retitle(3, u"Chat");  // no longer contains the text; Ulmora's own window never stands in
    Tick();
    EXPECT_TRUE(platform.stopped);
    EXPECT_EQ(platform.keys.Lines().size(), 2u);
}

TEST_F(TargetChoiceTick, WithoutTitleContains_AChangedTitleStopsTheRun) {
    platform.windows.desktop = {Seen(3, u"群聊 - Chat")};
    target.TargetTitle = u"群聊 - Chat";
    target.PickedWindow = 3;
    run.Start({});
    Tick();
    platform.windows.Retitle(3, u"(1) 群聊 - Chat");
    Tick();
    EXPECT_EQ(platform.keys.Lines(), std::vector<std::string>{"3:a"});
    EXPECT_TRUE(platform.stopped);
}

TEST_F(TargetChoiceTick, AllWindows_EachRoundStartsAtThePickedWindow) {
    platform.windows.desktop = {Seen(1, u"Game"), Seen(2, u"Game"), Seen(3, u"Game")};
    run.Start({.AllWindows = true});
    TickRound();
    target.PickedWindow = 3;  // picked anew while the run goes on
    TickRound();
    EXPECT_EQ(platform.keys.Lines(), (std::vector<std::string>{"2:a", "1:a", "3:a", "3:b", "2:b", "1:b"}));
}

}  // namespace
}  // namespace ulmora
