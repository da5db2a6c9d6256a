#pragma once
// Key strings: a line to type, written in the SendKeys syntax.
//
//   +  ^  %      Shift, Ctrl, Alt for the next key, or for a group in parentheses: +(ec)
//   ~            Enter
//   {NAME}       a named key (case-insensitive), {NAME n} the key n times
//   {x} {x n}    the character x itself, once or n times; the way to type + ^ % ~ ( ) { } [ ]
//   anything else, Chinese and emoji included, is typed as itself.
//
// A line the syntax rejects is still sent, character for character (KeyActionsFor).
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/text.h"

namespace ulmora {

// Shift/Ctrl/Alt as a bit mask.
using Modifiers = std::uint8_t;
inline constexpr Modifiers kShift = 1;
inline constexpr Modifiers kCtrl = 2;
inline constexpr Modifiers kAlt = 4;

// The keys a brace can name. Lock keys toggle; the last four sit on the numeric keypad.
enum class NamedKey : std::uint8_t {
    Backspace, Break, CapsLock, Clear, Delete, Down, End, Enter, Escape, Help, Home, Insert, Left,
    NumLock, PageDown, PageUp, PrintScreen, Right, ScrollLock, Tab, Up,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, F13, F14, F15, F16,
    Add, Subtract, Multiply, Divide,
};

// {x n} and {NAME n} take 1..kMaxRepeat: a line cannot ask for more keys than a person would.
inline constexpr int kMaxRepeat = 1000;

// One key of a key string: a character or a named key, pressed `repeat` times with `modifiers`
// held down. Consecutive actions with the same nonzero `group` came from one parenthesised group;
// the group's modifiers stay down from its first key to its last.
struct KeyAction {
    enum class Kind : std::uint8_t { Character, Named };

    Kind kind = Kind::Character;
    // Character: a Unicode code point, or a lone surrogate unit kept as it stood in the line.
    char32_t character = 0;
    // Named: which key.
    NamedKey key = NamedKey::Enter;
    Modifiers modifiers = 0;
    std::uint16_t repeat = 1;
    std::uint32_t group = 0;

    static KeyAction Char(char32_t c, Modifiers mods = 0, std::uint16_t repeat = 1, std::uint32_t group = 0) {
        KeyAction a;
        a.character = c;
        a.modifiers = mods;
        a.repeat = repeat;
        a.group = group;
        return a;
    }
    static KeyAction Key(NamedKey k, Modifiers mods = 0, std::uint16_t repeat = 1, std::uint32_t group = 0) {
        KeyAction a;
        a.kind = Kind::Named;
        a.key = k;
        a.modifiers = mods;
        a.repeat = repeat;
        a.group = group;
        return a;
    }

    friend bool operator==(const KeyAction&, const KeyAction&) = default;
};

// The actions of a key string, or no value when the string is malformed: an unclosed or unmatched
// brace or parenthesis, an unknown key name, a repeat count outside 1..kMaxRepeat, a modifier given
// twice before its key or with no key after it ("100%"), an empty or nested group.
std::optional<std::vector<KeyAction>> ParseKeyString(TextView keys);

// Where an action stands in its key string: [begin, end), the modifiers before it included. Every
// action of a group has the place of the whole group, its modifiers and parentheses included, so a
// key string cut between two places types what the whole one types.
struct KeyPlace {
    std::size_t begin = 0;
    std::size_t end = 0;
    friend bool operator==(const KeyPlace&, const KeyPlace&) = default;
};
// ParseKeyString, and each action's place in `places` (one per action) when the string is well formed.
std::optional<std::vector<KeyAction>> ParseKeyString(TextView keys, std::vector<KeyPlace>& places);

// Every character of the text typed as itself; a surrogate pair stays one character.
std::vector<KeyAction> LiteralKeyActions(TextView text);

// The parsed actions, or the literal ones when the line is malformed, so the message still goes out.
std::vector<KeyAction> KeyActionsFor(TextView keys);

// A character of a key action as UTF-16: one unit, or a surrogate pair above U+FFFF.
Text Utf16Of(char32_t character);

}  // namespace ulmora
