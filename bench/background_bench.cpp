// background_bench.exe: how long 后台发送 takes to deliver a line, from the call that hands it over
// to the moment the target's edit receives the Enter that ends it, next to its floor: the same
// messages, planned before the clock starts, posted with PostMessageW in a plain loop to the edit
// (no lookup of the window or the control, no waiting for the target to read them), with the ratio
// of the two. Lines of 10, 100 and 500 mixed characters (Chinese, full-width and ASCII) and
// {x 1000}; median of several runs. Below each, how long after the Enter the sending took the line
// as ended (made sure the target had read it), which is when the next line may go.
//
// The target runs the usual message loop (GetMessage, TranslateMessage, DispatchMessage) on a
// thread of its own, so its receipt time comes from the same clock. Nothing is brought to the front.
//
// Run by hand on Linux, under Wine on a virtual display:
//   cmake --build build/win --target background_bench
//   tests/e2e/run_in_bed.sh build/win build/win/bench/background_bench.exe [RUNS]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "delivery/win32_posting_timer.h"
#include "delivery/background_messages.h"
#include "delivery/key_string.h"
#include "delivery/win32_background_sending.h"
#include "targeting/win32_window_tree.h"

namespace {

using ulmora::Text;

const wchar_t kTargetTitle[] = L"Ulmora background bench";
constexpr UINT kPostNextKey = WM_APP + 15;

HANDLE g_enter = nullptr;      // set when the target receives Enter
LARGE_INTEGER g_receivedAt{};  // when it did
std::wstring g_receivedText;   // the edit's text at that moment
double g_endedAfterMs = 0;     // how long after the Enter the sending took the line as ended
HWND g_target = nullptr;
HWND g_edit = nullptr;
WNDPROC g_editProc = nullptr;
ulmora::win32::PostedWakeup g_wakeup;
ulmora::win32::BackgroundSending g_sending;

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

DWORD WINAPI TargetThread(LPVOID ready) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = instance;
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = L"UlmoraBackgroundBench";
    RegisterClassW(&windowClass);
    g_target = CreateWindowExW(0, windowClass.lpszClassName, kTargetTitle, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50,
                               600, 100, nullptr, nullptr, instance, nullptr);
    g_edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 10, 560, 24, g_target,
                             reinterpret_cast<HMENU>(100), instance, nullptr);
    SendMessageW(g_edit, EM_SETLIMITTEXT, 0, 0);
    g_editProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(g_edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditProc)));
    SetEvent(static_cast<HANDLE>(ready));
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

