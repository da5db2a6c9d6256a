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

// A key combination of the program's own (the start/stop hotkey). Its keys are not the person
// typing: pressing it must not hold back the line it starts.
struct ShortcutKeys {
    unsigned virtualKey = 0;     // 0: none
    std::uint8_t modifiers = 0;  // kHeld* flags
};

// When the person last pressed a key in a window other than this program's own. Written by the
// keyboard hook's thread for every key event, read by the window's thread before a line starts.
class TypingWatch {
public:
    // Hook's thread. `ownWindowInFront` is asked only for a key that may count, so the hook pays
    // for the lookup of the window in front only then; `modifiersHeld` (kHeld* flags) only for the
    // shortcut's key. F10 is the stop key, not typing; keys that a program made (this one's among
    // them), releases, the shortcut's modifier keys and its key pressed with them do not count
    // either.
    template <typename OwnWindowInFront, typename ModifiersHeld>
    void Saw(const WatchedKey& key, std::int64_t nowMs, OwnWindowInFront ownWindowInFront, ModifiersHeld modifiersHeld) {
        if (!key.down || key.injected || key.virtualKey == kStopVirtualKey) return;
        const ShortcutKeys shortcut = Shortcut();
        if (shortcut.virtualKey != 0) {
            if (IsModifierOf(shortcut, key.virtualKey)) return;
            if (key.virtualKey == shortcut.virtualKey && (modifiersHeld() & kAllHeld) == shortcut.modifiers) return;
        }
        if (ownWindowInFront()) return;
        lastKeyMs_.store(nowMs, std::memory_order_relaxed);
    }
    template <typename OwnWindowInFront>
    void Saw(const WatchedKey& key, std::int64_t nowMs, OwnWindowInFront ownWindowInFront) {
        Saw(key, nowMs, ownWindowInFront, [] { return std::uint8_t{0}; });
    }

    // Any thread: the shortcut whose keys are not typing (none by default).
    void SetShortcut(const ShortcutKeys& shortcut) {
        shortcut_.store(shortcut.virtualKey | static_cast<std::uint32_t>(shortcut.modifiers & kAllHeld) << 8,
                        std::memory_order_relaxed);
    }

    // Milliseconds until the keyboard will have been still for `seconds`; 0 when a line may start
    // now (also when waiting is off, or no key was seen).
    std::int64_t WaitLeftMs(std::uint32_t seconds, std::int64_t nowMs) const;

private:
    static constexpr std::uint8_t kAllHeld = kHeldShift | kHeldControl | kHeldAlt;
    static constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::min();
    ShortcutKeys Shortcut() const {
        const std::uint32_t packed = shortcut_.load(std::memory_order_relaxed);
        return {packed & 0xFF, static_cast<std::uint8_t>(packed >> 8)};
    }
    // Shift, Ctrl and Alt, either one of a pair, when the shortcut is held with them.
    static bool IsModifierOf(const ShortcutKeys& shortcut, unsigned virtualKey);

    std::atomic<std::int64_t> lastKeyMs_{kNever};
    std::atomic<std::uint32_t> shortcut_{0};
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
