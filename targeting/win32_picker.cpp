#include "targeting/win32_picker.h"

#include <windows.h>

#include <algorithm>

namespace ulmora::win32 {

PickerPoint CursorPositionOnScreen() {
    POINT point{};
    ::GetCursorPos(&point);
    return {point.x, point.y};
}

std::uintptr_t WindowFromScreenPoint(PickerPoint point) {
    return reinterpret_cast<std::uintptr_t>(::WindowFromPoint(POINT{point.x, point.y}));
}

std::string WindowTextAnsi260(std::uintptr_t window) {
    // No window has no text. Wine's GetWindowTextA(NULL) reports two bytes of garbage instead.
    if (window == 0) return {};
    char buffer[kTitleBufferSize] = {};
    // Nothing copied (a handle gone stale, a window without text) means no text, whatever the
    // buffer holds.
    const int copied =
        ::GetWindowTextA(reinterpret_cast<HWND>(window), buffer, static_cast<int>(kTitleBufferSize));
    if (copied <= 0) return {};
    // The call terminates what it copies; the last byte is never text either way.
    const char* const end = std::find(buffer, buffer + kTitleBufferSize - 1, '\0');
    return std::string(static_cast<const char*>(buffer), end);
}

}  // namespace ulmora::win32
