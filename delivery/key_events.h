#pragma once
// Turns key actions into the key presses and releases that type them, for a given keyboard layout.
// The result maps one to one onto an INPUT array for SendInput.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "engine/delivery_choice.h"
#include "delivery/key_string.h"

namespace ulmora {

// The standard Windows virtual-key codes the planner uses (kept here: no Windows header).
namespace vk {
inline constexpr std::uint8_t Cancel = 0x03;  // Break
inline constexpr std::uint8_t Back = 0x08;
inline constexpr std::uint8_t Tab = 0x09;
inline constexpr std::uint8_t Clear = 0x0C;
inline constexpr std::uint8_t Return = 0x0D;
inline constexpr std::uint8_t Shift = 0x10;
inline constexpr std::uint8_t Control = 0x11;
inline constexpr std::uint8_t Menu = 0x12;  // Alt
inline constexpr std::uint8_t Capital = 0x14;
inline constexpr std::uint8_t Escape = 0x1B;
inline constexpr std::uint8_t Prior = 0x21;
inline constexpr std::uint8_t Next = 0x22;
inline constexpr std::uint8_t End = 0x23;
inline constexpr std::uint8_t Home = 0x24;
inline constexpr std::uint8_t Left = 0x25;
inline constexpr std::uint8_t Up = 0x26;
inline constexpr std::uint8_t Right = 0x27;
inline constexpr std::uint8_t Down = 0x28;
inline constexpr std::uint8_t Snapshot = 0x2C;
inline constexpr std::uint8_t Insert = 0x2D;
inline constexpr std::uint8_t Delete = 0x2E;
inline constexpr std::uint8_t Help = 0x2F;
inline constexpr std::uint8_t V = 0x56;  // with Ctrl: paste
inline constexpr std::uint8_t Multiply = 0x6A;
inline constexpr std::uint8_t Add = 0x6B;
inline constexpr std::uint8_t Subtract = 0x6D;
inline constexpr std::uint8_t Divide = 0x6F;
inline constexpr std::uint8_t F1 = 0x70;
inline constexpr std::uint8_t NumLock = 0x90;
inline constexpr std::uint8_t Scroll = 0x91;
}  // namespace vk

std::uint8_t VirtualKeyOf(NamedKey key);

// Keys whose scan code carries the E0 prefix; SendInput needs KEYEVENTF_EXTENDEDKEY for them, or
// the arrows arrive as keypad digits.
bool IsExtendedKey(std::uint8_t virtualKey);

// How the current layout types one character.
struct KeyStroke {
    std::uint8_t virtualKey = 0;
    Modifiers modifiers = 0;       // Shift/Ctrl/Alt the character needs (Caps Lock off)
    bool capsLockInverts = false;  // a letter: with Caps Lock on it needs the opposite Shift
};

// The keyboard layout of the window that receives the keys.
class KeyboardLayout {
public:
    virtual ~KeyboardLayout() = default;
    // The key for a UTF-16 unit, or no value when the layout has no key that types it.
    virtual std::optional<KeyStroke> StrokeFor(char16_t unit) const = 0;
    virtual bool CapsLockOn() const = 0;
    // The scan code of a key that types characters (its place on this layout); 0 when unknown.
    virtual std::uint8_t ScanCodeOf(std::uint8_t /*virtualKey*/) const { return 0; }
    // What the key of this character types with Shift held ("1" gives "!" on a US layout); no
    // value when the layout has no key for it or the key types nothing else with Shift.
    virtual std::optional<char16_t> ShiftedCharacter(char16_t /*unit*/) const { return std::nullopt; }
};

struct KeyEvent {
    enum class Kind : std::uint8_t { VirtualKey, Unicode };

    Kind kind = Kind::VirtualKey;
    // VirtualKey: the virtual-key code. Unicode: one UTF-16 unit (KEYEVENTF_UNICODE).
    std::uint16_t code = 0;
    bool keyUp = false;
    bool extended = false;

    friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

// One step of delivering a line: text to put on the clipboard first (when not empty), then keys
// to press, for a paste Ctrl+V.
struct DeliveryStep {
    Text paste;
    std::vector<KeyEvent> keys;
    // The step leaves its key down: what comes next waits for the key's hold, not for the pause
    // between keys.
    bool held = false;
    // A pause of the step's own after it (the one after a message's Before keys): what comes next
    // waits that long, or for the pause between keys when that is longer.
    std::chrono::milliseconds pauseAfter{0};

    friend bool operator==(const DeliveryStep&, const DeliveryStep&) = default;
};

// The steps that deliver the actions, in order. Named keys, and characters held with a modifier
// (+a, ^c), go out as their keys with the Shift state the layout needs; a character the layout
// lacks goes as Unicode units with its modifiers held. Plain characters go
//   TypeCharacters: as Unicode units, whatever the layout and Caps Lock (an input method leaves
//                   them alone);
//   SimulateKeys:   as their keys where the layout has them, else as Unicode units;
//   Paste:          in runs, each one step of its own, pasted with Ctrl+V.
// Modifiers are released after their key or group, and a lock key the actions toggled an odd
// number of times is toggled back at the end, so the keyboard is left as it was found.
std::vector<DeliveryStep> PlanDelivery(std::span<const KeyAction> actions, const KeyboardLayout& layout,
                                       Delivery delivery);

// The key events of the actions for a delivery that types (TypeCharacters or SimulateKeys; Paste
// is planned as TypeCharacters here).
std::vector<KeyEvent> PlanKeyEvents(std::span<const KeyAction> actions, const KeyboardLayout& layout,
                                    Delivery delivery);

// The releases for every virtual key that the events sent so far left pressed, last pressed first:
// what puts the keyboard back when a long string is stopped part way.
std::vector<KeyEvent> ReleasesFor(std::span<const KeyEvent> sent);

// Events sent in one call at most, and the size of the pieces of a longer string.
inline constexpr std::size_t kEventsInOneCall = 4096;
inline constexpr std::size_t kEventsPerPiece = 256;

using SendKeyEvents = std::function<bool(std::span<const KeyEvent>)>;

// A string too long for one call, typed a piece at a time so that the window can go on handling
// its events in between. Each piece goes only while the window that was in front at the start
// still is; when it no longer is (the user went to another window), when a piece fails or when the
// typing is stopped, the rest is dropped, keys that follow too (the Enter of a line), and the keys
// still held are let go.
class PiecewiseTyping {
public:
    enum class State { Typing, Done, Stopped };

    explicit PiecewiseTyping(std::vector<KeyEvent> events) : events_(std::move(events)) {}

    // Keys to type after the ones already queued, unless the typing has stopped.
    void Append(std::span<const KeyEvent> more);
    // Sends the next piece. `send` queues a piece whole or reports that it could not.
    State Step(const SendKeyEvents& send, const std::function<bool()>& stillInFront);
    // Drops the rest and lets go of the keys held.
    void Stop(const SendKeyEvents& send);
    State state() const { return state_; }

private:
    std::vector<KeyEvent> events_;
    std::size_t sent_ = 0;
    State state_ = State::Typing;
};

// Sends the events through `send` and returns when they are all sent or the typing stopped. Up to
// kEventsInOneCall go in one call, so nothing the user types can land in the middle of a line of
// up to about 2,000 characters; a longer string goes in pieces as PiecewiseTyping says. True when
// every event was sent.
bool SendEvents(std::span<const KeyEvent> events, const SendKeyEvents& send, const std::function<bool()>& stillInFront);

}  // namespace ulmora
