#include "delivery/keyboard_sharing.h"

#include <algorithm>

namespace ulmora {

std::int64_t TypingWatch::WaitLeftMs(std::uint32_t seconds, std::int64_t nowMs) const {
    const std::int64_t last = lastKeyMs_.load(std::memory_order_relaxed);
    // kNever must be caught first: it is the lowest int64, so the subtraction below could
    // overflow.
    if (seconds == 0 || last == kNever) return 0;
    return std::max<std::int64_t>(0, last + static_cast<std::int64_t>(seconds) * 1000 - nowMs);
}

bool TypingWatch::IsModifierOf(const ShortcutKeys& shortcut, unsigned virtualKey) {
    switch (virtualKey) {
        case 0x10: case 0xA0: case 0xA1:  // VK_SHIFT, VK_LSHIFT, VK_RSHIFT
            return (shortcut.modifiers & kHeldShift) != 0;
        case 0x11: case 0xA2: case 0xA3:  // VK_CONTROL, VK_LCONTROL, VK_RCONTROL
            return (shortcut.modifiers & kHeldControl) != 0;
        case 0x12: case 0xA4: case 0xA5:  // VK_MENU, VK_LMENU, VK_RMENU
            return (shortcut.modifiers & kHeldAlt) != 0;
        default:
            return false;
    }
}

bool ShouldGiveBack(const WindowBefore& before, std::span<const WindowId> targets) {
    if (before.window == 0 || targets.empty()) return false;
    if (!before.exists || !before.visible || before.minimized || before.ownProgram) return false;
    return std::find(targets.begin(), targets.end(), before.window) == targets.end();
}

}  // namespace ulmora
