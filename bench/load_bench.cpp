// How long loading a content file takes, into the shout state and a real list box, next to the
// floor of only reading and decoding the same file, with the ratio of the two. The floor is plain
// system calls (one read, split at the line ends, each line decoded from the ANSI code page), none
// of the program's own reading code, so it stays the same yardstick whatever the reader does.
// Run under Wine with code page 936 (see the Wine notes); prints the median of several runs for
// 1,000, 10,000 and 32,767 lines.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "content/load_txt.h"
#include "content/win32_content.h"

namespace {

using ulmora::NumberText;
using ulmora::Text;

constexpr int kRuns = 7;

double Milliseconds(const std::function<void()>& work) {
    LARGE_INTEGER frequency, start, stop;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    work();
    QueryPerformanceCounter(&stop);
    return 1000.0 * static_cast<double>(stop.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Lines of mixed Chinese and ASCII, about 90 bytes each in code page 936.
std::string MakeContent(int lines) {
    static const char16_t* const kPhrases[] = {
        u"欢迎光临本店，新品上架全场八折", u"Welcome, all items 20% off today", u"组队刷副本，来人！",
        u"收购材料 gold ore x100 高价", u"每天晚上八点准时开团，不见不散",
    };
    std::string bytes;
    for (int i = 1; i <= lines; ++i) {
        Text line = u"【喊话】 Ulmora 第" + NumberText(i) + u"条：" + kPhrases[i % 5] + u" | " + kPhrases[(i * 7 + 2) % 5] +
                    u" #" + NumberText(i * 31 % 1000);
        const int n = WideCharToMultiByte(936, 0, reinterpret_cast<const wchar_t*>(line.data()),
                                          static_cast<int>(line.size()), nullptr, 0, nullptr, nullptr);
        const std::size_t at = bytes.size();
        bytes.resize(at + static_cast<std::size_t>(n));
        WideCharToMultiByte(936, 0, reinterpret_cast<const wchar_t*>(line.data()), static_cast<int>(line.size()),
                            bytes.data() + at, n, nullptr, nullptr);
        bytes += "\r\n";
    }
    return bytes;
}

Text WriteTempFile(const std::string& bytes, int lines) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    const std::wstring path = std::wstring(dir) + L"ulmora_load_bench_" + std::to_wstring(lines) + L".txt";
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return Text(reinterpret_cast<const char16_t*>(path.c_str()));
}

// The real load, with the dialog answered by the prepared path.
class BenchPlatform : public ulmora::win32::Win32LoadPlatform {
public:
    BenchPlatform(HWND owner, Text path) : Win32LoadPlatform(owner), path_(std::move(path)) {}
    int ShowOpenDialog(ulmora::OpenFileRecord& record) override {
        std::copy_n(path_.c_str(), std::min<std::size_t>(path_.size() + 1, record.nMaxFile), record.lpstrFile);
        return 1;
    }
    void ShowMessage(const Text&, unsigned, const Text&) override { std::printf("unexpected message box\n"); }

private:
    Text path_;
};

// The window's lines: the state, and the list showing the lines a load appended, in one batch.
class BenchLines final : public ulmora::LoadedLines {
public:
    BenchLines(ulmora::ShoutState& state, HWND list) : state_(state), list_(list) {}
    int LineCount() const override { return state_.LineCount; }
    void AppendLines(std::vector<Text> lines) override {
        const auto first = static_cast<std::size_t>(state_.LineCount) + 1;
        ulmora::AppendLines(state_, std::move(lines));
        if (state_.ShoutLines.size() > first)
            ulmora::win32::AppendToListBox(list_, std::span<const Text>(state_.ShoutLines).subspan(first));
    }

private:
    ulmora::ShoutState& state_;
    HWND list_;
};

// The floor: the whole file in one read, lines split at CR LF (or a lone CR), each decoded.
std::size_t ReadAndDecode(const Text& path) {
    HANDLE file = CreateFileW(reinterpret_cast<const wchar_t*>(path.c_str()), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    LARGE_INTEGER size{};
    GetFileSizeEx(file, &size);
    std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    bytes.resize(read);
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\r', start);
        if (end == std::string::npos) end = bytes.size();
        const int length = static_cast<int>(end - start);
        std::wstring line(static_cast<std::size_t>(length), L'\0');
        const int n = length == 0 ? 0 : MultiByteToWideChar(CP_ACP, 0, bytes.data() + start, length, line.data(), length);
        line.resize(static_cast<std::size_t>(n));
        lines.push_back(std::move(line));
        start = end + (end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1);
    }
    return lines.size();
}

void PumpMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

}  // namespace

int main() {
    std::printf("code page %u; median of %d runs, milliseconds\n", GetACP(), kRuns);
    std::printf("%8s %10s %14s %14s %8s %14s %16s\n", "lines", "bytes", "read+decode", "full load", "ratio",
                "list batch", "list per item");
    HWND window = CreateWindowExW(0, L"STATIC", L"Ulmora load bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                                  480, 400, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    HWND list = CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"",
                                WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY, 10, 10, 440,
                                340, window, nullptr, GetModuleHandleW(nullptr), nullptr);
    PumpMessages();

    for (const int lines : {1000, 10000, ulmora::kMaxLines}) {
        const std::string content = MakeContent(lines);
        const Text path = WriteTempFile(content, lines);
        std::vector<double> floor, load, batch, perItem;
        for (int run = 0; run < kRuns; ++run) {
            floor.push_back(Milliseconds([&] {
                if (ReadAndDecode(path) != static_cast<std::size_t>(lines)) std::printf("wrong line count\n");
            }));

            SendMessageW(list, LB_RESETCONTENT, 0, 0);
            PumpMessages();
            ulmora::ShoutState state;
            BenchPlatform platform(window, path);
            BenchLines stateLines(state, list);
            load.push_back(Milliseconds([&] {
                ulmora::LoadTxt_Click(stateLines, platform);
                UpdateWindow(list);
            }));
            if (state.LineCount != lines || SendMessageW(list, LB_GETCOUNT, 0, 0) != lines) {
                std::printf("load lost lines\n");
            }

            // The list's share of the load: the same lines in one batch.
            const std::vector<Text> items(state.ShoutLines.begin() + 1, state.ShoutLines.end());
            SendMessageW(list, LB_RESETCONTENT, 0, 0);
            PumpMessages();
            batch.push_back(Milliseconds([&] {
                ulmora::win32::AppendToListBox(list, items);
                UpdateWindow(list);
            }));

            // For comparison, once and on the smallest file only (it takes seconds under Wine):
            // the same lines added one by one while the list redraws after each.
            if (run == 0 && lines <= 1000) {
                SendMessageW(list, LB_RESETCONTENT, 0, 0);
                PumpMessages();
                perItem.push_back(Milliseconds([&] {
                    for (const Text& item : items) {
                        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
                        UpdateWindow(list);
                    }
                }));
            }
            PumpMessages();
        }
        std::printf("%8d %10zu %14.1f %14.1f %7.1fx %14.1f", lines, content.size(), Median(floor), Median(load),
                    Median(load) / Median(floor), Median(batch));
        if (perItem.empty()) {
            std::printf(" %16s\n", "-");
        } else {
            std::printf(" %16.1f\n", Median(perItem));
        }
        std::fflush(stdout);
        DeleteFileW(reinterpret_cast<const wchar_t*>(path.c_str()));
    }
    DestroyWindow(window);
    return 0;
}
