#include "ui/controller.h"

#include <charconv>
#include <cmath>
#include <string>

#include "ui/typed_text.h"

namespace ulmora {
namespace {

// Accepts [sign] digits [. digits] [e [sign] digits] with at least one digit before the exponent.
bool IsPlainNumber(const std::string& s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t exponentDigits = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++exponentDigits;
        if (exponentDigits == 0) return false;
    }
    return i == s.size();
}

const Text kNotANumber = u"间隔时间必须是以秒为单位的数字，例如 5 或 2.5。";
const Text kNegative = u"间隔时间不能是负数。";
const Text kTooLong = u"间隔时间太长，最多只能设置 2147483.647 秒。";

}  // namespace

IntervalReading ReadInterval(const Text& secondsText) {
    std::string ascii;
    for (const char16_t typed : TrimTypedSpaces(secondsText)) {
        const char16_t c = NarrowFullWidth(typed);
        if (c >= 0x80) return {std::nullopt, kNotANumber};
        ascii += static_cast<char>(c == u'E' ? u'e' : c);
    }
    if (!IsPlainNumber(ascii)) return {std::nullopt, kNotANumber};

    const char* first = ascii.c_str() + (ascii[0] == '+' ? 1 : 0);
    double seconds = 0;
    const auto [ptr, ec] = std::from_chars(first, ascii.c_str() + ascii.size(), seconds);
    if (ec == std::errc::result_out_of_range) {
        // Too many digits either way: a huge number is too long, a tiny one rounds to 0 ms.
        const bool tiny = ascii.find("e-") != std::string::npos;
        if (!tiny) return {std::nullopt, ascii[0] == '-' ? kNegative : kTooLong};
        seconds = 0;
    } else if (ec != std::errc() || ptr != ascii.c_str() + ascii.size()) {
        return {std::nullopt, kNotANumber};
    }

    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    const double milliseconds = std::nearbyint(seconds * 1000.0);
    if (milliseconds < 0) return {std::nullopt, kNegative};
    if (!(milliseconds <= static_cast<double>(kMaxTimerInterval))) return {std::nullopt, kTooLong};
    return {static_cast<std::int64_t>(milliseconds), {}};
}

void Form_Load(ShoutState& state) { ResetAtWindowLoad(state); }

void Check1_Click(const ShoutState& state, ControllerPlatform& platform) {
    const int value = platform.Check1Value();
    if (state.ContentLoaded && value == 1) {
        // A text that is no usable interval stops here, with the timer off and the box unticked,
        // instead of running the timer at some guessed rate.
        const IntervalReading interval = ReadInterval(platform.Text1());
        if (!interval.milliseconds) {
            platform.SetTimer1Enabled(false);
            platform.SetCheck1Value(0);
            platform.ShowMessage(interval.problem, kIconExclamation, u"Ulmora");
            return;
        }
        platform.RunStarting();
        platform.SetTimer1Enabled(true);
        platform.SetTimer1Interval(*interval.milliseconds);
    } else {
        platform.SetTimer1Enabled(false);
    }
}

void Option3_Click(ControllerPlatform& platform) {
    platform.ShowMessage(u"单句模式：只喊第一行文本!", kIconInformation, u"提示");
}

}  // namespace ulmora
