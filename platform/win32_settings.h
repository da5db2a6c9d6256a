#pragma once
// The user's settings under HKCU\Software\Ulmora: texts as REG_SZ, numbers as REG_DWORD.
#include <optional>

#include "engine/text.h"
#include "engine/user_settings.h"

namespace ulmora::win32 {

// The value, or nothing when it is missing, not text, or cannot be read.
std::optional<ulmora::Text> ReadUserSetting(const wchar_t* name);
// False when it could not be stored.
bool WriteUserSetting(const wchar_t* name, const ulmora::Text& value);

// A list of texts kept as one REG_MULTI_SZ value, as it is stored: each text followed by a NUL. A
// REG_SZ value is read the same way; a value of another type, or too large for a list a person keeps,
// reads as nothing.
std::optional<ulmora::Text> ReadUserList(const wchar_t* name);
bool WriteUserList(const wchar_t* name, const ulmora::Text& value);

// The settings store of the current user (keys are ASCII names).
class RegistrySettingsStore final : public SettingsStore {
public:
    std::optional<std::uint32_t> ReadNumber(std::string_view key) override;
    std::optional<Text> ReadText(std::string_view key) override;
    bool WriteNumber(std::string_view key, std::uint32_t value) override;
    bool WriteText(std::string_view key, const Text& value) override;
};

}  // namespace ulmora::win32
