#include "platform/win32_dialog.h"

#include "platform/win32_guarded.h"

namespace ulmora::win32 {
namespace {

INT_PTR Handle(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        reinterpret_cast<DialogHandlers*>(lParam)->Fill(dialog);
        CentreOnOwner(dialog);
        return TRUE;  // the system puts the focus on the first control
    }
    if (message != WM_COMMAND) return FALSE;
    auto* handlers = reinterpret_cast<DialogHandlers*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (!handlers) return FALSE;
    if (handlers->Command(dialog, LOWORD(wParam), HIWORD(wParam))) return TRUE;
    if (HIWORD(wParam) != BN_CLICKED) return FALSE;
    if (LOWORD(wParam) == IDOK) {
        handlers->Confirm(dialog);
        return TRUE;
    }
    if (LOWORD(wParam) == IDCANCEL) {  // also Esc and the close box
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    INT_PTR handled = TRUE;  // stays so when a handler throws: the dialog has said what went wrong
    Guarded(dialog, [&] { handled = Handle(dialog, message, wParam, lParam); });
    return handled;
}

}  // namespace

INT_PTR RunModalDialog(HINSTANCE instance, std::span<const std::uint8_t> dialogTemplate, HWND owner,
                       DialogHandlers& handlers) {
    if (dialogTemplate.empty()) return -1;
    return DialogBoxIndirectParamW(instance, reinterpret_cast<LPCDLGTEMPLATEW>(dialogTemplate.data()), owner,
                                   DialogProc, reinterpret_cast<LPARAM>(&handlers));
}

void CentreOnOwner(HWND dialog) {
    HWND owner = GetWindow(dialog, GW_OWNER);
    RECT box{}, around{};
    GetWindowRect(dialog, &box);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(owner ? owner : dialog, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& work = monitor.rcWork;
    if (!owner || !GetWindowRect(owner, &around)) around = work;
    const int width = box.right - box.left, height = box.bottom - box.top;
    int left = around.left + (around.right - around.left - width) / 2;
    int top = around.top + (around.bottom - around.top - height) / 2;
    if (left + width > work.right) left = work.right - width;
    if (top + height > work.bottom) top = work.bottom - height;
    if (left < work.left) left = work.left;
    if (top < work.top) top = work.top;
    SetWindowPos(dialog, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace ulmora::win32
