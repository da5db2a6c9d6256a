#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "delivery/key_string.h"
#include "delivery/message_keys.h"
#include "delivery/paced_typing.h"
#include "tests/unit/key_fakes.h"

namespace ulmora {
namespace {

using Steps = std::vector<DeliveryStep>;
using namespace std::chrono_literals;

Steps Planned(TextView line, Delivery delivery, const FakeLayout& layout = FakeLayout()) {
    return PlanDelivery(KeyActionsFor(line), layout, delivery);
}

Events AllKeys(const Steps& steps) {
    Events all;
    for (const DeliveryStep& step : steps) all.insert(all.end(), step.keys.begin(), step.keys.end());
    return all;
}

TEST(PaceSteps, ShouldMakeOneStepOfEachCharacterOrKey_WithItsOwnModifiers) {
    struct Case {
        const char16_t* line;
        Delivery delivery;
        Steps expected;
    };
    const Case cases[] = {
        // A capital's Shift goes with it, pressed before and let go after.
        {u"aB", Delivery::SimulateKeys,
         {KeysStep({Down('A'), Up('A')}), KeysStep({Down(vk::Shift), Down('B'), Up('B'), Up(vk::Shift)})}},
        {u"aB", Delivery::TypeCharacters, {KeysStep({UniDown('a'), UniUp('a')}), KeysStep({UniDown('B'), UniUp('B')})}},
        // A group holds its Shift from its first key to its last; the pauses fall between the keys.
        {u"+(ab)c", Delivery::TypeCharacters,
         {KeysStep({Down(vk::Shift), Down('A'), Up('A')}), KeysStep({Down('B'), Up('B'), Up(vk::Shift)}),
          KeysStep({UniDown('c'), UniUp('c')})}},
        // Inside a Ctrl group a capital adds Shift for itself only.
        {u"^(aBc)", Delivery::SimulateKeys,
         {KeysStep({Down(vk::Control), Down('A'), Up('A')}), KeysStep({Down(vk::Shift), Down('B'), Up('B'), Up(vk::Shift)}),
          KeysStep({Down('C'), Up('C'), Up(vk::Control)})}},
        // AltGr: both modifiers belong to the one character.
        {u"€", Delivery::SimulateKeys,
         {KeysStep({Down(vk::Control), Down(vk::Menu), Down('E'), Up('E'), Up(vk::Menu), Up(vk::Control)})}},
        // A surrogate pair is one character; a lone surrogate is one too.
        {u"😀中", Delivery::TypeCharacters,
         {KeysStep({UniDown(0xD83D), UniUp(0xD83D), UniDown(0xDE00), UniUp(0xDE00)}), KeysStep({UniDown(u'中'), UniUp(u'中')})}},
        {u"{😀 2}", Delivery::TypeCharacters,
         {KeysStep({UniDown(0xD83D), UniUp(0xD83D), UniDown(0xDE00), UniUp(0xDE00)}),
          KeysStep({UniDown(0xD83D), UniUp(0xD83D), UniDown(0xDE00), UniUp(0xDE00)})}},
        {u"\xDC00" u"a", Delivery::TypeCharacters, {KeysStep({UniDown(0xDC00), UniUp(0xDC00)}), KeysStep({UniDown('a'), UniUp('a')})}},
        // Each press of a repeated key, named keys, and the lock key put back at the end.
        {u"+{LEFT 2}", Delivery::TypeCharacters,
         {KeysStep({Down(vk::Shift), ExtDown(vk::Left), ExtUp(vk::Left)}), KeysStep({ExtDown(vk::Left), ExtUp(vk::Left), Up(vk::Shift)})}},
        {u"{CAPSLOCK}a~", Delivery::SimulateKeys,
         {KeysStep({Down(vk::Capital), Up(vk::Capital)}), KeysStep({Down(vk::Shift), Down('A'), Up('A'), Up(vk::Shift)}),
          KeysStep({Down(vk::Return), Up(vk::Return)}), KeysStep({Down(vk::Capital), Up(vk::Capital)})}},
        // Pasting: each run with its Ctrl+V is one step, the keys between the runs one each.
        {u"中文{TAB}{TAB}ab", Delivery::Paste,
         {PasteStep(u"中文"), KeysStep({Down(vk::Tab), Up(vk::Tab)}), KeysStep({Down(vk::Tab), Up(vk::Tab)}), PasteStep(u"ab")}},
        {u"", Delivery::Paste, {}},
    };
    for (const Case& c : cases) {
        const std::u16string line(c.line);
        SCOPED_TRACE(std::string(line.begin(), line.end()) + " delivery " + std::to_string(static_cast<int>(c.delivery)));
        const Steps planned = Planned(line, c.delivery);
        const Steps paced = PaceSteps(planned, 30);
        EXPECT_EQ(paced, c.expected);
        // The same keys in the same order: only the pauses are new.
        EXPECT_EQ(AllKeys(paced), AllKeys(planned));
        // Without a pause the line goes out exactly as planned.
        EXPECT_EQ(PaceSteps(planned, 0), planned);
    }
}

// The clock a paced typing reads, moved by the test; a send may take a while.
struct FakeClock {
    PacedTyping::Clock::time_point now = PacedTyping::Clock::time_point{} + 1000s;
    PacedTyping::Now Now() {
        return [this] { return now; };
    }
};

// What a paced typing sent, and when.
struct Recorder {
    explicit Recorder(FakeClock& c) : clock(c) {}
    FakeClock& clock;
    std::vector<std::pair<PacedTyping::Clock::time_point, DeliveryStep>> sent;
    bool works = true;
    std::chrono::milliseconds sendTakes{0};
    PacedTyping::SendStep Send() {
        return [this](const DeliveryStep& step) {
            sent.emplace_back(clock.now, step);
            clock.now += sendTakes;
            return works;
        };
    }
};

const std::function<bool()> kInFront = [] { return true; };

// Runs the typing as the window's timer does: each call at the moment the typing says is due,
// and, in between, early calls that must send nothing.
PacedTyping::State RunOut(PacedTyping& typing, FakeClock& clock, Recorder& recorder) {
    PacedTyping::State state = typing.Step(clock.Now(), recorder.Send(), kInFront);
    while (state == PacedTyping::State::Typing) {
        const std::size_t before = recorder.sent.size();
        clock.now = typing.Due() - 1ms;
        EXPECT_EQ(typing.Step(clock.Now(), recorder.Send(), kInFront), PacedTyping::State::Typing);
        EXPECT_EQ(recorder.sent.size(), before) << "a step went before its pause had run out";
        clock.now = typing.Due();
        state = typing.Step(clock.Now(), recorder.Send(), kInFront);
    }
    return state;
}

TEST(PacedTyping, ShouldSendOneStepPerPause_TheEnterLast_AndEndOnePauseAfterIt) {
    FakeClock clock;
    const auto start = clock.now;
    Recorder recorder{clock};
    PacedTyping typing(PaceSteps(Planned(u"ab中", Delivery::TypeCharacters), 40), 40ms);
    // The first character goes at once, before the Enter is even queued.
    EXPECT_EQ(typing.Step(clock.Now(), recorder.Send(), kInFront), PacedTyping::State::Typing);
    ASSERT_EQ(recorder.sent.size(), 1u);
    typing.Append(PaceSteps(Planned(u"{Enter}", Delivery::TypeCharacters), 40));
    EXPECT_EQ(RunOut(typing, clock, recorder), PacedTyping::State::Done);

    const Steps expected = {KeysStep({UniDown('a'), UniUp('a')}), KeysStep({UniDown('b'), UniUp('b')}),
                            KeysStep({UniDown(u'中'), UniUp(u'中')}), KeysStep({Down(vk::Return), Up(vk::Return)})};
    ASSERT_EQ(recorder.sent.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(recorder.sent[i].second, expected[i]) << "step " << i;
        EXPECT_EQ(recorder.sent[i].first, start + 40ms * static_cast<int>(i)) << "step " << i;
    }
    // Done one pause after the Enter: a line typed right after keeps its pause too.
    EXPECT_EQ(clock.now, start + 160ms);
}

TEST(PacedTyping, ShouldCountThePauseFromTheEndOfASend_HoweverLateItCame) {
    FakeClock clock;
    const auto start = clock.now;
    Recorder recorder{clock};
    recorder.sendTakes = 3ms;  // the system took a while to take the keys
    PacedTyping typing(PaceSteps(Planned(u"xyz", Delivery::TypeCharacters), 40), 40ms);
    typing.Step(clock.Now(), recorder.Send(), kInFront);
    EXPECT_EQ(typing.Due(), start + 43ms);
    // The timer's message came late: the next pause counts from then.
    clock.now = start + 95ms;
    typing.Step(clock.Now(), recorder.Send(), kInFront);
    EXPECT_EQ(typing.Due(), start + 138ms);
    EXPECT_EQ(RunOut(typing, clock, recorder), PacedTyping::State::Done);
    for (std::size_t i = 1; i < recorder.sent.size(); ++i)
        EXPECT_GE(recorder.sent[i].first - recorder.sent[i - 1].first, 43ms) << "step " << i;
}

TEST(PacedTyping, ShouldPasteEachRunAfterItsPause) {
    FakeClock clock;
    const auto start = clock.now;
    Recorder recorder{clock};
    PacedTyping typing(PaceSteps(Planned(u"你好{TAB}世界", Delivery::Paste), 25), 25ms);
    EXPECT_EQ(RunOut(typing, clock, recorder), PacedTyping::State::Done);
    ASSERT_EQ(recorder.sent.size(), 3u);
    EXPECT_EQ(recorder.sent[0].second, PasteStep(u"你好"));
    EXPECT_EQ(recorder.sent[1].second, KeysStep({Down(vk::Tab), Up(vk::Tab)}));
    EXPECT_EQ(recorder.sent[2].second, PasteStep(u"世界"));
    EXPECT_EQ(recorder.sent[2].first, start + 50ms);
}

TEST(PacedTyping, ShouldDropTheRestAndTheEnter_AndLetGoOfHeldKeys_WhenCutShort) {
    // Shift is held across the group: a cut anywhere inside leaves it down unless it is let go.
    const Steps line = PaceSteps(Planned(u"+(abcdef)", Delivery::SimulateKeys), 50);
    const Steps enter = PaceSteps(Planned(u"{Enter}", Delivery::SimulateKeys), 50);
    enum class Cut { Stopped, LeftTheWindow, SendFailed };
    for (const Cut cut : {Cut::Stopped, Cut::LeftTheWindow, Cut::SendFailed}) {
        SCOPED_TRACE(static_cast<int>(cut));
        FakeClock clock;
        Recorder recorder{clock};
        bool inFront = true;
        const auto front = [&] { return inFront; };
        PacedTyping typing(line, 50ms);
        typing.Append(enter);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(typing.Step(clock.Now(), recorder.Send(), front), PacedTyping::State::Typing);
            clock.now = typing.Due();
        }
        ASSERT_EQ(recorder.sent.size(), 3u);  // Shift, a, b, c
        Events releases;
        switch (cut) {
        case Cut::Stopped:
            typing.Stop([&](std::span<const KeyEvent> keys) {
                releases.assign(keys.begin(), keys.end());
                return true;
            });
            break;
        case Cut::LeftTheWindow:
            inFront = false;
            EXPECT_EQ(typing.Step(clock.Now(), recorder.Send(), front), PacedTyping::State::Stopped);
            ASSERT_EQ(recorder.sent.size(), 4u);
            releases = recorder.sent.back().second.keys;
            break;
        case Cut::SendFailed:
            // The fourth key fails: it may have been pressed, so it is let go with Shift.
            recorder.works = false;
            EXPECT_EQ(typing.Step(clock.Now(), recorder.Send(), front), PacedTyping::State::Stopped);
            ASSERT_EQ(recorder.sent.size(), 5u);
            releases = recorder.sent.back().second.keys;
            break;
        }
        if (cut == Cut::SendFailed) {
            EXPECT_EQ(releases, (Events{Up('D'), Up(vk::Shift)}));
        } else {
            EXPECT_EQ(releases, (Events{Up(vk::Shift)}));
        }
        EXPECT_EQ(typing.state(), PacedTyping::State::Stopped);
        // Nothing more goes: not the rest, not the Enter, not one appended after the stop.
        const std::size_t after = recorder.sent.size();
        typing.Append(enter);
        clock.now += 1h;
        EXPECT_EQ(typing.Step(clock.Now(), recorder.Send(), front), PacedTyping::State::Stopped);
        EXPECT_EQ(recorder.sent.size(), after);
        for (const auto& [when, step] : recorder.sent) EXPECT_NE(step.keys, enter.front().keys);
    }
}

DeliveryStep Held(Events keys) { return DeliveryStep{Text{}, std::move(keys), true}; }

TEST(PaceSteps, ShouldCutEachKeyAfterItsPress_WhenKeysAreHeld) {
    struct Case {
        const char16_t* line;
        Delivery delivery;
        Steps expected;
    };
    const Case cases[] = {
        {u"a{ENTER}", Delivery::TypeCharacters,
         {Held({UniDown('a')}), KeysStep({UniUp('a')}), Held({Down(vk::Return)}), KeysStep({Up(vk::Return)})}},
        // The modifier goes down before the key and up after it: it is held as long as its key.
        {u"^a", Delivery::SimulateKeys,
         {Held({Down(vk::Control), Down('A')}), KeysStep({Up('A'), Up(vk::Control)})}},
        // A group: Shift stays down from the first key to the last, each key held in it.
        {u"+(ab)", Delivery::SimulateKeys,
         {Held({Down(vk::Shift), Down('A')}), KeysStep({Up('A')}), Held({Down('B')}), KeysStep({Up('B'), Up(vk::Shift)})}},
        // A surrogate pair is one character: it is let go once both halves went down.
        {u"\U0001F600", Delivery::TypeCharacters,
         {Held({UniDown(0xD83D), UniUp(0xD83D), UniDown(0xDE00)}), KeysStep({UniUp(0xDE00)})}},
        // A pasted run stays one step with its Ctrl+V.
        {u"中", Delivery::Paste, {PasteStep(u"中")}},
    };
    for (const Case& c : cases) {
        const std::u16string line(c.line);
        SCOPED_TRACE(std::string(line.begin(), line.end()));
        const Steps planned = Planned(line, c.delivery);
        for (std::uint32_t delay : {0u, 30u}) {
            const Steps paced = PaceSteps(planned, delay, 25);
            EXPECT_EQ(paced, c.expected) << "delay " << delay;
            EXPECT_EQ(AllKeys(paced), AllKeys(planned));
        }
    }
}

TEST(PacedTyping, ShouldHoldEachKeyDown_ThenPauseBeforeTheNext) {
    FakeClock clock;
    const auto start = clock.now;
    Recorder recorder{clock};
    PacedTyping typing(PaceSteps(Planned(u"ab", Delivery::TypeCharacters), 40, 25), 40ms, 25ms);
    EXPECT_EQ(RunOut(typing, clock, recorder), PacedTyping::State::Done);
    const Steps expected = {Held({UniDown('a')}), KeysStep({UniUp('a')}), Held({UniDown('b')}), KeysStep({UniUp('b')})};
    ASSERT_EQ(recorder.sent.size(), expected.size());
    const std::chrono::milliseconds at[] = {0ms, 25ms, 65ms, 90ms};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(recorder.sent[i].second, expected[i]) << "step " << i;
        EXPECT_EQ(recorder.sent[i].first, start + at[i]) << "step " << i;
    }
}

