#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/unit/content_fakes.h"
#include "tests/unit/settings_fakes.h"
#include "tests/unit/tick_fakes.h"
#include "ui/form_model.h"

namespace ulmora {
namespace {

// The window's timer and message boxes, as words; and what the views were told, in order.
class FakeEffects : public FormEffects {
public:
    std::vector<std::string> effects;
    std::vector<Text> messages;
    void SetTimer1Enabled(bool enabled) override { effects.push_back(enabled ? "timer on" : "timer off"); }
    void SetTimer1Interval(std::int64_t ms) override { effects.push_back("interval " + std::to_string(ms)); }
    void ShowMessage(const Text& text, unsigned, const Text&) override { messages.push_back(text); }
    void RunStarting() override { effects.push_back("run starts"); }
    void ShowNotice(const Text& text) override { notices.push_back(text); }
    // The desktop, as far as the start looks at it: whether posted keys would be lost, and what it
    // was asked.
    std::vector<Text> notices;
    bool postsLost = false;
    struct Asked {
        Text title;
        std::optional<WindowId> picked;
        ControlPlace place;
        bool allWindows;
    };
    std::vector<Asked> asked;
    bool PostsReachNoKeys(const LineTarget& target, const ControlPlace& place, bool allWindows) override {
        asked.push_back({target.title, target.picked, place, allWindows});
        return postsLost;
    }
};

using Lines = std::vector<Text>;

Lines ModelLines(const FormModel& model) {
    Lines lines;
    for (int i = 1; i <= model.State().LineCount; ++i) lines.push_back(model.State().Line(i));
    return lines;
}

// The list's question, answered.
class FakeAsk : public ListEditPlatform {
public:
    bool answer = true;
    int asked = 0;
    bool AskYesNo(const Text&, const Text&) override {
        ++asked;
        return answer;
    }
    Text AppTitle() override { return u"Ulmora"; }
};

class FormModelTest : public ::testing::Test {
protected:
    FormModelTest() {
        model.Attach(effects);
        model.OnChange([this](FormChange what) { told.push_back(what); });
    }
    void Load(std::initializer_list<const char16_t*> lines) {
        model.AppendLines(std::vector<Text>(lines.begin(), lines.end()));
        told.clear();
    }

