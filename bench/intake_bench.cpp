// intake_bench.exe: how soon Ulmora.exe gives the front back after a line, against the time the
// target itself takes to read the line. A window of the benchmark's own stands for the person's
// window and is in front before each tick; Ulmora.exe, started with a 方案 of its own (逐字输入,
// 发送后回到原来的窗口 on as by default, a number of lines then a stop), brings the target forward,
// types a line and its Enter, and gives the front back once the target has read them. Per line:
//
//   - reading: from the line's last key (the Enter's release, seen by a low-level keyboard hook as
//     the system takes it) to the last change of the target's edit (the Enter read: the suites'
//     target empties its edit, Notepad adds a new line), looked at every millisecond;
//   - front back: from the same last key until the benchmark's window is active again.
//
// Rows: the suites' target (tests/e2e/target.cpp, reading as fast as it can) and Wine's Notepad
// (about 6 ms a character), each with lines of 200 characters. It prints every line, the medians,
// and whether every line's front came back within 1.2 times its reading plus 20 ms. The stored
// settings are put back afterwards.
//
// Run by hand on Linux, under Wine on a virtual display (about 30 s):
//   cmake --build build/win --target intake_bench Ulmora e2e_target
//   tests/e2e/run_in_bed.sh build/win build/win/bench/intake_bench.exe Z:$PWD/build/win/ui/Ulmora.exe
//       Z:$PWD/build/win/tests/e2e/e2e_target.exe [LINES]     (one command line)
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/stored_settings.h"

namespace {

const wchar_t kPersonTitle[] = L"Ulmora intake bench: the person's window";
const wchar_t kTargetTitle[] = L"Ulmora intake bench target";
const wchar_t kUlmoraCaption[] = L"Ulmora beta v1.0";

// Milliseconds on the system's precise clock, the same in every thread.
double NowMs() {
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    const ULONGLONG ticks = (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return static_cast<double>(ticks) / 1e4;
}

std::atomic<double> g_lastEnterUp{0};  // the last injected Enter's release
std::atomic<double> g_frontBack{0};    // the person's window last became active
std::atomic<double> g_lastChange{0};   // the target's edit last changed
std::atomic<bool> g_watching{false};
HWND g_edit = nullptr;

LRESULT CALLBACK KeyHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) {
        const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
        if (key->vkCode == VK_RETURN && (key->flags & LLKHF_INJECTED) && (wParam == WM_KEYUP || wParam == WM_SYSKEYUP))
            g_lastEnterUp = NowMs();
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

DWORD WINAPI HookThread(void* ready) {
    const HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, KeyHook, GetModuleHandleW(nullptr), 0);
    SetEvent(static_cast<HANDLE>(ready));
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    if (hook) UnhookWindowsHookEx(hook);
    return 0;
}

// Looks at the target's edit every millisecond: when its length changes, that is the time.
DWORD WINAPI EditWatch(void*) {
    LRESULT last = -1;
    while (g_watching) {
        DWORD_PTR length = 0;
        if (g_edit && SendMessageTimeoutW(g_edit, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 1000, &length)) {
            if (static_cast<LRESULT>(length) != last) {
                if (last >= 0) g_lastChange = NowMs();
                last = static_cast<LRESULT>(length);
            }
        }
        Sleep(1);
    }
    return 0;
}

LRESULT CALLBACK PersonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE) g_frontBack = NowMs();
    return DefWindowProcW(window, message, wParam, lParam);
}

void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

// Waits up to `ms` while the benchmark's windows keep answering.
void PumpFor(DWORD ms) {
    const ULONGLONG until = GetTickCount64() + ms;
    while (GetTickCount64() < until) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
        Pump();
    }
}

std::string Utf8(const std::wstring& text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring WriteScheme(const std::wstring& title, const char* interval, int lines) {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    const std::wstring path = std::wstring(folder) + L"ulmora_intake_bench.ulmora";
    std::string text = "\xEF\xBB\xBF[Ulmora]\r\nTarget=" + Utf8(title) + "\r\nInterval=" + interval +
                       "\r\nMode=Sequential\r\nDelivery=TypeCharacters\r\nWaitWhileTyping=0\r\nStopAfterLines=" +
                       std::to_string(lines) + "\r\n[Lines]\r\n";
    for (int i = 0; i < 3; ++i) {
        std::string line;
        while (line.size() < 200) line += "intake bench line " + std::to_string(i + 1) + " words to read ";
        text += line.substr(0, 200) + "\r\n";
    }
    return WriteBenchFile(path, text);
}

bool Launch(std::wstring commandLine, PROCESS_INFORMATION& process) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    return CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &process) != FALSE;
}

void End(PROCESS_INFORMATION& process, HWND window) {
    if (process.hProcess == nullptr) return;
    if (window) PostMessageW(window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.hProcess, window ? 5000 : 0) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    process = {};
}

