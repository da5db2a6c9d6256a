#pragma once
// "发送格式(&F)..." in the window's system menu, after 运行设置, and the modal dialog it opens: the
// keys before each message and the pause after them, the keys after it and the longest message
// (SendFormat), filled from the window's own settings, which 确定 changes; they are stored as the
// defaults for the Ulmoras started later.
#include <windows.h>

#include "app/window_setup.h"

namespace ulmora::win32 {

// Adds the item after the items already in the window's system menu.
void AddSendFormatItem(HWND window);

// For WM_SYSCOMMAND: whether the command is that item.
bool IsSendFormatCommand(WPARAM command);

// Shows the dialog, modal to `owner`, with the window's format in its fields. A field that is wrong
// is refused with a message, the focus goes back to it and the dialog stays open. On 确定 the
// window takes the format (WindowSetup::ChooseSendFormat); a failed write says so, and it holds
// all the same. True on 确定, false on 取消.
bool EditSendFormat(HINSTANCE instance, HWND owner, WindowSetup& setup);

}  // namespace ulmora::win32
