#include "ui/win32_timer1.h"

#include "app/window_ids.h"

namespace ulmora::win32 {

void Timer1OnScreen::Attach(HWND window, StopKeyWatch* stopKey, std::function<void()> refused) {
    window_ = window;
    stopKey_ = stopKey;
    refused_ = std::move(refused);
}

void Timer1OnScreen::SetEnabled(bool enabled) {
    enabled_ = enabled;
    Apply();
}

void Timer1OnScreen::SetInterval(std::int64_t milliseconds) {
    interval_ = milliseconds;
    Apply();
}

void Timer1OnScreen::Restart() {
    if (!running_) return;
    // Killed first: a tick that came due meanwhile goes with it.
    KillTimer(window_, ids::kTimer1);
    running_ = false;
    Apply();
}

void Timer1OnScreen::Apply() {
    // A Win32 timer of 0 ms would fire every 10 ms; the interval 0 means no ticks at all.
    if (enabled_ && interval_ > 0) {
        running_ = SetTimer(window_, ids::kTimer1, static_cast<UINT>(interval_), nullptr) != 0;
        if (!running_) {
            enabled_ = false;
            if (refused_) refused_();
        }
    } else if (running_) {
        KillTimer(window_, ids::kTimer1);
        running_ = false;
    }
    // F10 is watched exactly while the timer runs; every way of stopping passes here.
    if (!stopKey_) return;
    if (running_)
        stopKey_->Start();  // without the watch the sending runs all the same
    else
        stopKey_->Stop();
}

void Timer1OnScreen::Shutdown() {
    if (running_) KillTimer(window_, ids::kTimer1);
    running_ = false;
}

}  // namespace ulmora::win32
