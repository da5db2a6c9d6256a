/*
 * Checks the wording built from RunSettings. RunSettingsSummary joins the settings that differ
 * from their defaults into one sentence, and Check1TipText places that sentence in a tip, after
 * the target and before the number of lines sent and the keyboard wait.
 */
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

TEST(Check1TipText, NamesTheTargetThenAddsTheSettingsInForceAndTheLinesSent) {
    const Text none = kCheck1Tip + u"\r\n还没有选择目标窗口";
    EXPECT_EQ(Check1TipText(std::nullopt, {}, std::nullopt), none);
    EXPECT_EQ(Check1TipText(Text(), {}, std::nullopt), none) << "a pick of a window without text names none";
    // The count is optional: nullopt leaves its line out, while 0u below still shows as 0 lines
    // sent.
    EXPECT_EQ(Check1TipText(Text(), {}, 7u), none + u"\r\n已发送 7 行");
    EXPECT_EQ(Check1TipText(u"聊天", {.StopAfterLines = 20}, 0u),
              kCheck1Tip + u"\r\n目标窗口：聊天\r\n发送 20 行后停止。\r\n已发送 0 行");
    EXPECT_EQ(Check1TipText(u"群聊", {.AllWindows = true, .TitleContains = true}, std::nullopt),
              kCheck1Tip + u"\r\n目标窗口：群聊（标题包含即可）\r\n发送到所有标题相同的窗口。")
        << "the contains rule is named with the target, not among the other settings";
    EXPECT_EQ(Check1TipText(u"聊天", {}, 2u, true), kCheck1Tip + u"\r\n目标窗口：聊天\r\n已发送 2 行\r\n等待键盘空闲");
}

}  // namespace
}  // namespace ulmora
