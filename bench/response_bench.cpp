// response_bench.exe: how quickly Ulmora.exe's window acts on a message while its lines go out. For
// each row, Ulmora.exe is started with a 方案 of its own (the delivery, the interval 0.5 s, short
// lines) and 自动喊话 is ticked; while LINES lines (8 unless told) reach a window of the benchmark's
// own, two threads of the benchmark ask the window, each every 5 ms:
//
//   - posted: EM_SETSEL is posted to the interval box, and the box's selection is read back until it
//     shows the new one; the time from the post to that is how long a posted message waited (a
//     click on 自动喊话, F10's notice, a timer come the same way);
//   - sent: WM_NULL is sent to the main window (SendMessageTimeout); the time until it answers. A
//     thread that waits only for sent messages still answers these, so this row alone says little.
//
// It prints, for each row, the longest and the 99th percentile of both, and the lines that arrived.
// The rows: each delivery, a paced line (KeyDelay), a paste while another program holds the
// clipboard for a second at a time, and a target whose thread does not run for a quarter of a second
// when it is brought forward. The stored settings are put back afterwards.
//
// Run by hand on Linux, under Wine on a virtual display (about 10 s a row):
//   cmake --build build/win --target response_bench Ulmora
//   tests/e2e/run_in_bed.sh build/win build/win/bench/response_bench.exe Z:$PWD/build/win/ui/Ulmora.exe [LINES]
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "bench/stored_settings.h"

namespace {

const wchar_t kTargetTitle[] = L"Ulmora response bench target";
const wchar_t kUlmoraCaption[] = L"Ulmora beta v1.0";
constexpr DWORD kAskEveryMs = 5;
constexpr DWORD kSlowTargetMs = 250;
constexpr DWORD kClipboardHeldMs = 1000;

std::atomic<int> g_lines{0};
std::atomic<bool> g_slowTarget{false};
WNDPROC g_editProc = nullptr;
HWND g_target = nullptr;

double NowMs() {
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return 1000.0 * static_cast<double>(now.QuadPart) / frequency;
}

LRESULT CALLBACK EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CHAR && wParam == L'\r') {
        ++g_lines;
        SetWindowTextW(window, L"");
        return 0;
    }
    return CallWindowProcW(g_editProc, window, message, wParam, lParam);
}

LRESULT CALLBACK TargetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE && g_slowTarget) {
        // A program busy with something else the moment it is asked to come forward.
        Sleep(kSlowTargetMs);
    }
    if (message == WM_SETFOCUS) {
        SetFocus(GetWindow(window, GW_CHILD));  // the keys go to the box, as in a chat window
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
    windowClass.lpszClassName = L"UlmoraResponseBenchTarget";
    RegisterClassW(&windowClass);
    g_target = CreateWindowExW(0, windowClass.lpszClassName, kTargetTitle, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 600, 500,
                               500, 100, nullptr, nullptr, instance, nullptr);
    const HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 10, 460, 24,
                                      g_target, reinterpret_cast<HMENU>(100), instance, nullptr);
    SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);
    g_editProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditProc)));
    SetEvent(static_cast<HANDLE>(ready));
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

// Another program's hold on the clipboard: a second held, a tenth of a second free, again and again.
std::atomic<bool> g_holdClipboard{false};
DWORD WINAPI ClipboardHolder(LPVOID) {
    const HWND owner = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    for (;;) {
        if (!g_holdClipboard) {
            Sleep(10);
            continue;
        }
        if (OpenClipboard(owner)) {
            Sleep(kClipboardHeldMs);
            CloseClipboard();
        }
        Sleep(100);
    }
}


std::string Ascii(const wchar_t* text) {
    std::string out;
    for (; *text; ++text) out += static_cast<char>(*text);
    return out;
}

std::wstring WriteScheme(const char* delivery, unsigned keyDelayMs) {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    const std::wstring path = std::wstring(folder) + L"ulmora_response_bench.ulmora";
    std::string text = "\xEF\xBB\xBF[Ulmora]\r\n";
    const bool background = std::string(delivery) == "Background";
    // 后台发送 posts to the edit, found in the window by its place; the others type into the window.
    text += "Target=" + (background ? std::string("edit") : Ascii(kTargetTitle)) + "\r\n";
    if (background) text += "TargetTopLevel=" + Ascii(kTargetTitle) + "\r\nTargetControl=Edit[0,100]\r\n";
    text += "Interval=0.5\r\nMode=Sequential\r\nDelivery=" + std::string(delivery) +
            "\r\nWaitWhileTyping=0\r\nKeyDelay=" + std::to_string(keyDelayMs) + "\r\n[Lines]\r\n";
    for (int i = 1; i <= 4; ++i) text += "response bench line " + std::to_string(i) + ", some words to type\r\n";
    return WriteBenchFile(path, text);
}

struct Ulmora {
    PROCESS_INFORMATION process{};
    HWND window = nullptr;

    bool Start(const std::wstring& exe, const std::wstring& scheme) {
        std::wstring commandLine = L"\"" + exe + L"\" \"" + scheme + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &process))
            return false;
        for (int i = 0; i < 3000 && !window; ++i) {
            const HWND found = FindWindowW(nullptr, kUlmoraCaption);
            DWORD owner = 0;
            if (found) GetWindowThreadProcessId(found, &owner);
            if (found && owner == process.dwProcessId && IsWindowVisible(found)) {
                window = found;
            } else {
                Sleep(10);
            }
        }
        if (window) WaitForInputIdle(process.hProcess, 10000);
        return window != nullptr;
    }
    void Close() {
        if (process.hProcess == nullptr) return;
        if (window) PostMessageW(window, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        process = {};
        window = nullptr;
    }
};

