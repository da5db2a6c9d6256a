// The notification-area icon: its tip, its menu by state, when a stop is told on it, when
// minimizing hides the window, and the icon's life with the shell.
#include "app/tray_icon.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ui/run_summary.h"

namespace ulmora {
namespace {

TEST(TrayTip, ShouldSayWhetherItSendsAndTheTarget) {
    EXPECT_EQ(TrayTipText({true, 7, TargetTipLine(Text(u"群聊 - 微信"), false)}),
              u"Ulmora：正在喊话，已发送 7 行\n目标窗口：群聊 - 微信");
    EXPECT_EQ(TrayTipText({false, 7, TargetTipLine(std::nullopt, false)}), u"Ulmora：已停止\n还没有选择目标窗口");
    EXPECT_EQ(TrayTipText({true, 0, TargetTipLine(Text(u"群聊"), true)}),
              u"Ulmora：正在喊话，已发送 0 行\n目标窗口：群聊（标题包含即可）");
    // Lines held for a locked screen: said between the two; a stopped Ulmora holds none.
    EXPECT_EQ(TrayTipText({true, 3, TargetTipLine(Text(u"群聊"), false), true}),
              u"Ulmora：正在喊话，已发送 3 行\n电脑已锁定，暂停喊话；解锁后继续。\n目标窗口：群聊");
    EXPECT_EQ(TrayTipText({false, 3, TargetTipLine(Text(u"群聊"), false), true}), u"Ulmora：已停止\n目标窗口：群聊");
    EXPECT_EQ(TrayTipText({false, 0, TargetTipLine(Text(u"群聊"), false), false, u"将在 21:30:00 开始喊话。"}),
              u"Ulmora：将在 21:30:00 开始喊话。\n目标窗口：群聊");
}

TEST(TrayTip, ALongTarget_ShouldBeCutToWhatTheTipHolds_NeverInsideACharacter) {
    const Text head = u"Ulmora：已停止\n目标窗口：";
    for (std::size_t length : {kTrayTipUnits - head.size(), kTrayTipUnits - head.size() + 1, std::size_t{400}}) {
        const Text title(length, u'长');
        const Text tip = TrayTipText({false, 0, TargetTipLine(title, false)});
        EXPECT_LE(tip.size(), kTrayTipUnits) << length;
        EXPECT_EQ(tip.substr(0, head.size()), head);
        if (head.size() + length <= kTrayTipUnits)
            EXPECT_EQ(tip, head + title);
        else
            EXPECT_EQ(tip.back(), u'…') << length;
    }
    // A character outside the basic plane (two units) at the cut is left out whole.
    for (std::size_t pad = 0; pad < 2; ++pad) {
        Text title(kTrayTipUnits - head.size() - 2 + pad, u'x');
        for (int i = 0; i < 4; ++i) title += u"\U0001F600";
        const Text tip = TrayTipText({false, 0, TargetTipLine(title, false)});
        ASSERT_LE(tip.size(), kTrayTipUnits);
        const char16_t beforeEllipsis = tip[tip.size() - 2];
        EXPECT_FALSE(beforeEllipsis >= 0xD800 && beforeEllipsis <= 0xDBFF) << "cut inside a character, pad " << pad;
    }
    // A large count still leaves the first line whole.
    const Text tip = TrayTipText({true, 4294967295u, TargetTipLine(Text(300, u'a'), false)});
    const Text firstLine = u"Ulmora：正在喊话，已发送 4294967295 行\n目标窗口：";
    EXPECT_EQ(tip.substr(0, firstLine.size()), firstLine);
    EXPECT_EQ(tip.size(), kTrayTipUnits);
}

TEST(TrayMenu, ItemsByState) {
    struct Case {
        bool ticked;
        bool takesInput;
        Text first;
        bool actionsEnabled;
    };
    for (const Case& c : {Case{false, true, u"开始喊话", true}, Case{true, true, u"停止喊话", true},
                          Case{true, false, u"停止喊话", false}}) {
        const std::vector<TrayMenuItem> items = TrayMenuItems(c.ticked, c.takesInput);
        ASSERT_EQ(items.size(), 5u);
        EXPECT_EQ(items[0].command, TrayCommand::StartStop);
        EXPECT_EQ(items[0].text, c.first);
        EXPECT_EQ(items[0].enabled, c.actionsEnabled);
        EXPECT_EQ(items[1].command, TrayCommand::SendLineNow);
        EXPECT_EQ(items[1].text, u"现在发送一行");
        EXPECT_EQ(items[1].enabled, c.actionsEnabled);
        EXPECT_EQ(items[2].command, TrayCommand::ShowWindow);
        EXPECT_EQ(items[2].text, u"显示窗口");
        EXPECT_TRUE(items[2].enabled);  // the window, with its dialog, can always be brought back
        EXPECT_TRUE(items[2].isDefault);
        EXPECT_EQ(items[3].command, TrayCommand::ShowRecord);
        EXPECT_EQ(items[3].text, u"发送记录");
        EXPECT_TRUE(items[3].enabled);  // a window of its own, which the window's dialog does not block
        EXPECT_FALSE(items[3].isDefault);
        EXPECT_EQ(items[4].command, TrayCommand::Exit);
        EXPECT_EQ(items[4].text, u"退出");
        EXPECT_TRUE(items[4].separatorBefore);
        EXPECT_EQ(items[4].enabled, c.actionsEnabled);
        EXPECT_FALSE(items[0].separatorBefore || items[1].separatorBefore || items[2].separatorBefore ||
                     items[3].separatorBefore);
    }
}

TEST(TrayBalloon, AnAutomaticStop_ShouldBeToldOnTheIconOnlyWhileTheWindowIsOutOfSight) {
    struct Case {
        WindowSight sight;
        bool iconShown;
        bool balloon;
    };
    const Case cases[] = {
        {{true, false}, true, true},    // hidden in the notification area
        {{false, true}, true, true},    // minimized
        {{true, true}, true, true},
        {{false, false}, true, false},  // on screen: the notice beside 自动喊话 is enough
        {{true, false}, false, false},  // no icon to point from
    };
    for (const Case& c : cases)
        EXPECT_EQ(BalloonOnIcon(c.sight, c.iconShown), c.balloon)
            << c.sight.hidden << c.sight.minimized << c.iconShown;
}

TEST(PutAway, MinimizingHides_OnlyWithTheSettingAndWhileTheIconIsThere) {
    EXPECT_TRUE(HidesWhenMinimized(true, true));
    EXPECT_FALSE(HidesWhenMinimized(true, false));  // nothing would bring it back
    EXPECT_FALSE(HidesWhenMinimized(false, true));
}

class Store final : public SettingsStore {
public:
    std::map<std::string, std::uint32_t> numbers;
    std::optional<std::uint32_t> ReadNumber(std::string_view key) override {
        const auto found = numbers.find(std::string(key));
        return found == numbers.end() ? std::nullopt : std::optional(found->second);
    }
    std::optional<Text> ReadText(std::string_view) override { return std::nullopt; }
    bool WriteNumber(std::string_view key, std::uint32_t value) override {
        numbers[std::string(key)] = value;
        return true;
    }
    bool WriteText(std::string_view, const Text&) override { return false; }
};

TEST(PutAway, MinimizeToTray_ShouldBeOffWhenMissingOrOutOfRange) {
    Store store;
    EXPECT_FALSE(LoadMinimizeToTray(store));
    store.numbers["MinimizeToTray"] = 2;
    EXPECT_FALSE(LoadMinimizeToTray(store));
    ASSERT_TRUE(SaveMinimizeToTray(true, store));
    EXPECT_EQ(store.numbers["MinimizeToTray"], 1u);
    EXPECT_TRUE(LoadMinimizeToTray(store));
    ASSERT_TRUE(SaveMinimizeToTray(false, store));
    EXPECT_EQ(store.numbers["MinimizeToTray"], 0u);
}

// The shell as the icon meets it: it may refuse, and forgets every icon when Explorer restarts.
class FakeShell final : public TrayIconPlatform {
public:
    bool Add(bool sendingImage, const Text& tip) override {
        calls.push_back("add");
        if (refuse || present) return false;
        present = true;
        image = sendingImage;
        this->tip = tip;
        return true;
    }
    bool Modify(bool sendingImage, const Text& tip) override {
        calls.push_back("modify");
        if (!present) return false;
        image = sendingImage;
        this->tip = tip;
        return true;
    }
    void Balloon(const Text& text) override { balloons.push_back(text); }
    void Remove() override {
        calls.push_back("remove");
        present = false;
    }

