// idle_bench.exe: what Ulmora.exe costs while it waits and while it sends, next to the floor with the
// same controls (bench_floor_controls.exe) running over the same seconds. Six phases of SECONDS
// each (60 unless told): stopped with a 方案 open (lines and a target, 自动喊话 unticked), sending
// every 5 s into a window of the benchmark's own, stopped again after that sending, ticked with a
// start time an hour ahead (定时, set through its dialog: it waits, sending nothing), stopped with
// the pointer resting on 自动喊话 (its tip shows and goes), and the same with the pointer on the
// floor's box instead (Wine wakes the window under a resting pointer). For each program and phase it
// prints the CPU time (user + kernel) and the wake-ups it can see:
//
//   - CPU time from the Linux scheduler's account of every thread of the process (nanoseconds), and
//     from GetProcessTimes, which under Wine moves in 10 ms steps;
//   - wake-ups: the voluntary context switches of the process's threads (a thread that waits and is
//     woken counts one), with the switches forced on them beside it, and Ulmora's second by second
//     (a timer or a poll shows in every second; a line's typing only around its tick). A thread
//     that ends during a phase leaves the sum, so the thread counts at both ends are printed too.
//
// The Linux figures are read through Wine's Z: drive (Z:\proc\<pid>\task\...). Each program is
// started with a switch of its own that it passes over (/bench-tag:...), which finds its Linux
// process by its command line. The stored settings the 方案 writes are put back afterwards.
//
// Run by hand on Linux, under Wine on a virtual display (about SECONDS x 6 + 40 s):
//   cmake --build build/win --target idle_bench Ulmora bench_floor_controls
//   tests/e2e/run_in_bed.sh build/win build/win/bench/idle_bench.exe Z:$PWD/build/win/ui/Ulmora.exe
//       Z:$PWD/build/win/bench/bench_floor_controls.exe [SECONDS]     (one command line)
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench/stored_settings.h"

namespace {

const wchar_t kTargetTitle[] = L"Ulmora idle bench target";
const wchar_t kUlmoraCaption[] = L"Ulmora beta v1.0";
const wchar_t kFloorCaption[] = L"Floor controls";
constexpr int kIntervalSeconds = 5;
// Time for what a phase change sets off to end (the stop key's hook lets go within a second).
constexpr DWORD kSettleMs = 3000;

std::atomic<int> g_lines{0};
WNDPROC g_editProc = nullptr;

LRESULT CALLBACK EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CHAR && wParam == L'\r') {
        ++g_lines;
        SetWindowTextW(window, L"");
        return 0;
    }
    return CallWindowProcW(g_editProc, window, message, wParam, lParam);
}

LRESULT CALLBACK TargetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETFOCUS) {
        // The keys go to the box, as in a chat window.
        SetFocus(GetWindow(window, GW_CHILD));
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

DWORD WINAPI TargetThread(LPVOID ready) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = TargetProc;
    windowClass.hInstance = instance;
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = L"UlmoraIdleBenchTarget";
    RegisterClassW(&windowClass);
    const HWND target = CreateWindowExW(0, windowClass.lpszClassName, kTargetTitle, WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                        600, 500, 500, 100, nullptr, nullptr, instance, nullptr);
    const HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 10, 460, 24, target,
                                      reinterpret_cast<HMENU>(100), instance, nullptr);
    g_editProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditProc)));
    SetEvent(static_cast<HANDLE>(ready));
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

std::string ReadAll(const std::wstring& path) {
    std::string bytes;
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0) bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