TEST(PacedTyping, ShouldLetGoOfTheKeyHeld_WhenStoppedDuringItsHold) {
    FakeClock clock;
    Recorder recorder{clock};
    PacedTyping typing(PaceSteps(Planned(u"^a", Delivery::SimulateKeys), 0, 30), 0ms, 30ms);
    EXPECT_EQ(typing.Step(clock.Now(), recorder.Send(), kInFront), PacedTyping::State::Typing);
    typing.Stop(SendKeyEvents([&recorder](std::span<const KeyEvent> keys) {
        return recorder.Send()(KeysStep(Events(keys.begin(), keys.end())));
    }));
    ASSERT_EQ(recorder.sent.size(), 2u);
    EXPECT_EQ(recorder.sent[1].second.keys, (Events{Up('A'), Up(vk::Control)}));
}


// A message in each foreground delivery: the Before keys, the pause on the step that ends them, the
// line, the After keys, each planned as a key string of its own.
TEST(PlanMessageSteps, ShouldPutTheFormatAroundTheLine_InEveryDelivery) {
    struct Case {
        const char* name;
        SendFormat format;
        const char16_t* line;
    };
    const Case cases[] = {
        {"the default: the line and its Enter, as ever", SendFormat{}, u"ab"},
        {"a game's chat", {u"{ENTER}", 200, u"{ENTER}", 0}, u"a b"},
        {"a channel and Ctrl+Enter", {u"/y ", 0, u"^{ENTER}", 0}, u"a+b"},
        {"a pause alone, nothing after", {u"", 150, u"", 0}, u"ab"},
        {"an empty line still gets its keys around it", {u"{ENTER}", 100, u"{ENTER}", 0}, u""},
    };
    const FakeLayout layout;
    for (const Delivery delivery : {Delivery::TypeCharacters, Delivery::SimulateKeys, Delivery::Paste}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " / delivery " + std::to_string(static_cast<int>(delivery)));
            Steps expected = Planned(c.format.Before, delivery);
            if (c.format.BeforePause > 0) {
                if (expected.empty()) expected.emplace_back();
                expected.back().pauseAfter = std::chrono::milliseconds(c.format.BeforePause);
            }
            for (const TextView part : {TextView(c.line), TextView(c.format.After)}) {
                if (part.empty()) continue;
                for (DeliveryStep& step : Planned(part, delivery)) expected.push_back(std::move(step));
            }
            EXPECT_EQ(PlanMessageSteps(MessageFor(c.format, c.line), layout, delivery), expected);
        }
    }
    // Nothing after: no Enter at all.
    const Events keys = AllKeys(PlanMessageSteps(MessageFor({u"", 0, u"", 0}, u"ab"), layout, Delivery::SimulateKeys));
    EXPECT_EQ(std::count(keys.begin(), keys.end(), Down(vk::Return)), 0);
}

