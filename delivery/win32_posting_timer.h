#pragma once
// A one-shot timer that posts a message to a window when it runs out, to within about a
// millisecond. A window timer (SetTimer) cannot pace keys a few tens of milliseconds apart: it
// fires no sooner than 10 ms, in steps of the system tick (15.6 ms on most Windows systems), and its
// WM_TIMER waits behind every other message. This one is a high-resolution waitable timer (Windows
// 10 1803 on; older systems get a plain one, on the system tick) watched by a thread of its own,
// which does nothing but post; the window's thread handles the message in its own time, in
// whatever message loop runs (a menu's or a message box's included), and never sleeps.
#include <windows.h>

#include <chrono>
#include <optional>

#include "delivery/line_wakeup.h"

namespace ulmora::win32 {

class PostingTimer {
public:
    PostingTimer() = default;
    PostingTimer(const PostingTimer&) = delete;
    PostingTimer& operator=(const PostingTimer&) = delete;
    ~PostingTimer() { Shutdown(); }

    // `message` goes to `window` each time the timer runs out.
    void Attach(HWND window, UINT message);
    // Runs out once, `after` from now (sooner or later settings replace each other). False when no
    // timer could be made.
    bool Set(std::chrono::microseconds after);
    // No message comes for the last Set, unless it is already on its way: the receiver checks
    // whether it was due.
    void Cancel();
    // The window closes: the thread goes now.
    void Shutdown();

private:
    static DWORD WINAPI ThreadMain(void* param);
    bool Start();

    HWND window_ = nullptr;
    UINT message_ = 0;
    HANDLE timer_ = nullptr;
    HANDLE quit_ = nullptr;
    HANDLE thread_ = nullptr;
};

// The line machine's wake-ups on one PostingTimer: the earliest time asked for is the one set.
class PostedWakeup final : public LineWakeup {
public:
    using Clock = std::chrono::steady_clock;

    // The timer's `message` goes to `window`, which calls Due on it.
    void Attach(HWND window, UINT message) { timer_.Attach(window, message); }
    bool WakeAfter(std::chrono::microseconds after) override;
    // On the timer's message: true when a time asked for has come and the parts are to look; a
    // message that came early sets the timer again for the rest.
    bool Due();
    // The window closes: the timer's thread goes now.
    void Shutdown() { timer_.Shutdown(); }

private:
    PostingTimer timer_;
    std::optional<Clock::time_point> due_;
};

}  // namespace ulmora::win32
