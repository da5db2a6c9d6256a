#pragma once
// Out of the way while it runs: the icon in the notification area, the window hidden there when it
// is minimized ("最小化时隐藏到通知区域(&H)" in the system menu, MinimizeToTray) or started with
// /tray, and the start/stop hotkey ("热键(&K)..."). The main window hands its messages here first.
#include <windows.h>

#include <functional>

#include "app/hotkey_sharing.h"
#include "app/tray_icon.h"
#include "app/win32_hotkey.h"
#include "app/win32_tray_icon.h"
#include "delivery/win32_stop_key.h"

namespace ulmora::win32 {

// The main window, as these pieces see it.
struct PutAwayParts {
    HWND window = nullptr;
    HINSTANCE instance = nullptr;
    std::function<bool()> check1Ticked;
    // Ticks or unticks 自动喊话 and raises its click, exactly as a click that leaves it so does.
    std::function<void(bool)> setCheck1;
    std::function<void()> sendLineNow;      // 现在发送一行 in the icon's menu
    std::function<InstanceState()> state;   // for a press of the hotkey
    std::function<TrayStatus()> status;     // what the icon shows
    std::function<void(const Text&)> notice;  // the notice beside 自动喊话
    StopKeyWatch* stopKey = nullptr;        // told which keys are the hotkey's
    std::function<void()> showRecord;         // 发送记录 in the icon's menu
};

class PutAway {
public:
    PutAway() = default;
    PutAway(const PutAway&) = delete;
    PutAway& operator=(const PutAway&) = delete;

    // Adds the two items to the system menu; nothing else yet.
    void Attach(const PutAwayParts& parts);
    // Once the window is shown (or, with /tray, would have been): the icon and the hotkey. A /tray
    // start whose icon the shell did not take shows the window minimized, on the taskbar.
    void Begin(bool trayStart);
    // Messages of the icon, the hotkey, the two menu items and the minimize: true when handled
    // (with `result`); a minimize goes on to the window as well.
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // The sending started or stopped, a line went out, the target changed.
    void StatusChanged();
    // A stop the sending made on its own: a balloon on the icon while the window is out of sight.
    void AutomaticStop(const Text& notice);
    // The window restored and in front (the icon's click, before a question).
    void BringBack() { BringWindowBack(parts_.window); }
    // The stop key saw F10 with these modifiers held (kHeld* flags): true when that was the
    // hotkey's press, which then went to every Ulmora; false for the plain stop key.
    bool StopKeyPress(WPARAM modifiers);
    // The window closes.
    void End();

private:
    bool MinimizeToTray();
    void ToggleMinimizeToTray();
    void StartAsClicked();
    void StopAsClicked();

    PutAwayParts parts_;
    TrayIconOnScreen icon_;
    HotkeyOnScreen hotkey_;
    bool begun_ = false;
    // MinimizeToTray chosen here that the registry did not take: in force in this window all the same.
    std::optional<bool> unstoredMinimizeToTray_;
};

}  // namespace ulmora::win32
