#pragma once
// Sharing the keyboard and the front with the person at the computer and with other Ulmoras: a
// line does not start while someone is typing, and the window that was in front before a line
// comes back once the line is out.
#include <atomic>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>

#include "engine/line_port.h"
#include "delivery/stop_key.h"

namespace ulmora {

// When the person last pressed a key in a window other than this program's own. Written by the
// keyboard hook's thread for every key event, read by the window's thread before a line starts.
class TypingWatch {
public:
    // Hook's thread. `ownWindowInFront` is asked only for a key that may count, so the hook pays
    // for the lookup of the window in front only then. F10 is the stop key, not typing; keys that
    // a program made (this one's among them) and releases do not count either.
    template <typename OwnWindowInFront>
    void Saw(const WatchedKey& key, std::int64_t nowMs, OwnWindowInFront ownWindowInFront) {
        if (!key.down || key.injected || key.virtualKey == kStopVirtualKey) return;
        if (ownWindowInFront()) return;
        lastKeyMs_.store(nowMs, std::memory_order_relaxed);
    }

    // Milliseconds until the keyboard will have been still for `seconds`; 0 when a line may start
    // now (also when waiting is off, or no key was seen).
    std::int64_t WaitLeftMs(std::uint32_t seconds, std::int64_t nowMs) const;

private:
    static constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::min();
    std::atomic<std::int64_t> lastKeyMs_{kNever};
};

// The window that was in front when a line began, as it is once the line is out.
struct WindowBefore {
    WindowId window = 0;     // 0: no window was in front
    bool exists = false;
    bool visible = false;
    bool minimized = false;
    bool ownProgram = false;  // a window of this program (its main window, a dialog of it)
};

// Should that window come back to the front after a line typed into `targets`? Not when it was
// this program's own (the user ticked the box there), one of the targets (the target stays), or
// when it has gone, been hidden or minimised since: nothing then shows or restores it.
bool ShouldGiveBack(const WindowBefore& before, std::span<const WindowId> targets);

}  // namespace ulmora
