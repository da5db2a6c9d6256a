#include "delivery/background_messages.h"

#include <algorithm>
#include <iterator>

namespace ulmora {
namespace {

constexpr std::uint32_t kContextBit = 1u << 29;
constexpr std::uint32_t kReleaseBits = (1u << 30) | (1u << 31);

struct ModifierKey {
    Modifiers bit;
    std::uint8_t virtualKey;
};

// Pressed in this order, released in the reverse one.
constexpr ModifierKey kModifierKeys[] = {{kShift, vk::Shift}, {kCtrl, vk::Control}, {kAlt, vk::Menu}};

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

class PostPlanner {
public:
    explicit PostPlanner(const KeyboardLayout& layout) : layout_(layout) {}

    void Plan(std::span<const KeyAction> actions) {
        for (std::size_t i = 0; i < actions.size(); ++i) {
            const KeyAction& action = actions[i];
            const bool groupGoesOn = action.group != 0 && i + 1 < actions.size() && actions[i + 1].group == action.group;
            for (int r = 0; r < action.repeat; ++r) {
                if (action.kind == KeyAction::Kind::Named) {
                    PlanNamed(action);
                } else {
                    PlanCharacter(action);
                }
                // The modifiers of a repeated key or a group stay down until its last press.
                if (r + 1 == action.repeat && !groupGoesOn) Hold(0);
                keys_.push_back(std::move(current_));
                current_.clear();
            }
        }
    }

    std::vector<PostedKey> Take() { return std::move(keys_); }

private:
    void PlanNamed(const KeyAction& action) {
        Hold(action.modifiers);
        const std::uint8_t key = VirtualKeyOf(action.key);
        const std::uint8_t scan = StandardScanCode(key);
        // No WM_CHAR of our own for Enter, Tab, Backspace or Esc: the target's message loop makes
        // it of the key-down (TranslateMessage), as for a real key, and a second one would type
        // the key twice.
        Key(key, scan, false);
        Key(key, scan, true);
    }

    void PlanCharacter(const KeyAction& action) {
        const char32_t c = action.character;
        const std::optional<KeyStroke> stroke =
            c < 0x10000 && !IsSurrogate(c) ? layout_.StrokeFor(static_cast<char16_t>(c)) : std::nullopt;
        const std::uint8_t scan = stroke ? layout_.ScanCodeOf(stroke->virtualKey) : 0;
        if ((action.modifiers & (kCtrl | kAlt)) == 0) {
            // Plain, or with Shift alone: the character itself, or the one its key gives with Shift.
            Hold(action.modifiers & ~kShift);
            Text units = Utf16Of(c);
            if ((action.modifiers & kShift) != 0 && units.size() == 1) units[0] = Shifted(units[0]);
            for (char16_t unit : units) Push(wm::Char, unit, KeyLParam(scan, false, false, false));
            return;
        }
        if (!stroke) {
            // No key for it on this layout: the character goes as it is, inside its modifiers.
            Hold(action.modifiers);
            for (char16_t unit : Utf16Of(c)) Push(wm::Char, unit, KeyLParam(0, false, false, false));
            return;
        }
        Hold(static_cast<Modifiers>(action.modifiers | stroke->modifiers));
        const bool ctrl = (held_ & kCtrl) != 0;
        const bool alt = (held_ & kAlt) != 0;
        if (alt && !ctrl) {
            // The key under Alt as system keys: the target's loop makes its WM_SYSCHAR (a menu's
            // letter), as for a real key.
            Key(stroke->virtualKey, scan, false);
            Key(stroke->virtualKey, scan, true);
        } else if (ctrl && !alt) {
            // Ctrl with a letter: its control character, as the keyboard makes it (^a: 0x01). Not
            // the letter's key-down: the target's loop would make a plain "a" of it, since the
            // keyboard's own Ctrl is up.
            const char16_t upper = AsciiUpper(static_cast<char16_t>(c));  // a key: c is one unit
            if (upper >= u'A' && upper <= u'Z')
                Push(wm::Char, static_cast<std::uint32_t>(upper - u'@'), KeyLParam(scan, false, false, false));
        }
    }

    char16_t Shifted(char16_t unit) const {
        if (const std::optional<char16_t> shifted = layout_.ShiftedCharacter(unit)) return *shifted;
        return AsciiUpper(unit);
    }

    // Moves the modifiers that are down to exactly `wanted`.
    void Hold(Modifiers wanted) {
        for (auto it = std::rbegin(kModifierKeys); it != std::rend(kModifierKeys); ++it) {
            if ((held_ & it->bit) && !(wanted & it->bit)) {
                Key(it->virtualKey, StandardScanCode(it->virtualKey), true);
                held_ = static_cast<Modifiers>(held_ & ~it->bit);
            }
        }
        for (const ModifierKey& m : kModifierKeys) {
            if (!(held_ & m.bit) && (wanted & m.bit)) {
                Key(m.virtualKey, StandardScanCode(m.virtualKey), false);
                held_ = static_cast<Modifiers>(held_ | m.bit);
            }
        }
    }

