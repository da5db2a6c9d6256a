#pragma once
// Text inside the program is UTF-16, the same on every build: the Win32 side hands it to the W
// functions as wchar_t, the Linux test builds compare it as char16_t.
#include <string>
#include <string_view>

namespace ulmora {
using Text = std::u16string;
using TextView = std::u16string_view;
}  // namespace ulmora
