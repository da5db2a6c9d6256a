// tick_bench.exe: how long one tick takes to deliver a line, from the start of Timer1_Timer to the
// moment the target window receives the Enter that ends the line. Lines of 10, 100 and 500 mixed
// characters (Chinese, full-width and ASCII), median of several runs, next to its floor: the same
// key events, planned before the clock starts and sent by one raw SendInput call into the target
// already in front (no lookup, no parsing, no activation), with the ratio of the two; next to the
// same line typed the way older senders do it: one key per call with a 10 ms pause between keys; and
// next to the tick with the stop key's keyboard hook installed, as it is while the sending runs, with
// what the hook costs per key event beside the floor's cost per key event. Beside the tick, the part
// of it that is the program's own computing: reading the key string and planning its key events,
// which is all a compiler's optimisation can make faster.
//
// Then a line of k characters typed with a pause of N ms between keys (the run setting KeyDelay),
// the way the window types it: k pauses in all (the last one before the Enter), so about k*N ms;
// printed with its ratio to k*N. And the same line with each key held H ms (the run setting
// KeyHold) and no pause between keys: the Enter arrives as it goes down, after the k characters'
// holds, so about k*H ms; printed with its ratio to k*H. Then the same with the format's keys
// before the line ("/y ", b = 3 characters) and a pause of P ms after them, with and without the
// holds: about P + (b+k)*H ms, printed with its ratio to those planned waits; without holds, also
// beside the same line without the format, whose typing is then most of the rest.
//
// Run by hand on Linux, under Wine on a virtual display (takes about a minute):
//   cmake --build build/win --target tick_bench
//   tests/e2e/run_in_bed.sh build/win build/win/bench/tick_bench.exe [RUNS]
// On Windows, run tick_bench.exe on a desktop you are not using: it types into its own window.
//
// The target is a window of this process on a thread of its own, so its receipt time comes from the
// same clock as the start of the tick. Another window is brought to the front before every run, so
// each tick really has to activate the target.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/clock_random.h"
#include "delivery/win32_posting_timer.h"
#include "delivery/key_events.h"
#include "engine/shout_state.h"
#include "delivery/foreground_delivery.h"
#include "delivery/sole_sending.h"
#include "engine/shout_tick.h"
#include "delivery/win32_send_keys.h"
#include "targeting/win32_windows.h"
#include "delivery/win32_line_typing.h"
#include "delivery/win32_stop_key.h"

namespace {

using ulmora::Text;

const wchar_t kTargetTitle[] = L"Ulmora tick bench";
const wchar_t kOtherTitle[] = L"Ulmora tick bench (other)";

HANDLE g_enter = nullptr;       // set when the target receives Enter
LARGE_INTEGER g_receivedAt{};   // when it did
std::wstring g_receivedText;    // the edit's text at that moment
HWND g_edit = nullptr;
HWND g_target = nullptr;
HWND g_other = nullptr;
WNDPROC g_editProc = nullptr;

LRESULT CALLBACK EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CHAR && wParam == L'\r') {
        QueryPerformanceCounter(&g_receivedAt);
        const int length = GetWindowTextLengthW(window);
        g_receivedText.assign(static_cast<std::size_t>(length) + 1, L'\0');
        g_receivedText.resize(static_cast<std::size_t>(GetWindowTextW(window, g_receivedText.data(), length + 1)));
        SetWindowTextW(window, L"");
        SetEvent(g_enter);
        return 0;
    }
    return CallWindowProcW(g_editProc, window, message, wParam, lParam);
}

LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE && window == g_target) {
        SetFocus(g_edit);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

DWORD WINAPI WindowThread(LPVOID ready) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = FrameProc;
    windowClass.hInstance = instance;
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = L"UlmoraTickBench";
    RegisterClassW(&windowClass);
    g_other = CreateWindowExW(0, windowClass.lpszClassName, kOtherTitle, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 400, 300,
                              400, 100, nullptr, nullptr, instance, nullptr);
    g_target = CreateWindowExW(0, windowClass.lpszClassName, kTargetTitle, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50,
                               600, 100, nullptr, nullptr, instance, nullptr);
    g_edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 10, 560, 24, g_target,
                             nullptr, instance, nullptr);
    g_editProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(g_edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditProc)));
    SetEvent(static_cast<HANDLE>(ready));
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

