#pragma once
// Text inside the program is UTF-16, the same on every build: the Win32 side hands it to the W
// functions as wchar_t, the Linux test builds compare it as char16_t.
#include <concepts>
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>

namespace ulmora {
using Text = std::u16string;
using TextView = std::u16string_view;

// The title of the program's window and of its message boxes and dialogs.
inline constexpr char16_t kProgramTitle[] = u"Ulmora";

// A whole number as the program writes it, in a message, a file name or a 方案: plain decimal
// digits, a minus sign before a negative one.
template <std::integral Number>
Text NumberText(Number n) {
    using Magnitude = std::make_unsigned_t<Number>;
    bool negative = false;
    if constexpr (std::is_signed_v<Number>) negative = n < 0;
    // Taken in the unsigned type, so that the lowest value of a signed type has its digits too.
    Magnitude rest = static_cast<Magnitude>(n);
    if (negative) rest = static_cast<Magnitude>(Magnitude(0) - rest);
    char16_t digits[24];  // the 20 digits of 2^64 and the sign
    std::size_t at = std::size(digits);
    do {
        digits[--at] = static_cast<char16_t>(u'0' + rest % 10);
        rest = static_cast<Magnitude>(rest / 10);
    } while (rest != 0);
    if (negative) digits[--at] = u'-';
    return Text(digits + at, std::size(digits) - at);
}

// The letters A to Z and a to z in the other case; every other unit as it is. Names the program
// reads (keys, key names, switches, file endings) compare without case this way.
constexpr char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }
constexpr char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

}  // namespace ulmora
