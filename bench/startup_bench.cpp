// Startup and footprint: time from process start to the main window shown, the program file's
// size and the peak working set once the window is up, for Ulmora.exe and for a minimal Win32
// window program built the same way (the floor). Run by hand under Wine (see bench/README.md):
//
//   wine startup_bench.exe PATH\Ulmora.exe PATH\bench_floor_window.exe [RUNS]
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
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
        Sleep(300);  // let the first paint and the message loop settle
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

void Report(const char* name, const std::wstring& program, const wchar_t* caption, int runs) {
    std::vector<double> start, peak;
    for (int i = 0; i < runs; ++i) {
        const Sample s = Measure(program, caption);
        if (s.startMs < 0) {
            std::printf("%-22s failed to show its window\n", name);
            return;
        }
        start.push_back(s.startMs);
        peak.push_back(s.peakWorkingSetKb);
    }
    std::printf("%-22s start to window %8.1f ms   file %8lld bytes   peak working set %8.0f KB\n", name,
                Median(start), FileSize(program), Median(peak));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::printf("usage: startup_bench ULMORA.EXE FLOOR.EXE [RUNS]\n");
        return 2;
    }
    const int runs = argc > 3 ? std::max(1, _wtoi(argv[3])) : 7;
    std::printf("median of %d runs\n", runs);
    Report("Ulmora.exe", argv[1], L"Ulmora beta v1.0", runs);
    Report("floor (minimal window)", argv[2], L"Floor window", runs);
    return 0;
}
