#include "delivery/win32_posting_timer.h"

namespace ulmora::win32 {
namespace {

// Not in every SDK's headers yet.
constexpr DWORD kHighResolution = 0x00000002;  // CREATE_WAITABLE_TIMER_HIGH_RESOLUTION

}  // namespace

void PostingTimer::Attach(HWND window, UINT message) {
    window_ = window;
    message_ = message;
}

bool PostingTimer::Start() {
    if (thread_ != nullptr) return true;
    if (window_ == nullptr) return false;
    if (timer_ == nullptr) {
        timer_ = CreateWaitableTimerExW(nullptr, nullptr, kHighResolution, TIMER_ALL_ACCESS);
        if (timer_ == nullptr) timer_ = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
        if (timer_ == nullptr) return false;
    }
    if (quit_ == nullptr) quit_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (quit_ == nullptr) return false;
    ResetEvent(quit_);
    thread_ = CreateThread(nullptr, 0, ThreadMain, this, 0, nullptr);
    return thread_ != nullptr;
}

bool PostingTimer::Set(std::chrono::microseconds after) {
    if (!Start()) return false;
    // Relative times are negative, in units of 100 ns.
    LARGE_INTEGER due;
    // 15000 microseconds become -150000; a negative delay counts as zero.
    due.QuadPart = -10 * (after.count() > 0 ? after.count() : 0);
    // Zero would not be a relative time, so the shortest wait is one unit of 100 ns.
    if (due.QuadPart == 0) due.QuadPart = -1;
    return SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE) != FALSE;
}

void PostingTimer::Cancel() {
    if (timer_ != nullptr) CancelWaitableTimer(timer_);
}

void PostingTimer::Shutdown() {
    if (thread_ != nullptr) {
        SetEvent(quit_);
        // The worker still uses both handles and this object, so it must have ended before they
        // are closed.
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
        thread_ = nullptr;
    }
    if (timer_ != nullptr) {
        CloseHandle(timer_);
        timer_ = nullptr;
    }
    if (quit_ != nullptr) {
        CloseHandle(quit_);
        quit_ = nullptr;
    }
}

DWORD WINAPI PostingTimer::ThreadMain(void* param) {
    auto* self = static_cast<PostingTimer*>(param);
    // When both are signalled the wait reports the lower index, so quit wins over a timer that is
    // due.
    const HANDLE handles[] = {self->quit_, self->timer_};
    // The thread waits on nothing but these two, so it always ends when told to.
    while (WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0 + 1)
        PostMessageW(self->window_, self->message_, 0, 0);
    return 0;
}

bool PostedWakeup::WakeAfter(std::chrono::microseconds after) {
    const Clock::time_point at = Clock::now() + after;
    if (due_ && *due_ <= at) return true;  // woken sooner anyway
    if (!timer_.Set(after)) return false;
    due_ = at;
    return true;
}

bool PostedWakeup::Due() {
    if (!due_) return false;  // a message of a setting already woken for
    const Clock::time_point now = Clock::now();
    if (now < *due_ && timer_.Set(std::chrono::ceil<std::chrono::microseconds>(*due_ - now))) return false;
    due_.reset();
    return true;
}

}  // namespace ulmora::win32
