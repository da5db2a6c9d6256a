#pragma once
// The hover tip of 自动喊话: how to start and stop, the target, the run settings in force that are
// not at their defaults, while the sending runs how many lines have gone out.
#include <cstdint>
#include <optional>

#include "engine/shout_state.h"
#include "engine/text.h"
#include "engine/user_settings.h"

namespace ulmora {

// Shown in the tip while a line waits for the person at the keyboard to stop typing.
inline const Text kWaitingForKeyboard = u"等待键盘空闲";

// One sentence naming every setting that is not at its default, e.g. "发送 20 行后停止；每个按键之间等待 30 毫秒；
// 发送到所有标题相同的窗口。"; empty when all are at their defaults.
Text RunSettingsSummary(const RunSettings& settings);

// "目标窗口：" and the title, with "（标题包含即可）" when the title need only contain the text;
// "还没有选择目标窗口" when there is no title (none picked, or a pick of a window without text).
Text TargetTipLine(const std::optional<Text>& title, bool titleContains);

// What the tip of 自动喊话 tells of the window.
struct Check1Tip {
    std::optional<Text> target = {};              // the picked title
    std::optional<Text> scheme = {};              // the path of the 方案 the window came from
    UserSettings inForce = {};                    // the run's while it runs, else the window's
    std::optional<std::uint32_t> linesSent = {};  // while the sending runs
    bool waitingForKeyboard = false;              // a line waits for the keyboard to be still
    // With a longest message in force (MaxLength): how many lines of the list are longer.
    std::optional<std::size_t> longLines = {};
};

// How many of the loaded lines type more than `maxLength` characters between two Enters, and so go
// out in several messages.
std::size_t LinesLongerThan(const ShoutState& state, std::uint32_t maxLength);

// "列表里有 3 行超过 20 个字，会分成几条发送", or "列表里没有超过 20 个字的行".
Text LongLinesTipLine(std::size_t longLines, std::uint32_t maxLength);

// The delivery when it is not the default, then every run setting not at its default, in one
// sentence: "发送方式：粘贴；发送 20 行后停止。"; empty when all are at their defaults.
Text SettingsSummary(const UserSettings& settings);

// The tip's lines: kCheck1Tip, the target, "方案：甲.ulmora" when the window came from one, the
// summary when there is one, LongLinesTipLine with a longest message, "已发送 N 行" while the sending runs and kWaitingForKeyboard while a
// line waits for the keyboard. Lines are separated by CR LF, as a tooltip breaks them.
Text Check1TipText(const Check1Tip& tip);

}  // namespace ulmora
