#pragma once
// The user's settings under HKCU\Software\Ulmora: text values only.
#include <optional>

#include "engine/text.h"

namespace ulmora::win32 {

// The value, or nothing when it is missing, not text, or cannot be read.
std::optional<ulmora::Text> ReadUserSetting(const wchar_t* name);
// False when it could not be stored.
bool WriteUserSetting(const wchar_t* name, const ulmora::Text& value);

}  // namespace ulmora::win32
