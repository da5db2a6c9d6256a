// e2e_tick_driver.exe: runs real ticks (Timer1_Timer) through the Win32 platform against running
// windows, with an in-memory check box, timer and option buttons in place of the main window.
//
//   e2e_tick_driver.exe run --lines-file FILE [--title-file FILE | --title TEXT | --no-title]
//                           [--mode 1|2|3] [--ticks N] [--interval MS] [--front-file FILE]
//                           [--close-after K]
//   e2e_tick_driver.exe close --hwnd HANDLE
//   e2e_tick_driver.exe quiet --hwnd HANDLE [--lines N] [--timeout MS]
//
// run: loads the lines (UTF-8, one per line) as the shout state, takes the title as the picked
// target, and lets a real timer fire Timer1_Timer up to N times or until the tick stops the timer.
// --front-file brings the window of that title to the front before every tick, so each tick has to
// activate the target itself. --close-after closes the target after tick K. Every platform call and
// the final state are printed; what reached the target is for its own log to tell.
// close: closes that window (the handle a target wrote into its ready file) as a user would, and
// waits up to 10 s until it is gone.
// quiet: waits until that e2e target has logged at least N lines (0 if not given) and has read every
// key that reached it (its edit empty, nothing in its queue; see target.cpp), and prints "lines=K".
// Fails after MS milliseconds (15000 if not given), printing what it saw last.
#include <windows.h>
#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/clock_random.h"
#include "engine/shout_state.h"
#include "delivery/foreground_delivery.h"
#include "delivery/sole_sending.h"
#include "engine/shout_tick.h"
#include "delivery/win32_send_keys.h"
#include "targeting/win32_windows.h"

