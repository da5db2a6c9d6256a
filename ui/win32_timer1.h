#pragma once
// Timer1, the tick's timer, and the stop key's watch, which is in place exactly while it runs.
#include <windows.h>

#include <cstdint>
#include <functional>

#include "delivery/win32_stop_key.h"

namespace ulmora::win32 {

class Timer1OnScreen {
public:
    // WM_TIMER ids::kTimer1 goes to `window`. `refused` is called when the system gives no timer:
    // the sending does not start.
    void Attach(HWND window, StopKeyWatch* stopKey, std::function<void()> refused);
    void SetEnabled(bool enabled);
    // Setting the interval again restarts the timer: the next tick comes one interval from now.
    void SetInterval(std::int64_t milliseconds);
    // A running timer starts its interval anew: the next tick comes one interval from now, and a
    // tick that came due meanwhile (the computer slept) is dropped.
    void Restart();
    // The window closes.
    void Shutdown();

private:
    void Apply();

    HWND window_ = nullptr;
    StopKeyWatch* stopKey_ = nullptr;
    std::function<void()> refused_;
    bool enabled_ = true;  // a new timer is enabled with the interval 0: no ticks
    std::int64_t interval_ = 0;
    bool running_ = false;
};

}  // namespace ulmora::win32