// The window of the bench's own thread: it receives the messages that pace a line typed with a
// pause between its keys, as the main window does.
constexpr UINT kTypeNextKey = WM_APP + 13;
ulmora::win32::PostedWakeup g_wakeup;
ulmora::win32::LineTyping g_typing;

LRESULT CALLBACK PacingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kTypeNextKey) {
        if (g_wakeup.Due()) g_typing.OnWake();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The tick's platform with the real Win32 operations; the single-line option is selected. Keys go
// through the window's typing, with the pause given.
class BenchPlatform : public ulmora::KeyTyping, public ulmora::WindowLookup, public ulmora::WindowForward {
public:
    ulmora::SoleSending alone;
    ulmora::ForegroundDelivery sender{*this, alone, alone, alone, *this, *this};
    explicit BenchPlatform(std::uint32_t keyDelay = 0, std::uint32_t keyHold = 0)
        : keyDelay_(keyDelay), keyHold_(keyHold) {}
    bool FindTopLevelWindow(const Text& title) override { return ulmora::win32::FindTopLevelWindow(title); }
    bool AppActivate(const Text& title) override {
        return !g_typing.Active() && ulmora::win32::ActivateWindowByTitle(title);
    }
    std::vector<ulmora::WindowId> VisibleWindowsTitled(const Text& title) override {
        return ulmora::win32::VisibleWindowsTitled(title);
    }
    std::vector<ulmora::WindowSeen> VisibleTopLevelWindows() override { return ulmora::win32::VisibleTopLevelWindows(); }
    bool ComingToFront() override { return false; }  // in front at once, or not at all
    bool AppActivateWindow(ulmora::WindowId window, const ulmora::LineTarget& target) override {
        return !g_typing.Active() && ulmora::win32::ActivateWindow(window, target.title, target.titleContains);
    }
    ulmora::Typed TypeMessage(const Text& line) override {
        ulmora::RunSettings run;
        run.KeyDelay = keyDelay_;
        run.KeyHold = keyHold_;
        run.format = format;
        return g_typing.Type(ulmora::MessageFor(run.format, line), ulmora::kDefaultDelivery, run);
    }
    bool LineStillTyping() override { return false; }
    bool stopped = false;
    ulmora::ClockRandom random;
    ulmora::SendFormat format;

private:
    std::uint32_t keyDelay_;
    std::uint32_t keyHold_;
};

// Chinese, full-width punctuation, ASCII letters, digits and spaces; nothing the key-string syntax
// treats as special, so the line is typed exactly as written.
Text MixedLine(int length) {
    const Text pool = u"你好世界，自动喊话测试。Hello World 2024！abcXYZ";
    Text line;
    for (int i = 0; i < length; ++i) line += pool[static_cast<std::size_t>(i) % pool.size()];
    return line;
}

double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// Waits for the Enter and checks the line arrived whole. Negative when it did not.
double Receipt(LARGE_INTEGER start, const Text& expected) {
    if (WaitForSingleObject(g_enter, 20000) != WAIT_OBJECT_0) return -1.0;
    const std::wstring want(expected.begin(), expected.end());
    if (g_receivedText != want) {
        std::size_t at = 0;
        while (at < want.size() && at < g_receivedText.size() && want[at] == g_receivedText[at]) ++at;
        printf("  a line of %zu characters arrived as %zu, first difference at %zu: ", want.size(),
               g_receivedText.size(), at);
        const int n = WideCharToMultiByte(CP_UTF8, 0, g_receivedText.c_str(), -1, nullptr, 0, nullptr, nullptr);
        std::string utf8(static_cast<std::size_t>(n), '\0');
        WideCharToMultiByte(CP_UTF8, 0, g_receivedText.c_str(), -1, utf8.data(), n, nullptr, nullptr);
        printf("%s\n", utf8.c_str());
        return -2.0;
    }
    return Milliseconds(start, g_receivedAt);
}

// Brings a window to the front and lets the window thread answer twice: it has been back in its
// message loop, where Wine handles the X focus events of the switch, before the timed part starts.
void PutInFront(const wchar_t* title) {
    ulmora::win32::ActivateWindowByTitle(Text(reinterpret_cast<const char16_t*>(title)));
    for (int i = 0; i < 2; ++i) {
        DWORD_PTR ignored = 0;
        SendMessageTimeoutW(g_target, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &ignored);
    }
}

void PutOtherInFront() { PutInFront(kOtherTitle); }

INPUT ToInput(const ulmora::KeyEvent& event) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    if (event.kind == ulmora::KeyEvent::Kind::Unicode) {
        input.ki.wScan = event.code;
        input.ki.dwFlags = KEYEVENTF_UNICODE;
    } else {
        input.ki.wVk = event.code;
        input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(event.code, MAPVK_VK_TO_VSC));
        if (event.extended) input.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
    }
    if (event.keyUp) input.ki.dwFlags |= KEYEVENTF_KEYUP;
    return input;
}

