#pragma once
// A character's key on a keyboard layout, from the system's tables of that layout.
#include <windows.h>

#include <optional>

#include "delivery/key_events.h"

namespace ulmora::win32 {

// The key that types this UTF-16 unit on the layout and the Shift, Ctrl and Alt it needs; no
// value when the layout has no such key, or only one with a shift state beyond Alt (Hankaku,
// reserved), which cannot be pressed. Caps Lock is left to the caller (capsLockInverts false).
std::optional<KeyStroke> LayoutStroke(HKL layout, char16_t unit);

}  // namespace ulmora::win32
