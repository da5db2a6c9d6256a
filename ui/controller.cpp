#include "ui/controller.h"

#include <algorithm>
#include <optional>
#include <string>

#include "engine/typed_text.h"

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

// The amount of a plain number, times 1000, rounded to a whole number with halves going to the even
// neighbour, worked out on its decimal digits: no binary fraction comes between what was typed and
// the milliseconds. The sign is left out. Nothing when it has more than ten digits.
std::optional<std::int64_t> ExactMilliseconds(const std::string& s) {
    std::size_t i = (s[0] == '+' || s[0] == '-') ? 1 : 0;
    std::string digits;
    std::int64_t exponent = 3;  // milliseconds
    bool afterPoint = false;
    for (; i < s.size() && s[i] != 'e'; ++i) {
        if (s[i] == '.') {
            afterPoint = true;
            continue;
        }
        digits += s[i];
        if (afterPoint) --exponent;
    }
    if (i < s.size()) {  // the exponent, held within a range far beyond any digit count
        ++i;
        const bool down = s[i] == '-';
        if (s[i] == '+' || s[i] == '-') ++i;
        std::int64_t e = 0;
        for (; i < s.size(); ++i) e = std::min<std::int64_t>(e * 10 + (s[i] - '0'), 1'000'000'000);
        exponent += down ? -e : e;
    }
    const std::size_t firstDigit = digits.find_first_not_of('0');
    if (firstDigit == std::string::npos) return 0;
    digits.erase(0, firstDigit);
    const std::int64_t whole = static_cast<std::int64_t>(digits.size()) + exponent;  // digits before the point
    if (whole > 10) return std::nullopt;
    if (whole <= 0) {
        // Below one millisecond: only from half of one on does it round up, to 1.
        if (whole < 0 || digits[0] < '5') return 0;
        return digits[0] > '5' || digits.find_first_not_of('0', 1) != std::string::npos ? 1 : 0;
    }
    std::int64_t value = 0;
    for (std::int64_t d = 0; d < whole; ++d)
        value = value * 10 + (d < static_cast<std::int64_t>(digits.size()) ? digits[d] - '0' : 0);
    if (whole < static_cast<std::int64_t>(digits.size())) {
        const char next = digits[whole];
        const bool moreAfter = digits.find_first_not_of('0', whole + 1) != std::string::npos;
        if (next > '5' || (next == '5' && (moreAfter || value % 2 == 1))) ++value;
    }
    return value;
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

    const bool negative = ascii[0] == '-';
    const std::optional<std::int64_t> milliseconds = ExactMilliseconds(ascii);
    if (milliseconds == 0) return {0, {}};  // -0 and amounts that round to 0 ms included
    if (negative) return {std::nullopt, kNegative};
    if (!milliseconds || *milliseconds > kMaxTimerInterval) return {std::nullopt, kTooLong};
    return {*milliseconds, {}};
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
            platform.ShowMessage(interval.problem, kIconExclamation, kProgramTitle);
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
