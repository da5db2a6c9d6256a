#pragma once
// The Win32 side of FileDialog: the common file dialogs, the tick counter, message boxes and the
// ANSI code page.
#include <windows.h>

#include <string>
#include <string_view>

#include "content/file_dialog.h"
#include "engine/text.h"
#include "platform/win32_text.h"

namespace ulmora::win32 {

inline constexpr char16_t kAppTitle[] = u"Ulmora";

// GetOpenFileNameA or GetSaveFileNameA with the record; what the dialog writes into the record's
// fields is copied back.
int ShowFileDialog(bool save, OpenFileRecord& record);

// A modal box with an OK button only.
void ShowMessageBox(HWND owner, const Text& text, unsigned style, const Text& title);

// FileDialog's platform on Win32; its message box is modal to the owner (which may be null).
class Win32FileDialogPlatform : public FileDialogPlatform {
public:
    explicit Win32FileDialogPlatform(HWND owner) : owner_(owner) {}

    int ShowOpenDialog(OpenFileRecord& record) override { return ShowFileDialog(false, record); }
    int ShowSaveDialog(OpenFileRecord& record) override { return ShowFileDialog(true, record); }
    std::uint32_t TickCount() override { return GetTickCount(); }
    void ShowMessage(const Text& text, unsigned style, const Text& title) override {
        ShowMessageBox(owner_, text, style, title);
    }
    Text AppTitle() override { return kAppTitle; }
    std::uintptr_t AppInstance() override {
        return reinterpret_cast<std::uintptr_t>(GetModuleHandleW(nullptr));
    }
    std::string ToAnsi(TextView text) override { return win32::ToAnsi(text); }
    Text FromAnsi(std::string_view bytes) override { return win32::FromAnsi(bytes); }

private:
    HWND owner_;
};

}  // namespace ulmora::win32
