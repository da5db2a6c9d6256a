#pragma once
// Every command, timer and private message of the main window, in one place, so that no two parts
// of the window can take the same number. Plain numbers, the same on every system: the Win32 files
// use them as UINT and UINT_PTR.
namespace ulmora::ids {

// WM_APP: the first message number a program may use for its own window messages.
inline constexpr unsigned kAppMessage = 0x8000;

// System-menu commands. They lie below 0xF000, and their low four bits belong to the system, so
// they step by 0x10.
inline constexpr unsigned kDeliveryHeading = 0x0100;  // 发送方式 (grayed), then its four items
inline constexpr unsigned kTypeCharactersCommand = 0x0110;
inline constexpr unsigned kSimulateKeysCommand = 0x0120;
inline constexpr unsigned kPasteCommand = 0x0130;
inline constexpr unsigned kBackgroundCommand = 0x0140;
inline constexpr unsigned kRunSettingsCommand = 0x0200;  // 运行设置(&T)...
inline constexpr unsigned kTargetCommand = 0x0210;       // 目标窗口(&W)...
inline constexpr unsigned kHotkeyCommand = 0x0220;       // 热键(&K)...
inline constexpr unsigned kMinimizeToTrayCommand = 0x0230;
inline constexpr unsigned kSendFormatCommand = 0x0240;   // 发送格式(&F)...
inline constexpr unsigned kSendLineNowCommand = 0x0250;  // 现在发送一行(&P)
inline constexpr unsigned kScheduleCommand = 0x0260;     // 定时(&D)...
inline constexpr unsigned kSendRecordCommand = 0x0280;   // 发送记录(&L)...
// 方案: the same numbers are the commands of Ctrl+O, Ctrl+S and Ctrl+Shift+S.
inline constexpr unsigned kOpenSchemeCommand = 0x0300;
inline constexpr unsigned kSaveSchemeCommand = 0x0310;
inline constexpr unsigned kSaveSchemeAsCommand = 0x0320;
// 最近的方案: entry i is kFirstRecentCommand + i * 0x10; after the last, the item shown when there
// are none.
inline constexpr unsigned kFirstRecentCommand = 0x0400;

// List1's context menu.
inline constexpr unsigned kDeleteSelectedCommand = 1;
inline constexpr unsigned kClearAllCommand = 2;

// Timers of the main window.
inline constexpr unsigned kTimer1 = 1;
// The minutes deadline of a run, and the next window of a round over several windows.
inline constexpr unsigned kDeadlineTimer = 21;
inline constexpr unsigned kRoundStepTimer = 22;
// The schedule's next start or stop.
inline constexpr unsigned kScheduleTimer = 23;
// Timers of the stop notice's balloon (a window of its own), far from the ids the tooltip control
// uses itself.
inline constexpr unsigned kBalloonHideTimer = 0x5701;
inline constexpr unsigned kBalloonActivatedTimer = 0x5702;

// Messages posted to the main window.
// The stop key's watch saw F10 while the sending runs (wParam: the modifiers held).
inline constexpr unsigned kStopKeyPressed = kAppMessage + 10;
// After an OLE drop: its files are loaded once the drag has ended.
inline constexpr unsigned kLoadDroppedFiles = kAppMessage + 11;
// Once the window is shown: the paths and switches of the command line.
inline constexpr unsigned kRunCommandLine = kAppMessage + 12;
// The line machine has something due: the next key or piece of a line, a look at a line that
// waits, the next messages of a 后台发送 line.
inline constexpr unsigned kLineStep = kAppMessage + 13;
// The sending stopped at a target that runs as administrator: the offer to start again as
// administrator comes once the tick is over.
inline constexpr unsigned kElevatedTarget = kAppMessage + 14;

}  // namespace ulmora::ids
