#include "ui/win32_form_controls.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "platform/win32_text.h"
#include "ui/window_description.h"

namespace ulmora::win32 {
namespace {

// The first control's number; the others follow in tab order.
constexpr int kFirstControlId = 100;

}  // namespace

// Per-monitor DPI functions exist from Windows 10 1607 on; older systems get the system DPI.
UINT DpiOf(HWND window) {
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (getDpiForWindow && window) return getDpiForWindow(window);
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

namespace {

RECT WindowRectForClient(int width, int height, UINT dpi) {
    RECT rect{0, 0, width, height};
    using AdjustForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    static const auto adjustForDpi = reinterpret_cast<AdjustForDpiFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi")));
    if (adjustForDpi)
        adjustForDpi(&rect, kSpeakFormStyle, FALSE, 0, dpi);
    else
        AdjustWindowRectEx(&rect, kSpeakFormStyle, FALSE, 0);
    return rect;
}

// The wrapped usage text: breaks at spaces, and before or after any character outside ASCII, so
// that Chinese text wraps between any two characters while "->" and "(秒)" stay whole where they can.
std::vector<std::wstring> WrapLines(HDC dc, const std::wstring& text, int width) {
    std::vector<std::wstring> tokens;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t j = i + 1;
        const bool ascii = text[i] < 0x80 && text[i] != L' ';
        if (ascii)
            while (j < text.size() && text[j] < 0x80 && text[j] != L' ') ++j;
        tokens.push_back(text.substr(i, j - i));
        i = j;
    }
    auto widthOf = [dc](const std::wstring& s) {
        SIZE size{};
        GetTextExtentPoint32W(dc, s.c_str(), static_cast<int>(s.size()), &size);
        return size.cx;
    };
    std::vector<std::wstring> lines(1);
    for (const std::wstring& token : tokens) {
        if (!lines.back().empty() && widthOf(lines.back() + token) > width) {
            if (token == L" ") continue;  // a space at a break is not carried over
            lines.emplace_back();
        }
        if (widthOf(token) > width) {
            for (wchar_t c : token) {  // a word wider than the line is cut where it must be
                if (!lines.back().empty() && widthOf(lines.back() + c) > width) lines.emplace_back();
                lines.back() += c;
            }
        } else {
            lines.back() += token;
        }
    }
    return lines;
}

}  // namespace

FormControls::~FormControls() {
    if (uiFont_) DeleteObject(uiFont_);
    if (usageFont_) DeleteObject(usageFont_);
}

HWND FormControls::Control(std::string_view name) const {
    const auto found = controls_.find(name);
    return found == controls_.end() ? nullptr : found->second;
}

bool RegisterFormClass(HINSTANCE instance, const wchar_t* className, WNDPROC procedure, int iconId, FormIcons& icons) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = className;
    icons.large = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(iconId), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
    icons.small = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(iconId), IMAGE_ICON,
                                                GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    windowClass.hIcon = icons.large;
    windowClass.hIconSm = icons.small;
    return RegisterClassExW(&windowClass) != 0;
}

bool FormControls::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) const {
    if (message == WM_CTLCOLORSTATIC) {
        SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
        result = reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
        return true;
    }
    if (message == WM_DRAWITEM) {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (item->hwndItem != Control("Label3")) return false;
        DrawUsageText(*item);
        result = TRUE;
        return true;
    }
    return false;
}

bool FormControls::Create(HINSTANCE instance, HWND window, const wchar_t* pictureClass, void* pictureData) {
    const WindowDescription& form = SpeakForm();
    // Creation in tab order gives the keyboard order; frames are then moved to the bottom so
    // they never cover the controls drawn inside them.
    std::vector<const ControlDescription*> byTab;
    for (const ControlDescription& control : form.controls)
        if (control.kind != ControlKind::Timer) byTab.push_back(&control);
    std::sort(byTab.begin(), byTab.end(),
              [](const ControlDescription* a, const ControlDescription* b) { return a->tabIndex < b->tabIndex; });

    int id = kFirstControlId;
    for (const ControlDescription* control : byTab) {
        const wchar_t* windowClass = WC_STATICW;
        DWORD style = WS_CHILD | WS_VISIBLE;
        DWORD exStyle = 0;
        switch (control->kind) {
            case ControlKind::Frame:
                windowClass = WC_BUTTONW;
                style |= BS_GROUPBOX;
                break;
            case ControlKind::Label:
                style |= SS_NOPREFIX | (control->name == "Label3" ? SS_OWNERDRAW : SS_LEFT);
                break;
            case ControlKind::PictureBox:
                windowClass = pictureClass;
                exStyle = WS_EX_CLIENTEDGE;
                break;
            case ControlKind::CommandButton:
                windowClass = WC_BUTTONW;
                style |= BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP;
                break;
            case ControlKind::OptionButton:
                windowClass = WC_BUTTONW;
                // The group is one tab stop, at its selected button; the button control moves the stop
                // along when the selection changes.
                style |= BS_AUTORADIOBUTTON | (control->name == "Option1" ? WS_GROUP | WS_TABSTOP : 0);
                break;
            case ControlKind::TextBox:
                windowClass = WC_EDITW;
                style |= ES_AUTOHSCROLL | ES_LEFT | WS_TABSTOP | WS_GROUP;
                exStyle = WS_EX_CLIENTEDGE;
                break;
            case ControlKind::CheckBox:
                windowClass = WC_BUTTONW;
                style |= BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP;
                break;
            case ControlKind::ListBox:
                windowClass = WC_LISTBOXW;
                // Several lines can be selected for removal; the window hears of the Delete key.
                style |= LBS_NOINTEGRALHEIGHT | LBS_NOTIFY | LBS_EXTENDEDSEL | LBS_WANTKEYBOARDINPUT | WS_VSCROLL |
                         WS_TABSTOP | WS_GROUP;
                exStyle = WS_EX_CLIENTEDGE;
                break;
            case ControlKind::Timer:
                break;
        }
        // The first control after the option buttons ends their group.
        if (control->name == "Label1") style |= WS_GROUP;
        HWND child = CreateWindowExW(exStyle, windowClass, W(control->text), style, 0, 0, 0, 0, window,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(id++)), instance, pictureData);
        if (!child) return false;
        controls_[control->name] = child;
        if (control->kind == ControlKind::PictureBox) SetWindowLongPtrW(child, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pictureData));
    }
    for (const ControlDescription* control : byTab)
        if (control->kind == ControlKind::Frame)
            SetWindowPos(Control(control->name), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SendMessageW(Control("Option1"), BM_SETCHECK, BST_CHECKED, 0);
    return true;
}

