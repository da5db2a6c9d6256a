#pragma once
// The automatic stop's notice on the screen: a balloon tooltip pointing at 自动喊话 and the flashing
// taskbar button. The balloon is a tooltip control of its own, shown by position (tracking), so it
// appears without the pointer over the box and never takes the focus.
#include <windows.h>

#include "ui/stop_notice.h"

namespace ulmora::win32 {

class StopNoticeOnScreen final : private StopNoticePlatform {
public:
    StopNoticeOnScreen() : notice_(*this) {}
    StopNoticeOnScreen(const StopNoticeOnScreen&) = delete;
    StopNoticeOnScreen& operator=(const StopNoticeOnScreen&) = delete;

    // The balloon belongs to `window` and points at `check1`; it is made at the first automatic
    // stop. Without it the stop is only shown by the unticked box and the flashing button.
    bool Create(HINSTANCE instance, HWND window, HWND check1);
    // The sending stopped by itself; `text` says why.
    void AutomaticStop(const Text& text = kAutomaticStopNotice) {
        MakeBalloon();
        notice_.AutomaticStop(text);
    }
    // WM_ACTIVATE (active): handled once the activation (and a restore) is complete.
    void Activated();
    void Check1Clicked() { notice_.Check1Clicked(); }
    // The notice that says `text` is no longer true (the screen is unlocked): it goes.
    void Withdraw(const Text& text) { notice_.Withdraw(text); }
    // A pick starts: the balloon goes, so it neither hides the window to be picked nor is picked itself.
    void PickStarted() { notice_.Check1Clicked(); }
    // The window moved: the balloon keeps pointing at the box.
    void Moved();

private:
    static void CALLBACK TimerProc(HWND balloon, UINT message, UINT_PTR id, DWORD time);
    bool MakeBalloon();
    void PlaceBalloon();
    void TrackBalloon(bool shown);
    void Flash(DWORD flags);

    // StopNoticePlatform
    bool WindowInFront() override;
    // Put away in the notification area counts as minimized: the balloon waits for the window.
    bool WindowMinimized() override { return IsIconic(window_) || !IsWindowVisible(window_); }
    void ShowBalloon(const Text& text) override;
    void HideBalloon() override;
    void FlashTaskbarButton() override;
    void StopFlashing() override;
    void StartHideTimer() override;
    void StopHideTimer() override;

    StopNotice notice_;
    HINSTANCE instance_ = nullptr;
    HWND window_ = nullptr;
    HWND check1_ = nullptr;
    HWND balloon_ = nullptr;
    bool shown_ = false;
};

}  // namespace ulmora::win32
