#include "ui/win32_hotkey_dialog.h"

#include <commctrl.h>

#include <cstdint>

#include "platform/win32_text.h"
#include "ui/res/resource.h"
#include "ui/win32_dialog_box.h"

namespace ulmora::win32 {
namespace {

struct DialogState : DialogHandlers {
    DialogState(const Hotkey& current, const std::function<HotkeyOnScreen::Choice(const Hotkey&)>& choose)
        : current(current), choose(choose) {}

    void Fill(HWND dialog) override {
        HWND control = GetDlgItem(dialog, IDC_HOTKEY);
        // A key alone or with Shift alone would be taken from every program's typing:
        // such a combination becomes the same key with Ctrl.
        SendMessageW(control, HKM_SETRULES, HKCOMB_NONE | HKCOMB_S, MAKELPARAM(HOTKEYF_CONTROL, 0));
        SendMessageW(control, HKM_SETHOTKEY, current.Value(), 0);
    }

    void Confirm(HWND dialog) override {
        HWND control = GetDlgItem(dialog, IDC_HOTKEY);
        const auto value = static_cast<std::uint32_t>(SendMessageW(control, HKM_GETHOTKEY, 0, 0) & 0xFFFF);
        const Hotkey chosen = HotkeyFromValue(value).value_or(Hotkey{});
        const HotkeyOnScreen::Choice choice = choose(chosen);
        if (choice.taken) {
            MessageBoxW(dialog, W(kHotkeyTakenInDialog), W(kProgramTitle), MB_OK | MB_ICONEXCLAMATION);
            SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
            return;
        }
        stored = choice.stored;
        EndDialog(dialog, IDOK);
    }

    Hotkey current;
    const std::function<HotkeyOnScreen::Choice(const Hotkey&)>& choose;
    bool stored = true;
};

}  // namespace

void EditHotkey(HINSTANCE instance, HWND owner, const Hotkey& current,
                const std::function<HotkeyOnScreen::Choice(const Hotkey&)>& choose) {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_HOTKEY_CLASS;
    InitCommonControlsEx(&controls);
    DialogState state(current, choose);
    if (OpenDialog(instance, IDD_HOTKEY, owner, state, L"开始/停止热键") != IDOK) return;
    if (!state.stored)
        MessageBoxW(owner, L"开始/停止热键已更改，但无法保存：下次启动时仍是原来的热键。", W(kProgramTitle),
                    MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace ulmora::win32