namespace {

using ulmora::Text;

std::string ToUtf8(const Text& text) {
    if (text.empty()) return {};
    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

Text FromUtf8(const std::string& text) {
    if (text.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    Text out(static_cast<std::size_t>(n), u'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                        reinterpret_cast<wchar_t*>(out.data()), n);
    return out;
}

[[noreturn]] void Fail(const char* what, const std::wstring& detail = L"") {
    fprintf(stderr, "e2e_tick_driver: %s %s\n", what, ToUtf8(Text(detail.begin(), detail.end())).c_str());
    std::exit(2);
}

std::string ReadFileBytes(const std::wstring& path) {
    FILE* f = _wfopen(path.c_str(), L"rb");
    if (f == nullptr) Fail("cannot read", path);
    std::string bytes;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    fclose(f);
    return bytes;
}

// Lines end at '\n' (a '\r' before it is dropped); a final newline does not start another line.
std::vector<Text> ReadLines(const std::wstring& path) {
    const std::string bytes = ReadFileBytes(path);
    std::vector<Text> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(FromUtf8(line));
        start = end + 1;
    }
    return lines;
}

Text ReadTitle(const std::wstring& path) {
    std::string bytes = ReadFileBytes(path);
    while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r')) bytes.pop_back();
    return FromUtf8(bytes);
}

void Print(const std::string& line) {
    fwrite(line.data(), 1, line.size(), stdout);
    fputc('\n', stdout);
    fflush(stdout);
}

// The main window's part of a tick, kept in memory: Check1, Timer1 and the three option buttons.
class DriverPlatform : public ulmora::RandomSource, public ulmora::KeyTyping, public ulmora::WindowLookup,
                       public ulmora::WindowForward {
public:
    ulmora::SoleSending alone;
    ulmora::ForegroundDelivery sender{*this, alone, alone, alone, *this, *this};
    DriverPlatform(int mode, UINT_PTR timer) : mode_(mode), timer_(timer) {}

    ulmora::ShoutMode Mode() const {
        return mode_ == 2 ? ulmora::ShoutMode::Random : mode_ == 3 ? ulmora::ShoutMode::Single : ulmora::ShoutMode::Sequential;
    }
    // What the window does with a tick's outcome: a stop unticks the box, which stops the timer.
    void Apply(const ulmora::TickOutcome& outcome) {
        if (!outcome.stopped) return;
        check1 = false;
        record += " untick";
        Check1_Click();
        record += " disable";
        SetTimerEnabled(false);
    }

    bool check1 = true;
    bool timerEnabled = true;
    std::string record;

    bool FindTopLevelWindow(const Text& title) override {
        const bool found = ulmora::win32::FindTopLevelWindow(title);
        record += " find=" + std::to_string(found);
        return found;
    }
    bool AppActivate(const Text& title) override {
        const bool ok = ulmora::win32::ActivateWindowByTitle(title);
        record += " activate=" + std::to_string(ok);
        return ok;
    }
    // The driver's targets are titles alone; the round and the choice read the real windows.
    std::vector<ulmora::WindowId> VisibleWindowsTitled(const Text& title) override {
        return ulmora::win32::VisibleWindowsTitled(title);
    }
    std::vector<ulmora::WindowSeen> VisibleTopLevelWindows() override { return ulmora::win32::VisibleTopLevelWindows(); }
    bool ComingToFront() override { return false; }  // in front at once, or not at all
    bool AppActivateWindow(ulmora::WindowId window, const ulmora::LineTarget& target) override {
        const bool ok = ulmora::win32::ActivateWindow(window, target.title, target.titleContains);
        record += " activate=" + std::to_string(ok);
        return ok;
    }
    // The line and its Enter, each one call of keys as recorded.
    ulmora::Typed TypeMessage(const Text& line) override {
        const auto send = [this](const Text& keys) {
            const bool ok = ulmora::win32::SendKeyString(keys);
            record += " send[" + ToUtf8(keys) + "]=" + std::to_string(ok);
            return ok;
        };
        if (!send(line)) return ulmora::Typed::Broken;
        send(u"{Enter}");
        return ulmora::Typed::Whole;
    }
    bool LineStillTyping() override { return false; }
    void Randomize() override { random_.Randomize(); }
    float Rnd() override {
        const float r = random_.Rnd();
        record += " rnd=" + std::to_string(r);
        return r;
    }

private:
    // The controller's rule: the timer runs only while the box is ticked (content is loaded here).
    void Check1_Click() { SetTimerEnabled(check1); }
    void SetTimerEnabled(bool enabled) {
        if (timerEnabled && !enabled) KillTimer(nullptr, timer_);
        timerEnabled = enabled;
    }

    int mode_;
    UINT_PTR timer_;
    ulmora::ClockRandom random_;
};

struct Search {
    std::wstring title;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectTitled(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<Search*>(param);
    wchar_t buffer[1024];
    const int n = InternalGetWindowText(window, buffer, 1024);
    if (std::wstring(buffer, static_cast<std::size_t>(n > 0 ? n : 0)) == search->title) search->found.push_back(window);
    return TRUE;
}

std::vector<HWND> WindowsTitled(const Text& title) {
    Search search{std::wstring(title.begin(), title.end()), {}};
    EnumWindows(CollectTitled, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Closes every top-level window with this title the way a user would, then waits up to 10 s until
// none is left. True when they are all gone.
bool CloseWindowsTitled(const Text& title) {
    for (HWND window : WindowsTitled(title)) PostMessageW(window, WM_CLOSE, 0, 0);
    for (int i = 0; i < 200; ++i) {
        if (WindowsTitled(title).empty()) return true;
        Sleep(50);
    }
    return false;
}

// The target's own answer (target.cpp): 0 while keys wait in its queue, else
// 1 + 2 * (lines logged) + (1 if text without its Enter waits in its edit).
constexpr UINT kQuietMessage = WM_APP + 2;

// One question to an e2e target: the lines it has logged once every key that reached it has been
// read and no text waits in its edit, -1 while keys or text still wait, -2 without an answer
// within `ms` (busy, hung or gone).
long long AskQuiet(HWND window, UINT ms) {
    DWORD_PTR result = 0;
    if (SendMessageTimeoutW(window, kQuietMessage, 0, 0, SMTO_ABORTIFHUNG, ms, &result) == 0) return -2;
    if (result == 0 || (result - 1) % 2 != 0) return -1;
    return static_cast<long long>((result - 1) / 2);
}

// Waits until the target answers that it has logged at least `lines` lines, every key that reached
// it has been read and no text waits in its edit. Returns what it answered last (see AskQuiet).
long long WaitQuiet(HWND window, int lines, int timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
    long long last = -2;
    while (IsWindow(window)) {
        last = AskQuiet(window, 1000);
        if (last >= lines || GetTickCount64() > deadline) break;
        Sleep(20);
    }
    return last;
}

struct RunOptions {
    std::vector<Text> lines;
    ulmora::ScanWindow target;
    Text front;
    bool hasFront = false;
    int mode = 1;
    int ticks = 1;
    int interval = 400;
    int closeAfter = 0;
};

// Puts the other window in front before a tick, as if the user had been working there. Keys that
// the target reads after it has lost the activation reach no window under Wine, so the switch waits
// until the target has read every key of the last tick. A target that gives no answer at all has
// stopped pumping messages: its keys wait in its queue whatever is in front, and the window in
// front stays as it is. After the switch both windows answer twice: each has been back in its
// message loop, where Wine handles the X focus events the switch caused.
void SwitchToFront(const RunOptions& options) {
    std::vector<HWND> targets;
    // An empty title names no window (the tick refuses it), and many windows the target has nothing
    // to do with have none: waiting for each of them to answer like a target would take 10 s apiece.
    if (options.target.TargetTitle && !options.target.TargetTitle->empty())
        targets = WindowsTitled(*options.target.TargetTitle);
    for (HWND window : targets) {
        if (AskQuiet(window, 1000) == -2 || WaitQuiet(window, 0, 10000) == -2) {
            Print("front: the target does not answer, the window in front stays");
            return;
        }
    }
    if (!ulmora::win32::ActivateWindowByTitle(options.front)) Print("front: could not bring the other window to the front");
    for (HWND window : WindowsTitled(options.front)) targets.push_back(window);
    for (int round = 0; round < 2; ++round)
        for (HWND window : targets) AskQuiet(window, 1000);
}

int Run(const RunOptions& options) {
    ulmora::ShoutState state;
    for (const Text& line : options.lines) state.AppendLine(line);
    state.ContentLoaded = true;

    const UINT_PTR timer = SetTimer(nullptr, 0, static_cast<UINT>(options.interval), nullptr);
    DriverPlatform platform(options.mode, timer);
    int ticks = 0;
    MSG message;
    while (platform.timerEnabled && ticks < options.ticks && GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message != WM_TIMER) {
            DispatchMessageW(&message);
            continue;
        }
        ++ticks;
        if (options.hasFront) SwitchToFront(options);
        platform.record.clear();
        ulmora::ShoutRun plain;  // every run setting at 0
        platform.Apply(ulmora::Timer1_Timer(state, options.target, platform.Mode(), plain, {platform.sender, platform}));
        Print("tick " + std::to_string(ticks) + ":" + platform.record);
        if (ticks == options.closeAfter && options.target.TargetTitle) {
            // The keys already queued reach the target before it goes.
            for (HWND window : WindowsTitled(*options.target.TargetTitle)) WaitQuiet(window, 0, 10000);
            const bool closed = CloseWindowsTitled(*options.target.TargetTitle);
            Print(std::string("closed target: ") + (closed ? "yes" : "no"));
        }
    }
    if (platform.timerEnabled) KillTimer(nullptr, timer);
    Print("final: ticks=" + std::to_string(ticks) + " check1=" + std::to_string(platform.check1) +
          " timer=" + std::to_string(platform.timerEnabled) + " position=" + std::to_string(state.SendPosition));
    return 0;
}

}  // namespace

bool CloseByHandle(HWND window) {
    PostMessageW(window, WM_CLOSE, 0, 0);
    for (int i = 0; i < 200; ++i) {
        if (!IsWindow(window)) return true;
        Sleep(50);
    }
    return false;
}

int main() {
    // Plain '\n' line ends in the report, as the shell reading it expects.
    _setmode(_fileno(stdout), _O_BINARY);
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argc < 2) Fail("usage: run ... | close --hwnd HANDLE");
    const std::wstring command = argv[1];
    RunOptions options;
    bool titleGiven = false;
    bool linesGiven = false;
    HWND closeWindow = nullptr;
    int quietLines = 0;
    int quietTimeout = 15000;
    auto value = [&](int& i) -> std::wstring {
        if (i + 1 >= argc) Fail("missing value after", argv[i]);
        return argv[++i];
    };
    for (int i = 2; i < argc; ++i) {
        const std::wstring arg = argv[i];
        if (arg == L"--lines-file") {
            options.lines = ReadLines(value(i));
            linesGiven = true;
        } else if (arg == L"--title-file") {
            options.target.TargetTitle = ReadTitle(value(i));
            titleGiven = true;
        } else if (arg == L"--title") {
            const std::wstring title = value(i);
            options.target.TargetTitle = Text(title.begin(), title.end());
            titleGiven = true;
        } else if (arg == L"--no-title") {
            options.target.TargetTitle.reset();
            titleGiven = true;
        } else if (arg == L"--front-file") {
            options.front = ReadTitle(value(i));
            options.hasFront = true;
        } else if (arg == L"--mode") {
            options.mode = _wtoi(value(i).c_str());
        } else if (arg == L"--ticks") {
            options.ticks = _wtoi(value(i).c_str());
        } else if (arg == L"--interval") {
            options.interval = _wtoi(value(i).c_str());
        } else if (arg == L"--hwnd") {
            closeWindow = reinterpret_cast<HWND>(static_cast<UINT_PTR>(_wcstoui64(value(i).c_str(), nullptr, 10)));
        } else if (arg == L"--lines") {
            quietLines = _wtoi(value(i).c_str());
        } else if (arg == L"--timeout") {
            quietTimeout = _wtoi(value(i).c_str());
        } else if (arg == L"--close-after") {
            options.closeAfter = _wtoi(value(i).c_str());
        } else {
            Fail("unknown option", arg);
        }
    }
    LocalFree(argv);
    if (command == L"close") {
        if (closeWindow == nullptr) Fail("close needs --hwnd");
        return CloseByHandle(closeWindow) ? 0 : 1;
    }
    if (command == L"quiet") {
        if (closeWindow == nullptr) Fail("quiet needs --hwnd");
        const long long lines = WaitQuiet(closeWindow, quietLines, quietTimeout);
        Print(lines == -2 ? std::string("no answer") : lines == -1 ? std::string("keys still waiting")
                                                                 : "lines=" + std::to_string(lines));
        return lines >= quietLines ? 0 : 1;
    }
    if (command == L"run") {
        if (!titleGiven) Fail("run needs a title option");
        if (!linesGiven) Fail("run needs --lines-file");
        return Run(options);
    }
    Fail("unknown command", command);
}
