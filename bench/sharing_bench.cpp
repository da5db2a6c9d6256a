// sharing_bench.exe: what sharing the keyboard costs the sending.
//
// 1. The tick with WaitWhileTyping on (3 s) against off (0), from the start of Timer1_Timer to the
//    target's receipt of the Enter, through the window's own sending (ForegroundSending) with the
//    stop key's hook installed as while the sending runs and no key pressed by a person: the waiting
//    rule is one look at the time of the last key per line, nothing per key. The window given back
//    is off in both, so that only the rule differs.
// 2. The keyboard hook's cost per key event: the same tick with the stop key's hook (which also
//    notes the person's keys) and with an empty low-level hook on a thread of its own (the least any
//    hook costs on this system), each against the tick without a hook, divided by the key events of
//    the line. Keys a program sends are all injected, so the hook's look at the window in front,
//    which it makes for a person's key only, is timed on its own: the same work in a loop.
//
// Run by hand on Linux, under Wine on a virtual display (takes about a minute):
//   cmake --build build/win --target sharing_bench
//   tests/e2e/run_in_bed.sh build/win build/win/bench/sharing_bench.exe [RUNS]
// On Windows, run it on a desktop you are not using: it types into its own window.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "delivery/win32_posting_timer.h"
#include "delivery/keyboard_sharing.h"
#include "delivery/win32_foreground_sending.h"
#include "delivery/win32_send_keys.h"
#include "delivery/win32_stop_key.h"
#include "targeting/win32_windows.h"
#include "engine/clock_random.h"
#include "engine/shout_state.h"
#include "engine/shout_tick.h"

namespace {

using ulmora::Text;

const wchar_t kTargetTitle[] = L"Ulmora sharing bench";
const wchar_t kOtherTitle[] = L"Ulmora sharing bench (other)";

HANDLE g_enter = nullptr;
LARGE_INTEGER g_receivedAt{};
std::wstring g_receivedText;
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
    windowClass.lpszClassName = L"UlmoraSharingBench";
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

// An empty low-level keyboard hook on a thread of its own: the floor of what any hook costs.
DWORD g_emptyHookThread = 0;

LRESULT CALLBACK EmptyHook(int code, WPARAM wParam, LPARAM lParam) { return CallNextHookEx(nullptr, code, wParam, lParam); }

DWORD WINAPI EmptyHookThread(LPVOID ready) {
    MSG message;
    PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    const HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, EmptyHook, GetModuleHandleW(nullptr), 0);
    SetEvent(static_cast<HANDLE>(ready));
    if (hook == nullptr) return 1;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    }
    UnhookWindowsHookEx(hook);
    return 0;
}

HANDLE StartEmptyHook() {
    const HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const HANDLE thread = CreateThread(nullptr, 0, EmptyHookThread, ready, 0, &g_emptyHookThread);
    WaitForSingleObject(ready, INFINITE);
    CloseHandle(ready);
    return thread;
}

void StopEmptyHook(HANDLE thread) {
    PostThreadMessageW(g_emptyHookThread, WM_QUIT, 0, 0);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}

// The window of the bench's own thread: the sending's timers and messages come here, as to the
// main window.
constexpr UINT kTypeNextKey = WM_APP + 13;
// Posted when a line that waited (for the target to come forward) may go: the round goes on.
constexpr UINT kRoundStep = WM_APP + 14;
ulmora::win32::PostedWakeup g_wakeup;
ulmora::win32::ForegroundSending* g_sending = nullptr;
HWND g_pacing = nullptr;
// The tick being timed, for the round step of a line that waited.
ulmora::ShoutState* g_state = nullptr;
ulmora::ShoutRun* g_run = nullptr;
ulmora::RandomSource* g_random = nullptr;

LRESULT CALLBACK PacingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kTypeNextKey) {
        if (g_wakeup.Due()) g_sending->OnWake();
        return 0;
    }
    if (message == kRoundStep) {
        if (g_run && g_run->Running()) ulmora::RoundStep(*g_state, *g_run, {g_sending->Sender(), *g_random});
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

class BenchPlatform {
public:
    bool stopped = false;
    ulmora::ClockRandom random;
};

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

// Negative when no Enter came or the line arrived changed. This thread's messages are handled
// meanwhile: the sending's steps come as messages.
double Receipt(LARGE_INTEGER start, const Text& expected) {
    const ULONGLONG deadline = GetTickCount64() + 20000;
    while (MsgWaitForMultipleObjects(1, &g_enter, FALSE, 100, QS_ALLINPUT) != WAIT_OBJECT_0) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        if (GetTickCount64() > deadline) return -1.0;
    }
    if (g_receivedText != std::wstring(expected.begin(), expected.end())) return -2.0;
    return Milliseconds(start, g_receivedAt);
}

void PutOtherInFront() {
    ulmora::win32::ActivateWindowByTitle(Text(reinterpret_cast<const char16_t*>(kOtherTitle)));
    for (int i = 0; i < 2; ++i) {
        DWORD_PTR ignored = 0;
        SendMessageTimeoutW(g_target, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &ignored);
    }
}

std::uint32_t g_waitSeconds = 0;