    testing::MemorySettingsStore defaults;
    FormModel model{defaults, u"5"};
    FakeEffects effects;
    std::vector<FormChange> told;
};

TEST_F(FormModelTest, TickingTheBoxStartsTheRunAtTheTypedIntervalAndTheBoxShowsIt) {
    Load({u"a"});
    model.TypeInterval(u"2.5");
    model.ClickCheck1(true);
    EXPECT_TRUE(model.Check1Ticked());
    EXPECT_EQ(effects.effects, (std::vector<std::string>{"run starts", "timer on", "interval 2500"}));
    EXPECT_EQ(told, std::vector<FormChange>{FormChange::Check1});
    EXPECT_TRUE(effects.messages.empty());

    model.ClickCheck1(false);  // the box, the icon, the hotkey, F10 or a stop of the sending
    EXPECT_FALSE(model.Check1Ticked());
    EXPECT_EQ(effects.effects.back(), "timer off");
}

TEST_F(FormModelTest, AnIntervalThatIsNoNumberLeavesTheBoxUntickedWithItsMessage) {
    Load({u"a"});
    model.TypeInterval(u"abc");
    model.ClickCheck1(true);
    EXPECT_FALSE(model.Check1Ticked());
    EXPECT_EQ(told, (std::vector<FormChange>{FormChange::Check1, FormChange::Check1}));
    EXPECT_EQ(effects.effects, std::vector<std::string>{"timer off"});
    ASSERT_EQ(effects.messages.size(), 1u);
    EXPECT_EQ(effects.messages[0], ReadInterval(u"abc").problem);
}

// A pick over the page of a Chromium program's window "Chat - Browser".
void PickChromiumPage(ScanWindow& target) {
    target.TargetTitle = u"";  // a child control has no text of its own
    target.TopLevelTitle = u"Chat - Browser";
    target.TargetControl = {{u"Chrome_RenderWidgetHostHWND", 0, 0}};
    target.PickedWindow = 0x500;
}

TEST_F(FormModelTest, AStartWithBackgroundSendingTowardsAWindowThatDropsPostedKeysSendsNothing) {
    Load({u"a"});
    PickChromiumPage(model.Target());
    model.Setup().ChooseDelivery(Delivery::Background);
    effects.postsLost = true;
    model.ClickCheck1(true);  // the box, the icon's menu, the hotkey and /start all come here

    EXPECT_FALSE(model.Check1Ticked());
    EXPECT_EQ(effects.effects, std::vector<std::string>{"timer off"}) << "no run starts";
    EXPECT_EQ(effects.notices, std::vector<Text>{kNoPostedKeysNotice});
    EXPECT_TRUE(effects.messages.empty()) << "a notice beside the box, no message box";
    ASSERT_EQ(effects.asked.size(), 1u);
    EXPECT_EQ(effects.asked[0].title, u"Chat - Browser") << "the window 后台发送 looks for";
    EXPECT_EQ(effects.asked[0].picked, WindowId{0x500});
    EXPECT_EQ(effects.asked[0].place, model.Target().TargetControl);
    EXPECT_FALSE(effects.asked[0].allWindows);

    // With AllWindows the whole round is looked at.
    RunSettings all;
    all.AllWindows = true;
    model.Setup().ChooseRunSettings(all);
    model.ClickCheck1(true);
    ASSERT_EQ(effects.asked.size(), 2u);
    EXPECT_TRUE(effects.asked[1].allWindows);
    EXPECT_FALSE(model.Check1Ticked());

    // A window that takes posted keys starts as ever.
    effects.postsLost = false;
    effects.effects.clear();
    model.ClickCheck1(true);
    EXPECT_TRUE(model.Check1Ticked());
    EXPECT_EQ(effects.effects, (std::vector<std::string>{"run starts", "timer on", "interval 5000"}));
    EXPECT_EQ(effects.notices.size(), 2u);
}

TEST_F(FormModelTest, TheOtherDeliveriesStartTowardsAChromiumWindowAsEver) {
    Load({u"a"});
    PickChromiumPage(model.Target());
    effects.postsLost = true;
    for (Delivery delivery : {Delivery::TypeCharacters, Delivery::SimulateKeys, Delivery::Paste}) {
        model.Setup().ChooseDelivery(delivery);
        model.ClickCheck1(true);
        EXPECT_TRUE(model.Check1Ticked()) << static_cast<int>(delivery);
        model.ClickCheck1(false);
    }
    EXPECT_TRUE(effects.asked.empty());
    EXPECT_TRUE(effects.notices.empty());
}

TEST_F(FormModelTest, SwitchingToBackgroundSendingWhileRunningTowardsAChromiumWindowStopsTheSending) {
    Load({u"a"});
    PickChromiumPage(model.Target());
    effects.postsLost = true;
    model.ClickCheck1(true);
    RunSettings all;
    all.AllWindows = true;
    model.Run().Start(all);  // as the window's RunStarting does

    model.Setup().ChooseRunSettings(RunSettings{});  // in force from the next tick of the box only
    model.Setup().ChooseDelivery(Delivery::Background);
    effects.effects.clear();
    model.Changed(FormChange::Setup);  // the delivery menu
    EXPECT_FALSE(model.Check1Ticked());
    EXPECT_EQ(effects.effects, std::vector<std::string>{"timer off"});
    EXPECT_EQ(effects.notices, std::vector<Text>{kNoPostedKeysNotice});
    ASSERT_EQ(effects.asked.size(), 1u);
    EXPECT_TRUE(effects.asked[0].allWindows) << "the run's own AllWindows";

    // Stopped, a change looks at nothing; a pick made while a run with 后台发送 goes is looked at.
    model.Run().Stop();
    model.Changed(FormChange::Setup);
    EXPECT_EQ(effects.asked.size(), 1u);
    effects.postsLost = false;
    model.ClickCheck1(true);
    model.Run().Start(RunSettings{});
    effects.postsLost = true;
    model.Changed(FormChange::Target);
    EXPECT_FALSE(model.Check1Ticked());
    EXPECT_EQ(effects.notices.size(), 2u);
}

TEST_F(FormModelTest, OnlyTheSingleLineModeTellsWhatItDoes) {
    model.ClickOption(ShoutMode::Random);
    EXPECT_EQ(model.Mode(), ShoutMode::Random);
    EXPECT_TRUE(effects.messages.empty());
    model.ClickOption(ShoutMode::Single);
    EXPECT_EQ(model.Mode(), ShoutMode::Single);
    EXPECT_EQ(effects.messages, std::vector<Text>{u"单句模式：只喊第一行文本!"});
}

TEST_F(FormModelTest, AnOpenedSchemeIsWhatTheWindowThenSavesAndEveryViewHearsOfIt) {
    Scheme scheme;
    scheme.lines = {u"甲", u"乙", u"丙"};
    scheme.target = u"Chat";
    scheme.interval = u" 0.4 ";
    scheme.mode = ShoutMode::Single;
    scheme.settings.delivery = Delivery::Paste;
    scheme.settings.run.StopAfterLines = 7;
    scheme.next = 3;
    model.TakeScheme(scheme);

    EXPECT_EQ(model.Interval(), u" 0.4 ");
    EXPECT_EQ(model.Mode(), ShoutMode::Single);
    EXPECT_EQ(model.State().SendPosition, 2);
    EXPECT_TRUE(model.ReadyToStart());
    for (FormChange what : {FormChange::Lines, FormChange::Interval, FormChange::Mode, FormChange::Target, FormChange::Setup})
        EXPECT_NE(std::find(told.begin(), told.end(), what), told.end()) << static_cast<int>(what);
    EXPECT_TRUE(effects.messages.empty()) << "a 方案 in 单句模式 opens without the notice";

    const Scheme saved = model.CurrentScheme();
    EXPECT_EQ(saved.lines, scheme.lines);
    EXPECT_EQ(saved.target, scheme.target);
    EXPECT_EQ(saved.interval, scheme.interval);
    EXPECT_EQ(saved.mode, scheme.mode);
    EXPECT_EQ(saved.settings.delivery, Delivery::Paste);
    EXPECT_EQ(saved.settings.run.StopAfterLines, 7u);
    EXPECT_EQ(saved.next, 3);
}

TEST_F(FormModelTest, ALoadAppendsTheFilesLinesAndTellsTheListWhichAreNew) {
    testing::FakeLoadPlatform platform;
    platform.AddFile(u"C:\\a.txt", "one\r\ntwo\r\n");
    platform.AddFile(u"C:\\b.txt", "three");
    platform.WillPick(u"C:\\a.txt");
    model.ClickLoadTxt(platform);
    EXPECT_EQ(ModelLines(model), (Lines{u"one", u"two"}));
    EXPECT_TRUE(model.State().ContentLoaded);
    EXPECT_EQ(told, std::vector<FormChange>{FormChange::LinesAdded});
    EXPECT_EQ(model.LastLinesEdit().firstAdded, 1);

    told.clear();
    model.LoadFile(platform, u"C:\\b.txt");  // dropped, or named on the command line
    EXPECT_EQ(ModelLines(model), (Lines{u"one", u"two", u"three"}));
    EXPECT_EQ(told, std::vector<FormChange>{FormChange::LinesAdded});
    EXPECT_EQ(model.LastLinesEdit().firstAdded, 3);

    // A file that cannot be read, and a cancelled dialog: nothing changes and no view hears of it.
    told.clear();
    model.LoadFile(platform, u"C:\\gone.txt");
    platform.WillCancel();
    model.ClickLoadTxt(platform);
    EXPECT_EQ(ModelLines(model), (Lines{u"one", u"two", u"three"}));
    EXPECT_TRUE(told.empty());
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, u"无法读取文件“C:\\gone.txt”：文件不存在");
}

TEST_F(FormModelTest, TheListsMenuRemovesLinesAndTellsTheListWhichWent) {
    Load({u"a", u"b", u"c", u"d"});
    model.State().SendPosition = 3;  // "c" went last
    model.DeleteLines({2, 0, 2, 9});
    EXPECT_EQ(ModelLines(model), (Lines{u"b", u"d"}));
    EXPECT_EQ(model.State().SendPosition, 1) << "the line after the one sent last comes next";
    EXPECT_EQ(told, std::vector<FormChange>{FormChange::LinesRemoved});
    EXPECT_EQ(model.LastLinesEdit().removedItems, (std::vector<int>{0, 2}));

    told.clear();
    model.DeleteLines({});
    model.DeleteLines({5});
    EXPECT_TRUE(told.empty()) << "nothing removed, nothing to show";

    FakeAsk ask;
    ask.answer = false;
    model.ClearLines(ask);
    EXPECT_EQ(ModelLines(model), (Lines{u"b", u"d"}));
    EXPECT_TRUE(told.empty());
    ask.answer = true;
    model.ClearLines(ask);
    EXPECT_EQ(model.State().LineCount, 0);
    EXPECT_EQ(told, std::vector<FormChange>{FormChange::Lines});
    EXPECT_EQ(ask.asked, 2);
    model.ClearLines(ask);
    EXPECT_EQ(ask.asked, 2) << "an empty list asks nothing";
}

TEST_F(FormModelTest, TheLineSentIsTheListsSelection) {
    Load({u"a", u"b"});
    model.LineSent(2);
    EXPECT_EQ(model.LineSentLast(), 2);
    EXPECT_EQ(told, std::vector<FormChange>{FormChange::LineSent});
}

TEST_F(FormModelTest, ALineHeldForTheKeyboardSaysUntilWhenAndATurnDoesNot) {
    Load({u"a"});
    ScanWindow target;
    target.TargetTitle = u"Chat";
    FakeForeground desktop;
    model.Run().Start(RunSettings{});

    desktop.keyboardWaitMs = 3'000;
    const std::int64_t before = SteadyClock().NowMs();
    const TickOutcome outcome = Timer1_Timer(model.State(), target, model.Mode(), model.Run(), desktop.Ports());
    const std::int64_t after = SteadyClock().NowMs();
    ASSERT_TRUE(outcome.held);
    EXPECT_EQ(outcome.held->forMs, 3'000);
    EXPECT_EQ(model.RunNow(), RunState::HoldingLine);
    ASSERT_TRUE(model.HeldUntil());
    EXPECT_GE(*model.HeldUntil(), before + 3'000);
    EXPECT_LE(*model.HeldUntil(), after + 3'000);

    desktop.keyboardWaitMs = 0;
    desktop.turnFree = false;
    RoundStep(model.State(), model.Run(), desktop.Ports());
    EXPECT_EQ(model.RunNow(), RunState::HoldingLine);
    EXPECT_FALSE(model.HeldUntil()) << "another Ulmora's turn ends when it ends";

    model.Run().Stop();
    EXPECT_EQ(model.RunNow(), RunState::Stopped);
    EXPECT_FALSE(model.HeldUntil());
}

}  // namespace
}  // namespace ulmora
