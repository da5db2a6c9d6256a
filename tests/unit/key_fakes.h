/*
 * Gives tests a fixed keyboard layout, short builders for key events and delivery steps, and
 * printers that make a failed comparison readable. The printers are inline and stay outside the
 * unnamed namespace, so GoogleTest can find them by argument type; the rest is local to the source
 * file that includes it. Event fills in the fields, the short builders choose kind, direction and
 * extended flag, and KeysStep and PasteStep wrap the result in a DeliveryStep.
 */
#pragma once
// A keyboard layout and key events written out by hand, for the tests of planning and typing keys.
#include <map>
#include <optional>
#include <ostream>
#include <vector>

#include "delivery/key_events.h"

namespace ulmora {

inline void PrintTo(const KeyEvent& e, std::ostream* os) {
    *os << (e.kind == KeyEvent::Kind::Unicode ? "unicode " : "vk ") << std::hex << e.code << std::dec
        << (e.keyUp ? " up" : " down") << (e.extended ? " ext" : "");
}

inline void PrintTo(const DeliveryStep& step, std::ostream* os) {
    // The size counts UTF-16 units, so a pasted 😀 is reported as 2.
    if (!step.paste.empty()) *os << "paste " << step.paste.size() << " units, then ";
    *os << "keys [";
    for (std::size_t i = 0; i < step.keys.size(); ++i) {
        if (i > 0) *os << ", ";
        PrintTo(step.keys[i], os);
    }
    *os << "]";
}

namespace {

// A US-like layout: letters, digits, "!", space, and "€" on AltGr (Ctrl+Alt+E).
class FakeLayout : public KeyboardLayout {
public:
    bool capsLockOn = false;

    FakeLayout() {
        // A letter's key code is its capital's ASCII code: 'a' is 97, minus 32 gives 65, which is
        // 'A'.
        for (char16_t c = u'a'; c <= u'z'; ++c) strokes_[c] = {static_cast<std::uint8_t>(c - 32), 0, true};
        for (char16_t c = u'A'; c <= u'Z'; ++c) strokes_[c] = {static_cast<std::uint8_t>(c), kShift, true};
        for (char16_t c = u'0'; c <= u'9'; ++c) strokes_[c] = {static_cast<std::uint8_t>(c), 0, false};
        strokes_[u'!'] = {'1', kShift, false};
        strokes_[u' '] = {0x20, 0, false};
        strokes_[u'€'] = {'E', kCtrl | kAlt, false};
    }

    std::optional<KeyStroke> StrokeFor(char16_t unit) const override {
        const auto it = strokes_.find(unit);
        // A character outside the table, such as u'中', has no stroke on this layout.
        if (it == strokes_.end()) return std::nullopt;
        return it->second;
    }
    bool CapsLockOn() const override { return capsLockOn; }

private:
    std::map<char16_t, KeyStroke> strokes_;
};

KeyEvent Event(KeyEvent::Kind kind, std::uint16_t code, bool up, bool extended = false) {
    KeyEvent e;
    e.kind = kind;
    e.code = code;
    e.keyUp = up;
    e.extended = extended;
    return e;
}
KeyEvent Down(std::uint8_t key) { return Event(KeyEvent::Kind::VirtualKey, key, false); }
KeyEvent Up(std::uint8_t key) { return Event(KeyEvent::Kind::VirtualKey, key, true); }
KeyEvent ExtDown(std::uint8_t key) { return Event(KeyEvent::Kind::VirtualKey, key, false, true); }
KeyEvent ExtUp(std::uint8_t key) { return Event(KeyEvent::Kind::VirtualKey, key, true, true); }
KeyEvent UniDown(char16_t unit) { return Event(KeyEvent::Kind::Unicode, unit, false); }
KeyEvent UniUp(char16_t unit) { return Event(KeyEvent::Kind::Unicode, unit, true); }

using Events = std::vector<KeyEvent>;

DeliveryStep KeysStep(Events keys) { return DeliveryStep{Text{}, std::move(keys)}; }
DeliveryStep PasteStep(Text text) {
    // Ctrl goes down first and up last, so V is pressed and released while it is held.
    return DeliveryStep{std::move(text), Events{Down(vk::Control), Down('V'), Up('V'), Up(vk::Control)}};
}

}  // namespace
}  // namespace ulmora
