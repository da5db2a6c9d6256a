#include "ui/win32_stop_notice.h"

#include <commctrl.h>

#include <string>

#include "app/window_ids.h"

namespace ulmora::win32 {
namespace {

using ids::kBalloonActivatedTimer;
using ids::kBalloonHideTimer;
// How long the balloon stays once the user can see it.
constexpr UINT kShownMs = 10000;
constexpr int kMaxWidthAt96 = 320;

}  // namespace

bool StopNoticeOnScreen::Create(HINSTANCE instance, HWND window, HWND check1) {
    instance_ = instance;
    window_ = window;
    check1_ = check1;
    return window != nullptr && check1 != nullptr;
}

bool StopNoticeOnScreen::MakeBalloon() {
    if (balloon_ || !window_) return balloon_ != nullptr;
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_BAR_CLASSES;  // the tooltip class
    InitCommonControlsEx(&controls);
    balloon_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                               WS_POPUP | TTS_BALLOON | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr, instance_, nullptr);
    if (!balloon_) return false;
    SetWindowLongPtrW(balloon_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.uFlags = TTF_TRACK | TTF_ABSOLUTE | TTF_IDISHWND;
    tool.hwnd = window_;
    tool.uId = reinterpret_cast<UINT_PTR>(check1_);
    tool.lpszText = const_cast<wchar_t*>(reinterpret_cast<const wchar_t*>(kAutomaticStopNotice));
    if (!SendMessageW(balloon_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool))) {
        DestroyWindow(balloon_);
        balloon_ = nullptr;
        return false;
    }
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    SendMessageW(balloon_, TTM_SETMAXTIPWIDTH, 0, MulDiv(kMaxWidthAt96, dpi > 0 ? dpi : 96, 96));
    return true;
}

void StopNoticeOnScreen::Activated() {
    // A restore from the taskbar activates the window before it is back in place: the notice looks
    // at it once the messages of the activation have been handled. Before the first automatic stop
    // there is nothing to look at, and no balloon yet.
    if (balloon_) SetTimer(balloon_, kBalloonActivatedTimer, USER_TIMER_MINIMUM, TimerProc);
}

void StopNoticeOnScreen::Moved() {
    if (shown_) PlaceBalloon();
}

void CALLBACK StopNoticeOnScreen::TimerProc(HWND balloon, UINT, UINT_PTR id, DWORD) {
    KillTimer(balloon, id);
    auto* self = reinterpret_cast<StopNoticeOnScreen*>(GetWindowLongPtrW(balloon, GWLP_USERDATA));
    if (!self) return;
    if (id == kBalloonActivatedTimer) self->notice_.WindowActivated();
    if (id == kBalloonHideTimer) self->notice_.HideTimeElapsed();
}

void StopNoticeOnScreen::PlaceBalloon() {
    // The stem points at the middle of the box's lower edge.
    RECT box{};
    GetWindowRect(check1_, &box);
    SendMessageW(balloon_, TTM_TRACKPOSITION, 0, MAKELPARAM((box.left + box.right) / 2, box.bottom));
}

bool StopNoticeOnScreen::WindowInFront() {
    HWND front = GetForegroundWindow();
    return front && GetAncestor(front, GA_ROOTOWNER) == window_;
}

void StopNoticeOnScreen::TrackBalloon(bool shown) {
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.hwnd = window_;
    tool.uId = reinterpret_cast<UINT_PTR>(check1_);
    SendMessageW(balloon_, TTM_TRACKACTIVATE, shown ? TRUE : FALSE, reinterpret_cast<LPARAM>(&tool));
    shown_ = shown;
}

void StopNoticeOnScreen::ShowBalloon(const Text& text) {
    if (!balloon_) return;
    std::wstring copy(text.begin(), text.end());
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.hwnd = window_;
    tool.uId = reinterpret_cast<UINT_PTR>(check1_);
    tool.lpszText = copy.data();
    SendMessageW(balloon_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    PlaceBalloon();
    TrackBalloon(true);
}

void StopNoticeOnScreen::HideBalloon() {
    if (balloon_) TrackBalloon(false);
}

void StopNoticeOnScreen::Flash(DWORD flags) {
    FLASHWINFO flash{};
    flash.cbSize = sizeof(flash);
    flash.hwnd = window_;
    flash.dwFlags = flags;
    FlashWindowEx(&flash);
}

void StopNoticeOnScreen::FlashTaskbarButton() { Flash(FLASHW_ALL | FLASHW_TIMERNOFG); }

// The system stops by itself when the window comes to the front; saying so changes nothing there
// and ends the request where the system keeps it as a state of the window.
void StopNoticeOnScreen::StopFlashing() { Flash(FLASHW_STOP); }

void StopNoticeOnScreen::StartHideTimer() {
    if (balloon_) SetTimer(balloon_, kBalloonHideTimer, kShownMs, TimerProc);
}

void StopNoticeOnScreen::StopHideTimer() {
    if (balloon_) KillTimer(balloon_, kBalloonHideTimer);
}

}  // namespace ulmora::win32
