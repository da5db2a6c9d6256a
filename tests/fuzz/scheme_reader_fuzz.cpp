// The 方案 reader on arbitrary bytes: it never fails outright, a file whose first line is not
// "[Ulmora]" gives nothing at all, every setting it gives lies in its range, the list keeps to its
// room, no item holds a CR, and whatever it read is written and read back unchanged (or, for a
// title, interval or control's place holding a line break, refused with a reason).
//
// The first byte chooses the room of the list: below 0x80 the window's 32,767 lines, otherwise its
// low four bits (0 to 15), so that the limit is met by small inputs too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "content/scheme_file.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using ulmora::Text;

using fuzz::Check;
using fuzz::Widen;

const ulmora::AnsiDecoder kAnsi = [](std::string_view bytes) { return Widen(bytes); };

bool HasLineBreak(const Text& text) { return text.find_first_of(u"\r\n") != Text::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t room = data[0] < 0x80 ? static_cast<std::size_t>(ulmora::kMaxLines) : data[0] & 0x0F;
    const std::string_view file(reinterpret_cast<const char*>(data) + 1, size - 1);

    const ulmora::SchemeRead read = ulmora::ReadScheme(file, kAnsi, room);
    const ulmora::Scheme& scheme = read.scheme;
    if (!read.isScheme) {
        Check(scheme == ulmora::Scheme{} && read.leftOut == 0);
        return 0;
    }

    Check(scheme.lines.size() <= room);
    Check(read.leftOut == 0 || scheme.lines.size() == room);
    for (const Text& line : scheme.lines) Check(line.find(u'\r') == Text::npos);
    for (const ulmora::NumberSetting& setting : ulmora::RunSettingList())
        Check(setting.get(scheme.settings.run) <= setting.max);
    const ulmora::SendFormat& format = scheme.settings.run.format;
    Check(format.BeforePause <= ulmora::kMaxBeforePause && format.MaxLength <= ulmora::kMaxMessageLength);
    for (const Text* keys : {&format.Before, &format.After})
        Check(keys->size() <= ulmora::kMaxFormatKeys && !HasLineBreak(*keys));
    Check(scheme.settings.delivery == ulmora::Delivery::TypeCharacters ||
          scheme.settings.delivery == ulmora::Delivery::SimulateKeys ||
          scheme.settings.delivery == ulmora::Delivery::Paste ||
          scheme.settings.delivery == ulmora::Delivery::Background);
    Check(scheme.mode == ulmora::ShoutMode::Sequential || scheme.mode == ulmora::ShoutMode::Random ||
          scheme.mode == ulmora::ShoutMode::Single);
    Check(scheme.next >= 1 && (scheme.next == 1 || static_cast<std::size_t>(scheme.next) <= scheme.lines.size()));

    const ulmora::SchemeBytes written = ulmora::WriteScheme(scheme);
    const bool breakInValue = (scheme.target && HasLineBreak(*scheme.target)) || HasLineBreak(scheme.interval) ||
                              (scheme.targetTopLevel && HasLineBreak(*scheme.targetTopLevel)) ||
                              HasLineBreak(ulmora::PlaceText(scheme.targetControl));
    Check(written.problem.empty() != breakInValue);
    if (breakInValue) return 0;
    const ulmora::SchemeRead again = ulmora::ReadScheme(written.bytes, kAnsi, room);
    Check(again.isScheme && again.leftOut == 0 && again.scheme == scheme);
    return 0;
}
