#include "app/win32_tray_icon.h"

#include <shellapi.h>

#include <algorithm>

#include "platform/win32_text.h"

namespace ulmora::win32 {
namespace {

constexpr UINT kIconId = 1;

void CopyText(wchar_t* to, std::size_t room, const Text& text) {
    const std::size_t n = std::min(text.size(), room - 1);
    std::copy_n(reinterpret_cast<const wchar_t*>(text.data()), n, to);
    to[n] = L'\0';
}

}  // namespace

void TrayIconOnScreen::Attach(HWND window, HINSTANCE instance, int stoppedIcon, int sendingIcon, TrayActions actions) {
    window_ = window;
    instance_ = instance;
    imageIds_[0] = stoppedIcon;
    imageIds_[1] = sendingIcon;
    actions_ = std::move(actions);
}

void TrayIconOnScreen::Show(const TrayStatus& status) {
    // Names of the system's own: another program cannot take them for something else.
    callbackMessage_ = RegisterWindowMessageW(L"Ulmora.NotifyIcon");
    taskbarCreated_ = RegisterWindowMessageW(L"TaskbarCreated");
    // Explorer runs below a program started as administrator; its word that the taskbar is back
    // must still arrive. Nothing else is let through.
    if (taskbarCreated_) ChangeWindowMessageFilterEx(window_, taskbarCreated_, MSGFLT_ALLOW, nullptr);
    for (int i = 0; i < 2; ++i)
        images_[i] = static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(imageIds_[i]), IMAGE_ICON,
                                                   GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    icon_.Show(status);
}

void TrayIconOnScreen::AutomaticStop(const Text& notice) {
    WindowSight sight;
    sight.hidden = !IsWindowVisible(window_);
    sight.minimized = IsIconic(window_) != FALSE;
    icon_.AutomaticStop(notice, sight);
}

NOTIFYICONDATAW TrayIconOnScreen::Data() const {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = window_;
    data.uID = kIconId;
    return data;
}

bool TrayIconOnScreen::Add(bool sendingImage, const Text& tip) {
    if (!callbackMessage_) return false;
    NOTIFYICONDATAW data = Data();
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP;
    data.uCallbackMessage = callbackMessage_;
    data.hIcon = images_[sendingImage ? 1 : 0];
    CopyText(data.szTip, std::size(data.szTip), tip);
    if (!Shell_NotifyIconW(NIM_ADD, &data)) {
        // The shell may still have it (a second word that the taskbar is back): change it instead.
        if (!Shell_NotifyIconW(NIM_MODIFY, &data)) return false;
    }
    // A notification area that is a window of its own (Wine's, where there is no taskbar) comes up
    // over the window that has just put its icon there. The window in use stays the top one, so
    // that closing one of its dialogs gives the front back to it, not to that area.
    if (GetForegroundWindow() == window_)
        SetWindowPos(window_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    data.uVersion = NOTIFYICON_VERSION_4;
    version4_ = Shell_NotifyIconW(NIM_SETVERSION, &data) != FALSE;
    return true;
}

bool TrayIconOnScreen::Modify(bool sendingImage, const Text& tip) {
    NOTIFYICONDATAW data = Data();
    data.uFlags = NIF_ICON | NIF_TIP | NIF_SHOWTIP;
    data.hIcon = images_[sendingImage ? 1 : 0];
    CopyText(data.szTip, std::size(data.szTip), tip);
    return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

void TrayIconOnScreen::Balloon(const Text& text) {
    NOTIFYICONDATAW data = Data();
    data.uFlags = NIF_INFO;
    CopyText(data.szInfo, std::size(data.szInfo), text);
    CopyText(data.szInfoTitle, std::size(data.szInfoTitle), kProgramTitle);
    data.dwInfoFlags = NIIF_INFO;
    Shell_NotifyIconW(NIM_MODIFY, &data);
}

void TrayIconOnScreen::Remove() {
    NOTIFYICONDATAW data = Data();
    Shell_NotifyIconW(NIM_DELETE, &data);
}

bool TrayIconOnScreen::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == 0) return false;
    if (message == taskbarCreated_) {
        icon_.AreaRecreated();
        return true;
    }
    if (message != callbackMessage_) return false;
    // Version 4: the event in the low word, the icon's place on the screen in wParam. Before it,
    // the mouse message itself, and the pointer is where the event happened.
    const UINT event = version4_ ? LOWORD(lParam) : static_cast<UINT>(lParam);
    POINT at{};
    if (version4_) {
        at.x = static_cast<short>(LOWORD(wParam));
        at.y = static_cast<short>(HIWORD(wParam));
    } else {
        GetCursorPos(&at);
    }
    switch (event) {
        case NIN_SELECT:
        case NIN_KEYSELECT:
        case NIN_BALLOONUSERCLICK:
            actions_.showWindow();
            break;
        case WM_LBUTTONUP:
            if (!version4_) actions_.showWindow();  // version 4 follows it with NIN_SELECT
            break;
        case WM_CONTEXTMENU:
            Menu(at);
            break;
        case WM_RBUTTONUP:
            if (!version4_) Menu(at);  // version 4 follows it with WM_CONTEXTMENU
            break;
        default:
            break;
    }
    return true;
}

void TrayIconOnScreen::Menu(POINT at) {
    HMENU menu = CreatePopupMenu();
    if (!menu) return;
    for (const TrayMenuItem& item : TrayMenuItems(actions_.check1Ticked(), IsWindowEnabled(window_) != FALSE)) {
        if (item.separatorBefore) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(menu, MF_STRING | (item.enabled ? 0 : MF_GRAYED), static_cast<UINT_PTR>(item.command),
                    W(item.text));
        if (item.isDefault) SetMenuDefaultItem(menu, static_cast<UINT>(item.command), FALSE);
    }
    // The menu of a notification icon closes when the person clicks elsewhere only while its window
    // is in front; the message after it lets the menu's loop end properly.
    SetForegroundWindow(window_);
    const UINT align = GetSystemMetrics(SM_MENUDROPALIGNMENT) ? TPM_RIGHTALIGN : TPM_LEFTALIGN;
    const UINT chosen = static_cast<UINT>(TrackPopupMenuEx(
        menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON | align, at.x, at.y, window_, nullptr));
    PostMessageW(window_, WM_NULL, 0, 0);
    DestroyMenu(menu);
    switch (static_cast<TrayCommand>(chosen)) {
        case TrayCommand::StartStop:
            actions_.startStop();
            break;
        case TrayCommand::SendLineNow:
            if (actions_.sendLineNow) actions_.sendLineNow();
            break;
        case TrayCommand::ShowWindow:
            actions_.showWindow();
            break;
        case TrayCommand::ShowRecord:
            if (actions_.showRecord) actions_.showRecord();
            break;
        case TrayCommand::Exit:
            actions_.exit();
            break;
        default:
            break;  // closed without a choice
    }
}

void BringWindowBack(HWND window) {
    if (IsIconic(window))
        ShowWindow(window, SW_RESTORE);  // shows a hidden one too
    else if (!IsWindowVisible(window))
        ShowWindow(window, SW_SHOW);
    // The dialog or message box it has open, if any, is what takes the input.
    HWND front = GetLastActivePopup(window);
    SetForegroundWindow(front ? front : window);
}

}  // namespace ulmora::win32