    // A key's press or release. Alt's own are system keys; so is every key pressed while Alt is
    // down and Ctrl is not, with the context bit that says Alt is held.
    void Key(std::uint8_t key, std::uint8_t scan, bool up) {
        const bool isAlt = key == vk::Menu;
        const bool underAlt = (held_ & kAlt) != 0 && (held_ & kCtrl) == 0;
        const bool system = isAlt || underAlt;
        const bool context = isAlt ? !up : underAlt;
        const std::uint32_t message = system ? (up ? wm::SysKeyUp : wm::SysKeyDown) : (up ? wm::KeyUp : wm::KeyDown);
        Push(message, key, KeyLParam(scan, IsExtendedKey(key), up, context));
    }

    void Push(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam) {
        current_.push_back(PostedMessage{message, wParam, lParam});
    }

    const KeyboardLayout& layout_;
    Modifiers held_ = 0;
    PostedKey current_;
    std::vector<PostedKey> keys_;
};

}  // namespace

std::uint32_t KeyLParam(std::uint8_t scanCode, bool extended, bool up, bool altHeld) {
    std::uint32_t lParam = 1u | (static_cast<std::uint32_t>(scanCode) << 16);
    if (extended) lParam |= 1u << 24;
    if (altHeld) lParam |= kContextBit;
    if (up) lParam |= kReleaseBits;
    return lParam;
}

std::uint8_t StandardScanCode(std::uint8_t virtualKey) {
    switch (virtualKey) {
    case vk::Back: return 0x0E;
    case vk::Tab: return 0x0F;
    case vk::Return: return 0x1C;
    case vk::Escape: return 0x01;
    case vk::Shift: return 0x2A;
    case vk::Control: return 0x1D;
    case vk::Menu: return 0x38;
    case vk::Cancel: return 0x46;
    case vk::Capital: return 0x3A;
    case vk::Clear: return 0x4C;
    case vk::Prior: return 0x49;
    case vk::Next: return 0x51;
    case vk::End: return 0x4F;
    case vk::Home: return 0x47;
    case vk::Left: return 0x4B;
    case vk::Up: return 0x48;
    case vk::Right: return 0x4D;
    case vk::Down: return 0x50;
    case vk::Snapshot: return 0x37;
    case vk::Insert: return 0x52;
    case vk::Delete: return 0x53;
    case vk::Multiply: return 0x37;
    case vk::Add: return 0x4E;
    case vk::Subtract: return 0x4A;
    case vk::Divide: return 0x35;
    case vk::NumLock: return 0x45;
    case vk::Scroll: return 0x46;
    default: break;
    }
    if (virtualKey >= vk::F1 && virtualKey < vk::F1 + 10) return static_cast<std::uint8_t>(0x3B + (virtualKey - vk::F1));
    if (virtualKey == vk::F1 + 10) return 0x57;  // F11
    if (virtualKey == vk::F1 + 11) return 0x58;  // F12
    if (virtualKey >= vk::F1 + 12 && virtualKey < vk::F1 + 16) return static_cast<std::uint8_t>(0x64 + (virtualKey - vk::F1 - 12));
    return 0;
}

bool LoopMakesCharacter(const std::vector<PostedMessage>& key) {
    return std::any_of(key.begin(), key.end(), [](const PostedMessage& m) {
        return (m.message == wm::KeyDown || m.message == wm::SysKeyDown) && m.wParam != vk::Shift &&
               m.wParam != vk::Control && m.wParam != vk::Menu;
    });
}

std::vector<PostedKey> PlanPostedKeys(std::span<const KeyAction> actions, const KeyboardLayout& layout) {
    PostPlanner planner(layout);
    planner.Plan(actions);
    return planner.Take();
}

std::vector<PostedMessage> PostedReleasesFor(std::span<const PostedMessage> posted) {
    std::vector<PostedMessage> held;
    for (const PostedMessage& m : posted) {
        const bool down = m.message == wm::KeyDown || m.message == wm::SysKeyDown;
        const bool up = m.message == wm::KeyUp || m.message == wm::SysKeyUp;
        if (!down && !up) continue;
        const auto same = std::find_if(held.begin(), held.end(), [&](const PostedMessage& d) { return d.wParam == m.wParam; });
        if (up) {
            if (same != held.end()) held.erase(same);
        } else if (same == held.end()) {
            held.push_back(m);
        }
    }
    std::vector<PostedMessage> releases;
    for (auto it = held.rbegin(); it != held.rend(); ++it) {
        PostedMessage release = *it;
        release.message = it->message == wm::SysKeyDown ? wm::SysKeyUp : wm::KeyUp;
        release.lParam |= kReleaseBits;
        if (it->wParam == vk::Menu) release.lParam &= ~kContextBit;
        releases.push_back(release);
    }
    return releases;
}

}  // namespace ulmora
