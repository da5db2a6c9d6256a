#pragma once
// What the program's dialogs share: their template in the font the main window uses, and their
// opening over the main window.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "engine/text.h"
#include "platform/win32_dialog.h"

namespace ulmora::win32 {

// The dialog's template from the resources, in the system's message font; as written when that
// cannot be had. Empty when the resource is missing.
std::vector<std::uint8_t> DialogTemplateInMessageFont(HINSTANCE instance, int id);

// The dialog of this resource in the message font, modal over the owner (RunModalDialog's result).
// When it cannot open, the owner is told so: "无法打开“name”对话框。".
INT_PTR OpenDialog(HINSTANCE instance, int id, HWND owner, DialogHandlers& handlers, const wchar_t* name);

// 确定 refused for a field: the problem told in a message box, then the focus back on the edit,
// its text selected for typing over. The dialog stays open.
void RefuseEdit(HWND dialog, int editId, const Text& problem);

}  // namespace ulmora::win32
