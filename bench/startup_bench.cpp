// Startup and footprint: time from process start to the main window shown, the program file's
// size and the peak working set once the window is up and idle, for Ulmora.exe and for two floors
// built the same way: a bare window program, and one that creates the same controls with the same
// fonts and manifest and nothing else. The ratios to the second floor are what Ulmora itself adds.
// Run by hand under Wine (see bench/README.md):
//
//   wine startup_bench.exe PATH\Ulmora.exe PATH\bench_floor_window.exe PATH\bench_floor_controls.exe [RUNS]
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Sample {
    double startMs = -1;
    double peakWorkingSetKb = 0;
};

Sample Measure(const std::wstring& program, const wchar_t* caption) {
    Sample sample;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    std::wstring commandLine = L"\"" + program + L"\"";
    LARGE_INTEGER frequency, begin, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&begin);
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return sample;
    HWND window = nullptr;
    for (int i = 0; i < 20000 && !window; ++i) {
        HWND found = FindWindowW(nullptr, caption);
        if (found && IsWindowVisible(found)) {
            DWORD owner = 0;
            GetWindowThreadProcessId(found, &owner);
            if (owner == process.dwProcessId) window = found;
        }
        if (!window) Sleep(1);
    }
    QueryPerformanceCounter(&now);
    if (window) {
        sample.startMs = 1000.0 * static_cast<double>(now.QuadPart - begin.QuadPart) / static_cast<double>(frequency.QuadPart);
        // The figures once the window has painted and the program waits for input.
        WaitForInputIdle(process.hProcess, 5000);
        DWORD_PTR ignored = 0;
        SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored);
        PROCESS_MEMORY_COUNTERS counters{};
        counters.cb = sizeof(counters);
        if (GetProcessMemoryInfo(process.hProcess, &counters, sizeof(counters)))
            sample.peakWorkingSetKb = static_cast<double>(counters.PeakWorkingSetSize) / 1024.0;
        PostMessageW(window, WM_CLOSE, 0, 0);
    }
    if (WaitForSingleObject(process.hProcess, 5000) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return sample;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

long long FileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

struct Figures {
    double startMs = -1;
    long long fileBytes = -1;
    double peakKb = 0;
};

struct Program {
    Program(std::wstring programPath, const wchar_t* windowCaption) : path(std::move(programPath)), caption(windowCaption) {}

    std::wstring path;
    const wchar_t* caption;
    std::vector<double> start, peak;
    bool failed = false;

    Figures Result() const {
        if (failed || start.empty()) return {};
        return {Median(start), FileSize(path), Median(peak)};
    }
};

void Report(const char* name, const Figures& figures, const Figures& floor) {
    if (figures.startMs < 0) {
        std::printf("%-30s failed to show its window\n", name);
        return;
    }
    std::printf("%-30s %9.1f ms %7.2fx %10lld bytes %9.0f KB %7.2fx\n", name, figures.startMs,
                floor.startMs > 0 ? figures.startMs / floor.startMs : 0.0, figures.fileBytes, figures.peakKb,
                floor.peakKb > 0 ? figures.peakKb / floor.peakKb : 0.0);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) {
        std::printf("usage: startup_bench ULMORA.EXE FLOOR_WINDOW.EXE FLOOR_CONTROLS.EXE [RUNS]\n");
        return 2;
    }
    const int runs = argc > 4 ? std::max(1, _wtoi(argv[4])) : 7;
    Program bare(argv[2], L"Floor window"), controls(argv[3], L"Floor controls"), ulmora(argv[1], L"Ulmora beta v1.0");
    // The three take turns, so that a machine busy for a while slows them alike.
    for (int i = 0; i < runs; ++i) {
        for (Program* program : {&bare, &controls, &ulmora}) {
            const Sample s = Measure(program->path, program->caption);
            if (s.startMs < 0) program->failed = true;
            program->start.push_back(s.startMs);
            program->peak.push_back(s.peakWorkingSetKb);
        }
    }
    std::printf("median of %d runs; ratios to the floor with the same controls\n", runs);
    std::printf("%-30s %12s %8s %16s %12s %8s\n", "", "start", "ratio", "file", "peak WS", "ratio");
    Report("floor: bare window", bare.Result(), controls.Result());
    Report("floor: same controls and fonts", controls.Result(), controls.Result());
    Report("Ulmora.exe", ulmora.Result(), controls.Result());
    return 0;
}
