#pragma once
// The setup of one Ulmora window: the settings it sends with (the delivery, the run settings,
// 标题包含这些文字即可) and the 方案 file it came from. Several Ulmoras each shout into a window of
// their own, so each keeps its own setup:
// - a new window starts with the stored defaults, read once;
// - a change made in its own menu or dialogs holds in it from its next tick and is stored as the
//   default for the Ulmoras started later; a value that could not be stored holds all the same;
// - a 方案 opened in it changes it alone, not the defaults;
// - what another Ulmora (or the user, by hand) stores meanwhile never reaches it.
#include <optional>

#include "engine/schedule.h"
#include "engine/text.h"
#include "engine/user_settings.h"

namespace ulmora {

class WindowSetup {
public:
    // Takes the stored defaults from `defaults`, which the window's own changes are written to
    // and which outlives the window.
    explicit WindowSetup(SettingsStore& defaults);

    const UserSettings& Settings() const { return settings_; }
    const RunSettings& Run() const { return settings_.run; }
    Delivery ChosenDelivery() const { return settings_.delivery; }

    // A delivery chosen in the system menu. False when it could not be stored.
    bool ChooseDelivery(Delivery delivery);
    // 确定 in 运行设置: the values of its fields, every run setting but TitleContains, which stays as
    // it is. Stored when they differ from the window's; false when they could not be stored.
    bool ChooseRunSettings(const RunSettings& chosen);
    // 确定 in 发送格式: its four values, stored when they differ from the window's; false when they
    // could not be stored.
    bool ChooseSendFormat(const SendFormat& chosen);
    // 确定 in 目标窗口: 标题包含这些文字即可. Stored when it changed; false when it could not be.
    bool ChooseTitleContains(bool titleContains);

    // The window's 定时: its own and its 方案's, never stored as a default (a new Ulmora has none).
    const ShoutSchedule& Schedule() const { return schedule_; }
    void ChooseSchedule(const ShoutSchedule& schedule) { schedule_ = schedule; }

    // The settings of a 方案 opened in this window: they hold here, the defaults stay as they are.
    void TakeScheme(const UserSettings& settings) { settings_ = settings; }
    // The window was opened from, or saved to, the 方案 file at `path`: 保存方案 writes there. (A
    // copy deleted once read, as the restart as administrator makes, is no such file.)
    void CameFrom(const Text& path) { schemePath_ = path; }
    // The 方案 file this window opened or saved last; none before the first.
    const std::optional<Text>& SchemePath() const { return schemePath_; }

private:
    SettingsStore& defaults_;
    UserSettings settings_;
    ShoutSchedule schedule_;
    std::optional<Text> schemePath_;
};

// The file name at the end of a path, as the tip of 自动喊话 names a 方案: "甲.ulmora".
Text FileNameOf(TextView path);
// The tip's line for the 方案 a window came from: "方案：甲.ulmora".
Text SchemeTipLine(TextView path);

}  // namespace ulmora
