#pragma once
// Inside the program text is UTF-16, and it goes to the system through the W functions. The ANSI
// code page is only where the system or a file format uses it; the conversions below are for those
// places.
#include <windows.h>

#include <string>
#include <string_view>

#include "engine/text.h"

namespace ulmora::win32 {

// UTF-16 -> ANSI code page (CP_ACP). Characters the code page lacks become its default character.
std::string ToAnsi(TextView text);

// ANSI code page -> UTF-16. Bytes that start no valid character become U+FFFD and the rest decodes
// as usual; the conversion never fails.
Text FromAnsi(std::string_view ansi);

// The text as the W functions take it: on Windows wchar_t is UTF-16 too.
inline const wchar_t* W(const Text& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }
inline const wchar_t* W(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

// The text of a window or control as it stands ("" when it has none or cannot be read).
Text WindowText(HWND window);

}  // namespace ulmora::win32
