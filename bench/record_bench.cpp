// What 发送记录 costs: the memory of a full record (10,000 rows of 100 characters) against an empty
// one, with the record window closed and open, once more rows than it keeps have come, and after
// 清空; and the time to add 10,000 rows with the window closed and open. The record and its window
// are the program's own (ui/send_record.*, ui/win32_send_record_window.*), fed as the main window
// feeds them, one outcome at a time.
// Memory is counted two ways: the bytes the program's allocations hold (every operator new of this
// process is counted), and the committed private memory of the process, added up region by region
// (Wine reports no PrivateUsage). Run under Wine; prints the figures and the limit.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>
#include <vector>

#include "ui/send_record.h"
#include "ui/win32_send_record_window.h"

namespace {

std::atomic<long long> g_heapBytes{0};
constexpr std::size_t kHeader = 16;  // keeps the block aligned as malloc's

}  // namespace

void* operator new(std::size_t size) {
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (!block) throw std::bad_alloc();
    *reinterpret_cast<std::size_t*>(block) = size;
    g_heapBytes += static_cast<long long>(size);
    return block + kHeader;
}
void operator delete(void* pointer) noexcept {
    if (!pointer) return;
    unsigned char* block = static_cast<unsigned char*>(pointer) - kHeader;
    g_heapBytes -= static_cast<long long>(*reinterpret_cast<std::size_t*>(block));
    std::free(block);
}
void operator delete(void* pointer, std::size_t) noexcept { operator delete(pointer); }

namespace {

using namespace ulmora;

constexpr double kLimitMb = 20.0;

long long CommittedPrivate() {
    long long total = 0;
    MEMORY_BASIC_INFORMATION region{};
    for (auto* at = static_cast<unsigned char*>(nullptr);
         VirtualQuery(at, &region, sizeof(region)) == sizeof(region);
         at = static_cast<unsigned char*>(region.BaseAddress) + region.RegionSize) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) total += static_cast<long long>(region.RegionSize);
    }
    return total;
}

struct Figures {
    long long heap = 0;
    long long committed = 0;
};
Figures Now() { return {g_heapBytes.load(), CommittedPrivate()}; }

double Mb(long long bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// 100 characters, Chinese and ASCII, different on every row.
Text LineOf(std::size_t n) {
    Text line = u"【喊话】第" + NumberText(n) + u"条：欢迎光临本店，新品上架全场八折 Welcome, all items 20% off today 组队刷副本";
    while (line.size() < 100) line += u'！';
    line.resize(100);
    return line;
}

// Adds `rows` rows as the window does, one sent line per outcome; with the window open its
// messages are handled every 50 rows, as ticks would leave room for.
double AddRows(SendRecord& record, ShoutState& state, std::size_t rows, std::size_t& serial, bool pump) {
    RecordContext context;
    context.now = {2027, 1, 4, 21, 30, 15};
    context.state = &state;
    context.target = u"工作群 - 聊天窗口";
    LARGE_INTEGER start, stop;
    QueryPerformanceCounter(&start);
    for (std::size_t i = 0; i < rows; ++i) {
        state.ShoutLines[1] = LineOf(++serial);
        TickOutcome outcome;
        outcome.sent = LineSentOut{1, std::nullopt};
        record.Apply(outcome, context);
        if (pump && i % 50 == 0) Pump();
    }
    if (pump) Pump();
    QueryPerformanceCounter(&stop);
    return Milliseconds(start, stop);
}

// One row added while the window is open, as a tick adds it, then the window's messages for the
// next 250 ms (the list takes new rows within 100 ms): the milliseconds the window's thread spent
// handling them, the median of `times` rows.
double ShowOneRow(SendRecord& record, ShoutState& state, std::size_t& serial, int times) {
    std::vector<double> spent;
    for (int t = 0; t < times; ++t) {
        AddRows(record, state, 1, serial, false);
        double busy = 0;
        const ULONGLONG until = GetTickCount64() + 250;
        for (ULONGLONG now = GetTickCount64(); now < until; now = GetTickCount64()) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(until - now), QS_ALLINPUT);
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                LARGE_INTEGER start, stop;
                QueryPerformanceCounter(&start);
                TranslateMessage(&message);
                DispatchMessageW(&message);
                QueryPerformanceCounter(&stop);
                busy += Milliseconds(start, stop);
            }
        }
        spent.push_back(busy);
    }
    std::sort(spent.begin(), spent.end());
    return spent[spent.size() / 2];
}

void Print(const char* what, const Figures& base, const Figures& now) {
    std::printf("%-52s heap %+8.2f MB   committed private %+8.2f MB\n", what, Mb(now.heap - base.heap),
                Mb(now.committed - base.committed));
}

}  // namespace

int wmain() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    ShoutState state;
    state.AppendLine(LineOf(0));
    SendRecord record;
    win32::SendRecordWindow window;
    window.Attach(instance, record, [] { return std::optional<Text>(u"C:\\方案\\晚上.ulmora"); });
    record.RunStarted();
    std::size_t serial = 0;

    const Figures empty = Now();
    const double closedMs = AddRows(record, state, kRecordRows, serial, false);
    const Figures full = Now();
    AddRows(record, state, kRecordRows, serial, false);
    const Figures fullAgain = Now();
    record.Clear();
    const Figures cleared = Now();

    window.Show();
    Pump();
    const Figures openEmpty = Now();
    const double openMs = AddRows(record, state, kRecordRows, serial, true);
    const Figures openFull = Now();
    const double fullRowMs = ShowOneRow(record, state, serial, 15);
    record.Clear();
    Pump();
    const double firstRowMs = ShowOneRow(record, state, serial, 15);
    record.Clear();
    AddRows(record, state, kRecordRows, serial, false);
    window.Destroy();
    Pump();
    const Figures closedAgain = Now();

    std::printf("发送记录: %zu rows of %zu characters (limit: %.0f MB more than an empty record)\n", record.Size(),
                LineOf(1).size(), kLimitMb);
    Print("full record, window closed, against empty", empty, full);
    Print("20,000 rows added, 10,000 kept, against empty", empty, fullAgain);
    Print("after 清空, against empty", empty, cleared);
    Print("window open on an empty record, against closed", cleared, openEmpty);
    Print("full record, window open, against empty and open", openEmpty, openFull);
    Print("full record, window closed again, against empty", empty, closedAgain);
    std::printf("%-52s %8.1f ms closed, %8.1f ms open (%.2f / %.2f us a row)\n", "adding 10,000 rows", closedMs, openMs,
                1000.0 * closedMs / kRecordRows, 1000.0 * openMs / kRecordRows);
    std::printf("%-52s %8.1f ms with few rows, %8.1f ms with 10,000 (median of 15)\n",
                "one row shown in the open window (the window's thread)", firstRowMs, fullRowMs);
    const double worst = Mb(std::max(openFull.heap - openEmpty.heap, full.heap - empty.heap));
    std::printf("largest growth of the heap for a full record: %.2f MB, %s the limit\n", worst,
                worst <= kLimitMb ? "within" : "OVER");
    return worst <= kLimitMb ? 0 : 1;
}