// The line's first key comes the pause after the Before keys have gone (their last key let go),
// or the pause between keys after them when that is the longer; the other keys keep their pace.
TEST(PacedTyping, TheLine_ShouldComeThePauseAfterTheBeforeKeys_AtAnyPace) {
    struct Case {
        std::uint32_t delay;
        std::uint32_t hold;
        std::chrono::milliseconds gap;  // from the Before's last step to the line's first
    };
    const Case cases[] = {{0, 0, 200ms}, {30, 0, 200ms}, {30, 20, 200ms}, {300, 0, 300ms}};
    for (const Case& c : cases) {
        SCOPED_TRACE("KeyDelay " + std::to_string(c.delay) + ", KeyHold " + std::to_string(c.hold));
        FakeClock clock;
        Recorder recorder{clock};
        const MessageKeys message = MessageFor({u"{ENTER}", 200, u"{ENTER}", 0}, u"ab");
        PacedTyping typing(PlanMessageSteps(message, FakeLayout(), Delivery::SimulateKeys, c.delay, c.hold),
                           std::chrono::milliseconds(c.delay), std::chrono::milliseconds(c.hold));
        EXPECT_EQ(RunOut(typing, clock, recorder), PacedTyping::State::Done);
        // The steps: the Before's Enter (pressed, then let go when held), "a", "b", the After's Enter.
        const std::size_t beforeEnds = c.hold > 0 ? 1 : 0;
        ASSERT_GT(recorder.sent.size(), beforeEnds + 1);
        EXPECT_EQ(recorder.sent[beforeEnds].second.keys.back(), Up(vk::Return));
        EXPECT_EQ(recorder.sent[beforeEnds + 1].first - recorder.sent[beforeEnds].first, c.gap);
        const Events all = AllKeys([&] {
            Steps sent;
            for (const auto& s : recorder.sent) sent.push_back(s.second);
            return sent;
        }());
        EXPECT_EQ(all, AllKeys(Planned(u"{ENTER}ab{ENTER}", Delivery::SimulateKeys)));
        for (std::size_t i = beforeEnds + 2; i < recorder.sent.size(); ++i) {
            const auto gap = recorder.sent[i].first - recorder.sent[i - 1].first;
            EXPECT_EQ(gap, std::chrono::milliseconds(recorder.sent[i - 1].second.held ? c.hold : c.delay)) << "step " << i;
        }
    }
}

}  // namespace
}  // namespace ulmora
