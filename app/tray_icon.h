#pragma once
// The icon in the notification area: from the start to the end of every Ulmora, with a picture for
// stopped and one for sending, a tip saying what it does, a menu, and a balloon for a stop it made
// on its own while its window is out of sight. The window can be put away there (hidden, without
// a taskbar button) and brought back by the icon.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/text.h"
#include "engine/user_settings.h"

namespace ulmora {

// What the icon shows.
struct TrayStatus {
    bool sending = false;
    std::uint32_t linesSent = 0;  // since the box was ticked
    // The target as the tip of 自动喊话 names it: "目标窗口：…" or "还没有选择目标窗口".
    Text targetLine;
    // The lines wait for the session (the screen locked, the session disconnected).
    bool sessionAway = false;
    // While the box is ticked and the schedule waits for its start: "将在 21:30:00 开始喊话。".
    Text waiting = {};

    friend bool operator==(const TrayStatus&, const TrayStatus&) = default;
};

// A notification icon's tip holds 128 UTF-16 units with the terminating zero.
inline constexpr std::size_t kTrayTipUnits = 127;

// "Ulmora：正在喊话，已发送 N 行", "Ulmora：将在 21:30:00 开始喊话。" or "Ulmora：已停止", while the sending
// waits for the session kSessionAwayNotice, then the target; cut to what the tip holds, with "…"
// where it was cut and never inside a character.
Text TrayTipText(const TrayStatus& status);

enum class TrayCommand { StartStop = 1, ShowWindow, Exit, SendLineNow, ShowRecord };

struct TrayMenuItem {
    TrayCommand command;
    Text text;
    bool enabled = true;
    bool separatorBefore = false;
    bool isDefault = false;  // what a click on the icon does
};

// The icon's menu: "开始喊话" or "停止喊话" (what a click on 自动喊话 would do now), "现在发送一行",
// "显示窗口", "发送记录", a separator, "退出". While the window has a dialog or message box open (it
// takes no input) a click on the box is not possible, and neither are the items that stand for it
// or close it.
std::vector<TrayMenuItem> TrayMenuItems(bool check1Ticked, bool windowTakesInput);

// Where the window is when a stop has to be told.
struct WindowSight {
    bool hidden = false;     // put away in the notification area
    bool minimized = false;
};

// A stop Ulmora made on its own is also told on the icon while the window cannot be seen there.
bool BalloonOnIcon(const WindowSight& sight, bool iconShown);

// Minimizing hides the window when MinimizeToTray is set, but only while the icon is there to
// bring it back: without the icon it stays on the taskbar.
bool HidesWhenMinimized(bool minimizeToTray, bool iconShown);

// MinimizeToTray, REG_DWORD 0/1: 0 when missing or unreadable.
inline constexpr std::string_view kMinimizeToTrayKey = "MinimizeToTray";
bool LoadMinimizeToTray(SettingsStore& store);
bool SaveMinimizeToTray(bool on, SettingsStore& store);

class TrayIconPlatform {
public:
    virtual ~TrayIconPlatform() = default;
    // Puts the icon in the notification area, or changes what it shows; false when the shell
    // did not take it.
    virtual bool Add(bool sendingImage, const Text& tip) = 0;
    virtual bool Modify(bool sendingImage, const Text& tip) = 0;
    virtual void Balloon(const Text& text) = 0;
    virtual void Remove() = 0;
};

// The icon's life: added once, changed only when what it shows changes, added again when the
// notification area comes back (Explorer started anew).
class TrayIcon {
public:
    explicit TrayIcon(TrayIconPlatform& platform) : platform_(platform) {}

    void Show(const TrayStatus& status);
    void Update(const TrayStatus& status);
    // The taskbar was created again: its icons are gone.
    void AreaRecreated();
    // A stop Ulmora made on its own, told at 自动喊话 too.
    void AutomaticStop(const Text& notice, const WindowSight& sight);
    void Remove();

    bool Shown() const { return shown_; }

private:
    TrayIconPlatform& platform_;
    TrayStatus status_;
    bool wanted_ = false;  // Show was called and Remove not yet
    bool shown_ = false;
};

}  // namespace ulmora
