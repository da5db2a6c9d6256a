#include "ui/win32_hotkey_dialog.h"

#include <commctrl.h>

#include <cstdint>
#include <exception>
#include <new>
#include <vector>

#include "ui/res/resource.h"
#include "ui/win32_dialog_box.h"

namespace ulmora::win32 {
namespace {

const wchar_t kProgramTitle[] = L"Ulmora";

struct DialogState {
    Hotkey current;
    const std::function<HotkeyOnScreen::Choice(const Hotkey&)>* choose;
    bool stored = true;
};

void Confirm(HWND dialog, DialogState& state) {
    HWND control = GetDlgItem(dialog, IDC_HOTKEY);
    const auto value = static_cast<std::uint32_t>(SendMessageW(control, HKM_GETHOTKEY, 0, 0) & 0xFFFF);
    const Hotkey chosen = HotkeyFromValue(value).value_or(Hotkey{});
    const HotkeyOnScreen::Choice choice = (*state.choose)(chosen);
    if (choice.taken) {
        MessageBoxW(dialog, reinterpret_cast<const wchar_t*>(kHotkeyTakenInDialog), kProgramTitle,
                    MB_OK | MB_ICONEXCLAMATION);
        SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
        return;
    }
    state.stored = choice.stored;
    EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // No exception may pass through the system's dialog code: the dialog stays open and says so.
    try {
        switch (message) {
            case WM_INITDIALOG: {
                SetWindowLongPtrW(dialog, DWLP_USER, lParam);
                const auto* state = reinterpret_cast<DialogState*>(lParam);
                HWND control = GetDlgItem(dialog, IDC_HOTKEY);
                // A key alone or with Shift alone would be taken from every program's typing:
                // such a combination becomes the same key with Ctrl.
                SendMessageW(control, HKM_SETRULES, HKCOMB_NONE | HKCOMB_S, MAKELPARAM(HOTKEYF_CONTROL, 0));
                SendMessageW(control, HKM_SETHOTKEY, state->current.Value(), 0);
                CentreOnOwner(dialog);
                return TRUE;  // the focus goes to the hotkey control
            }
            case WM_COMMAND: {
                auto* state = reinterpret_cast<DialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
                if (!state || HIWORD(wParam) != BN_CLICKED) break;
                if (LOWORD(wParam) == IDOK) {
                    Confirm(dialog, *state);
                    return TRUE;
                }
                if (LOWORD(wParam) == IDCANCEL) {  // also Esc and the close box
                    EndDialog(dialog, IDCANCEL);
                    return TRUE;
                }
                break;
            }
            default:
                break;
        }
    } catch (const std::bad_alloc&) {
        MessageBoxW(dialog, L"内存不足，操作未能完成。", kProgramTitle, MB_OK | MB_ICONEXCLAMATION);
        return TRUE;
    } catch (const std::exception&) {
        MessageBoxW(dialog, L"操作未能完成。", kProgramTitle, MB_OK | MB_ICONEXCLAMATION);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

void EditHotkey(HINSTANCE instance, HWND owner, const Hotkey& current,
                const std::function<HotkeyOnScreen::Choice(const Hotkey&)>& choose) {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_HOTKEY_CLASS;
    InitCommonControlsEx(&controls);
    const std::vector<std::uint8_t> dialog = DialogTemplateInMessageFont(instance, IDD_HOTKEY);
    DialogState state{current, &choose};
    const INT_PTR result =
        dialog.empty() ? -1
                       : DialogBoxIndirectParamW(instance, reinterpret_cast<LPCDLGTEMPLATEW>(dialog.data()), owner,
                                                 DialogProc, reinterpret_cast<LPARAM>(&state));
    if (result == -1) {
        MessageBoxW(owner, L"无法打开“开始/停止热键”对话框。", kProgramTitle, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (result == IDOK && !state.stored)
        MessageBoxW(owner, L"开始/停止热键已更改，但无法保存：下次启动时仍是原来的热键。", kProgramTitle,
                    MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace ulmora::win32
