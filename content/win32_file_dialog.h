#pragma once
// The Win32 side of FileDialog: the common file dialogs and message boxes.
#include <windows.h>

#include "content/file_dialog.h"
#include "engine/text.h"
#include "platform/win32_text.h"

namespace ulmora::win32 {

inline constexpr char16_t kAppTitle[] = u"Ulmora";

// GetOpenFileNameW or GetSaveFileNameW with the record; what the dialog writes into the record's
// fields is copied back.
int ShowFileDialog(bool save, OpenFileRecord& record);

// A modal box with an OK button only.
void ShowMessageBox(HWND owner, const Text& text, unsigned style, const Text& title);

}  // namespace ulmora::win32
