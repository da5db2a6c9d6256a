#include "delivery/win32_keyboard_layout.h"

namespace ulmora::win32 {

std::optional<KeyStroke> LayoutStroke(HKL layout, char16_t unit) {
    const SHORT scan = VkKeyScanExW(static_cast<WCHAR>(unit), layout);
    const BYTE key = LOBYTE(scan);
    const BYTE state = HIBYTE(scan);
    // 0xFF: no key; the states above Alt (Hankaku, reserved) cannot be pressed by us.
    if (key == 0xFF || key == 0 || (state & ~0x07) != 0) return std::nullopt;
    KeyStroke stroke;
    stroke.virtualKey = key;
    stroke.modifiers =
        static_cast<Modifiers>(((state & 1) ? kShift : 0) | ((state & 2) ? kCtrl : 0) | ((state & 4) ? kAlt : 0));
    return stroke;
}

}  // namespace ulmora::win32
