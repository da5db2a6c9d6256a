#pragma once
// A recording stand-in for the system under the content loader: file dialog, file reading, List1,
// message boxes and the wait cursor. ANSI file contents are GBK (code page 936), converted with iconv.
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/load_txt.h"

namespace ulmora::testing {

inline std::string Iconv(const char* to, const char* from, std::string_view in, bool replaceInvalid,
                         std::string_view replacement) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open failed");
    std::string out;
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char buffer[4096];
    while (srcLeft > 0) {
        char* dst = buffer;
        std::size_t dstLeft = sizeof buffer;
        const std::size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer, static_cast<std::size_t>(dst - buffer));
        if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
            if (!replaceInvalid) break;
            out.append(replacement);
            ++src;
            --srcLeft;
        }
    }
    iconv_close(cd);
    return out;
}

inline Text FromGbk(std::string_view bytes) {
    // U+FFFD in UTF-16LE stands for each byte that starts no valid character.
    const std::string utf16 = Iconv("UTF-16LE", "GBK", bytes, true, std::string_view("\xFD\xFF", 2));
    Text text(utf16.size() / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<char16_t>(static_cast<unsigned char>(utf16[2 * i]) |
                                        static_cast<unsigned char>(utf16[2 * i + 1]) << 8);
    }
    return text;
}

inline std::string ToGbk(TextView text) {
    std::string utf16;
    for (char16_t c : text) {
        utf16.push_back(static_cast<char>(c & 0xFF));
        utf16.push_back(static_cast<char>(c >> 8));
    }
    return Iconv("GBK", "UTF-16LE", utf16, true, "?");
}

// What one call of the dialog saw, copied while the record's buffers were alive.
struct DialogCall {
    bool save = false;
    OpenFileRecord record;
    Text filter;      // up to and including the NUL pair that ends the list
    Text nameBuffer;  // the first nMaxFile + 1 characters
    Text fileTitle;   // the first nMaxFileTitle characters
    Text initialDir, title, defaultExt;
};

struct Message {
    Text text;
    unsigned style;
    Text title;
};

class FakeLoadPlatform : public LoadPlatform {
public:
    // What the dialog does: the name it writes (NUL added) and what it returns.
    struct DialogAnswer {
        Text name;
        int result = 1;
        // Changes it makes to the record, as a real dialog writes its outputs.
        std::function<void(OpenFileRecord&)> touch;
    };
    std::deque<DialogAnswer> dialogAnswers;
    std::deque<std::uint32_t> ticks;
    std::map<Text, FileBytes> files;
    std::uintptr_t instance = 0x400000;
    // The extended error the dialog reports after returning 0.
    std::uint32_t dialogError = 0;
    // Throws std::bad_alloc from FromAnsi on this call (counting from 1), when set.
    int failDecodeAt = 0;

    std::vector<DialogCall> dialogCalls;
    std::vector<Text> reads;
    std::vector<Text> list1;
    int listBatches = 0;
    std::vector<Message> messages;
    std::vector<std::string> events;
    int waitDepth = 0;

    // The user picks this path.
    void WillPick(const Text& path) { dialogAnswers.push_back({path, 1, {}}); }
    void WillCancel() { dialogAnswers.push_back({u"", 0, {}}); }
    void AddFile(const Text& path, std::string bytes) {
        files[path] = {ReadFailure::None, 0, std::move(bytes)};
    }

    int ShowOpenDialog(OpenFileRecord& record) override { return Dialog(false, record); }
    int ShowSaveDialog(OpenFileRecord& record) override { return Dialog(true, record); }
    std::uint32_t DialogError() override { return dialogError; }
    std::uint32_t TickCount() override {
        if (ticks.empty()) return tickDefault_ += 1000;
        const std::uint32_t t = ticks.front();
        ticks.pop_front();
        return t;
    }
    void ShowMessage(const Text& text, unsigned style, const Text& title) override {
        events.push_back(waitDepth ? "message while waiting" : "message");
        messages.push_back({text, style, title});
    }
    Text AppTitle() override { return u"Ulmora"; }
    std::uintptr_t AppInstance() override { return instance; }
    Text FromAnsi(std::string_view bytes) override {
        if (++decodes_ == failDecodeAt) throw std::bad_alloc();
        return FromGbk(bytes);
    }

    FileBytes ReadWholeFile(const Text& path) override {
        events.push_back(waitDepth ? "read while waiting" : "read");
        reads.push_back(path);
        const auto it = files.find(path);
        if (it == files.end()) return {ReadFailure::NotFound, 2, {}};
        return it->second;
    }
    // List1 as the window shows a load's lines.
    void AppendToList1(const std::vector<Text>& items) {
        events.push_back(waitDepth ? "list while waiting" : "list");
        ++listBatches;
        list1.insert(list1.end(), items.begin(), items.end());
    }
    void BeginWaitCursor() override {
        ++waitDepth;
        events.push_back("wait on");
    }
    void EndWaitCursor() override {
        --waitDepth;
        events.push_back("wait off");
    }

private:
    int Dialog(bool save, OpenFileRecord& record) {
        DialogCall call;
        call.save = save;
        call.record = record;
        if (record.lpstrFilter) {
            std::size_t n = 0;
            while (record.lpstrFilter[n] || record.lpstrFilter[n + 1]) ++n;
            call.filter.assign(record.lpstrFilter, n + 2);
        }
        if (record.lpstrFile) call.nameBuffer.assign(record.lpstrFile, record.nMaxFile + 1);
        if (record.lpstrFileTitle) call.fileTitle.assign(record.lpstrFileTitle, record.nMaxFileTitle);
        if (record.lpstrInitialDir) call.initialDir = record.lpstrInitialDir;
        if (record.lpstrTitle) call.title = record.lpstrTitle;
        if (record.lpstrDefExt) call.defaultExt = record.lpstrDefExt;
        dialogCalls.push_back(call);

        if (dialogAnswers.empty()) return 0;
        DialogAnswer answer = dialogAnswers.front();
        dialogAnswers.pop_front();
        // A real dialog writes at most nMaxFile characters, its NUL included when there is room.
        const std::size_t n = std::min<std::size_t>(answer.name.size(), record.nMaxFile);
        std::copy_n(answer.name.data(), n, record.lpstrFile);
        if (n < record.nMaxFile) record.lpstrFile[n] = u'\0';
        if (answer.touch) answer.touch(record);
        return answer.result;
    }

    std::uint32_t tickDefault_ = 5000;
    int decodes_ = 0;
};

// The window's model as a load sees it: `state`, whose new lines the platform's List1 shows.
class FakeLines final : public LoadedLines {
public:
    FakeLines(ShoutState& state, FakeLoadPlatform& platform) : state_(state), platform_(platform) {}
    int LineCount() const override { return state_.LineCount; }
    void AppendLines(std::vector<Text> lines) override {
        const int first = state_.LineCount + 1;
        ulmora::AppendLines(state_, std::move(lines));
        std::vector<Text> shown;
        for (int i = first; i <= state_.LineCount; ++i) shown.push_back(state_.Line(i));
        platform_.AppendToList1(shown);
    }

private:
    ShoutState& state_;
    FakeLoadPlatform& platform_;
};

// LoadTxt_Click into `state`, as the window's model does it.
inline void ClickLoadTxt(ShoutState& state, FakeLoadPlatform& platform) {
    FakeLines lines(state, platform);
    ulmora::LoadTxt_Click(lines, platform);
}

}  // namespace ulmora::testing
