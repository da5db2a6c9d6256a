#include "ui/run_summary.h"

#include <string>

#include "app/window_setup.h"
#include "delivery/message_cut.h"
#include "delivery/stop_key.h"

namespace ulmora {

Text RunSettingsSummary(const RunSettings& settings) {
    Text summary;
    // The separator goes before a part, and only when one is already there, so a single part gets
    // none; the closing full stop is added once at the end.
    auto add = [&summary](const Text& part) {
        if (!summary.empty()) summary += u"；";
        summary += part;
    };
    if (settings.StopAfterLines > 0) add(u"发送 " + NumberText(settings.StopAfterLines) + u" 行后停止");
    if (settings.StopAfterMinutes > 0) add(u"运行 " + NumberText(settings.StopAfterMinutes) + u" 分钟后停止");
    if (settings.KeyDelay > 0) add(u"每个按键之间等待 " + NumberText(settings.KeyDelay) + u" 毫秒");
    // Zero is tested first because it means no waiting and needs its own wording. Otherwise the
    // default is passed over in silence, and another value is given in seconds.
    const RunSettings defaults;
    if (settings.WaitWhileTyping == 0)
        add(u"有人打字时不等待");
    else if (settings.WaitWhileTyping != defaults.WaitWhileTyping)
        add(u"有人打字时等待 " + NumberText(settings.WaitWhileTyping) + u" 秒后再发送");
    if (settings.AllWindows) add(u"发送到所有标题相同的窗口");
    if (settings.NoRepeat) add(u"随机模式不连续重复同一行");
    // Reported when off, unlike the two flags above.
    if (!settings.ReturnFocus) add(u"发送后不回到原来的窗口");
    if (!summary.empty()) summary += u"。";
    return summary;
}

Text TargetTipLine(const std::optional<Text>& title, bool titleContains) {
    if (!title || title->empty()) return u"还没有选择目标窗口";
    Text line = u"目标窗口：";
    line += *title;
    if (titleContains) line += u"（标题包含即可）";
    return line;
}

Text SettingsSummary(const UserSettings& settings) {
    const Text run = RunSettingsSummary(settings.run);
    Text delivery;
    switch (settings.delivery) {
        case Delivery::TypeCharacters:
            return run;
        case Delivery::SimulateKeys:
            delivery = u"发送方式：模拟按键";
            break;
        case Delivery::Paste:
            delivery = u"发送方式：粘贴";
            break;
        case Delivery::Background:
            delivery = u"发送方式：后台发送";
            break;
    }
    return delivery + (run.empty() ? u"。" : u"；" + run);
}

std::size_t LinesLongerThan(const ShoutState& state, std::uint32_t maxLength) {
    std::size_t longer = 0;
    for (int i = 1; i <= state.LineCount; ++i)
        if (LongestStretch(state.Line(i)) > maxLength) ++longer;
    return longer;
}

Text LongLinesTipLine(std::size_t longLines, std::uint32_t maxLength) {
    if (longLines == 0) return u"列表里没有超过 " + NumberText(maxLength) + u" 个字的行";
    return u"列表里有 " + NumberText(longLines) + u" 行超过 " + NumberText(maxLength) + u" 个字，会分成几条发送";
}

Text Check1TipText(const Check1Tip& tip) {
    Text text = kCheck1Tip;
    text += u"\r\n";
    text += TargetTipLine(tip.target, tip.inForce.run.TitleContains);
    if (tip.scheme) text += u"\r\n" + SchemeTipLine(*tip.scheme);
    const Text summary = SettingsSummary(tip.inForce);
    if (!summary.empty()) text += u"\r\n" + summary;
    const std::uint32_t longest = tip.inForce.run.format.MaxLength;
    if (tip.longLines && longest > 0) text += u"\r\n" + LongLinesTipLine(*tip.longLines, longest);
    if (tip.linesSent) text += u"\r\n已发送 " + NumberText(*tip.linesSent) + u" 行";
    if (tip.waitingForKeyboard) text += u"\r\n" + kWaitingForKeyboard;
    return text;
}

}  // namespace ulmora
