#include <gtest/gtest.h>

#include <vector>

#include "ui/run_summary.h"
#include "delivery/stop_key.h"

namespace ulmora {
namespace {

TEST(RunSettingsSummary, NamesEverySettingThatIsNotAtItsDefaultInTheDialogsOrder) {
    struct Case {
        RunSettings settings;
        const char16_t* summary;
    };
    // A setting is named for differing from its default, not for being on. The wait starts at 3
    // and the give-back starts ticked, so 0 and false are what get mentioned for them.
    const Case cases[] = {
        {{}, u""},
        {{.StopAfterLines = 20, .KeyDelay = 30, .AllWindows = true},
         u"发送 20 行后停止；每个按键之间等待 30 毫秒；发送到所有标题相同的窗口。"},
        {{.StopAfterMinutes = 30}, u"运行 30 分钟后停止。"},
        {{.NoRepeat = true}, u"随机模式不连续重复同一行。"},
        {{.WaitWhileTyping = 0, .ReturnFocus = false}, u"有人打字时不等待；发送后不回到原来的窗口。"},
        {{.KeyDelay = 5, .WaitWhileTyping = 10}, u"每个按键之间等待 5 毫秒；有人打字时等待 10 秒后再发送。"},
        {{.StopAfterLines = 1000000, .StopAfterMinutes = 10080, .KeyDelay = 1000, .AllWindows = true, .NoRepeat = true},
         u"发送 1000000 行后停止；运行 10080 分钟后停止；每个按键之间等待 1000 毫秒；发送到所有标题相同的窗口；"
         u"随机模式不连续重复同一行。"},
    };
    for (const Case& c : cases) EXPECT_EQ(RunSettingsSummary(c.settings), c.summary);
}

TEST(SettingsSummary, NamesTheDeliveryFirstWhenItIsNotTheDefault) {
    struct Case {
        UserSettings settings;
        const char16_t* summary;
    };
    const Case cases[] = {
        {{}, u""},
        {{.run = {.StopAfterLines = 20}}, u"发送 20 行后停止。"},
        {{.delivery = Delivery::SimulateKeys}, u"发送方式：模拟按键。"},
        {{.delivery = Delivery::Paste, .run = {.StopAfterLines = 1, .WaitWhileTyping = 0}},
         u"发送方式：粘贴；发送 1 行后停止；有人打字时不等待。"},
        {{.delivery = Delivery::Background, .run = {.TitleContains = true}}, u"发送方式：后台发送。"},
    };
    for (const Case& c : cases) EXPECT_EQ(SettingsSummary(c.settings), c.summary);
}

TEST(Check1TipText, NamesTheTargetAndTheSchemeThenAddsTheSettingsInForceAndTheLinesSent) {
    const Text none = kCheck1Tip + u"\r\n还没有选择目标窗口";
    EXPECT_EQ(Check1TipText({}), none);
    EXPECT_EQ(Check1TipText({.target = Text()}), none) << "a pick of a window without text names none";
    EXPECT_EQ(Check1TipText({.target = Text(), .linesSent = 7u}), none + u"\r\n已发送 7 行");
    EXPECT_EQ(Check1TipText({.target = u"聊天", .inForce = {.run = {.StopAfterLines = 20}}, .linesSent = 0u}),
              kCheck1Tip + u"\r\n目标窗口：聊天\r\n发送 20 行后停止。\r\n已发送 0 行");
    EXPECT_EQ(Check1TipText({.target = u"群聊", .inForce = {.run = {.AllWindows = true, .TitleContains = true}}}),
              kCheck1Tip + u"\r\n目标窗口：群聊（标题包含即可）\r\n发送到所有标题相同的窗口。")
        << "the contains rule is named with the target, not among the other settings";
    EXPECT_EQ(Check1TipText({.target = u"聊天", .linesSent = 2u, .waitingForKeyboard = true}),
              kCheck1Tip + u"\r\n目标窗口：聊天\r\n已发送 2 行\r\n等待键盘空闲");
    EXPECT_EQ(Check1TipText({.target = u"聊天", .waitingForStart = u"将在 21:30:00 开始喊话。"}),
              kCheck1Tip + u"\r\n目标窗口：聊天\r\n将在 21:30:00 开始喊话。");
    EXPECT_EQ(Check1TipText({.target = u"游戏",
                             .scheme = u"D:\\喊话\\甲.ulmora",
                             .inForce = {.delivery = Delivery::Paste, .run = {.KeyDelay = 30}}}),
              kCheck1Tip + u"\r\n目标窗口：游戏\r\n方案：甲.ulmora\r\n发送方式：粘贴；每个按键之间等待 30 毫秒。");
}

TEST(Check1TipText, WithALongestMessageSaysHowManyLinesAreLonger) {
    ShoutState state;
    AppendLines(state, {u"一二三四五", u"一二三四五六", u"abc{ENTER}defgh", u"+(abcdef)", u"{TAB 9}"});
    EXPECT_EQ(LinesLongerThan(state, 5), 2u) << "a count that starts again after Enter, keys that type nothing";
    EXPECT_EQ(LinesLongerThan(state, 6), 0u);
    const Text head = kCheck1Tip + u"\r\n目标窗口：聊天\r\n";
    UserSettings limited;
    limited.run.format.MaxLength = 20;
    EXPECT_EQ(Check1TipText({.target = u"聊天", .inForce = limited, .linesSent = 4u, .longLines = 3u}),
              head + u"列表里有 3 行超过 20 个字，会分成几条发送\r\n已发送 4 行");
    EXPECT_EQ(Check1TipText({.target = u"聊天", .inForce = limited, .longLines = 0u}),
              head + u"列表里没有超过 20 个字的行");
    EXPECT_EQ(Check1TipText({.target = u"聊天", .longLines = 3u}), head.substr(0, head.size() - 2))
        << "without a limit nothing is said";
}

}  // namespace
}  // namespace ulmora