// The top-level window of `process` with this class, once it is shown.
HWND WindowOf(const PROCESS_INFORMATION& process, const wchar_t* cls) {
    for (int i = 0; i < 3000; ++i) {
        for (HWND w = FindWindowW(cls, nullptr); w; w = FindWindowExW(nullptr, w, cls, nullptr)) {
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            if (owner == process.dwProcessId && IsWindowVisible(w)) return w;
        }
        PumpFor(10);
    }
    return nullptr;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Row {
    const char* name;
    std::wstring commandLine;
    const wchar_t* windowClass;
    const char* interval;
};

// One row: every line's reading and front back, or false when it could not be measured.
bool RunRow(const Row& row, const std::wstring& ulmoraExe, HWND person, int lines, bool& allWithin) {
    PROCESS_INFORMATION target{};
    if (!Launch(row.commandLine, target)) {
        std::printf("%-16s the target did not start\n", row.name);
        return false;
    }
    const HWND top = WindowOf(target, row.windowClass);
    g_edit = top ? FindWindowExW(top, nullptr, L"Edit", nullptr) : nullptr;
    wchar_t title[256] = {};
    if (top) GetWindowTextW(top, title, 256);
    const std::wstring scheme = g_edit ? WriteScheme(title, row.interval, lines) : std::wstring();
    PROCESS_INFORMATION ulmora{};
    HWND window = nullptr;
    if (!scheme.empty() && Launch(L"\"" + ulmoraExe + L"\" \"" + scheme + L"\" /start", ulmora))
        window = WindowOf(ulmora, L"Ulmora.Speak_Form");
    if (!window) {
        std::printf("%-16s no target edit, 方案 or Ulmora window\n", row.name);
        End(ulmora, nullptr);
        End(target, nullptr);
        return false;
    }
    // The person goes back to their own window before the first tick (Ulmora's window may still be
    // coming to the front as it starts).
    for (int still = 0, i = 0; still < 5 && i < 100; ++i) {
        if (GetForegroundWindow() == person) {
            ++still;
        } else {
            still = 0;
            SetForegroundWindow(person);
        }
        PumpFor(20);
    }
    g_watching = true;
    const HANDLE watch = CreateThread(nullptr, 0, EditWatch, nullptr, 0, nullptr);
    std::vector<double> reading, back;
    bool ok = true;
    for (int n = 0; n < lines && ok; ++n) {
        const double before = NowMs();
        // The line's Enter, then the front back (or the end of the run), whatever comes first.
        ok = false;
        for (int i = 0; i < 20000; ++i) {
            PumpFor(1);
            const double enter = g_lastEnterUp;
            if (enter > before && g_frontBack > enter) {
                PumpFor(50);  // the edit's last change, should the front have come back first
                const double readMs = std::max(0.0, g_lastChange - enter);
                const double backMs = g_frontBack - enter;
                reading.push_back(readMs);
                back.push_back(backMs);
                const bool within = backMs <= 1.2 * readMs + 20;
                allWithin = allWithin && within;
                std::printf("%-16s line %d: reading %7.1f ms, front back %7.1f ms (%s)\n", row.name, n + 1, readMs,
                            backMs, within ? "within" : "LATE");
                ok = true;
                break;
            }
        }
        if (!ok)
            std::printf("%-16s line %d: no line, or the front did not come back within 20 s (enter %.0f, back %.0f, edit %.0f, before %.0f)\n",
                        row.name, n + 1, g_lastEnterUp.load(), g_frontBack.load(), g_lastChange.load(), before);
    }
    g_watching = false;
    if (watch) {
        WaitForSingleObject(watch, INFINITE);
        CloseHandle(watch);
    }
    if (!reading.empty())
        std::printf("%-16s median of %zu: reading %7.1f ms, front back %7.1f ms, allowance 1.2x + 20 ms = %7.1f ms\n",
                    row.name, reading.size(), Median(reading), Median(back), 1.2 * Median(reading) + 20);
    End(ulmora, window);
    End(target, nullptr);
    PumpFor(300);
    return ok;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: intake_bench.exe ULMORA.exe E2E_TARGET.exe [LINES]\n");
        return 2;
    }
    const int lines = argc > 3 ? std::max(1, _wtoi(argv[3])) : 5;
    const HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DWORD hookThreadId = 0;
    const HANDLE hookThread = CreateThread(nullptr, 0, HookThread, ready, 0, &hookThreadId);
    WaitForSingleObject(ready, 5000);

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = PersonProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"UlmoraIntakeBenchPerson";
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    RegisterClassW(&windowClass);
    const HWND person = CreateWindowExW(0, windowClass.lpszClassName, kPersonTitle, WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                        600, 600, 400, 200, nullptr, nullptr, windowClass.hInstance, nullptr);

    StoredSettings stored;
    stored.Take();
    const std::wstring target = std::wstring(L"\"") + argv[2] + L"\" --title \"" + kTargetTitle +
                                L"\" --log Z:\\tmp\\ulmora_intake_bench.log --pos 100 100";
    const Row rows[] = {
        {"suites' target", target, L"UlmoraE2ETarget", "1"},
        {"Notepad", L"notepad.exe", L"Notepad", "2.5"},
    };
    bool allWithin = true;
    bool measured = true;
    for (const Row& row : rows) measured = RunRow(row, argv[1], person, lines, allWithin) && measured;
    stored.PutBack();
    std::printf("every line's front back within 1.2x its reading + 20 ms: %s\n",
                !measured ? "NOT MEASURED" : allWithin ? "yes" : "NO");
    DestroyWindow(person);
    PostThreadMessageW(hookThreadId, WM_QUIT, 0, 0);
    WaitForSingleObject(hookThread, 5000);
    return measured && allWithin ? 0 : 1;
}
