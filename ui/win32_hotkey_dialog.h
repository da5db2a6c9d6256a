#pragma once
// The dialog 开始/停止热键, opened from "热键(&K)..." in the system menu: the standard hotkey control
// with the key in force, 确定 and 取消. A key another program holds is refused there and the
// dialog stays open.
#include <windows.h>

#include <functional>

#include "app/hotkey.h"
#include "app/win32_hotkey.h"

namespace ulmora::win32 {

// Shows the dialog, modal to `owner`. On 确定 the key is handed to `choose`, which takes it (and
// stores it); a key it finds taken is said and the dialog stays open, a key it could not store is
// said once the dialog has closed. Nothing on 取消.
void EditHotkey(HINSTANCE instance, HWND owner, const Hotkey& current,
                const std::function<HotkeyOnScreen::Choice(const Hotkey&)>& choose);

}  // namespace ulmora::win32
