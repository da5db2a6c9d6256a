#pragma once
// The system side of the window picker: where the pointer is, which window lies there, and that
// window's text as GetWindowTextW reads it.
#include <cstdint>
#include <optional>
#include <string>

#include "targeting/window_picker.h"

namespace ulmora::win32 {

// GetCursorPos, in screen pixels. Its result is not checked: a failed call leaves (0, 0).
PickerPoint CursorPositionOnScreen();

// WindowFromPoint: the window the system reports at that point, child controls included, without
// going up to the top-level window; 0 when there is none.
std::uintptr_t WindowFromScreenPoint(PickerPoint point);

// GetWindowTextW, the whole text. Empty whenever the call copies nothing: window 0, a window that
// no longer exists, a window without text, another program's child control.
Text PickedWindowText(std::uintptr_t window);

// The text in the ANSI code page when every character of it comes back the same from there.
std::optional<std::string> TextInCodePage(TextView text);

}  // namespace ulmora::win32
