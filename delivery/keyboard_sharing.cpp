/*
 * Works out how long a line must still wait after the last counted key press, and whether the
 * earlier front window should return.
 */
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

bool ShouldGiveBack(const WindowBefore& before, std::span<const WindowId> targets) {
    if (before.window == 0 || targets.empty()) return false;
    if (!before.exists || !before.visible || before.minimized || before.ownProgram) return false;
    return std::find(targets.begin(), targets.end(), before.window) == targets.end();
}

}  // namespace ulmora
