#pragma once
// The fields of the 运行设置 dialog, filled and read without Win32. The dialog has one field per
// setting of RunSettingsDialogList(), in its order: an edit for a number, a check box for a flag.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/text.h"
#include "engine/user_settings.h"

namespace ulmora {

struct RunSettingsField {
    Text text;             // an edit's text
    bool ticked = false;   // a check box's tick

    friend bool operator==(const RunSettingsField&, const RunSettingsField&) = default;
};

// The run settings the dialog shows: those of RunSettingList() but TitleContains, which the
// 目标窗口 dialog sets with the target.
std::vector<const NumberSetting*> RunSettingsDialogList();

// A setting shown as a check box (its largest value is 1), not as an edit.
bool IsFlagSetting(const NumberSetting& setting);

// The fields showing these settings: each number in plain digits, each flag as a tick.
std::vector<RunSettingsField> RunSettingsFields(const RunSettings& settings);

struct RunSettingsEntry {
    std::optional<RunSettings> settings;  // set when every field holds a usable value
    std::size_t badField = 0;             // otherwise the first field that does not,
    Text problem;                         // and what to tell the user
};

// The settings the fields hold (one field per setting, in RunSettingsDialogList() order), or the
// first number that is not a whole number in its range. A setting the dialog does not show keeps
// its value in `unshown`.
RunSettingsEntry ReadRunSettingsFields(std::span<const RunSettingsField> fields, const RunSettings& unshown = {});

// A whole number as typed into the dialog: the digits ParseSettingNumber takes, and also with
// spaces around them or in full-width form, as the interval box takes them.
std::optional<std::uint32_t> ReadTypedSettingNumber(TextView text, std::uint32_t max);

// "请输入 0 到 MAX 之间的整数。"
Text OutOfRangeMessage(std::uint32_t max);

}  // namespace ulmora
