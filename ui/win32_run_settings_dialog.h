#pragma once
// "运行设置(&T)..." at the end of the window's system menu, and the modal dialog it opens: the
// limits and the pace of a run (RunSettings), filled from the window's own settings,
// which 确定 changes; they are stored as the defaults for the Ulmoras started later.
#include <windows.h>

#include "app/window_setup.h"

namespace ulmora::win32 {

// Adds a separator and the item after the items already in the window's system menu.
void AddRunSettingsItem(HWND window);

// For WM_SYSCOMMAND: whether the command is that item.
bool IsRunSettingsCommand(WPARAM command);

// Shows the dialog, modal to `owner`, with the window's run settings in its fields. A field that is
// no whole number in its range is refused with a message and the dialog stays open. On 确定 the
// window takes the settings (WindowSetup::ChooseRunSettings); a failed write says so, and they hold
// all the same. True on 确定, false on 取消.
bool EditRunSettings(HINSTANCE instance, HWND owner, WindowSetup& setup);

}  // namespace ulmora::win32
