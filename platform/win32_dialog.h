#pragma once
// What every modal dialog of the program does alike: the procedure around its own handlers, and
// its place over the owner.
#include <windows.h>

#include <cstdint>
#include <span>

namespace ulmora::win32 {

// A dialog's own part. The procedure keeps it in the dialog's DWLP_USER from WM_INITDIALOG on.
class DialogHandlers {
public:
    virtual ~DialogHandlers() = default;
    // WM_INITDIALOG: fills the controls. The dialog is then centred on its owner, and the focus
    // goes to its first control that takes it.
    virtual void Fill(HWND dialog) = 0;
    // 确定, also Enter: ends the dialog with IDOK, or keeps it open and says why.
    virtual void Confirm(HWND dialog) = 0;
    // A WM_COMMAND, before 确定 and 取消 are looked for (a list's notifications): true once handled.
    virtual bool Command(HWND, WORD /*id*/, WORD /*code*/) { return false; }
};

// The dialog of this template, modal over the owner, until 确定 ends it (IDOK) or 取消, Esc or
// the close box does (IDCANCEL); -1 when it could not open, also for an empty template. No
// exception passes through the system's dialog code: the dialog stays open and says so.
INT_PTR RunModalDialog(HINSTANCE instance, std::span<const std::uint8_t> dialogTemplate, HWND owner,
                       DialogHandlers& handlers);

// Over the middle of the owner, inside the work area of the owner's monitor.
void CentreOnOwner(HWND dialog);

}  // namespace ulmora::win32