std::vector<std::wstring> NumericEntries(const std::wstring& directory) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((directory + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = found.cFileName;
        if (!name.empty() && std::all_of(name.begin(), name.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }))
            names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

// The Linux process whose command line holds `tag` (Wine shows a program's Windows command line).
std::optional<std::wstring> LinuxProcessTagged(const std::string& tag) {
    for (const std::wstring& pid : NumericEntries(L"Z:\\proc")) {
        std::string commandLine = ReadAll(L"Z:\\proc\\" + pid + L"\\cmdline");
        std::replace(commandLine.begin(), commandLine.end(), '\0', ' ');
        if (commandLine.find(tag) != std::string::npos) return pid;
    }
    return std::nullopt;
}

std::uint64_t NumberAfter(const std::string& text, const char* label) {
    const std::size_t at = text.find(label);
    if (at == std::string::npos) return 0;
    return std::strtoull(text.c_str() + at + std::char_traits<char>::length(label), nullptr, 10);
}

struct Counters {
    std::uint64_t cpuNs = 0;         // every thread's time on a processor, from the scheduler
    std::uint64_t processTimes = 0;  // GetProcessTimes, user + kernel, in 100 ns units
    std::uint64_t voluntary = 0;
    std::uint64_t forced = 0;
    int threads = 0;
};

Counters Read(HANDLE process, const std::wstring& linuxPid) {
    Counters counters;
    const std::wstring tasks = L"Z:\\proc\\" + linuxPid + L"\\task";
    for (const std::wstring& task : NumericEntries(tasks)) {
        const std::string status = ReadAll(tasks + L"\\" + task + L"\\status");
        if (status.empty()) continue;  // ended meanwhile
        ++counters.threads;
        counters.voluntary += NumberAfter(status, "voluntary_ctxt_switches:");
        counters.forced += NumberAfter(status, "nonvoluntary_ctxt_switches:");
        counters.cpuNs += std::strtoull(ReadAll(tasks + L"\\" + task + L"\\schedstat").c_str(), nullptr, 10);
    }
    FILETIME created, exited, kernel, user;
    if (GetProcessTimes(process, &created, &exited, &kernel, &user)) {
        const auto value = [](FILETIME t) { return (std::uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime; };
        counters.processTimes = value(kernel) + value(user);
    }
    return counters;
}

struct Program {
    Program(const wchar_t* windowCaption, std::wstring programPath, std::wstring extraArguments)
        : caption(windowCaption), path(std::move(programPath)), arguments(std::move(extraArguments)) {}

    const wchar_t* caption;
    std::wstring path;
    std::wstring arguments;
    PROCESS_INFORMATION process{};
    HWND window = nullptr;
    std::wstring linuxPid;

    bool Start(const std::string& tag) {
        std::wstring commandLine = L"\"" + path + L"\" /bench-tag:" + std::wstring(tag.begin(), tag.end()) + arguments;
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        if (!CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &process))
            return false;
        for (int i = 0; i < 3000 && !window; ++i) {
            const HWND found = FindWindowW(nullptr, caption);
            DWORD owner = 0;
            if (found) GetWindowThreadProcessId(found, &owner);
            if (found && owner == process.dwProcessId && IsWindowVisible(found)) {
                window = found;
            } else {
                Sleep(10);
            }
        }
        if (!window) return false;
        WaitForInputIdle(process.hProcess, 10000);
        const std::optional<std::wstring> pid = LinuxProcessTagged("/bench-tag:" + tag);
        if (!pid) return false;
        linuxPid = *pid;
        return true;
    }
    void Close() {
        if (process.hProcess == nullptr) return;
        if (window) PostMessageW(window, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        process = {};
    }
    Counters Now() const { return Read(process.hProcess, linuxPid); }
};

struct Phase {
    const char* name = "";
    Counters ulmoraBefore, ulmoraAfter, floorBefore, floorAfter;
    int lines = 0;
    std::vector<std::uint64_t> ulmoraEachSecond;  // Ulmora's wake-ups in each second of the phase
};

void PrintRow(const char* who, const Counters& before, const Counters& after, double seconds) {
    const double cpuMs = static_cast<double>(after.cpuNs - before.cpuNs) / 1e6;
    const double timesMs = static_cast<double>(after.processTimes - before.processTimes) / 1e4;
    const std::uint64_t woken = after.voluntary - before.voluntary;
    std::printf("  %-12s %9.2f ms %8.0f ms %9llu %8.2f/s %8llu %4d -> %d\n", who, cpuMs, timesMs,
                static_cast<unsigned long long>(woken), static_cast<double>(woken) / seconds,
                static_cast<unsigned long long>(after.forced - before.forced), before.threads, after.threads);
}


std::wstring WriteScheme() {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    const std::wstring path = std::wstring(folder) + L"ulmora_idle_bench.ulmora";
    // UTF-8 with its mark, CR LF; the title is ASCII.
    std::string text = "\xEF\xBB\xBF[Ulmora]\r\nTarget=";
    for (const wchar_t* c = kTargetTitle; *c; ++c) text += static_cast<char>(*c);
    text += "\r\nInterval=" + std::to_string(kIntervalSeconds) + "\r\nMode=Sequential\r\n[Lines]\r\n";
    for (int i = 1; i <= 3; ++i) text += "idle bench line " + std::to_string(i) + "\r\n";
    return WriteBenchFile(path, text);
}

// Ticks or unticks 自动喊话 as a click would.
bool ClickBox(HWND ulmora, bool wantTicked) {
    const HWND box = FindWindowExW(ulmora, nullptr, L"Button", L"自动喊话");
    if (!box) return false;
    SendMessageW(box, BM_CLICK, 0, 0);
    for (int i = 0; i < 500; ++i) {
        if ((SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED) == wantTicked) return true;
        Sleep(10);
    }
    return false;
}

// Sets 定时 to a start an hour from now through its dialog (the system menu's item, its boxes filled
// and 确定 pressed as a person would).
bool ScheduleStartInAnHour(HWND ulmora) {
    constexpr WPARAM kScheduleCommand = 0x0260;  // 定时(&D)... in the system menu
    constexpr int kStartOn = 601, kStart = 602;
    PostMessageW(ulmora, WM_SYSCOMMAND, kScheduleCommand, 0);
    HWND dialog = nullptr;
    for (int i = 0; i < 500 && !dialog; ++i) {
        dialog = FindWindowW(L"#32770", L"定时");
        if (!dialog) Sleep(10);
    }
    if (!dialog) return false;
    SYSTEMTIME now{};
    GetLocalTime(&now);
    wchar_t start[16];
    swprintf(start, 16, L"%u:%02u:%02u", (now.wHour + 1u) % 24u, now.wMinute, now.wSecond);
    SendMessageW(GetDlgItem(dialog, kStartOn), BM_SETCHECK, BST_CHECKED, 0);
    SetDlgItemTextW(dialog, kStart, start);
    SendMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    for (int i = 0; i < 500; ++i) {
        if (!IsWindow(dialog)) return true;
        Sleep(10);
    }
    return false;
}

// Moves the pointer onto 自动喊话, as a person leaving the mouse there.
bool PointAt(HWND ulmora) {
    const HWND box = FindWindowExW(ulmora, nullptr, L"Button", L"自动喊话");
    RECT rect{};
    if (!box || !GetWindowRect(box, &rect)) return false;
    SetCursorPos(rect.left + 10, (rect.top + rect.bottom) / 2 - 2);
    Sleep(50);
    return SetCursorPos(rect.left + 12, (rect.top + rect.bottom) / 2) != FALSE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::printf("usage: idle_bench ULMORA.EXE FLOOR_CONTROLS.EXE [SECONDS]\n");
        return 2;
    }
    const int seconds = argc > 3 ? std::max(1, _wtoi(argv[3])) : 60;
    const HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    CreateThread(nullptr, 0, TargetThread, ready, 0, nullptr);
    WaitForSingleObject(ready, INFINITE);

    StoredSettings stored;
    stored.Take();
    const std::wstring scheme = WriteScheme();
    if (scheme.empty()) {
        std::printf("idle_bench: could not write the 方案\n");
        return 1;
    }
    Program ulmora{kUlmoraCaption, argv[1], L" \"" + scheme + L"\""};
    Program floor{kFloorCaption, argv[2], L""};
    const std::string tag = std::to_string(GetCurrentProcessId());
    int result = 0;
    if (!floor.Start(tag + "-floor") || !ulmora.Start(tag + "-ulmora")) {
        std::printf("idle_bench: a program did not start, or its Linux process was not found\n");
        result = 1;
    }
    std::vector<Phase> phases;
    if (result == 0) {
        Sleep(kSettleMs);
        const auto measure = [&](const char* name) {
            Phase phase;
            phase.name = name;
            const int linesBefore = g_lines;
            phase.ulmoraBefore = ulmora.Now();
            phase.floorBefore = floor.Now();
            // Ulmora's wake-ups second by second, read on a steady beat.
            const ULONGLONG start = GetTickCount64();
            std::uint64_t seen = phase.ulmoraBefore.voluntary;
            for (int second = 1; second <= seconds; ++second) {
                const ULONGLONG due = start + 1000ull * static_cast<ULONGLONG>(second);
                const ULONGLONG now = GetTickCount64();
                if (due > now) Sleep(static_cast<DWORD>(due - now));
                const std::uint64_t voluntary = Read(ulmora.process.hProcess, ulmora.linuxPid).voluntary;
                phase.ulmoraEachSecond.push_back(voluntary - std::min(seen, voluntary));
                seen = voluntary;
            }
            phase.ulmoraAfter = ulmora.Now();
            phase.floorAfter = floor.Now();
            phase.lines = g_lines - linesBefore;
            phases.push_back(phase);
        };
        measure("stopped, a 方案 open");
        if (ClickBox(ulmora.window, true)) {
            measure("sending every 5 s");
            if (ClickBox(ulmora.window, false)) {
                Sleep(kSettleMs);
                measure("stopped again after sending");
                if (ScheduleStartInAnHour(ulmora.window) && ClickBox(ulmora.window, true)) {
                    // The notice of the wait shows for 10 s beside the box; its going is not the wait.
                    Sleep(10000 + kSettleMs);
                    measure("ticked, waiting for a start an hour ahead");
                    if (!ClickBox(ulmora.window, false)) {
                        std::printf("idle_bench: 自动喊话 could not be unticked after the wait\n");
                        result = 1;
                    }
                    Sleep(kSettleMs);
                } else {
                    std::printf("idle_bench: the start an hour ahead could not be set and armed\n");
                    result = 1;
                }
                if (PointAt(ulmora.window)) {
                    Sleep(kSettleMs);
                    measure("stopped, the pointer resting on 自动喊话");
                }
                // Wine wakes whichever window the pointer rests on: the same for the floor's box.
                if (PointAt(floor.window)) {
                    Sleep(kSettleMs);
                    measure("stopped, the pointer resting on the floor's 自动喊话 instead");
                }
            } else {
                std::printf("idle_bench: 自动喊话 could not be unticked\n");
                result = 1;
            }
        } else {
            std::printf("idle_bench: 自动喊话 could not be ticked\n");
            result = 1;
        }
    }
    ulmora.Close();
    floor.Close();
    stored.PutBack();
    DeleteFileW(scheme.c_str());

    std::printf("idle_bench: %d s a phase; Ulmora.exe beside the floor with the same controls over the same seconds\n",
                seconds);
    std::printf("  %-12s %12s %11s %9s %10s %8s %s\n", "", "CPU (sched)", "CPU (10ms)", "wake-ups", "", "forced",
                "threads");
    for (const Phase& phase : phases) {
        std::printf("%s", phase.name);
        if (phase.lines > 0) std::printf(" (%d lines arrived)", phase.lines);
        std::printf(":\n");
        PrintRow("Ulmora.exe", phase.ulmoraBefore, phase.ulmoraAfter, seconds);
        PrintRow("floor", phase.floorBefore, phase.floorAfter, seconds);
        std::printf("  Ulmora.exe's wake-ups second by second:");
        for (std::uint64_t n : phase.ulmoraEachSecond) std::printf(" %llu", static_cast<unsigned long long>(n));
        std::printf("\n");
    }
    return result;
}
