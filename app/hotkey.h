#pragma once
// The start/stop hotkey: one key combination for the whole program. Pressed anywhere, it starts
// every Ulmora that can start, or stops them all when any of them sends. It is kept as the standard
// hotkey control gives it: the virtual key in the low byte, its HOTKEYF_ flags in the next one.
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/text.h"
#include "engine/user_settings.h"

namespace ulmora {

// The hotkey control's modifier flags (HOTKEYF_SHIFT, _CONTROL, _ALT, _EXT).
inline constexpr std::uint8_t kHotkeyShift = 0x01;
inline constexpr std::uint8_t kHotkeyControl = 0x02;
inline constexpr std::uint8_t kHotkeyAlt = 0x04;
// The key is one of the extended keys; it names no modifier and does not change the combination.
inline constexpr std::uint8_t kHotkeyExtended = 0x08;

struct Hotkey {
    std::uint8_t virtualKey = 0;  // 0: no hotkey
    std::uint8_t modifiers = 0;   // kHotkey* flags

    bool None() const { return virtualKey == 0; }
    // The stored value: the key in the low byte, the flags in the next.
    std::uint32_t Value() const { return None() ? 0u : virtualKey | static_cast<std::uint32_t>(modifiers) << 8; }
    // The modifiers that make the combination (without the extended-key flag).
    std::uint8_t Held() const { return modifiers & (kHotkeyShift | kHotkeyControl | kHotkeyAlt); }

    // The same combination of keys (the extended-key flag aside).
    friend bool operator==(const Hotkey& a, const Hotkey& b) {
        return a.virtualKey == b.virtualKey && (a.None() || a.Held() == b.Held());
    }
};

// Ctrl+F10, when nothing is stored.
inline constexpr Hotkey kDefaultHotkey{0x79, kHotkeyControl};
inline constexpr std::string_view kHotkeyKey = "Hotkey";

// A stored value as a hotkey: 0 is none; a value with a key and flags of the control only is that
// combination; anything else was not written by this program and reads as nothing.
std::optional<Hotkey> HotkeyFromValue(std::uint32_t value);
// The stored hotkey: Ctrl+F10 when the value is missing, of another kind or unreadable.
Hotkey LoadHotkey(SettingsStore& store);
bool SaveHotkey(const Hotkey& hotkey, SettingsStore& store);

// As the user reads it: "Ctrl+F10", "Ctrl+Shift+Alt+A", "Num 5"; "无" for none.
Text HotkeyText(const Hotkey& hotkey);

// RegisterHotKey's modifiers for it (MOD_ALT 1, MOD_CONTROL 2, MOD_SHIFT 4).
unsigned SystemModifiers(const Hotkey& hotkey);

// A key press seen with these modifiers held (kHotkey* flags) is the hotkey's own.
bool IsHotkeyPress(const Hotkey& hotkey, unsigned virtualKey, std::uint8_t modifiersHeld);

// The notice beside 自动喊话 when another program holds the hotkey at the start.
Text HotkeyTakenNotice(const Hotkey& hotkey);
// The dialog's answer when the key chosen there is held by another program.
inline constexpr char16_t kHotkeyTakenInDialog[] = u"这个热键已被其他程序占用，请换一个。";

}  // namespace ulmora