// The floor: the key events the tick sends for the line and its Enter, planned for the target's
// layout before the clock starts, then one SendInput call into the target, which is in front.
double TimeFloor(const Text& line) {
    PutInFront(kTargetTitle);
    std::vector<INPUT> inputs;
    for (const Text& keys : {line, Text(u"{Enter}")}) {
        const auto planned = ulmora::win32::PlanKeyString(keys, ulmora::kDefaultDelivery);
        if (!planned) return -3.0;
        for (const ulmora::KeyEvent& event : *planned) inputs.push_back(ToInput(event));
    }
    ResetEvent(g_enter);
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    if (SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) != inputs.size()) return -3.0;
    return Receipt(start, line);
}

// The tick's own computing for the line and its Enter: the key string read and its key events
// planned, as the tick does before it sends them. Microseconds per tick, median of runs of many.
double TimePlanning(const Text& line, int runs) {
    constexpr int kRepeats = 200;
    std::vector<double> each;
    for (int run = 0; run < runs; ++run) {
        LARGE_INTEGER start, end;
        QueryPerformanceCounter(&start);
        for (int i = 0; i < kRepeats; ++i) {
            for (const Text& keys : {line, Text(u"{Enter}")}) {
                if (!ulmora::win32::PlanKeyString(keys, ulmora::kDefaultDelivery)) return -3.0;
            }
        }
        QueryPerformanceCounter(&end);
        each.push_back(1000.0 * Milliseconds(start, end) / kRepeats);
    }
    return Median(each);
}

// Handles this thread's messages (the pacing of a line) until the target has the Enter, then until
// the typing has ended.
bool PumpUntilEnter() {
    bool received = false;
    const ULONGLONG deadline = GetTickCount64() + 60000;
    while (!received || g_typing.Active()) {
        if (GetTickCount64() > deadline) return false;
        const DWORD woke = MsgWaitForMultipleObjects(received ? 0 : 1, &g_enter, FALSE, 100, QS_ALLINPUT);
        if (!received && woke == WAIT_OBJECT_0) {
            received = true;
            SetEvent(g_enter);  // Receipt takes it again
        }
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
    return true;
}

// The tick of a line at a pace, in a format (its Before keys plain text, so that they arrive in the
// edit before the line).
double TimeTick(const Text& line, std::uint32_t keyDelay = 0, std::uint32_t keyHold = 0,
                const ulmora::SendFormat& format = {}) {
    ulmora::ShoutState state;
    state.AppendLine(line);
    ulmora::ScanWindow target;
    target.TargetTitle = Text(reinterpret_cast<const char16_t*>(kTargetTitle));
    BenchPlatform platform(keyDelay, keyHold);
    platform.format = format;
    PutOtherInFront();
    ResetEvent(g_enter);
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    ulmora::ShoutRun plain;
    platform.stopped =
        ulmora::Timer1_Timer(state, target, ulmora::ShoutMode::Single, plain, {platform.sender, platform.random}).stopped.has_value();
    if (platform.stopped || (g_typing.Active() && !PumpUntilEnter())) return -3.0;
    return Receipt(start, format.Before + line);
}

double TimeKeyByKey(const Text& line) {
    PutOtherInFront();
    ResetEvent(g_enter);
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    if (!ulmora::win32::ActivateWindowByTitle(Text(reinterpret_cast<const char16_t*>(kTargetTitle)))) return -3.0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const std::size_t units = (i + 1 < line.size() && line[i] >= 0xD800 && line[i] < 0xDC00) ? 2 : 1;
        ulmora::win32::SendKeyString(line.substr(i, units));
        i += units - 1;
        Sleep(10);
    }
    ulmora::win32::SendKeyString(u"{Enter}");
    return Receipt(start, line);
}

