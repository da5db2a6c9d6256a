#include "engine/user_settings.h"

#include <array>

namespace ulmora {
namespace {

// Field is a template argument, so the lambdas capture nothing and convert to the plain function
// pointers of NumberSetting.
template <std::uint32_t RunSettings::*Field>
constexpr NumberSetting Number(std::string_view key, std::uint32_t max, std::uint32_t def = 0) {
    return {key, max, def, [](const RunSettings& r) { return r.*Field; },
            [](RunSettings& r, std::uint32_t v) { r.*Field = v; }};
}

template <bool RunSettings::*Field>
constexpr NumberSetting Flag(std::string_view key, bool def = false) {
    return {key, 1, def ? 1u : 0u, [](const RunSettings& r) -> std::uint32_t { return r.*Field ? 1 : 0; },
            [](RunSettings& r, std::uint32_t v) { r.*Field = v != 0; }};
}

// In the order of the 运行设置 dialog: its edits, then its check boxes; then the one of 目标窗口.
constexpr std::array<NumberSetting, 9> kRunSettings = {
    Number<&RunSettings::StopAfterLines>("StopAfterLines", 1'000'000),
    Number<&RunSettings::StopAfterMinutes>("StopAfterMinutes", 10'080),
    Number<&RunSettings::KeyDelay>("KeyDelay", 1'000),
    Number<&RunSettings::KeyHold>("KeyHold", 200),
    Number<&RunSettings::WaitWhileTyping>("WaitWhileTyping", 60, 3),
    Flag<&RunSettings::AllWindows>("AllWindows"),
    Flag<&RunSettings::NoRepeat>("NoRepeat"),
    Flag<&RunSettings::ReturnFocus>("ReturnFocus", true),
    // Chosen in the 目标窗口 dialog, not in 运行设置.
    Flag<&RunSettings::TitleContains>(kTitleContainsKey),
};

// The longest message of the 发送格式, stored beside the run settings.
constexpr NumberSetting kMaxLength = {"MaxLength", 10'000, 0, [](const RunSettings& r) { return r.format.MaxLength; },
                                      [](RunSettings& r, std::uint32_t v) { r.format.MaxLength = v; }};

void Load(const NumberSetting& setting, SettingsStore& store, RunSettings& run) {
    const std::optional<std::uint32_t> value = store.ReadNumber(setting.key);
    setting.set(run, value && *value <= setting.max ? *value : setting.def);
}

}  // namespace

std::span<const NumberSetting> RunSettingList() { return kRunSettings; }

RunSettings LoadRunSettings(SettingsStore& store) {
    RunSettings run;
    for (const NumberSetting& setting : kRunSettings) Load(setting, store, run);
    Load(kMaxLength, store, run);
    return run;
}

UserSettings LoadUserSettings(SettingsStore& store) {
    UserSettings settings;
    settings.delivery = DeliveryFromStored(store.ReadText(kDeliveryKey));
    settings.run = LoadRunSettings(store);
    return settings;
}

bool SaveRunSettings(const RunSettings& run, SettingsStore& store) {
    bool all = true;
    for (const NumberSetting& setting : kRunSettings) all = store.WriteNumber(setting.key, setting.get(run)) && all;
    // Only a limit is written: a 方案 without one reads back the same, and stays as it was before.
    if (kMaxLength.get(run) != kMaxLength.def) all = store.WriteNumber(kMaxLength.key, kMaxLength.get(run)) && all;
    return all;
}

bool SaveUserSettings(const UserSettings& settings, SettingsStore& store) {
    bool all = store.WriteText(kDeliveryKey, Text(StoredNameOf(settings.delivery)));
    return SaveRunSettings(settings.run, store) && all;
}

std::optional<std::uint32_t> ParseSettingNumber(TextView text, std::uint32_t max) {
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - u'0');
        // Checked after each digit, so value is at most max before the next multiplication and the
        // 64-bit sum cannot overflow. Leading zeros pass: "007" gives 7.
        if (value > max) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace ulmora
