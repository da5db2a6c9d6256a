#pragma once
// The window messages a line becomes when it is posted to a control instead of typed: what the
// target's message loop would have read had the keys been pressed on the keyboard while it was in
// front. A program that reads its box's messages (WM_CHAR, WM_KEYDOWN) takes them as typing; the
// keyboard's state (GetKeyState, raw input, DirectInput) never sees them.
#include <cstdint>
#include <span>
#include <vector>

#include "delivery/key_events.h"
#include "delivery/key_string.h"

namespace ulmora {

// The message numbers (kept here: no Windows header).
namespace wm {
inline constexpr std::uint32_t Null = 0x0000;
inline constexpr std::uint32_t KeyDown = 0x0100;
inline constexpr std::uint32_t KeyUp = 0x0101;
inline constexpr std::uint32_t Char = 0x0102;
inline constexpr std::uint32_t SysKeyDown = 0x0104;
inline constexpr std::uint32_t SysKeyUp = 0x0105;
}  // namespace wm

struct PostedMessage {
    std::uint32_t message = wm::Null;
    std::uint32_t wParam = 0;
    std::uint32_t lParam = 0;

    friend bool operator==(const PostedMessage&, const PostedMessage&) = default;
};

// The lParam a key message has when the key is really pressed: repeat count 1, the scan code, the
// extended-key flag, the context bit (Alt held), the previous key state (1 on a release) and the
// transition bit (1 on a release).
std::uint32_t KeyLParam(std::uint8_t scanCode, bool extended, bool up, bool altHeld);

// The scan code of a key that is in the same place on every keyboard (Enter, the arrows, F1..F16,
// Shift, Ctrl, Alt, ...); 0 for the keys of characters, whose place depends on the layout.
std::uint8_t StandardScanCode(std::uint8_t virtualKey);

// True when the target's message loop may turn the key's messages into a character of its own,
// which it then queues behind whatever waits in its queue: a key with a key-down other than Shift,
// Ctrl or Alt.
bool LoopMakesCharacter(const std::vector<PostedMessage>& key);

// The messages of one key of the line: a character (with the presses of the modifiers held for it),
// a named key, one press of a repeated key. Pausing between keys puts the pause between these.
using PostedKey = std::vector<PostedMessage>;

// The keys of the actions as messages, as a real key press reaches a program's message loop.
// The loop itself turns a key-down into its character (TranslateMessage), so no key that a loop
// would turn into a character is posted beside its character:
//   a plain character  WM_CHAR per UTF-16 unit (a surrogate pair as two), no key;
//   +x                 WM_CHAR of the shifted character;
//   a named key        its key-down and key-up; the loop makes the '\r' of Enter, the tab, the
//                      backspace and the escape of {TAB}, {BS} and {ESC};
//   ^x                 Ctrl's key-down, the control character of a letter (^a: 0x01; nothing for
//                      other keys), Ctrl's key-up: the letter's own key-down would come out as a
//                      plain letter, the keyboard's Ctrl being up;
//   %x                 Alt's key-down, the key's, their key-ups, all as WM_SYSKEYDOWN/WM_SYSKEYUP
//                      with the context bit (the loop makes the WM_SYSCHAR);
//   ^%x                the modifiers only.
// Modifiers held over a group (^(ac)) are pressed before its first key and let go after its last.
std::vector<PostedKey> PlanPostedKeys(std::span<const KeyAction> actions, const KeyboardLayout& layout);

// The releases for every key the messages posted so far left pressed, last pressed first: what a
// stop part way posts, so that a program that follows the key messages does not keep Ctrl down.
std::vector<PostedMessage> PostedReleasesFor(std::span<const PostedMessage> posted);

}  // namespace ulmora