LRESULT CALLBACK PostingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kPostNextKey) {
        if (g_wakeup.Due()) g_sending.OnWake();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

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

// Handles this thread's messages (the rest of a long line) until the target has the Enter; the time
// from `start`, or a negative number when the line did not arrive whole within 30 s.
double Receipt(LARGE_INTEGER start, const std::wstring& expected) {
    const ULONGLONG deadline = GetTickCount64() + 30000;
    for (;;) {
        const DWORD wait = MsgWaitForMultipleObjects(1, &g_enter, FALSE, 100, QS_ALLINPUT);
        if (wait == WAIT_OBJECT_0) break;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        if (GetTickCount64() > deadline) return -1.0;
    }
    // The rest of this thread's messages, so the next run starts with nothing left over.
    MSG message;
    while (g_sending.LinePosting() && GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    LARGE_INTEGER ended;
    QueryPerformanceCounter(&ended);
    g_endedAfterMs = Milliseconds(g_receivedAt, ended);
    if (g_receivedText != expected) return -2.0;
    return Milliseconds(start, g_receivedAt);
}

double TimeSending(const Text& line, const std::wstring& expected) {
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    // As the tick hands a line over after a pick: the title and the window picked.
    const ulmora::LineOutcome outcome = g_sending.Sender().SendLine(
        {.title = Text(reinterpret_cast<const char16_t*>(kTargetTitle)), .picked = reinterpret_cast<ulmora::WindowId>(g_target)},
        line);
    if (outcome != ulmora::LineOutcome::Sent) return -3.0;
    return Receipt(start, expected);
}

// A layout for the floor's plan: the same one the sending asks of the target's thread.
class Layout : public ulmora::KeyboardLayout {
public:
    std::optional<ulmora::KeyStroke> StrokeFor(char16_t) const override { return std::nullopt; }
    bool CapsLockOn() const override { return false; }
};

double TimeFloor(const Text& line, const std::wstring& expected) {
    const Layout layout;
    std::vector<ulmora::PostedMessage> messages;
    for (const auto& key : ulmora::PlanPostedKeys(ulmora::LineActionsWithEnter(line), layout))
        messages.insert(messages.end(), key.begin(), key.end());
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    for (const ulmora::PostedMessage& m : messages)
        PostMessageW(g_edit, m.message, m.wParam, static_cast<LPARAM>(static_cast<LONG>(m.lParam)));
    return Receipt(start, expected);
}

void Report(const char* what, const std::vector<double>& runs, double floor) {
    if (std::any_of(runs.begin(), runs.end(), [](double r) { return r < 0; })) {
        printf("  %-40s did not arrive whole\n", what);
        return;
    }
    const double median = Median(runs);
    printf("  %-40s median %8.2f ms  (min %7.2f, max %7.2f)", what, median, *std::min_element(runs.begin(), runs.end()),
           *std::max_element(runs.begin(), runs.end()));
    if (floor > 0) printf("  %6.2fx the floor", median / floor);
    printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    g_enter = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    const HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    CreateThread(nullptr, 0, TargetThread, ready, 0, nullptr);
    WaitForSingleObject(ready, INFINITE);

    WNDCLASSW postingClass{};
    postingClass.lpfnWndProc = PostingProc;
    postingClass.hInstance = GetModuleHandleW(nullptr);
    postingClass.lpszClassName = L"UlmoraBackgroundBenchPosting";
    RegisterClassW(&postingClass);
    const HWND posting = CreateWindowExW(0, postingClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                         postingClass.hInstance, nullptr);
    const ulmora::ControlPlace place =
        ulmora::win32::ControlPlaceIn(reinterpret_cast<std::uintptr_t>(g_target), reinterpret_cast<std::uintptr_t>(g_edit))
            .value_or(ulmora::ControlPlace{});
    g_wakeup.Attach(posting, kPostNextKey);
    g_sending.Attach(g_wakeup, [](bool) {}, [] { return ulmora::RunSettings{}; }, [place] { return place; });

    printf("background_bench: the call that posts a line to the target's receipt of its Enter, %d runs each\n", runs);
    struct Case {
        const char* name;
        Text line;
        std::wstring expected;
    };
    std::vector<Case> cases;
    for (const int length : {10, 100, 500}) {
        const Text line = MixedLine(length);
        cases.push_back({nullptr, line, std::wstring(line.begin(), line.end())});
    }
    cases.push_back({"{x 1000}", u"{x 1000}", std::wstring(1000, L'x')});
    for (const Case& c : cases) {
        std::vector<double> floor, sending, ended;
        // Taking turns, so that a machine busy for a while slows them alike.
        for (int i = 0; i < runs; ++i) {
            floor.push_back(TimeFloor(c.line, c.expected));
            sending.push_back(TimeSending(c.line, c.expected));
            ended.push_back(g_endedAfterMs);
        }
        if (c.name) {
            printf("%s:\n", c.name);
        } else {
            printf("%zu characters:\n", c.line.size());
        }
        const bool floorWhole = std::none_of(floor.begin(), floor.end(), [](double r) { return r < 0; });
        Report("floor: the messages posted in a loop", floor, 0);
        Report("后台发送", sending, floorWhole ? Median(floor) : 0);
        // The next line can go once the sending has made sure the target read this one's Enter.
        Report("line taken as ended, after its Enter", ended, 0);
    }
    return 0;
}
