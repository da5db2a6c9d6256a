#include "app/hotkey.h"

namespace ulmora {
namespace {

constexpr std::uint32_t kControlFlags = kHotkeyShift | kHotkeyControl | kHotkeyAlt | kHotkeyExtended;

struct KeyName {
    std::uint8_t virtualKey;
    const char16_t* name;
};

// Names as keyboards print them; letters, digits and the function keys are worked out below.
constexpr KeyName kKeyNames[] = {
    {0x08, u"Backspace"}, {0x09, u"Tab"},      {0x0D, u"Enter"},     {0x13, u"Pause"},    {0x14, u"CapsLock"},
    {0x1B, u"Esc"},       {0x20, u"Space"},    {0x21, u"PgUp"},      {0x22, u"PgDn"},     {0x23, u"End"},
    {0x24, u"Home"},      {0x25, u"Left"},     {0x26, u"Up"},        {0x27, u"Right"},    {0x28, u"Down"},
    {0x2C, u"PrtSc"},     {0x2D, u"Insert"},   {0x2E, u"Delete"},    {0x6A, u"Num *"},    {0x6B, u"Num +"},
    {0x6D, u"Num -"},     {0x6E, u"Num ."},    {0x6F, u"Num /"},     {0x90, u"NumLock"},  {0x91, u"ScrollLock"},
    {0xBA, u";"},         {0xBB, u"="},        {0xBC, u","},         {0xBD, u"-"},        {0xBE, u"."},
    {0xBF, u"/"},         {0xC0, u"`"},        {0xDB, u"["},         {0xDC, u"\\"},       {0xDD, u"]"},
    {0xDE, u"'"},
};

Text KeyText(std::uint8_t key) {
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return Text(1, static_cast<char16_t>(key));
    if (key >= 0x60 && key <= 0x69) return u"Num " + NumberText(key - 0x60u);
    if (key >= 0x70 && key <= 0x87) return u"F" + NumberText(key - 0x70u + 1);
    for (const KeyName& known : kKeyNames)
        if (known.virtualKey == key) return known.name;
    // A key without a printed name: its number, as the system knows it.
    const char16_t hex[] = u"0123456789ABCDEF";
    return Text(u"键 0x") + hex[key >> 4] + hex[key & 0x0F];
}

}  // namespace

std::optional<Hotkey> HotkeyFromValue(std::uint32_t value) {
    if (value == 0) return Hotkey{};
    const auto key = static_cast<std::uint8_t>(value & 0xFF);
    const std::uint32_t flags = value >> 8;
    if (key == 0 || (flags & ~kControlFlags) != 0) return std::nullopt;
    return Hotkey{key, static_cast<std::uint8_t>(flags)};
}

Hotkey LoadHotkey(SettingsStore& store) {
    const std::optional<std::uint32_t> value = store.ReadNumber(kHotkeyKey);
    if (!value) return kDefaultHotkey;
    return HotkeyFromValue(*value).value_or(kDefaultHotkey);
}

bool SaveHotkey(const Hotkey& hotkey, SettingsStore& store) { return store.WriteNumber(kHotkeyKey, hotkey.Value()); }

Text HotkeyText(const Hotkey& hotkey) {
    if (hotkey.None()) return u"无";
    Text text;
    // In the order the hotkey control shows them.
    if (hotkey.modifiers & kHotkeyControl) text += u"Ctrl+";
    if (hotkey.modifiers & kHotkeyShift) text += u"Shift+";
    if (hotkey.modifiers & kHotkeyAlt) text += u"Alt+";
    return text + KeyText(hotkey.virtualKey);
}

unsigned SystemModifiers(const Hotkey& hotkey) {
    unsigned modifiers = 0;
    if (hotkey.modifiers & kHotkeyAlt) modifiers |= 0x1;
    if (hotkey.modifiers & kHotkeyControl) modifiers |= 0x2;
    if (hotkey.modifiers & kHotkeyShift) modifiers |= 0x4;
    return modifiers;
}

bool IsHotkeyPress(const Hotkey& hotkey, unsigned virtualKey, std::uint8_t modifiersHeld) {
    return !hotkey.None() && virtualKey == hotkey.virtualKey &&
           (modifiersHeld & (kHotkeyShift | kHotkeyControl | kHotkeyAlt)) == hotkey.Held();
}

Text HotkeyTakenNotice(const Hotkey& hotkey) {
    return u"开始/停止热键 " + HotkeyText(hotkey) + u" 已被其他程序占用，可以在系统菜单的“热键”里换一个。";
}

}  // namespace ulmora