// The median, or a negative code when a run failed (see Receipt), with the reason printed.
double Summary(const char* what, const std::vector<double>& runs) {
    for (double run : runs) {
        if (run < 0) {
            printf("  %-34s failed (%s)\n", what,
                   run == -1.0 ? "no Enter arrived" : run == -2.0 ? "the line arrived changed" : "the keys did not go out");
            return -1.0;
        }
    }
    return Median(runs);
}

void Report(const char* what, const std::vector<double>& runs, double floor) {
    const double median = Summary(what, runs);
    if (median < 0) return;
    printf("  %-34s median %8.1f ms  (min %7.1f, max %7.1f)", what, median,
           *std::min_element(runs.begin(), runs.end()), *std::max_element(runs.begin(), runs.end()));
    if (floor > 0) printf("  %6.2fx the floor", median / floor);
    printf("\n");
}

}  // namespace

// Key events the tick sends for the line and its Enter.
std::size_t EventsOf(const Text& line) {
    std::size_t events = 0;
    for (const Text& keys : {line, Text(u"{Enter}")}) {
        if (const auto planned = ulmora::win32::PlanKeyString(keys, ulmora::kDefaultDelivery)) events += planned->size();
    }
    return events;
}

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    g_enter = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    const HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    CreateThread(nullptr, 0, WindowThread, ready, 0, nullptr);
    WaitForSingleObject(ready, INFINITE);
    PutOtherInFront();  // the windows are up and their thread has handled what showing them caused

    WNDCLASSW pacingClass{};
    pacingClass.lpfnWndProc = PacingProc;
    pacingClass.hInstance = GetModuleHandleW(nullptr);
    pacingClass.lpszClassName = L"UlmoraTickBenchPacing";
    RegisterClassW(&pacingClass);
    const HWND pacing = CreateWindowExW(0, pacingClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                        pacingClass.hInstance, nullptr);
    g_wakeup.Attach(pacing, kTypeNextKey);
    g_typing.Attach(g_wakeup, [](bool) {});
    // The stop key's watch, as the window has it while the sending runs; F10 is never pressed here.
    ulmora::win32::StopKeyWatch stopKey;
    stopKey.Attach(g_other, WM_NULL);

    printf("tick_bench: start of the tick to the target's receipt of Enter, %d runs each (code page %u)\n", runs,
           GetACP());
    for (const int length : {10, 100, 500}) {
        const Text line = MixedLine(length);
        std::vector<double> floor, tick, hooked, keyByKey;
        // Taking turns, so that a machine busy for a while slows them alike.
        for (int i = 0; i < runs; ++i) {
            floor.push_back(TimeFloor(line));
            tick.push_back(TimeTick(line));
        }
        const bool watching = stopKey.Start();
        for (int i = 0; i < runs; ++i) hooked.push_back(TimeTick(line));
        stopKey.Stop();
        for (int i = 0; i < runs; ++i) keyByKey.push_back(TimeKeyByKey(line));
        printf("%d characters:\n", length);
        const double floorMedian = Summary("floor: one raw SendInput, in front", floor);
        if (floorMedian >= 0) Report("floor: one raw SendInput, in front", floor, 0);
        Report("one tick", tick, floorMedian);
        const double planning = TimePlanning(line, runs);
        const double tickMedian = Summary("one tick", tick);
        if (planning >= 0 && tickMedian > 0)
            printf("  %-34s %8.1f us  (%.3f%% of the tick)\n", "the tick's own work: read, plan", planning,
                   planning / (10.0 * tickMedian));
        if (watching) {
            Report("one tick, stop key's hook installed", hooked, floorMedian);
            const double hookedMedian = Summary("one tick, stop key's hook installed", hooked);
            const double events = static_cast<double>(EventsOf(line));
            if (floorMedian > 0 && tickMedian > 0 && hookedMedian > 0)
                printf("  %-34s %8.1f us per key event  (floor %6.1f us per key event, %zu events)\n",
                       "the hook's cost", 1000.0 * (hookedMedian - tickMedian) / events, 1000.0 * floorMedian / events,
                       static_cast<std::size_t>(events));
        } else {
            printf("  the stop key's hook could not be installed\n");
        }
        Report("one key per call, 10 ms apart", keyByKey, floorMedian);
    }

    // A pause between keys: k characters and the Enter, k pauses of N ms in all.
    printf("KeyDelay: a line of k characters with N ms between keys, the stop key's hook installed, %d runs each\n",
           runs);
    const bool watching = stopKey.Start();
    for (const std::uint32_t keyDelay : {1u, 10u, 30u}) {
        for (const int length : {10, 100}) {
            const Text line = MixedLine(length);
            std::vector<double> paced;
            for (int i = 0; i < runs; ++i) paced.push_back(TimeTick(line, keyDelay));
            const double expected = static_cast<double>(length) * keyDelay;
            char what[64];
            snprintf(what, sizeof what, "k=%d, N=%u ms (k*N = %.0f ms)", length, keyDelay, expected);
            const double median = Summary(what, paced);
            if (median < 0) continue;
            printf("  %-34s median %8.1f ms  (min %7.1f, max %7.1f)  %6.2fx k*N\n", what, median,
                   *std::min_element(paced.begin(), paced.end()), *std::max_element(paced.begin(), paced.end()),
                   median / expected);
        }
    }
    // Each key held: k characters held H ms each before the Enter goes down.
    printf("KeyHold: a line of k characters, each key held H ms, no pause between keys, %d runs each\n", runs);
    for (const std::uint32_t keyHold : {30u, 50u}) {
        for (const int length : {10, 100}) {
            const Text line = MixedLine(length);
            std::vector<double> held;
            for (int i = 0; i < runs; ++i) held.push_back(TimeTick(line, 0, keyHold));
            const double expected = static_cast<double>(length) * keyHold;
            char what[64];
            snprintf(what, sizeof what, "k=%d, H=%u ms (k*H = %.0f ms)", length, keyHold, expected);
            const double median = Summary(what, held);
            if (median < 0) continue;
            printf("  %-34s median %8.1f ms  (min %7.1f, max %7.1f)  %6.2fx k*H\n", what, median,
                   *std::min_element(held.begin(), held.end()), *std::max_element(held.begin(), held.end()),
                   median / expected);
        }
    }
    // The format's keys before each line and the pause after them, with and without each key held:
    // the Before's b characters and the line's k held H ms each, the pause P between them, about
    // P + (b+k)*H ms in all.
    printf("Before + pause: \"/y \" (b=3), then P ms, then a line of k characters, each key held H ms, %d runs each\n",
           runs);
    const ulmora::SendFormat channel{u"/y ", 0, u"{ENTER}", 0};
    struct Paced {
        std::uint32_t pause;
        std::uint32_t hold;
        int length;
    };
    for (const Paced& p : {Paced{200, 0, 10}, Paced{200, 0, 100}, Paced{30, 30, 10}, Paced{30, 30, 100},
                           Paced{200, 30, 10}, Paced{200, 50, 10}}) {
        const Text line = MixedLine(p.length);
        ulmora::SendFormat format = channel;
        format.BeforePause = p.pause;
        std::vector<double> times, plain;
        for (int i = 0; i < runs; ++i) {
            times.push_back(TimeTick(line, 0, p.hold, format));
            // Without holds the line's own typing is most of what is not the pause: the same line
            // without the format beside it.
            if (p.hold == 0) plain.push_back(TimeTick(line));
        }
        const double expected =
            p.pause + static_cast<double>(format.Before.size() + static_cast<std::size_t>(p.length)) * p.hold;
        char what[80];
        snprintf(what, sizeof what, "k=%d, P=%u, H=%u ms (P+(b+k)*H = %.0f ms)", p.length, p.pause, p.hold, expected);
        const double median = Summary(what, times);
        if (median < 0) continue;
        printf("  %-42s median %8.1f ms  (min %7.1f, max %7.1f)  %6.2fx the planned waits\n", what, median,
               *std::min_element(times.begin(), times.end()), *std::max_element(times.begin(), times.end()),
               median / expected);
        const double plainMedian = plain.empty() ? -1.0 : Summary("the line without the format", plain);
        if (plainMedian > 0)
            printf("  %-42s median %8.1f ms; with the format %6.2fx that + P\n", "  the line without the format",
                   plainMedian, median / (plainMedian + p.pause));
    }
    if (watching) stopKey.Stop();
    stopKey.Shutdown();
    g_typing.Shutdown();
    PostMessageW(g_target, WM_CLOSE, 0, 0);
    PostMessageW(g_other, WM_CLOSE, 0, 0);
    return 0;
}
