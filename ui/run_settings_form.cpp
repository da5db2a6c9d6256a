#include "ui/run_settings_form.h"

#include <string>

#include "engine/typed_text.h"

namespace ulmora {

bool IsFlagSetting(const NumberSetting& setting) { return setting.max == 1; }

// The pointers refer to the entries of RunSettingList() and are good only as long as those entries
// live.
std::vector<const NumberSetting*> RunSettingsDialogList() {
    std::vector<const NumberSetting*> list;
    for (const NumberSetting& setting : RunSettingList())
        if (setting.key != kTitleContainsKey) list.push_back(&setting);
    return list;
}

std::vector<RunSettingsField> RunSettingsFields(const RunSettings& settings) {
    std::vector<RunSettingsField> fields;
    for (const NumberSetting* shown : RunSettingsDialogList()) {
        const NumberSetting& setting = *shown;
        const std::uint32_t value = setting.get(settings);
        if (IsFlagSetting(setting)) {
            fields.push_back({Text(), value != 0});
        } else {
            fields.push_back({NumberText(value), false});
        }
    }
    return fields;
}

RunSettingsEntry ReadRunSettingsFields(std::span<const RunSettingsField> fields, const RunSettings& unshown) {
    const std::vector<const NumberSetting*> list = RunSettingsDialogList();
    // Starting from `unshown` is what preserves a setting that has no field; the loop overwrites
    // only the listed ones.
    RunSettings settings = unshown;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const NumberSetting& setting = *list[i];
        // A field the caller did not give reads as an empty edit or an unticked box.
        const RunSettingsField field = i < fields.size() ? fields[i] : RunSettingsField{};
        if (IsFlagSetting(setting)) {
            setting.set(settings, field.ticked ? 1 : 0);
            continue;
        }
        const std::optional<std::uint32_t> value = ReadTypedSettingNumber(field.text, setting.max);
        // The first bad number ends the reading. The partly filled copy is dropped, and `i` tells
        // the caller which field to point at.
        if (!value) return {std::nullopt, i, OutOfRangeMessage(setting.max)};
        setting.set(settings, *value);
    }
    return {settings, 0, {}};
}

// Full-width １２ with spaces around it becomes 12. Spaces between digits are not removed here, and
// the range check against `max` is left to ParseSettingNumber.
std::optional<std::uint32_t> ReadTypedSettingNumber(TextView text, std::uint32_t max) {
    Text narrow;
    for (const char16_t c : TrimTypedSpaces(text)) narrow += NarrowFullWidth(c);
    return ParseSettingNumber(narrow, max);
}

Text OutOfRangeMessage(std::uint32_t max) {
    return u"请输入 0 到 " + NumberText(max) + u" 之间的整数。";
}

}  // namespace ulmora
