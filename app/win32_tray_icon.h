#pragma once
// The icon in the notification area (Shell_NotifyIcon): its two pictures, its tip, its menu, its
// balloons, and its return when Explorer starts again ("TaskbarCreated").
#include <windows.h>
#include <shellapi.h>

#include <functional>

#include "app/tray_icon.h"

namespace ulmora::win32 {

// What the icon's clicks and menu do, in the window that owns it.
struct TrayActions {
    std::function<bool()> check1Ticked;  // the menu's first item says what a click on the box does
    std::function<void()> startStop;     // a click on 自动喊话
    std::function<void()> sendLineNow;   // 现在发送一行
    std::function<void()> showWindow;
    std::function<void()> showRecord;  // 发送记录
    std::function<void()> exit;
};

class TrayIconOnScreen final : private TrayIconPlatform {
public:
    TrayIconOnScreen() : icon_(*this) {}
    TrayIconOnScreen(const TrayIconOnScreen&) = delete;
    TrayIconOnScreen& operator=(const TrayIconOnScreen&) = delete;

    // Remembers the window and the two icon resources (stopped, sending); no call to the shell yet.
    void Attach(HWND window, HINSTANCE instance, int stoppedIcon, int sendingIcon, TrayActions actions);
    // Puts the icon up (once the window is shown, so that the start does not wait for the shell).
    void Show(const TrayStatus& status);
    void Update(const TrayStatus& status) { icon_.Update(status); }
    // A stop Ulmora made on its own: a balloon while the window cannot be seen.
    void AutomaticStop(const Text& notice);
    bool Shown() const { return icon_.Shown(); }
    // The icon's callback message and "TaskbarCreated": true when it was one of them.
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // The window closes.
    void End() { icon_.Remove(); }

private:
    // TrayIconPlatform
    bool Add(bool sendingImage, const Text& tip) override;
    bool Modify(bool sendingImage, const Text& tip) override;
    void Balloon(const Text& text) override;
    void Remove() override;

    NOTIFYICONDATAW Data() const;
    void Menu(POINT at);

    TrayIcon icon_;
    HWND window_ = nullptr;
    HINSTANCE instance_ = nullptr;
    TrayActions actions_;
    int imageIds_[2] = {};
    HICON images_[2] = {};  // stopped, sending
    UINT callbackMessage_ = 0;
    UINT taskbarCreated_ = 0;
    bool version4_ = false;  // the shell answers as NOTIFYICON_VERSION_4 describes
};

// Shows the window, restored and in front, with the dialog it may have open.
void BringWindowBack(HWND window);

}  // namespace ulmora::win32
