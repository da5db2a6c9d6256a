#pragma once
// The Win32 side of LoadTxt_Click: the file dialog, reading the file, the wait cursor, and List1's
// batch of new items.
#include <windows.h>

#include <commdlg.h>

#include <span>

#include "content/load_txt.h"
#include "engine/text.h"
#include "content/win32_file_dialog.h"

namespace ulmora::win32 {

// The whole file, opened by its UTF-16 path, or why it could not be read.
FileBytes ReadWholeFile(const Text& path);

// Appends the items at the end of the list box with its redrawing held off, then redraws it once.
void AppendToListBox(HWND list, std::span<const Text> items);

class Win32LoadPlatform : public LoadPlatform {
public:
    // Message boxes are modal to owner.
    explicit Win32LoadPlatform(HWND owner) : owner_(owner) {}

    int ShowOpenDialog(OpenFileRecord& record) override { return ShowFileDialog(false, record); }
    int ShowSaveDialog(OpenFileRecord& record) override { return ShowFileDialog(true, record); }
    std::uint32_t DialogError() override { return CommDlgExtendedError(); }
    std::uint32_t TickCount() override { return GetTickCount(); }
    void ShowMessage(const Text& text, unsigned style, const Text& title) override {
        ShowMessageBox(owner_, text, style, title);
    }
    Text AppTitle() override { return kProgramTitle; }
    std::uintptr_t AppInstance() override {
        return reinterpret_cast<std::uintptr_t>(GetModuleHandleW(nullptr));
    }
    Text FromAnsi(std::string_view bytes) override { return win32::FromAnsi(bytes); }

    FileBytes ReadWholeFile(const Text& path) override { return win32::ReadWholeFile(path); }
    void BeginWaitCursor() override { previousCursor_ = SetCursor(LoadCursorW(nullptr, IDC_WAIT)); }
    void EndWaitCursor() override { SetCursor(previousCursor_); }

private:
    HWND owner_;
    HCURSOR previousCursor_ = nullptr;
};

}  // namespace ulmora::win32
