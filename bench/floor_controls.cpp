// The second floor for the startup benchmark: a window with the same controls as Ulmora's main
// window, from the same description table, in the same classes and styles, with the same two fonts
// and the same common-controls manifest, and nothing else: no pictures drawn, no state, no timer,
// no handlers. What Ulmora.exe needs beyond this is what the program itself adds.
#include <windows.h>

#include <commctrl.h>

#include "ui/window_description.h"

namespace {

// Builds one top-level window from a table of controls and runs it until it is closed. Startup
// registers the two window classes, measures the screen, converts the table's twips to pixels and
// creates the children while their parent is still hidden. The window is shown only after that,
// and the message loop takes over. The resolution read once at the start scales the frame, the
// usage font and every child, so they keep their proportions.
const wchar_t* W(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Both registered classes use this procedure. The posted quit makes GetMessageW return 0,
    // which ends the loop in wWinMain.
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    using ulmora::ControlKind;
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_STANDARD_CLASSES;
    InitCommonControlsEx(&controls);

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Proc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = L"FloorControls";
    RegisterClassW(&windowClass);
    // RegisterClassW copies the structure, so it can be reused: only the name and background
    // differ for the second class.
    windowClass.lpszClassName = L"FloorPicture";
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    RegisterClassW(&windowClass);

    const ulmora::WindowDescription& form = ulmora::SpeakForm();
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // The table gives the client area, so AdjustWindowRect grows this rectangle by the borders and
    // caption. Its left and top turn negative, which is why the window's size is taken as a
    // difference of edges.
    RECT frame{0, 0, ulmora::TwipsToPixels(form.clientWidth, dpi), ulmora::TwipsToPixels(form.clientHeight, dpi)};
    const DWORD frameStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    AdjustWindowRect(&frame, frameStyle, FALSE);
    HWND window = CreateWindowW(L"FloorControls", L"Floor controls", frameStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                                frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);

    NONCLIENTMETRICSW metrics{};
    // The size must be set before the call, which uses it to tell which layout of the structure it
    // is given.
    metrics.cbSize = sizeof(metrics);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    HFONT uiFont = CreateFontIndirectW(&metrics.lfMessageFont);
    // The size is in tenths of a point, hence 720 for 72 points to the inch: 90 at 96 dpi gives 12
    // pixels. The minus sign asks for character height rather than cell height.
    HFONT usageFont = CreateFontW(-MulDiv(ulmora::kUsageFontPoints10, dpi, 720), 0, 0, 0, ulmora::kUsageFontWeight,
                                  FALSE, FALSE, FALSE, ulmora::kUsageFontCharset, OUT_DEFAULT_PRECIS,
                                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                                  W(ulmora::kUsageFontFace));

    for (const ulmora::ControlDescription& control : form.controls) {
        const wchar_t* cls = WC_STATICW;
        DWORD style = WS_CHILD | WS_VISIBLE;
        DWORD exStyle = 0;
        switch (control.kind) {
            // This continues the for loop, not the switch, so a timer gets no window.
            case ControlKind::Timer: continue;
            case ControlKind::Frame: cls = WC_BUTTONW; style |= BS_GROUPBOX; break;
            case ControlKind::Label: style |= SS_NOPREFIX | SS_LEFT; break;
            case ControlKind::PictureBox: cls = L"FloorPicture"; exStyle = WS_EX_CLIENTEDGE; break;
            case ControlKind::CommandButton: cls = WC_BUTTONW; style |= BS_PUSHBUTTON | WS_TABSTOP; break;
            case ControlKind::OptionButton: cls = WC_BUTTONW; style |= BS_AUTORADIOBUTTON; break;
            case ControlKind::TextBox: cls = WC_EDITW; style |= ES_AUTOHSCROLL | WS_TABSTOP; exStyle = WS_EX_CLIENTEDGE; break;
            case ControlKind::CheckBox: cls = WC_BUTTONW; style |= BS_AUTOCHECKBOX | WS_TABSTOP; break;
            case ControlKind::ListBox:
                cls = WC_LISTBOXW;
                style |= LBS_NOINTEGRALHEIGHT | LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP;
                exStyle = WS_EX_CLIENTEDGE;
                break;
        }
        const ulmora::TwipsRect rect = ulmora::ClientRectTwips(control);
        const int left = ulmora::TwipsToPixels(rect.left, dpi), top = ulmora::TwipsToPixels(rect.top, dpi);
        // Width and height are differences of converted edges, not converted lengths, so controls
        // that share an edge in twips share it in pixels whatever the rounding.
        HWND child = CreateWindowExW(exStyle, cls, W(control.text), style, left, top,
                                     ulmora::TwipsToPixels(rect.left + rect.width, dpi) - left,
                                     ulmora::TwipsToPixels(rect.top + rect.height, dpi) - top, window, nullptr,
                                     instance, nullptr);
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(control.name == "Label3" ? usageFont : uiFont), FALSE);
    }

    ShowWindow(window, show);
    UpdateWindow(window);
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // A message handled here, such as Tab moving the focus, must not be dispatched again.
        if (!IsDialogMessageW(window, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    // WM_SETFONT leaves ownership with the caller, so the fonts must outlive the controls and are
    // deleted only after the loop.
    DeleteObject(uiFont);
    DeleteObject(usageFont);
    return 0;
}
