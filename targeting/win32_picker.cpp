#include "targeting/win32_picker.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/win32_text.h"

namespace ulmora::win32 {

PickerPoint CursorPositionOnScreen() {
    POINT point{};
    ::GetCursorPos(&point);
    return {point.x, point.y};
}

std::uintptr_t WindowFromScreenPoint(PickerPoint point) {
    return reinterpret_cast<std::uintptr_t>(::WindowFromPoint(POINT{point.x, point.y}));
}

Text PickedWindowText(std::uintptr_t window) {
    // No window has no text. Wine's GetWindowText(NULL) reports garbage instead.
    if (window == 0) return {};
    // Read without asking its length first: for another program's window that would be a message
    // a hung program never answers. A text that fills the buffer may have been cut: read again.
    std::vector<wchar_t> buffer(kTitleBufferSize + 1);
    for (;;) {
        const int copied = ::GetWindowTextW(reinterpret_cast<HWND>(window), buffer.data(), static_cast<int>(buffer.size()));
        // Nothing copied (a handle gone stale, a window without text) means no text.
        if (copied <= 0) return {};
        const auto length = std::min(static_cast<std::size_t>(copied), buffer.size() - 1);
        if (length + 1 < buffer.size() || buffer.size() >= 65536)
            return Text(reinterpret_cast<const char16_t*>(buffer.data()), length);
        buffer.resize(buffer.size() * 4);
    }
}

std::optional<std::string> TextInCodePage(TextView text) {
    std::string bytes = ToAnsi(text);
    if (FromAnsi(bytes) != text) return std::nullopt;
    return bytes;
}

}  // namespace ulmora::win32
