#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/controller.h"
#include "ui/window_description.h"

namespace ulmora {
namespace {

TEST(ReadInterval, AcceptsWhatAChineseUserTypesForSeconds) {
    struct Case {
        const char16_t* text;
        std::int64_t milliseconds;
    };
    // Ties are judged on the decimal value as typed. No binary double holds 0.0005, 0.0015 or
    // 0.0025 exactly, so simply multiplying a double by 1000 could land on either side of the
    // half. The upper end is the largest signed 32-bit number: 2147483.6474999 s is
    // 2147483647.4999 ms and still rounds down to it. 1e-400 is too small for a double, yet counts
    // as 0 and is not refused.
    for (const Case& c : std::vector<Case>{
             {u"5", 5000},
             {u"2.5", 2500},
             {u"0.25", 250},
             {u"0", 0},
             {u" 2.5 ", 2500},
             {u"\u30003\u3000", 3000},
             {u"\uFF15", 5000},            // full-width 5
             {u"\uFF11\uFF0E\uFF15", 1500},  // full-width 1.5
             {u"0.001", 1},
             {u"0.0005", 0},     // half a millisecond rounds to the even 0
             {u"0.0015", 2},     // one and a half rounds to the even 2
             {u"0.0025", 2},     // two and a half rounds to the even 2
             {u"+4", 4000},
             {u".5", 500},
             {u"5.", 5000},
             {u"1e2", 100000},
             {u"-0", 0},
             {u"1e-400", 0},
             {u"2147483.647", 2147483647},
             {u"100000", 100000000},  // far beyond the old 65.5 s limit
             {u"0.00051", 1},             // just over half a millisecond
             {u"25e-4", 2},               // 2.5 ms through the exponent, to the even 2
             {u"123456.7895", 123456790},  // 123456789.5 ms to the even neighbour
             {u"1.0005e3", 1000500},
             {u"0002147483.6474999", 2147483647},
         }) {
        const IntervalReading reading = ReadInterval(c.text);
        // Must be an assertion that ends the test, because the next line dereferences the
        // optional. On failure only the first UTF-16 unit of the text is printed, narrowed to a
        // char.
        ASSERT_TRUE(reading.milliseconds.has_value()) << std::string(c.text, c.text + 1);
        EXPECT_EQ(*reading.milliseconds, c.milliseconds);
    }
}

TEST(ReadInterval, RefusesTextsThatAreNoUsableInterval) {
    // One sample of each kind of refusal supplies the message that the table compares against, so
    // the wording can change without touching this test. The messages have to differ for the table
    // to tell the kinds apart.
    const Text notANumber = ReadInterval(u"abc").problem;
    const Text negative = ReadInterval(u"-1").problem;
    const Text tooLong = ReadInterval(u"1e300").problem;
    EXPECT_NE(notANumber, negative);
    EXPECT_NE(negative, tooLong);
    struct Case {
        const char16_t* text;
        Text problem;
    };
    // The sign is judged before the size: -1e400 is reported as negative although its magnitude is
    // also out of range. 2147483.648 s is 2147483648 ms, one more than the largest accepted value.
    for (const Case& c : std::vector<Case>{
             {u"", notANumber},
             {u" ", notANumber},
             {u"abc", notANumber},
             {u"5,5", notANumber},  // comma: decimal or thousands? ambiguous, so refused
             {u"5秒", notANumber},
             {u"1e", notANumber},
             {u".", notANumber},
             {u"--1", notANumber},
             {u"0x10", notANumber},
             {u"inf", notANumber},
             {u"nan", notANumber},
             {u"-1", negative},
             {u"-0.5", negative},
             {u"-1e400", negative},
             {u"1e300", tooLong},
             {u"1e400", tooLong},
             {u"2147483.648", tooLong},
             {u"2147483.6475", tooLong},  // half a millisecond over rounds to the even 2147483648
         }) {
        const IntervalReading reading = ReadInterval(c.text);
        EXPECT_FALSE(reading.milliseconds.has_value());
        EXPECT_EQ(reading.problem, c.problem);
    }
}

class FakeWindow : public ControllerPlatform {
public:
    int check1 = 0;
    Text text1 = u"5";
    std::vector<std::string> calls;

