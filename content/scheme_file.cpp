#include "content/scheme_file.h"

#include <algorithm>

#include "content/content_encoding.h"

namespace ulmora {
namespace {

constexpr TextView kHeader = u"[Ulmora]";
constexpr TextView kLinesHeader = u"[Lines]";
constexpr std::string_view kTargetKey = "Target";
constexpr std::string_view kTargetTopLevelKey = "TargetTopLevel";
constexpr std::string_view kTargetControlKey = "TargetControl";
constexpr std::string_view kIntervalKey = "Interval";
constexpr std::string_view kModeKey = "Mode";
constexpr std::string_view kNextKey = "Next";
constexpr std::string_view kStartAtKey = "StartAt";
constexpr std::string_view kStopAtKey = "StopAt";
constexpr std::string_view kDailyKey = "Daily";

// A time of day, or nothing when the value is empty or no time.
std::optional<int> ReadClockTime(SchemeStore& store, std::string_view key) {
    const std::optional<Text> text = store.ReadText(key);
    return text ? ParseClockTime(*text) : std::nullopt;
}

Text ClockTimeValue(const std::optional<int>& second) { return second ? ClockTimeText(*second) : Text(); }

struct ModeName {
    ShoutMode mode;
    TextView name;
};
constexpr ModeName kModes[] = {
    {ShoutMode::Sequential, u"Sequential"},
    {ShoutMode::Random, u"Random"},
    {ShoutMode::Single, u"Single"},
};

bool SameKey(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// Where the lines of the file come from. A file with a CR anywhere is split as a content file is:
// at CR LF or CR, an LF on its own being part of its line (so an item holding one keeps it). A file
// without any CR was written with LF alone; its lines end at each LF.
class SchemeLines {
public:
    SchemeLines(std::string_view bytes, const AnsiDecoder& fromAnsi) : reader_(bytes, fromAnsi) {}

    // The next line, decoded; false once none is left.
    bool Next(Text& line) {
        if (lfText_) return NextAtLf(&line);
        bool ended = false;
        if (!reader_.Next(line, ended)) return false;
        if (first_) {
            first_ = false;
            // The first line ends at the first CR: without one, the whole file is that line.
            if (!ended) {
                lfText_ = std::move(line);
                return NextAtLf(&line);
            }
        }
        return true;
    }

    bool Skip() {
        if (lfText_) return NextAtLf(nullptr);
        return reader_.Skip();
    }

private:
    bool NextAtLf(Text* line) {
        if (lfAt_ >= lfText_->size()) return false;
        const std::size_t lf = lfText_->find(u'\n', lfAt_);
        const std::size_t end = lf == Text::npos ? lfText_->size() : lf;
        if (line) line->assign(*lfText_, lfAt_, end - lfAt_);
        lfAt_ = lf == Text::npos ? end : end + 1;
        return true;
    }

    ContentLineReader reader_;
    bool first_ = true;
    std::optional<Text> lfText_;
    std::size_t lfAt_ = 0;
};

bool HasLineBreak(TextView text) { return text.find_first_of(u"\r\n") != TextView::npos; }

}  // namespace

bool IsSchemePath(TextView path) {
    if (path.size() < kSchemeExtension.size()) return false;
    const TextView end = path.substr(path.size() - kSchemeExtension.size());
    return std::equal(end.begin(), end.end(), kSchemeExtension.begin(),
                      [](char16_t a, char16_t b) { return AsciiLower(a) == b; });
}

std::optional<std::uint32_t> SchemeStore::ReadNumber(std::string_view key) {
    const std::optional<Text> text = ReadText(key);
    if (!text) return std::nullopt;
    return ParseSettingNumber(*text, UINT32_MAX);
}

std::optional<Text> SchemeStore::ReadText(std::string_view key) {
    for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry)
        if (SameKey(entry->first, key)) return entry->second;
    return std::nullopt;
}

bool SchemeStore::WriteNumber(std::string_view key, std::uint32_t value) {
    return WriteText(key, NumberText(value));
}

bool SchemeStore::WriteText(std::string_view key, const Text& value) {
    for (auto& entry : entries_) {
        if (SameKey(entry.first, key)) {
            entry.second = value;
            return true;
        }
    }
    entries_.emplace_back(std::string(key), value);
    return true;
}

void SchemeStore::AddLine(TextView line) {
    const std::size_t equals = line.find(u'=');
    if (equals == TextView::npos) return;
    TextView key = line.substr(0, equals);
    while (!key.empty() && IsBlank(key.front())) key.remove_prefix(1);
    while (!key.empty() && IsBlank(key.back())) key.remove_suffix(1);
    // Keys are ASCII names; any other key belongs to no setting and is passed over.
    if (key.empty() || std::any_of(key.begin(), key.end(), [](char16_t c) { return c >= 0x80; })) return;
    entries_.emplace_back(std::string(key.begin(), key.end()), Text(line.substr(equals + 1)));
}

SchemeRead ReadScheme(std::string_view bytes, const AnsiDecoder& fromAnsi, std::size_t room) {
    SchemeRead read;
    SchemeLines lines(bytes, fromAnsi);
    Text line;
    if (!lines.Next(line) || line != kHeader) return read;
    read.isScheme = true;

    SchemeStore store;
    bool listFollows = false;
    while (lines.Next(line)) {
        if (line == kLinesHeader) {
            listFollows = true;
            break;
        }
        store.AddLine(line);
    }
    Scheme& scheme = read.scheme;
    if (listFollows) {
        while (scheme.lines.size() < room && lines.Next(line))
            scheme.lines.push_back(std::move(line));
        while (lines.Skip()) ++read.leftOut;
    }

    scheme.target = store.ReadText(kTargetKey);
    scheme.targetTopLevel = store.ReadText(kTargetTopLevelKey);
    if (scheme.targetTopLevel == scheme.target) scheme.targetTopLevel.reset();  // the same as none
    if (const std::optional<Text> control = store.ReadText(kTargetControlKey)) {
        // Posting to the window itself in place of a control that cannot be read would put the
        // line where nobody picked: without its place the pick counts as that of an older file.
        if (std::optional<ControlPlace> place = PlaceFromText(*control)) {
            scheme.targetControl = std::move(*place);
        } else {
            scheme.targetTopLevel.reset();
        }
    }
    if (std::optional<Text> interval = store.ReadText(kIntervalKey)) scheme.interval = std::move(*interval);
    if (const std::optional<Text> mode = store.ReadText(kModeKey)) {
        for (const ModeName& m : kModes)
            if (*mode == m.name) scheme.mode = m.mode;
    }
    scheme.settings = LoadUserSettings(store);
    scheme.schedule.StartAt = ReadClockTime(store, kStartAtKey);
    scheme.schedule.StopAt = ReadClockTime(store, kStopAtKey);
    scheme.schedule.Daily = store.ReadNumber(kDailyKey) == 1u;
    const std::optional<std::uint32_t> next = store.ReadNumber(kNextKey);
    if (next && *next >= 1 && *next <= scheme.lines.size()) scheme.next = static_cast<int>(*next);
    return read;
}

SchemeBytes WriteScheme(const Scheme& scheme) {
    SchemeBytes out;
    // A line break inside a value or an item would end it early when the file is read back.
    if (scheme.target && HasLineBreak(*scheme.target)) {
        out.problem = u"目标窗口的标题里有换行符";
        return out;
    }
    if ((scheme.targetTopLevel && HasLineBreak(*scheme.targetTopLevel)) ||
        HasLineBreak(PlaceText(scheme.targetControl))) {
        out.problem = u"目标窗口的标题里有换行符";
        return out;
    }
    if (HasLineBreak(scheme.interval)) {
        out.problem = u"“间隔”框里的文字有换行符";
        return out;
    }
    for (std::size_t i = 0; i < scheme.lines.size(); ++i) {
        // An LF alone stays inside its item (the file has CRs); a CR would split it.
        if (scheme.lines[i].find(u'\r') != Text::npos) {
            out.problem = u"第 " + NumberText(i + 1) + u" 行里有回车符";
            return out;
        }
    }

    SchemeStore store;
    if (scheme.target) store.WriteText(kTargetKey, *scheme.target);
    // Only a pick on a control has a top-level title of its own; a window's is its picked title.
    if (scheme.targetTopLevel && scheme.targetTopLevel != scheme.target)
        store.WriteText(kTargetTopLevelKey, *scheme.targetTopLevel);
    if (!scheme.targetControl.empty()) store.WriteText(kTargetControlKey, PlaceText(scheme.targetControl));
    store.WriteText(kIntervalKey, scheme.interval);
    for (const ModeName& m : kModes)
        if (m.mode == scheme.mode) store.WriteText(kModeKey, Text(m.name));
    SaveUserSettings(scheme.settings, store);
    store.WriteText(kStartAtKey, ClockTimeValue(scheme.schedule.StartAt));
    store.WriteText(kStopAtKey, ClockTimeValue(scheme.schedule.StopAt));
    store.WriteNumber(kDailyKey, scheme.schedule.Daily ? 1 : 0);
    const bool nextValid = scheme.next >= 1 && static_cast<std::size_t>(scheme.next) <= scheme.lines.size();
    store.WriteNumber(kNextKey, nextValid ? static_cast<std::uint32_t>(scheme.next) : 1);

    std::size_t size = 64;
    for (const Text& item : scheme.lines) size += item.size() + 2;
    std::string& bytes = out.bytes;
    bytes.reserve(size);
    bytes += "\xEF\xBB\xBF";
    bytes += EncodeUtf8(kHeader);
    bytes += "\r\n";
    for (const auto& [key, value] : store.Entries()) {
        bytes += key;
        bytes += '=';
        bytes += EncodeUtf8(value);
        bytes += "\r\n";
    }
    bytes += EncodeUtf8(kLinesHeader);
    bytes += "\r\n";
    for (const Text& item : scheme.lines) {
        bytes += EncodeUtf8(item);
        bytes += "\r\n";
    }
    return out;
}

}  // namespace ulmora
