#pragma once
// The stop key: while the sending runs, F10 pressed by the person at the keyboard stops it from any
// window, and neither its press nor its release reaches the window in front.
//
// The keyboard is watched system-wide by a hook on a thread of its own. That thread asks the
// filter about every key; the window's thread arms and disarms it when the sending starts and
// stops. The hook stays in place after a stop only until the F10 that caused it is released, so
// that its release is swallowed too.
#include <atomic>
#include <cstdint>

#include "engine/text.h"

namespace ulmora {

inline constexpr unsigned kStopVirtualKey = 0x79;  // VK_F10
// Modifier keys held with a key, as the hotkey control counts them (its HOTKEYF_ flags).
inline constexpr std::uint8_t kHeldShift = 0x01;
inline constexpr std::uint8_t kHeldControl = 0x02;
inline constexpr std::uint8_t kHeldAlt = 0x04;
inline const Text kCheck1Tip = u"勾选后开始自动喊话；运行时按 F10 停止。";

// A key event as the system-wide watch sees it.
struct WatchedKey {
    unsigned virtualKey = 0;
    bool down = false;      // press (or its auto-repeat); false for the release
    bool injected = false;  // made by a program (this one or another), not by the keyboard
    // A press of a key that was down already: the repeat of a press this watch did not take (the
    // start/stop hotkey Ctrl+F10 took it and started the sending).
    bool alreadyDown = false;
};

enum class KeyVerdict {
    PassOn,           // the key goes on to the window in front
    Swallow,          // the key goes nowhere
    SwallowAndStop,   // the key goes nowhere and the sending is to stop
};

class StopKeyFilter {
public:
    enum class Phase {
        Idle,      // no hook: none is installed, or the hook's thread is ending
        Armed,     // the sending runs: F10 stops it
        Draining,  // the sending has stopped; the hook stays until the F10 held down is released
    };

    // Window's thread, when the sending starts. True when a hook still in place is armed again;
    // false when the filter was Idle: it is then Armed and a new hook is needed.
    bool Arm();
    // Window's thread, when the sending stops. The hook's thread is then to call TryRetire.
    void Disarm();

    // Hook's thread, for every key event.
    KeyVerdict Decide(const WatchedKey& key);
    // Hook's thread: true (and the filter is Idle) when the hook may be removed now, that is when
    // the sending is stopped and no swallowed F10 is still held down.
    bool TryRetire();
    // Hook's thread: a release that never comes (the key was let go while the hook was not called)
    // must not keep the hook in place for ever.
    // Only while Draining: an armed filter keeps taking the key it holds.
    void ForgetHeldKey();
    // No hook's thread runs (a hook could not be installed, or the program ends): back to Idle.
    void Reset();

    Phase CurrentPhase() const { return phase_.load(); }
    bool Holding() const { return held_; }

private:
    std::atomic<Phase> phase_{Phase::Idle};
    // A swallowed F10 press whose release has not come yet.
    std::atomic<bool> held_{false};
};

}  // namespace ulmora