    int Check1Value() override { return check1; }
    void SetCheck1Value(int value) override {
        check1 = value;
        calls.push_back("check " + std::to_string(value));
    }
    Text Text1() override { return text1; }
    void SetTimer1Enabled(bool enabled) override { calls.push_back(enabled ? "enable" : "disable"); }
    void SetTimer1Interval(std::int64_t ms) override { calls.push_back("interval " + std::to_string(ms)); }
    void RunStarting() override {}
    void ShowMessage(const Text& text, unsigned style, const Text& title) override {
        boxes.push_back({text, style, title});
        calls.push_back("box");
    }
    struct Box {
        Text text;
        unsigned style;
        Text title;
    };
    std::vector<Box> boxes;
};

TEST(Check1Click, TickedWithContentStartsTheTimerWithTheInterval) {
    ShoutState state;
    state.ContentLoaded = true;
    FakeWindow window;
    window.check1 = 1;
    window.text1 = u"2.5";
    Check1_Click(state, window);
    // The timer is enabled first and gets its interval second; 2.5 s arrives as 2500 ms.
    EXPECT_EQ(window.calls, (std::vector<std::string>{"enable", "interval 2500"}));
}

TEST(Check1Click, EveryOtherChangeStopsTheTimerAndLeavesTheBoxAlone) {
    struct Case {
        bool loaded;
        int value;
    };
    // These are the three combinations other than loaded and ticked. The interval text keeps its
    // valid default of 5, so the stop comes from the flags and not from a bad number.
    for (const Case& c : std::vector<Case>{{false, 1}, {true, 0}, {false, 0}}) {
        ShoutState state;
        state.ContentLoaded = c.loaded;
        FakeWindow window;
        window.check1 = c.value;
        Check1_Click(state, window);
        EXPECT_EQ(window.calls, (std::vector<std::string>{"disable"}));
        EXPECT_EQ(window.check1, c.value);
    }
}

TEST(Check1Click, BadIntervalUnticksStopsAndExplains) {
    ShoutState state;
    state.ContentLoaded = true;
    FakeWindow window;
    window.check1 = 1;
    window.text1 = u"abc";
    Check1_Click(state, window);
    // The timer is stopped and the box unticked before the message appears. A message that waits
    // for the user would otherwise leave the timer running behind it.
    EXPECT_EQ(window.calls, (std::vector<std::string>{"disable", "check 0", "box"}));
    ASSERT_EQ(window.boxes.size(), 1u);
    EXPECT_EQ(window.boxes[0].text, ReadInterval(u"abc").problem);
    EXPECT_EQ(window.boxes[0].style, kIconExclamation);
}

TEST(Check1Click, TheRunSettingsAreTakenOnlyWhenTheSendingReallyStarts) {
    // Adds the one hook that FakeWindow leaves alone, logging it into the same list so that its
    // place among the timer calls shows.
    struct RunWindow : FakeWindow {
        void RunStarting() override { calls.push_back("run starts"); }
    };
    struct Case {
        bool loaded;
        int value;
        const char16_t* interval;
        std::vector<std::string> calls;
    };
    // Only the first row meets all three conditions: content loaded, box ticked, interval
    // readable. There the hook comes before the timer is enabled, so the settings are in place
    // before a first tick.
    for (const Case& c : std::vector<Case>{
             {true, 1, u"2", {"run starts", "enable", "interval 2000"}},
             {true, 1, u"abc", {"disable", "check 0", "box"}},
             {true, 0, u"2", {"disable"}},
             {false, 1, u"2", {"disable"}},
         }) {
        ShoutState state;
        state.ContentLoaded = c.loaded;
        RunWindow window;
        window.check1 = c.value;
        window.text1 = c.interval;
        Check1_Click(state, window);
        EXPECT_EQ(window.calls, c.calls);
    }
}

TEST(Option3Click, ShowsTheSingleLineNoticeEachTime) {
    FakeWindow window;
    // Two clicks on the same window must give two boxes, which rules out a notice that is shown
    // once and then remembered.
    Option3_Click(window);
    Option3_Click(window);
    ASSERT_EQ(window.boxes.size(), 2u);
    EXPECT_EQ(window.boxes[1].text, u"单句模式：只喊第一行文本!");
    EXPECT_EQ(window.boxes[1].style, 64u);
    EXPECT_EQ(window.boxes[1].title, u"提示");
}

TEST(WindowDescription, UsageTextIsWholeAndControlsSitInTheirFrames) {
    const ControlDescription* label3 = FindControl("Label3");
    ASSERT_NE(label3, nullptr);
    // The length is counted in UTF-16 units and catches a text that was cut short, while the next
    // check pins how it begins.
    EXPECT_EQ(Text(label3->text).size(), 74u);
    EXPECT_EQ(Text(label3->text).substr(0, 3), u"  使");

    // A twip is 1/1440 inch, so at 96 dpi a pixel is 15 twips and a left edge of 13 pixels lies
    // near 195 twips.
    const TwipsRect list = ClientRectTwips(*FindControl("List1"));
    EXPECT_EQ(TwipsToPixels(list.left, 96), 13);
    EXPECT_EQ(TwipsToPixels(list.top, 96), 22);
    // At 144 dpi a pixel is 10 twips.
    EXPECT_EQ(TwipsToPixels(SpeakForm().clientWidth, 144), 539);
    EXPECT_EQ(TwipsToPixels(SpeakForm().clientHeight, 96), 330);
}

}  // namespace
}  // namespace ulmora
