// The content reader on arbitrary bytes: the lines and their ends give back the file, no line holds
// a CR, and a load never takes the line count past 32767 nor lets the state and List1 disagree.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "content/line_reader.h"
#include "content/load_txt.h"

namespace {

using ulmora::Text;

void Check(bool ok) {
    if (!ok) std::abort();
}

// Each byte decodes to the character of the same number, so lines can be compared with the file.
Text Widen(std::string_view bytes) {
    Text text;
    for (unsigned char b : bytes) text.push_back(static_cast<char16_t>(b));
    return text;
}

class FuzzPlatform : public ulmora::LoadPlatform {
public:
    explicit FuzzPlatform(std::string_view file) : file_(file) {}
    std::vector<Text> list1;
    int messages = 0;

    int ShowOpenDialog(ulmora::OpenFileRecord& record) override {
        record.lpstrFile[0] = 'f';
        record.lpstrFile[1] = '\0';
        return 1;
    }
    int ShowSaveDialog(ulmora::OpenFileRecord&) override { return 0; }
    std::uint32_t DialogError() override { return 0; }
    std::uint32_t TickCount() override { return tick_ += 100; }
    void ShowMessage(const Text&, unsigned, const Text&) override { ++messages; }
    Text AppTitle() override { return u"Ulmora"; }
    std::uintptr_t AppInstance() override { return 0; }
    std::string ToAnsi(ulmora::TextView text) override {
        std::string bytes;
        for (char16_t c : text) bytes.push_back(c < 0x100 ? static_cast<char>(c) : '?');
        return bytes;
    }
    Text FromAnsi(std::string_view bytes) override { return Widen(bytes); }
    ulmora::FileBytes ReadWholeFile(const Text&) override { return {ulmora::ReadFailure::None, 0, std::string(file_)}; }
    void AppendToList1(const std::vector<Text>& items) override { list1.insert(list1.end(), items.begin(), items.end()); }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}

private:
    std::string_view file_;
    std::uint32_t tick_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte chooses how full the state is before the load, so the limit is reached too.
    const int alreadyHeld = (data[0] & 1) ? ulmora::kMaxLines - data[0] / 2 : data[0] / 2;
    const std::string_view file(reinterpret_cast<const char*>(data) + 1, size - 1);

    std::vector<std::string_view> lines;
    std::string joined;
    ulmora::LineReader reader(file);
    ulmora::LineRead line;
    while (reader.Next(line)) {
        Check(line.text.find('\r') == std::string_view::npos);
        Check(line.end == "\r\n" || line.end == "\r" || line.end.empty());
        joined.append(line.text).append(line.end);
        lines.push_back(line.text);
        // Only the last line may end without a line end.
        if (line.end.empty()) Check(joined.size() == file.size());
    }
    Check(joined == file);

    ulmora::ShoutState state;
    FuzzPlatform platform(file);
    if (alreadyHeld > 0) {
        state.ShoutLines.assign(static_cast<std::size_t>(alreadyHeld) + 1, u"held");
        state.ShoutLines[0].clear();
        state.LineCount = static_cast<std::int16_t>(alreadyHeld);
    }
    platform.list1.assign(static_cast<std::size_t>(alreadyHeld), u"held");
    ulmora::LoadTxt_Click(state, platform);

    Check(state.LineCount >= alreadyHeld && state.LineCount <= ulmora::kMaxLines);
    Check(state.ContentLoaded);
    Check(state.ShoutLines.size() == (state.LineCount == 0 ? 0u : static_cast<std::size_t>(state.LineCount) + 1));
    Check(platform.list1.size() == static_cast<std::size_t>(state.LineCount));
    const std::size_t loaded = static_cast<std::size_t>(state.LineCount - alreadyHeld);
    Check(loaded == std::min(lines.size(), static_cast<std::size_t>(ulmora::kMaxLines - alreadyHeld)));
    for (std::size_t i = 0; i < loaded; ++i) {
        const int at = alreadyHeld + static_cast<int>(i) + 1;
        Check(state.Line(at) == Widen(lines[i]));
        Check(platform.list1[static_cast<std::size_t>(at - 1)] == state.Line(at));
    }
    Check(platform.messages == (loaded < lines.size() ? 1 : 0));
    return 0;
}
