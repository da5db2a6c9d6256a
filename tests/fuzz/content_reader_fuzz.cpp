// The content reader on arbitrary bytes: the lines and their ends give back the file, no line holds
// a CR, the encoding is the one the bytes call for, well-formed text decodes to itself and broken
// text to well-formed UTF-16, and a load never takes the line count past 32767 nor lets the state
// and List1 disagree.
//
// The first byte chooses how full the state is before the load: 0xFF fills it to within the
// second byte's value of the 32,767-line limit, any other value holds that value & 0x7F lines.
// A state near the limit is kept from one input to the next (only the lines past the held ones
// are dropped), so such inputs cost what they load, not 32,000 fresh lines each.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "content/content_encoding.h"
#include "content/line_reader.h"
#include "content/load_txt.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/utf_bytes.h"

namespace {

using ulmora::ContentEncoding;
using ulmora::Text;

using fuzz::Check;
using fuzz::Widen;

// Well-formed UTF-8, written from the definition rather than the reader's byte ranges: the leading
// ones give the length, every further byte is 10xxxxxx, and the value needs that length, is no
// surrogate and is at most U+10FFFF.
bool WellFormedByDefinition(std::string_view bytes) {
    static const char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        int length = 0;
        while (length < 8 && (lead & (0x80 >> length))) ++length;
        if (length == 0) {
            ++i;
            continue;
        }
        if (length == 1 || length > 4 || i + length > bytes.size()) return false;
        char32_t cp = lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const auto b = static_cast<unsigned char>(bytes[i + k]);
            if ((b & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (b & 0x3F);
        }
        if (cp < kSmallest[length] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return false;
        i += static_cast<std::size_t>(length);
    }
    return true;
}

// Every high surrogate is followed by a low one and every low one follows a high one.
bool WellFormedUtf16(const Text& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] >= 0xDC00 && text[i] <= 0xDFFF) return false;
        if (text[i] >= 0xD800 && text[i] <= 0xDBFF) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
            ++i;
        }
    }
    return true;
}

char16_t UnitAt(std::string_view bytes, std::size_t i, bool bigEndian) {
    const auto a = static_cast<unsigned char>(bytes[2 * i]), b = static_cast<unsigned char>(bytes[2 * i + 1]);
    return static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
}

// One line of the file as the reader should decode it, checked against what the bytes say.
Text ExpectedLine(std::string_view text, ContentEncoding encoding) {
    switch (encoding) {
        case ContentEncoding::Ansi:
            return Widen(text);
        case ContentEncoding::Utf8: {
            Text decoded = ulmora::DecodeUtf8(text);
            Check(WellFormedUtf16(decoded));
            Check(decoded.find(u'\r') == Text::npos);
            if (WellFormedByDefinition(text)) Check(ulmora::testing::Utf8Bytes(decoded) == text);
            return decoded;
        }
        case ContentEncoding::Utf16LE:
        case ContentEncoding::Utf16BE: {
            const bool bigEndian = encoding == ContentEncoding::Utf16BE;
            Text decoded = ulmora::DecodeUtf16(text, bigEndian);
            Check(WellFormedUtf16(decoded));
            // One unit in, one unit out; only surrogates without a partner are replaced.
            Check(decoded.size() == (text.size() + 1) / 2);
            for (std::size_t i = 0; i < text.size() / 2; ++i) {
                const char16_t unit = UnitAt(text, i, bigEndian);
                Check(unit != u'\r');
                if (unit < 0xD800 || unit > 0xDFFF) Check(decoded[i] == unit);
            }
            return decoded;
        }
    }
    return {};
}

// The window's lines: the state, and List1 showing the lines each load appends.
class FuzzLines final : public ulmora::LoadedLines {
public:
    FuzzLines(ulmora::ShoutState& state, std::vector<Text>& list1) : state_(state), list1_(list1) {}
    int LineCount() const override { return state_.LineCount; }
    void AppendLines(std::vector<Text> lines) override {
        const int first = state_.LineCount + 1;
        ulmora::AppendLines(state_, std::move(lines));
        for (int i = first; i <= state_.LineCount; ++i) list1_.push_back(state_.Line(i));
    }

private:
    ulmora::ShoutState& state_;
    std::vector<Text>& list1_;
};

class FuzzPlatform : public ulmora::LoadPlatform {
public:
    FuzzPlatform(std::string_view file, std::size_t held) : list1Held(held), file_(file) {}
    // List1: the items held before the load (their texts do not matter), then the ones appended.
    std::size_t list1Held;
    std::vector<Text> list1;
    int messages = 0;

