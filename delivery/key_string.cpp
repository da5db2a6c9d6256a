#include "delivery/key_string.h"

#include <array>
#include <utility>

namespace ulmora {
namespace {

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The character starting at `pos`: a surrogate pair counts as one, a lone surrogate as itself.
char32_t CharacterAt(TextView s, std::size_t pos, std::size_t& length) {
    const char16_t u = s[pos];
    // The length test comes before s[pos + 1] is read, so a high half at the very end counts as a
    // lone unit.
    if (IsHighSurrogate(u) && pos + 1 < s.size() && IsLowSurrogate(s[pos + 1])) {
        length = 2;
        // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        return 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (static_cast<char32_t>(s[pos + 1]) - 0xDC00);
    }
    length = 1;
    return u;
}

struct KeyName {
    const char* name;
    NamedKey key;
};

constexpr std::array<KeyName, 30> kKeyNames{{
    {"BACKSPACE", NamedKey::Backspace}, {"BS", NamedKey::Backspace}, {"BKSP", NamedKey::Backspace},
    {"BREAK", NamedKey::Break}, {"CAPSLOCK", NamedKey::CapsLock}, {"CLEAR", NamedKey::Clear},
    {"DELETE", NamedKey::Delete}, {"DEL", NamedKey::Delete}, {"DOWN", NamedKey::Down},
    {"END", NamedKey::End}, {"ENTER", NamedKey::Enter}, {"ESC", NamedKey::Escape},
    {"ESCAPE", NamedKey::Escape}, {"HELP", NamedKey::Help}, {"HOME", NamedKey::Home},
    {"INSERT", NamedKey::Insert}, {"INS", NamedKey::Insert}, {"LEFT", NamedKey::Left},
    {"NUMLOCK", NamedKey::NumLock}, {"PGDN", NamedKey::PageDown}, {"PGUP", NamedKey::PageUp},
    {"PRTSC", NamedKey::PrintScreen}, {"RIGHT", NamedKey::Right}, {"SCROLLLOCK", NamedKey::ScrollLock},
    {"TAB", NamedKey::Tab}, {"UP", NamedKey::Up}, {"ADD", NamedKey::Add},
    {"SUBTRACT", NamedKey::Subtract}, {"MULTIPLY", NamedKey::Multiply}, {"DIVIDE", NamedKey::Divide},
}};

// Only `name` is folded, so `keyword` must be in upper case, as the entries of kKeyNames are.
bool EqualsIgnoringCase(TextView name, const char* keyword) {
    std::size_t i = 0;
    for (; keyword[i] != '\0'; ++i) {
        if (i >= name.size() || AsciiUpper(name[i]) != static_cast<char16_t>(keyword[i])) return false;
    }
    // The keyword has run out; a longer name, such as TABS against TAB, is no match.
    return i == name.size();
}

std::optional<NamedKey> LookUpKeyName(TextView name) {
    for (const KeyName& k : kKeyNames) {
        if (EqualsIgnoringCase(name, k.name)) return k.key;
    }
    // F1..F16, no leading zero.
    if (name.size() >= 2 && name.size() <= 3 && AsciiUpper(name[0]) == u'F' && name[1] >= u'1' && name[1] <= u'9') {
        int n = name[1] - u'0';
        if (name.size() == 3) {
            if (name[2] < u'0' || name[2] > u'9') return std::nullopt;
            n = n * 10 + (name[2] - u'0');
        }
        // Relies on F1 to F16 standing in sequence in NamedKey: F12 lands eleven past F1. F17 to
        // F99 fall through to no value.
        if (n <= 16) return static_cast<NamedKey>(static_cast<int>(NamedKey::F1) + n - 1);
    }
    return std::nullopt;
}

// Decimal digits only, 1..kMaxRepeat; stops before a long number can overflow.
std::optional<std::uint16_t> ParseRepeat(TextView digits) {
    if (digits.empty()) return std::nullopt;
    int n = 0;
    for (char16_t u : digits) {
        if (u < u'0' || u > u'9') return std::nullopt;
        n = n * 10 + (u - u'0');
        if (n > kMaxRepeat) return std::nullopt;
    }
    // Rejects 0 and 000; leading zeros are otherwise accepted, so 007 is 7.
    if (n < 1) return std::nullopt;
    return static_cast<std::uint16_t>(n);
}

// The inside of a brace: one character, or a key name, either optionally followed by a space and a
// repeat count.
std::optional<KeyAction> ParseBraced(TextView inside) {
    TextView name = inside;
    std::uint16_t repeat = 1;
    const std::size_t space = inside.rfind(u' ');
    // A space at the start is the character itself ({ } or {  3}), never a separator.
    if (space != TextView::npos && space > 0) {
        // Once there is a separator the count is mandatory: {TAB } and {TAB x} are rejected.
        const std::optional<std::uint16_t> n = ParseRepeat(inside.substr(space + 1));
        if (!n) return std::nullopt;
        repeat = *n;
        name = inside.substr(0, space);
    }
    std::size_t length = 0;
    // `name` holds at least one unit here, which CharacterAt needs: the caller includes the first
    // character, and a separator is taken only from index 1 on.
    const char32_t c = CharacterAt(name, 0, length);
    if (length == name.size()) return KeyAction::Char(c, 0, repeat);
    const std::optional<NamedKey> key = LookUpKeyName(name);
    if (!key) return std::nullopt;
    return KeyAction::Key(*key, 0, repeat);
}

}  // namespace

std::optional<std::vector<KeyAction>> ParseKeyString(TextView keys) {
    std::vector<KeyPlace> places;
    return ParseKeyString(keys, places);
}

std::optional<std::vector<KeyAction>> ParseKeyString(TextView keys, std::vector<KeyPlace>& places) {
    places.clear();
    std::vector<KeyAction> actions;
    std::size_t keyStart = 0;    // where the key now being read began, its modifiers included
    Modifiers pending = 0;       // modifiers typed for the next key or group
    bool inGroup = false;
    Modifiers groupModifiers = 0;
    std::uint32_t groupNumber = 0;
    std::size_t groupStart = 0;  // index of the group's first action

    std::size_t pos = 0;
    while (pos < keys.size()) {
        const char16_t u = keys[pos];
        if (pending == 0 && !inGroup) keyStart = pos;
        if (u == u'+' || u == u'^' || u == u'%') {
            const Modifiers bit = u == u'+' ? kShift : u == u'^' ? kCtrl : kAlt;
            if (pending & bit) return std::nullopt;
            pending |= bit;
            ++pos;
            continue;
        }
        if (u == u'(') {
            if (inGroup) return std::nullopt;
            inGroup = true;
            groupModifiers = pending;
            pending = 0;
            ++groupNumber;
            groupStart = actions.size();
            ++pos;
            continue;
        }
        if (u == u')') {
            if (!inGroup || pending != 0 || actions.size() == groupStart) return std::nullopt;
            for (std::size_t i = groupStart; i < places.size(); ++i) places[i].end = pos + 1;
            inGroup = false;
            groupModifiers = 0;
            ++pos;
            continue;
        }
        if (u == u'}') return std::nullopt;

        KeyAction action;
        if (u == u'{') {
            // The first character inside always belongs to the name, so {}} and {{} are characters.
            if (pos + 1 >= keys.size()) return std::nullopt;
            std::size_t first = 0;
            CharacterAt(keys, pos + 1, first);
            const std::size_t close = keys.find(u'}', pos + 1 + first);
            if (close == TextView::npos) return std::nullopt;
            std::optional<KeyAction> braced = ParseBraced(keys.substr(pos + 1, close - pos - 1));
            if (!braced) return std::nullopt;
            action = *braced;
            pos = close + 1;
        } else if (u == u'~') {
            action = KeyAction::Key(NamedKey::Enter);
            ++pos;
        } else {
            std::size_t length = 0;
            action = KeyAction::Char(CharacterAt(keys, pos, length));
            pos += length;
        }
        action.modifiers = static_cast<Modifiers>(groupModifiers | pending);
        action.group = inGroup ? groupNumber : 0;
        pending = 0;
        actions.push_back(action);
        places.push_back({keyStart, pos});  // a group's end comes with its closing parenthesis
    }
    if (pending != 0 || inGroup) return std::nullopt;
    return actions;
}

std::vector<KeyAction> LiteralKeyActions(TextView text) {
    std::vector<KeyAction> actions;
    // One action per unit is the upper bound, since a surrogate pair yields a single action.
    actions.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t length = 0;
        actions.push_back(KeyAction::Char(CharacterAt(text, pos, length)));
        pos += length;
    }
    return actions;
}

std::vector<KeyAction> KeyActionsFor(TextView keys) {
    std::optional<std::vector<KeyAction>> parsed = ParseKeyString(keys);
    // *parsed is not a plain local variable, so without std::move the vector would be copied.
    if (parsed) return std::move(*parsed);
    return LiteralKeyActions(keys);
}

Text Utf16Of(char32_t character) {
    if (character < 0x10000) return Text(1, static_cast<char16_t>(character));
    const char32_t v = character - 0x10000;
    // Takes the offset apart again: 0x1F600 leaves 0xF600, whose upper ten bits 0x3D give D83D and
    // lower ten bits 0x200 give DE00.
    return {static_cast<char16_t>(0xD800 + ((v >> 10) & 0x3FF)), static_cast<char16_t>(0xDC00 + (v & 0x3FF))};
}

}  // namespace ulmora
