#pragma once
// The Win32 side of LoadTxt_Click: the file dialog, reading the file, List1 and the wait cursor.
// The main window's click handler is
//     ulmora::win32::Win32LoadPlatform p(hwnd, list);
//     ulmora::LoadTxt_Click(state, p);
#include <windows.h>

#include <commdlg.h>

#include <vector>

#include "content/load_txt.h"
#include "engine/text.h"
#include "content/win32_file_dialog.h"

namespace ulmora::win32 {

// The whole file, opened by its UTF-16 path, or why it could not be read.
FileBytes ReadWholeFile(const Text& path);

// Appends the items at the end of the list box with its redrawing held off, then redraws it once.
void AppendToListBox(HWND list, const std::vector<Text>& items);

class Win32LoadPlatform : public LoadPlatform {
public:
    // Message boxes are modal to owner; the lines go to the list box list1.
    Win32LoadPlatform(HWND owner, HWND list1) : owner_(owner), list1_(list1) {}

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
    void AppendToList1(const std::vector<Text>& items) override { AppendToListBox(list1_, items); }
    void BeginWaitCursor() override { previousCursor_ = SetCursor(LoadCursorW(nullptr, IDC_WAIT)); }
    void EndWaitCursor() override { SetCursor(previousCursor_); }

private:
    HWND owner_;
    HWND list1_;
    HCURSOR previousCursor_ = nullptr;
};

}  // namespace ulmora::win32
