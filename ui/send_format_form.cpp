#include "ui/send_format_form.h"

#include "delivery/message_keys.h"
#include "ui/run_settings_form.h"

namespace ulmora {
namespace {

bool UsableKeys(const Text& keys) {
    return keys.size() <= kMaxFormatKeys && keys.find_first_of(u"\r\n") == Text::npos && IsReadableKeyString(keys);
}

Text NotAKeyString(TextView label) { return u"“" + Text(label) + u"”不是正确的按键写法。"; }

}  // namespace

SendFormatFields SendFormatFieldsOf(const SendFormat& format) {
    return {format.Before, NumberText(format.BeforePause), format.After, NumberText(format.MaxLength)};
}

SendFormatEntry ReadSendFormatFields(const SendFormatFields& fields) {
    SendFormat format;
    if (!UsableKeys(fields.before)) return {std::nullopt, SendFormatField::Before, NotAKeyString(u"每行之前按")};
    format.Before = fields.before;
    const std::optional<std::uint32_t> pause = ReadTypedSettingNumber(fields.beforePause, kMaxBeforePause);
    if (!pause) return {std::nullopt, SendFormatField::BeforePause, OutOfRangeMessage(kMaxBeforePause)};
    format.BeforePause = *pause;
    if (!UsableKeys(fields.after)) return {std::nullopt, SendFormatField::After, NotAKeyString(u"每行之后按")};
    format.After = fields.after;
    const std::optional<std::uint32_t> maxLength = ReadTypedSettingNumber(fields.maxLength, kMaxMessageLength);
    if (!maxLength) return {std::nullopt, SendFormatField::MaxLength, OutOfRangeMessage(kMaxMessageLength)};
    format.MaxLength = *maxLength;
    return {format, SendFormatField::Before, {}};
}

}  // namespace ulmora
