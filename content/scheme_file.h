#pragma once
// A 方案 file (.ulmora): everything needed to carry on with a setup. The lines, the picked title,
// Text1's text, the mode, the delivery, the run settings and the line the sequential mode sends
// next, as text that can be edited in Notepad:
//
//     [Ulmora]
//     Target=目标窗口的标题
//     TargetTopLevel=控件所在窗口的标题
//     TargetControl=#32770[0]/Edit[1,1001]
//     Interval=2.5
//     Mode=Sequential
//     Delivery=TypeCharacters
//     StopAfterLines=0
//     ...
//     StartAt=21:30:00
//     StopAt=
//     Daily=0
//     Next=1
//     [Lines]
//     第一行
//
// Written in UTF-8 with a byte-order mark and CR LF. Read in the encodings of a content file, with
// CR LF, LF or CR. A value is everything after the first "=", exactly as written; every line after
// "[Lines]" is one item exactly as written, split as a content file is and held to the same 32,767
// lines. Unknown keys are passed over; a missing or unreadable value takes the first start's.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content/content_lines.h"
#include "engine/schedule.h"
#include "engine/shout_state.h"
#include "engine/text.h"
#include "engine/user_settings.h"

namespace ulmora {

// What a 方案 holds; a default Scheme is the window at its first start.
struct Scheme {
    std::vector<Text> lines;
    // No value: no window picked yet (the file then has no Target key).
    std::optional<Text> target;
    // Where 后台发送 posts (ScanWindow): the top-level window's title and the control's place in it.
    // A place that cannot be read drops both.
    std::optional<Text> targetTopLevel;
    ControlPlace targetControl;
    // Text1 as typed.
    Text interval = u"5";
    ShoutMode mode = ShoutMode::Sequential;
    UserSettings settings;
    // The window's 定时: StartAt=21:30:00, StopAt= (empty: no time), Daily=0.
    ShoutSchedule schedule;
    // The line the sequential mode sends next, 1..lines.size() (1 for an empty list).
    int next = 1;

    friend bool operator==(const Scheme&, const Scheme&) = default;
};

inline constexpr std::u16string_view kSchemeExtension = u".ulmora";
inline constexpr std::u16string_view kNotAScheme = u"不是 Ulmora 方案文件";

// True when the path names a 方案 file: it ends in ".ulmora", in any case.
bool IsSchemePath(TextView path);

// The keys and values of a 方案 file as text, in the order they were written: the settings store
// the file's half of the settings code reads and writes. Keys are matched without regard to ASCII
// case; when a key comes twice, the later value counts.
class SchemeStore final : public SettingsStore {
public:
    std::optional<std::uint32_t> ReadNumber(std::string_view key) override;
    std::optional<Text> ReadText(std::string_view key) override;
    bool WriteNumber(std::string_view key, std::uint32_t value) override;
    bool WriteText(std::string_view key, const Text& value) override;

    const std::vector<std::pair<std::string, Text>>& Entries() const { return entries_; }
    // One line of the file before "[Lines]": "key=value". A line without "=" is no entry. Spaces
    // and tabs around the key do not count.
    void AddLine(TextView line);

private:
    std::vector<std::pair<std::string, Text>> entries_;
};

struct SchemeRead {
    // False when the first line is not "[Ulmora]": nothing else was read.
    bool isScheme = false;
    Scheme scheme;
    // Items past the 32,767 lines, not read.
    std::size_t leftOut = 0;
};

// `room`: how many items the list takes; the rest are only counted.
SchemeRead ReadScheme(std::string_view bytes, const AnsiDecoder& fromAnsi, std::size_t room = kMaxLines);

struct SchemeBytes {
    std::string bytes;
    // Set when the 方案 cannot be written as a file: what the user is told.
    Text problem;
};

SchemeBytes WriteScheme(const Scheme& scheme);

}  // namespace ulmora