    bool refuse = false;
    bool present = false;
    bool image = false;
    Text tip;
    std::vector<std::string> calls;
    std::vector<Text> balloons;
};

TEST(TrayIcon, ShouldChangeOnlyWhenWhatItShowsChanges_AndComeBackWithTheTaskbar) {
    FakeShell shell;
    TrayIcon icon(shell);
    const TrayStatus stopped{false, 0, u"还没有选择目标窗口"};
    icon.Show(stopped);
    ASSERT_TRUE(shell.present);
    EXPECT_FALSE(shell.image);
    icon.Update(stopped);
    icon.Update({false, 5, u"还没有选择目标窗口"});  // a count shown only while sending
    EXPECT_EQ(shell.calls, std::vector<std::string>{"add"});

    icon.Update({true, 0, u"目标窗口：甲"});
    EXPECT_TRUE(shell.image);
    EXPECT_EQ(shell.tip, u"Ulmora：正在喊话，已发送 0 行\n目标窗口：甲");
    icon.Update({true, 1, u"目标窗口：甲"});
    EXPECT_EQ(shell.tip, u"Ulmora：正在喊话，已发送 1 行\n目标窗口：甲");
    EXPECT_EQ(shell.calls.size(), 3u);

    shell.present = false;  // Explorer ended and came back: "TaskbarCreated"
    icon.AreaRecreated();
    EXPECT_TRUE(shell.present);
    EXPECT_TRUE(shell.image);
    EXPECT_EQ(shell.tip, u"Ulmora：正在喊话，已发送 1 行\n目标窗口：甲");

    icon.Remove();
    EXPECT_FALSE(shell.present);
    icon.AreaRecreated();  // after the end nothing comes back
    icon.Update(stopped);
    EXPECT_FALSE(shell.present);
}

TEST(TrayIcon, AnIconTheShellRefused_ShouldBeTriedAgain_AndTellNoBalloon) {
    FakeShell shell;
    shell.refuse = true;
    TrayIcon icon(shell);
    icon.Show({false, 0, u"x"});
    EXPECT_FALSE(icon.Shown());
    icon.AutomaticStop(u"目标窗口已关闭或标题已改变，自动喊话已停止。", {true, false});
    EXPECT_TRUE(shell.balloons.empty());
    shell.refuse = false;
    icon.Update({true, 0, u"x"});
    EXPECT_TRUE(icon.Shown());
    icon.AutomaticStop(u"已发送 3 行，自动喊话已停止。", {false, true});
    icon.AutomaticStop(u"不在这里", {false, false});
    EXPECT_EQ(shell.balloons, std::vector<Text>{u"已发送 3 行，自动喊话已停止。"});
}

}  // namespace
}  // namespace ulmora
