#include "engine/user_settings.h"

#include <array>

namespace ulmora {
namespace {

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

std::optional<std::uint32_t> NumberUpTo(SettingsStore& store, std::string_view key, std::uint32_t max) {
    const std::optional<std::uint32_t> value = store.ReadNumber(key);
    if (value && *value <= max) return value;
    return std::nullopt;
}

std::optional<Text> FormatKeys(SettingsStore& store, std::string_view key) {
    std::optional<Text> text = store.ReadText(key);
    if (!text || text->size() > kMaxFormatKeys || text->find_first_of(u"\r\n") != Text::npos) return std::nullopt;
    return text;
}

}  // namespace

std::span<const NumberSetting> RunSettingList() { return kRunSettings; }

RunSettings LoadRunSettings(SettingsStore& store) {
    RunSettings run;
    for (const NumberSetting& setting : kRunSettings) {
        const std::optional<std::uint32_t> value = store.ReadNumber(setting.key);
        setting.set(run, value && *value <= setting.max ? *value : setting.def);
    }
    run.format = LoadSendFormat(store);
    return run;
}

SendFormat LoadSendFormat(SettingsStore& store) {
    SendFormat format;
    if (std::optional<Text> before = FormatKeys(store, kBeforeKey)) format.Before = std::move(*before);
    format.BeforePause = NumberUpTo(store, kBeforePauseKey, kMaxBeforePause).value_or(0);
    if (std::optional<Text> after = FormatKeys(store, kAfterKey)) format.After = std::move(*after);
    format.MaxLength = NumberUpTo(store, kMaxLengthKey, kMaxMessageLength).value_or(0);
    return format;
}

bool SaveSendFormat(const SendFormat& format, SettingsStore& store) {
    bool all = store.WriteText(kBeforeKey, format.Before);
    all = store.WriteNumber(kBeforePauseKey, format.BeforePause) && all;
    all = store.WriteText(kAfterKey, format.After) && all;
    return store.WriteNumber(kMaxLengthKey, format.MaxLength) && all;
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
    return SaveSendFormat(run.format, store) && all;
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
        if (value > max) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace ulmora
