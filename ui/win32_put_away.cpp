#include "ui/win32_put_away.h"

#include "app/window_ids.h"
#include "platform/win32_settings.h"
#include "platform/win32_text.h"
#include "ui/res/resource.h"
#include "ui/win32_hotkey_dialog.h"

namespace ulmora::win32 {
namespace {

using ids::kHotkeyCommand;
using ids::kMinimizeToTrayCommand;

}  // namespace

void PutAway::Attach(const PutAwayParts& parts) {
    parts_ = parts;
    HMENU menu = GetSystemMenu(parts_.window, FALSE);
    if (menu) {
        // K and H: letters none of the system's items or ours use.
        AppendMenuW(menu, MF_STRING, kHotkeyCommand, L"热键(&K)...");
        AppendMenuW(menu, MF_STRING, kMinimizeToTrayCommand, L"最小化时隐藏到通知区域(&H)");
    }
    icon_.Attach(parts_.window, parts_.instance, IDI_ULMORA, IDI_ULMORA_SENDING,
                 {parts_.check1Ticked, [this] { parts_.setCheck1(!parts_.check1Ticked()); }, parts_.sendLineNow,
                  [this] { BringBack(); }, parts_.showRecord,
                  [this] { SendMessageW(parts_.window, WM_CLOSE, 0, 0); }});
    hotkey_.Attach(parts_.window,
                   {parts_.state, [this] { StartAsClicked(); }, [this] { StopAsClicked(); }, parts_.notice,
                    [this](const Hotkey& hotkey) {
                        if (parts_.stopKey) parts_.stopKey->SetShortcut({hotkey.virtualKey, hotkey.Held()});
                    }});
}

void PutAway::Begin(bool trayStart) {
    begun_ = true;
    icon_.Show(parts_.status());
    if (trayStart && !icon_.Shown()) ShowWindow(parts_.window, SW_SHOWMINNOACTIVE);
    hotkey_.Begin();
}

bool PutAway::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    result = 0;
    if (!begun_) {
        if (message == WM_SYSCOMMAND && ((wParam & 0xFFF0) == kHotkeyCommand || (wParam & 0xFFF0) == kMinimizeToTrayCommand))
            return true;  // the items do nothing before the window is ready
        return false;
    }
    if (icon_.OnMessage(message, wParam, lParam)) return true;
    if (hotkey_.OnMessage(message, wParam, lParam, result)) return true;
    switch (message) {
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == kHotkeyCommand) {
                EditHotkey(parts_.instance, parts_.window, hotkey_.Current(),
                           [this](const Hotkey& hotkey) { return hotkey_.Choose(hotkey); });
                return true;
            }
            if ((wParam & 0xFFF0) == kMinimizeToTrayCommand) {
                ToggleMinimizeToTray();
                return true;
            }
            return false;
        case WM_INITMENUPOPUP:
            // The setting is the whole program's: another Ulmora may have changed it.
            if (HIWORD(lParam))
                CheckMenuItem(GetSystemMenu(parts_.window, FALSE), kMinimizeToTrayCommand,
                              MF_BYCOMMAND | (MinimizeToTray() ? MF_CHECKED : MF_UNCHECKED));
            return false;
        case WM_SIZE:
            // Every way of minimizing ends here: the button, the system menu, Win+Down, the taskbar.
            if (wParam == SIZE_MINIMIZED && HidesWhenMinimized(MinimizeToTray(), icon_.Shown()))
                ShowWindow(parts_.window, SW_HIDE);
            return false;
        default:
            return false;
    }
}

void PutAway::StatusChanged() {
    if (begun_) icon_.Update(parts_.status());
}

void PutAway::AutomaticStop(const Text& notice) {
    if (begun_) icon_.AutomaticStop(notice);
}

bool PutAway::StopKeyPress(WPARAM modifiers) {
    if (!begun_ || !IsHotkeyPress(hotkey_.Current(), kStopVirtualKey, static_cast<std::uint8_t>(modifiers))) return false;
    hotkey_.Pressed();
    return true;
}

void PutAway::End() {
    if (!begun_) return;
    hotkey_.End();
    icon_.End();
}

bool PutAway::MinimizeToTray() {
    if (unstoredMinimizeToTray_) return *unstoredMinimizeToTray_;
    RegistrySettingsStore store;
    return LoadMinimizeToTray(store);
}

void PutAway::ToggleMinimizeToTray() {
    const bool on = !MinimizeToTray();
    RegistrySettingsStore store;
    if (SaveMinimizeToTray(on, store) && LoadMinimizeToTray(store) == on) {
        unstoredMinimizeToTray_.reset();
    } else {
        unstoredMinimizeToTray_ = on;
        MessageBoxW(parts_.window, L"“最小化时隐藏到通知区域”已更改，但无法保存：下次启动时仍是原来的设置。",
                    W(kProgramTitle), MB_OK | MB_ICONEXCLAMATION);
    }
}

void PutAway::StartAsClicked() { parts_.setCheck1(true); }

void PutAway::StopAsClicked() {
    if (parts_.check1Ticked()) parts_.setCheck1(false);
}

}  // namespace ulmora::win32
