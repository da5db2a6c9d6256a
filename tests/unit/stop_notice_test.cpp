#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/stop_notice.h"

namespace ulmora {
namespace {

// The flags are the answers a test wants given. Both start false, which means a window behind
// another program but not minimised.
class RecordingNotice : public StopNoticePlatform {
public:
    bool inFront = false;
    bool minimized = false;
    std::vector<std::string> calls;

    bool WindowInFront() override { return inFront; }
    bool WindowMinimized() override { return minimized; }
    void ShowBalloon(const Text& text) override {
        // Comparing with the default notice keeps the expected lists short, while a wrong text
        // still turns up as a different word.
        calls.push_back(text == kAutomaticStopNotice ? "balloon" : "balloon with another text");
    }
    void HideBalloon() override { calls.push_back("hide"); }
    void FlashTaskbarButton() override { calls.push_back("flash"); }
    void StopFlashing() override { calls.push_back("stop flashing"); }
    void StartHideTimer() override { calls.push_back("hide timer"); }
    void StopHideTimer() override { calls.push_back("no hide timer"); }
};

using Calls = std::vector<std::string>;

class StopNoticeTest : public ::testing::Test {
protected:
    RecordingNotice platform;
    // Has to stay below platform: members are built in the order of declaration, and this one is
    // handed the platform.
    StopNotice notice{platform};
};

TEST_F(StopNoticeTest, BehindAnotherProgramItFlashesAndTheBalloonWaitsForTheUsersReturn) {
    notice.AutomaticStop();
    EXPECT_EQ(platform.calls, (Calls{"flash", "balloon"}));
    platform.calls.clear();
    // The balloon is already up, so coming back does not show it again. Its hide timer starts only
    // now, which keeps it on screen while the user is away.
    notice.WindowActivated();
    EXPECT_EQ(platform.calls, (Calls{"stop flashing", "hide timer"}));
    platform.calls.clear();
    notice.HideTimeElapsed();
    notice.WindowActivated();  // later activations have nothing left to do
    EXPECT_EQ(platform.calls, (Calls{"hide"}));
}

TEST_F(StopNoticeTest, InFrontItOnlyShowsTheBalloonForAWhile) {
    platform.inFront = true;
    notice.AutomaticStop();
    EXPECT_EQ(platform.calls, (Calls{"balloon", "hide timer"}));
}

TEST_F(StopNoticeTest, AMinimisedWindowFlashesAndShowsTheBalloonWhenItIsBack) {
    platform.minimized = true;
    notice.AutomaticStop();
    // No balloon yet. It is held back until the activation below, which then ends the flashing,
    // shows it and starts the timer in one go.
    EXPECT_EQ(platform.calls, (Calls{"flash"}));
    platform.calls.clear();
    notice.WindowActivated();
    EXPECT_EQ(platform.calls, (Calls{"stop flashing", "balloon", "hide timer"}));
}

TEST_F(StopNoticeTest, AClickOnTheBoxTakesTheBalloonAway) {
    notice.AutomaticStop();
    notice.WindowActivated();
    platform.calls.clear();
    notice.Check1Clicked();
    notice.HideTimeElapsed();  // the timer was stopped; a late one hides nothing twice
    EXPECT_EQ(platform.calls, (Calls{"no hide timer", "hide"}));
}

TEST_F(StopNoticeTest, StopsTheUserMadeShowNothing) {
    // The user's own clicks on the box and coming back to the window without an automatic stop.
    notice.Check1Clicked();
    notice.WindowActivated();
    notice.HideTimeElapsed();
    EXPECT_TRUE(platform.calls.empty());
}

TEST_F(StopNoticeTest, AWithdrawnNoticeGoesWholeButOnlyWhileItStillSaysTheSame) {
    const Text locked = u"locked";
    // Behind another program: the balloon and the flashing both go.
    notice.AutomaticStop(locked);
    platform.calls.clear();
    notice.Withdraw(locked);
    EXPECT_EQ(platform.calls, (Calls{"stop flashing", "no hide timer", "hide"}));
    // Minimised: the balloon waiting for the window never shows.
    platform.minimized = true;
    notice.AutomaticStop(locked);
    notice.Withdraw(locked);
    platform.minimized = false;
    platform.calls.clear();
    notice.WindowActivated();
    EXPECT_TRUE(platform.calls.empty());
    // A stop told since stays.
    notice.AutomaticStop(locked);
    notice.AutomaticStop();
    platform.calls.clear();
    notice.Withdraw(locked);
    EXPECT_TRUE(platform.calls.empty());
}

TEST(RunEndNotice, NamesTheNumberOfLinesOrMinutes) {
    EXPECT_EQ(RunEndNotice(RunEnd::Lines, 3), u"已发送 3 行，自动喊话已停止。");
    // The number goes in as plain digits, without grouping.
    EXPECT_EQ(RunEndNotice(RunEnd::Lines, 1000000), u"已发送 1000000 行，自动喊话已停止。");
    EXPECT_EQ(RunEndNotice(RunEnd::Minutes, 30), u"已运行 30 分钟，自动喊话已停止。");
}

// The same balloon and flash for every end; the balloon says which one, also when it waited for a
// minimised window.
TEST_F(StopNoticeTest, TheBalloonSaysWhyTheSendingStopped) {
    std::vector<Text> shown;
    // Keeps each text and then calls the base, so that calls is filled as well. A local class
    // cannot use the local variables of the function around it, hence the pointer, which must be
    // set before the first balloon.
    struct Texts : RecordingNotice {
        std::vector<Text>* shown;
        void ShowBalloon(const Text& text) override {
            shown->push_back(text);
            RecordingNotice::ShowBalloon(text);
        }
    } texts;
    texts.shown = &shown;
    StopNotice withText{texts};
    const Text lines = RunEndNotice(RunEnd::Lines, 20);
    withText.AutomaticStop(lines);
    EXPECT_EQ(texts.calls, (Calls{"flash", "balloon with another text"}));
    withText.Check1Clicked();
    texts.minimized = true;
    // Minimised, so this text has to be remembered until WindowActivated.
    withText.AutomaticStop(RunEndNotice(RunEnd::Minutes, 5));
    texts.minimized = false;
    withText.WindowActivated();
    // Without an argument the default text is shown, not the one left from the stop before.
    withText.AutomaticStop();
    EXPECT_EQ(shown, (std::vector<Text>{lines, RunEndNotice(RunEnd::Minutes, 5), Text(kAutomaticStopNotice)}));
}

}  // namespace
}  // namespace ulmora