double TimeTick(const Text& line) {
    ulmora::ShoutState state;
    state.AppendLine(line);
    ulmora::ScanWindow target;
    target.TargetTitle = Text(reinterpret_cast<const char16_t*>(kTargetTitle));
    BenchPlatform platform;
    ulmora::ShoutRun run;
    run.Start({});
    g_state = &state;
    g_run = &run;
    g_random = &platform.random;
    PutOtherInFront();
    ResetEvent(g_enter);
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    platform.stopped =
        ulmora::Timer1_Timer(state, target, ulmora::ShoutMode::Single, run, {g_sending->Sender(), platform.random})
            .stopped.has_value();
    const double took = platform.stopped ? -3.0 : Receipt(start, line);
    run.Stop();
    g_run = nullptr;
    return took;
}

std::size_t EventsOf(const Text& line) {
    std::size_t events = 0;
    for (const Text& keys : {line, Text(u"{Enter}")})
        if (const auto planned = ulmora::win32::PlanKeyString(keys, ulmora::kDefaultDelivery)) events += planned->size();
    return events;
}

void Print(const char* what, const std::vector<double>& runs, double base) {
    for (double run : runs)
        if (run < 0) {
            printf("  %-40s failed (%s)\n", what, run == -1.0 ? "no Enter" : run == -2.0 ? "line changed" : "not sent");
            return;
        }
    const double median = Median(runs);
    printf("  %-40s median %7.2f ms  (min %7.2f, max %7.2f)", what, median, *std::min_element(runs.begin(), runs.end()),
           *std::max_element(runs.begin(), runs.end()));
    if (base > 0) printf("  %5.2fx", median / base);
    printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    g_enter = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    const HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    CreateThread(nullptr, 0, WindowThread, ready, 0, nullptr);
    WaitForSingleObject(ready, INFINITE);
    PutOtherInFront();

    WNDCLASSW pacingClass{};
    pacingClass.lpfnWndProc = PacingProc;
    pacingClass.hInstance = GetModuleHandleW(nullptr);
    pacingClass.lpszClassName = L"UlmoraSharingBenchPacing";
    RegisterClassW(&pacingClass);
    const HWND pacing = CreateWindowExW(0, pacingClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                        pacingClass.hInstance, nullptr);
    ulmora::win32::StopKeyWatch stopKey;
    stopKey.Attach(g_other, WM_NULL);
    ulmora::win32::ForegroundSending sending;
    g_sending = &sending;
    g_pacing = pacing;
    g_wakeup.Attach(pacing, kTypeNextKey);
    sending.Attach(pacing, g_wakeup, [](bool) {},
                   {[] { return ulmora::kDefaultDelivery; },
                    [] {
                        ulmora::RunSettings run;
                        run.WaitWhileTyping = g_waitSeconds;
                        run.ReturnFocus = false;
                        return run;
                    }},
                   {&stopKey.Keyboard(), [] { PostMessageW(g_pacing, kRoundStep, 0, 0); }, [](bool) {}});

    printf("sharing_bench: start of the tick to the target's receipt of Enter, %d runs each (code page %u)\n", runs,
           GetACP());
    for (const int length : {10, 100}) {
        const Text line = MixedLine(length);
        const double events = static_cast<double>(EventsOf(line));
        std::vector<double> bare, waitOff, waitOn, emptyHook;
        // Taking turns, so that a machine busy for a while slows them alike; each hook is put in
        // place and removed outside the timed part.
        for (int i = 0; i < runs; ++i) {
            g_waitSeconds = 0;
            bare.push_back(TimeTick(line));
            const HANDLE empty = StartEmptyHook();
            emptyHook.push_back(TimeTick(line));
            StopEmptyHook(empty);
            if (!stopKey.Start()) {
                printf("  the stop key's hook could not be installed\n");
                return 1;
            }
            waitOff.push_back(TimeTick(line));
            g_waitSeconds = 3;
            waitOn.push_back(TimeTick(line));
            stopKey.Stop();
        }
        printf("%d characters (%.0f key events):\n", length, events);
        Print("no hook", bare, 0);
        Print("empty hook on its own thread", emptyHook, Median(bare));
        Print("stop key's hook, WaitWhileTyping 0", waitOff, Median(bare));
        Print("stop key's hook, WaitWhileTyping 3", waitOn, Median(waitOff));
        printf("  %-40s %7.1f us per key event (an empty hook: %7.1f us)\n", "the stop key's hook costs",
               1000.0 * (Median(waitOff) - Median(bare)) / events, 1000.0 * (Median(emptyHook) - Median(bare)) / events);
    }

    // The hook's work for a key a person pressed, which the keys above never are: the look at the
    // window in front, in a loop.
    ulmora::TypingWatch watch;
    const ulmora::WatchedKey key{'A', true, false};
    constexpr int kCalls = 200'000;
    const auto from = std::chrono::steady_clock::now();
    for (int i = 0; i < kCalls; ++i)
        watch.Saw(key, static_cast<std::int64_t>(GetTickCount64()), [] {
            DWORD process = 0;
            GetWindowThreadProcessId(GetForegroundWindow(), &process);
            return process == GetCurrentProcessId();
        });
    const double perKey =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - from).count() / kCalls;
    printf("a person's key, the typing watch's work in the hook: %.3f us per key\n", perKey);

    stopKey.Shutdown();
    sending.Stop();
    PostMessageW(g_target, WM_CLOSE, 0, 0);
    PostMessageW(g_other, WM_CLOSE, 0, 0);
    return 0;
}