void FormControls::Layout(HWND window, UINT dpi) {
    const WindowDescription& form = SpeakForm();
    const int dpiInt = static_cast<int>(dpi);

    // The system's message font comes at the system DPI; the window may sit on a monitor with
    // another one.
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    metrics.lfMessageFont.lfHeight = MulDiv(metrics.lfMessageFont.lfHeight, dpiInt, static_cast<int>(DpiOf(nullptr)));
    HFONT uiFont = CreateFontIndirectW(&metrics.lfMessageFont);
    HFONT usageFont = CreateFontW(-MulDiv(kUsageFontPoints10, dpiInt, 720), 0, 0, 0, kUsageFontWeight, FALSE, FALSE,
                                  FALSE, kUsageFontCharset, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                  DEFAULT_PITCH | FF_DONTCARE, W(kUsageFontFace));

    for (const ControlDescription& control : form.controls) {
        HWND child = Control(control.name);
        if (!child) continue;
        const TwipsRect rect = ClientRectTwips(control);
        const int left = TwipsToPixels(rect.left, dpiInt), top = TwipsToPixels(rect.top, dpiInt);
        const int right = TwipsToPixels(rect.left + rect.width, dpiInt);
        const int bottom = TwipsToPixels(rect.top + rect.height, dpiInt);
        SetWindowPos(child, nullptr, left, top, right - left, bottom - top, SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(control.name == "Label3" ? usageFont : uiFont), FALSE);
    }
    if (uiFont_) DeleteObject(uiFont_);
    if (usageFont_) DeleteObject(usageFont_);
    uiFont_ = uiFont;
    usageFont_ = usageFont;

    const RECT frame = WindowRectForClient(TwipsToPixels(form.clientWidth, dpiInt),
                                           TwipsToPixels(form.clientHeight, dpiInt), dpi);
    SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(window, nullptr, TRUE);
}

void FormControls::DrawUsageText(const DRAWITEMSTRUCT& item) const {
    HDC dc = item.hDC;
    const RECT box = item.rcItem;
    FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
    HGDIOBJ oldFont = SelectObject(dc, usageFont_);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kUsageTextColour);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const std::wstring text(W(WindowText(item.hwndItem)));
    const std::vector<std::wstring> lines = WrapLines(dc, text, box.right - box.left);
    // Lines are a character cell apart; a stand-in face with taller cells than the Song face is
    // squeezed (down to one em) so that the whole text stays inside the box.
    int pitch = metrics.tmHeight;
    const int room = (box.bottom - box.top) / static_cast<int>(lines.size());
    if (pitch > room) pitch = room > metrics.tmHeight - metrics.tmInternalLeading ? room : metrics.tmHeight - metrics.tmInternalLeading;
    int y = box.top;
    for (const std::wstring& line : lines) {
        RECT lineBox{box.left, y, box.right, box.bottom};
        DrawTextW(dc, line.c_str(), static_cast<int>(line.size()), &lineBox, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
        y += pitch;
    }
    SelectObject(dc, oldFont);
}

void CentreOnPointerScreen(HWND window) {
    RECT frame{};
    GetWindowRect(window, &frame);
    POINT cursor{};
    GetCursorPos(&cursor);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromPoint(cursor, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& work = monitor.rcWork;
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    SetWindowPos(window, nullptr, work.left + (work.right - work.left - width) / 2,
                 work.top + (work.bottom - work.top - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace ulmora::win32