HWND IntervalBox(HWND ulmora) {
    for (HWND edit = FindWindowExW(ulmora, nullptr, L"Edit", nullptr); edit;
         edit = FindWindowExW(ulmora, edit, L"Edit", nullptr)) {
        wchar_t text[16] = {};
        DWORD_PTR got = 0;
        SendMessageTimeoutW(edit, WM_GETTEXT, 16, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 5000, &got);
        if (std::wstring(text) == L"0.5") return edit;
    }
    return nullptr;
}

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

struct Probe {
    HWND window = nullptr;
    HWND box = nullptr;
    std::atomic<bool> run{true};
    std::vector<double> posted;
    std::vector<double> sent;
};

DWORD WINAPI AskPosted(LPVOID param) {
    auto* probe = static_cast<Probe*>(param);
    DWORD flip = 0;
    while (probe->run) {
        const double start = NowMs();
        flip ^= 1;
        PostMessageW(probe->box, EM_SETSEL, 0, flip);
        for (;;) {
            DWORD_PTR selection = 0;
            if (!SendMessageTimeoutW(probe->box, EM_GETSEL, 0, 0, SMTO_NORMAL, 5000, &selection)) break;
            if (HIWORD(selection) == flip) break;
            Sleep(0);
        }
        probe->posted.push_back(NowMs() - start);
        const double next = start + kAskEveryMs;
        while (NowMs() < next) Sleep(1);
    }
    return 0;
}

DWORD WINAPI AskSent(LPVOID param) {
    auto* probe = static_cast<Probe*>(param);
    while (probe->run) {
        const double start = NowMs();
        DWORD_PTR answer = 0;
        SendMessageTimeoutW(probe->window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &answer);
        probe->sent.push_back(NowMs() - start);
        const double next = start + kAskEveryMs;
        while (NowMs() < next) Sleep(1);
    }
    return 0;
}

double Longest(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

double Percentile99(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, values.size() * 99 / 100)];
}

struct Row {
    const char* name;
    const char* delivery;
    unsigned keyDelayMs = 0;
    bool clipboardHeld = false;
    bool slowTarget = false;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::printf("usage: response_bench ULMORA.EXE [LINES]\n");
        return 2;
    }
    const int lines = argc > 2 ? std::max(1, _wtoi(argv[2])) : 8;
    const HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    CreateThread(nullptr, 0, TargetThread, ready, 0, nullptr);
    WaitForSingleObject(ready, INFINITE);
    CreateThread(nullptr, 0, ClipboardHolder, nullptr, 0, nullptr);

    StoredSettings stored;
    stored.Take();
    const Row rows[] = {
        {"逐字输入", "TypeCharacters"},
        {"模拟按键", "SimulateKeys"},
        {"粘贴", "Paste"},
        {"后台发送", "Background"},
        {"逐字输入, KeyDelay 20 ms", "TypeCharacters", 20},
        {"后台发送, KeyDelay 20 ms", "Background", 20},
        {"粘贴, the clipboard held 1 s at a time", "Paste", 0, true},
        {"逐字输入, a target 250 ms slow to come forward", "TypeCharacters", 0, false, true},
    };
    std::printf("response_bench: the window's answer to a message every %lu ms while %d lines go out (interval 0.5 s)\n",
                kAskEveryMs, lines);
    std::printf("  %-48s %12s %12s %12s %12s %6s\n", "", "posted: max", "posted: p99", "sent: max", "sent: p99", "lines");
    int result = 0;
    for (const Row& row : rows) {
        const std::wstring scheme = WriteScheme(row.delivery, row.keyDelayMs);
        Ulmora ulmora;
        if (scheme.empty() || !ulmora.Start(argv[1], scheme)) {
            std::printf("  %-48s Ulmora did not start\n", row.name);
            ulmora.Close();
            result = 1;
            continue;
        }
        Probe probe;
        probe.window = ulmora.window;
        probe.box = IntervalBox(ulmora.window);
        if (!probe.box) {
            std::printf("  %-48s the interval box was not found\n", row.name);
            ulmora.Close();
            result = 1;
            continue;
        }
        g_slowTarget = row.slowTarget;
        g_holdClipboard = row.clipboardHeld;
        const int before = g_lines;
        HANDLE threads[2] = {};
        bool ticked = ClickBox(ulmora.window, true);
        if (ticked) {
            threads[0] = CreateThread(nullptr, 0, AskPosted, &probe, 0, nullptr);
            threads[1] = CreateThread(nullptr, 0, AskSent, &probe, 0, nullptr);
            const ULONGLONG deadline = GetTickCount64() + 30000;
            while (g_lines - before < lines && GetTickCount64() < deadline) Sleep(10);
            probe.run = false;
            WaitForMultipleObjects(2, threads, TRUE, INFINITE);
            CloseHandle(threads[0]);
            CloseHandle(threads[1]);
            ClickBox(ulmora.window, false);
        }
        g_slowTarget = false;
        g_holdClipboard = false;
        ulmora.Close();
        DeleteFileW(scheme.c_str());
        if (!ticked) {
            std::printf("  %-48s 自动喊话 could not be ticked\n", row.name);
            result = 1;
            continue;
        }
        std::printf("  %-48s %9.1f ms %9.1f ms %9.1f ms %9.1f ms %6d\n", row.name, Longest(probe.posted),
                    Percentile99(probe.posted), Longest(probe.sent), Percentile99(probe.sent), g_lines - before);
        std::fflush(stdout);
        Sleep(300);  // a clipboard hold still running ends
    }
    stored.PutBack();
    return result;
}