    int ShowOpenDialog(ulmora::OpenFileRecord& record) override {
        record.lpstrFile[0] = u'f';
        record.lpstrFile[1] = u'\0';
        return 1;
    }
    int ShowSaveDialog(ulmora::OpenFileRecord&) override { return 0; }
    std::uint32_t DialogError() override { return 0; }
    std::uint32_t TickCount() override { return tick_ += 100; }
    void ShowMessage(const Text&, unsigned, const Text&) override { ++messages; }
    Text AppTitle() override { return u"Ulmora"; }
    std::uintptr_t AppInstance() override { return 0; }
    Text FromAnsi(std::string_view bytes) override { return Widen(bytes); }
    ulmora::FileBytes ReadWholeFile(const Text&) override { return {ulmora::ReadFailure::None, 0, std::string(file_)}; }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}

private:
    std::string_view file_;
    std::uint32_t tick_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool nearLimit = data[0] == 0xFF && size >= 2;
    const int alreadyHeld = nearLimit ? ulmora::kMaxLines - data[1] : data[0] & 0x7F;
    const std::size_t skip = nearLimit ? 2 : 1;
    const std::string_view file(reinterpret_cast<const char*>(data) + skip, size - skip);

    // The encoding the bytes call for.
    const ulmora::ContentFormat format = ulmora::DetectContentFormat(file);
    std::size_t mark = 0;
    ContentEncoding expected = ContentEncoding::Ansi;
    if (file.starts_with("\xEF\xBB\xBF")) {
        expected = ContentEncoding::Utf8, mark = 3;
    } else if (file.starts_with("\xFF\xFE")) {
        expected = ContentEncoding::Utf16LE, mark = 2;
    } else if (file.starts_with("\xFE\xFF")) {
        expected = ContentEncoding::Utf16BE, mark = 2;
    } else if (WellFormedByDefinition(file) &&
               std::any_of(file.begin(), file.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
        expected = ContentEncoding::Utf8;
    }
    Check(format.encoding == expected && format.markLength == mark);
    const std::string_view body = file.substr(mark);

    // The lines and their ends give back the body; a line end is CR LF or CR in the file's unit.
    std::vector<std::string_view> lines;
    std::string joined;
    const bool utf16 = expected == ContentEncoding::Utf16LE || expected == ContentEncoding::Utf16BE;
    const bool bigEndian = expected == ContentEncoding::Utf16BE;
    const std::string crlf = utf16 ? (bigEndian ? std::string("\0\r\0\n", 4) : std::string("\r\0\n\0", 4)) : "\r\n";
    const std::string_view cr = std::string_view(crlf).substr(0, crlf.size() / 2);
    auto take = [&](auto reader) {
        ulmora::LineRead line;
        while (reader.Next(line)) {
            if (!utf16) Check(line.text.find('\r') == std::string_view::npos);
            Check(line.end == crlf || line.end == cr || line.end.empty());
            joined.append(line.text).append(line.end);
            lines.push_back(line.text);
            // Only the last line may end without a line end.
            if (line.end.empty()) Check(joined.size() == body.size());
        }
    };
    if (utf16) {
        take(ulmora::Utf16LineReader(body, bigEndian));
    } else {
        take(ulmora::LineReader(body));
    }
    Check(joined == body);

    static ulmora::ShoutState nearFull;
    ulmora::ShoutState fresh;
    ulmora::ShoutState& state = nearLimit ? nearFull : fresh;
    state.ShoutLines.resize(alreadyHeld > 0 ? static_cast<std::size_t>(alreadyHeld) + 1 : 0);
    state.LineCount = static_cast<std::int16_t>(alreadyHeld);
    state.SendPosition = 0;
    state.ContentLoaded = false;
    FuzzPlatform platform(file, static_cast<std::size_t>(alreadyHeld));
    FuzzLines window(state, platform.list1);
    ulmora::LoadTxt_Click(window, platform);

    Check(state.LineCount >= alreadyHeld && state.LineCount <= ulmora::kMaxLines);
    Check(state.ContentLoaded);
    Check(state.ShoutLines.size() == (state.LineCount == 0 ? 0u : static_cast<std::size_t>(state.LineCount) + 1));
    Check(platform.list1Held + platform.list1.size() == static_cast<std::size_t>(state.LineCount));
    const std::size_t loaded = static_cast<std::size_t>(state.LineCount - alreadyHeld);
    Check(loaded == std::min(lines.size(), static_cast<std::size_t>(ulmora::kMaxLines - alreadyHeld)));
    for (std::size_t i = 0; i < loaded; ++i) {
        const int at = alreadyHeld + static_cast<int>(i) + 1;
        Check(state.Line(at) == ExpectedLine(lines[i], expected));
        Check(platform.list1[i] == state.Line(at));
    }
    Check(platform.messages == (loaded < lines.size() ? 1 : 0));
    return 0;
}
