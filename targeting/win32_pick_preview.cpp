#include "targeting/win32_pick_preview.h"

#include <algorithm>
#include <cwctype>
#include <exception>
#include <string>

#include "targeting/win32_picker.h"

namespace ulmora::win32 {
namespace {

const wchar_t kFrameClass[] = L"Ulmora.PickFrame";
const wchar_t kTipClass[] = L"Ulmora.PickTip";

// The frame: a red band with a thin white line inside it, seen on dark and light windows alike and
// on red ones too. Widths at 96 dpi.
constexpr COLORREF kFrameColour = RGB(230, 0, 0);
constexpr COLORREF kFrameInnerColour = RGB(255, 255, 255);
constexpr int kFrameBand = 3;
constexpr int kFrameInner = 1;
// The tip: right of and below the pointer, clear of the arrow; padding inside its border.
constexpr int kTipOffsetX = 16;
constexpr int kTipOffsetY = 20;
constexpr int kTipPaddingX = 5;
constexpr int kTipPaddingY = 3;
// Another program's control is asked for its text with a message; one that does not answer in this
// time shows no text instead of holding up the drag.
constexpr UINT kTextTimeoutMs = 200;
constexpr int kTextChars = 256;

// Popups that never take the focus, stay above other windows and that the mouse passes through:
// the system skips a window that is both layered and transparent when it looks for the window at a
// point, so the pick below them is unchanged.
constexpr DWORD kPopupExStyle = WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TOPMOST;

HWND Handle(std::uintptr_t window) { return reinterpret_cast<HWND>(window); }

std::wstring WindowTextOf(HWND window) {
    const int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(window, text.data(), length + 1);
    text.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
    return text;
}

// A password box keeps what it holds to itself: its text is never read for the tip.
bool IsPasswordBox(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    std::wstring lower(name);
    for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(c));
    return lower.find(L"edit") != std::wstring::npos && (GetWindowLongW(window, GWL_STYLE) & ES_PASSWORD) != 0;
}

}  // namespace

PickPreviewOnScreen::~PickPreviewOnScreen() {
    DropWindows();
    if (font_) DeleteObject(font_);
}

bool PickPreviewOnScreen::Create(HINSTANCE instance, HWND owner) {
    WNDCLASSEXW frameClass{};
    frameClass.cbSize = sizeof(frameClass);
    frameClass.lpfnWndProc = OverlayProc;
    frameClass.hInstance = instance;
    frameClass.lpszClassName = kFrameClass;
    WNDCLASSEXW tipClass = frameClass;
    tipClass.lpszClassName = kTipClass;
    if (!RegisterClassExW(&frameClass) || !RegisterClassExW(&tipClass)) return false;
    instance_ = instance;
    owner_ = owner;
    SetDpi(dpi_);
    return true;
}

bool PickPreviewOnScreen::MakeWindows() {
    if (frame_ && tip_) return true;
    if (!instance_) return false;
    if (!frame_)
        frame_ = CreateWindowExW(kPopupExStyle, kFrameClass, L"", WS_POPUP, 0, 0, 0, 0, owner_, nullptr, instance_, this);
    if (!tip_)
        tip_ = CreateWindowExW(kPopupExStyle, kTipClass, L"", WS_POPUP | WS_BORDER, 0, 0, 0, 0, owner_, nullptr,
                               instance_, this);
    if (!frame_ || !tip_) {
        DropWindows();
        return false;
    }
    // A layered window shows nothing until its attributes are set: fully opaque.
    SetLayeredWindowAttributes(frame_, 0, 255, LWA_ALPHA);
    SetLayeredWindowAttributes(tip_, 0, 255, LWA_ALPHA);
    frameSize_ = {};
    return true;
}

void PickPreviewOnScreen::DropWindows() {
    // Each clears its own handle as it goes (WM_NCDESTROY).
    if (frame_) DestroyWindow(frame_);
    if (tip_) DestroyWindow(tip_);
    frame_ = tip_ = nullptr;
}

void PickPreviewOnScreen::SetDpi(UINT dpi) {
    dpi_ = dpi ? dpi : 96;
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    HDC screen = GetDC(nullptr);
    const int systemDpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    metrics.lfStatusFont.lfHeight =
        MulDiv(metrics.lfStatusFont.lfHeight, static_cast<int>(dpi_), systemDpi > 0 ? systemDpi : 96);
    HFONT font = CreateFontIndirectW(&metrics.lfStatusFont);
    if (!font) return;
    if (font_) DeleteObject(font_);
    font_ = font;
    frameSize_ = {};  // the band's width changes: cut the region anew
}

void PickPreviewOnScreen::Follow() {
    if (!MakeWindows()) return;
    try {
        preview_.Follow(CursorPositionOnScreen());
    } catch (const std::exception&) {
        preview_.End();  // no preview is better than a stale one
    }
}

void PickPreviewOnScreen::End() {
    preview_.End();
    // The popups live only while a drag lasts: between drags nothing of the preview exists.
    DropWindows();
}

std::uintptr_t PickPreviewOnScreen::WindowAt(PickerPoint point) { return WindowFromScreenPoint(point); }

ScreenRect PickPreviewOnScreen::WindowRect(std::uintptr_t window) {
    RECT rect{};
    if (!GetWindowRect(Handle(window), &rect)) return {};
    return {rect.left, rect.top, rect.right, rect.bottom};
}

bool PickPreviewOnScreen::IsControl(std::uintptr_t window) {
    return (GetWindowLongW(Handle(window), GWL_STYLE) & WS_CHILD) != 0;
}

Text PickPreviewOnScreen::PreviewText(std::uintptr_t window) {
    HWND handle = Handle(window);
    if (IsPasswordBox(handle)) return {};
    DWORD process = 0;
    GetWindowThreadProcessId(handle, &process);
    std::wstring text;
    if (process == GetCurrentProcessId() || !IsControl(window)) {
        // This program's own windows answer at once; a top-level title is read from what the
        // system keeps, without a message.
        text = WindowTextOf(handle);
    } else {
        // GetWindowText reads nothing from another program's control: ask the control itself.
        wchar_t buffer[kTextChars] = {};
        DWORD_PTR copied = 0;
        if (SendMessageTimeoutW(handle, WM_GETTEXT, kTextChars, reinterpret_cast<LPARAM>(buffer),
                                SMTO_ABORTIFHUNG | SMTO_ERRORONEXIT, kTextTimeoutMs, &copied)) {
            buffer[kTextChars - 1] = L'\0';
            text = buffer;
        }
    }
    return Text(reinterpret_cast<const char16_t*>(text.data()), text.size());
}

ScreenRect PickPreviewOnScreen::Screen() {
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return {left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN), top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

ScreenRect PickPreviewOnScreen::MonitorAt(PickerPoint point) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (!GetMonitorInfoW(MonitorFromPoint(POINT{point.x, point.y}, MONITOR_DEFAULTTONEAREST), &monitor)) return Screen();
    const RECT& r = monitor.rcMonitor;
    return {r.left, r.top, r.right, r.bottom};
}

ScreenSize PickPreviewOnScreen::TipSize(const Text& caption) {
    HDC dc = GetDC(tip_);
    HGDIOBJ old = SelectObject(dc, font_);
    RECT text{};
    const auto* chars = reinterpret_cast<const wchar_t*>(caption.c_str());
    DrawTextW(dc, chars, static_cast<int>(caption.size()), &text, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(tip_, dc);
    const int border = 2 * GetSystemMetrics(SM_CXBORDER);
    return {text.right - text.left + 2 * Scaled(kTipPaddingX) + border,
            text.bottom - text.top + 2 * Scaled(kTipPaddingY) + border};
}

ScreenSize PickPreviewOnScreen::TipOffset() { return {Scaled(kTipOffsetX), Scaled(kTipOffsetY)}; }

void PickPreviewOnScreen::ShowFrame(const ScreenRect& rect) {
    const int width = rect.Width(), height = rect.Height();
    if (width != frameSize_.cx || height != frameSize_.cy) {
        // Only the band belongs to the window; inside it the screen shows through untouched.
        const int band = Scaled(kFrameBand) + std::max(1, Scaled(kFrameInner));
        HRGN outer = CreateRectRgn(0, 0, width, height);
        if (width > 2 * band && height > 2 * band) {
            HRGN inner = CreateRectRgn(band, band, width - band, height - band);
            CombineRgn(outer, outer, inner, RGN_DIFF);
            DeleteObject(inner);
        }
        SetWindowRgn(frame_, outer, TRUE);  // the window owns the region from here on
        frameSize_ = {width, height};
    }
    SetWindowPos(frame_, HWND_TOPMOST, rect.left, rect.top, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(frame_, nullptr, TRUE);
}

void PickPreviewOnScreen::HideFrame() {
    if (frame_) ShowWindow(frame_, SW_HIDE);
}

void PickPreviewOnScreen::ShowTip(const Text& caption, const ScreenRect& rect) {
    const std::wstring text(reinterpret_cast<const wchar_t*>(caption.c_str()), caption.size());
    if (WindowTextOf(tip_) != text) {
        SetWindowTextW(tip_, text.c_str());
        InvalidateRect(tip_, nullptr, TRUE);
    }
    // Above the frame, which is above everything else.
    SetWindowPos(tip_, HWND_TOPMOST, rect.left, rect.top, rect.Width(), rect.Height(), SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void PickPreviewOnScreen::HideTip() {
    if (tip_) ShowWindow(tip_, SW_HIDE);
}

void PickPreviewOnScreen::PaintFrame(HDC dc, const RECT& all) const {
    HBRUSH band = CreateSolidBrush(kFrameColour);
    FillRect(dc, &all, band);
    DeleteObject(band);
    const int outer = Scaled(kFrameBand);
    RECT line{all.left + outer, all.top + outer, all.right - outer, all.bottom - outer};
    HBRUSH inner = CreateSolidBrush(kFrameInnerColour);
    for (int i = 0; i < std::max(1, Scaled(kFrameInner)) && line.right > line.left; ++i) {
        FrameRect(dc, &line, inner);
        InflateRect(&line, -1, -1);
    }
    DeleteObject(inner);
}

void PickPreviewOnScreen::PaintTip(HWND window, HDC dc, const RECT& all) const {
    FillRect(dc, &all, GetSysColorBrush(COLOR_INFOBK));
    HGDIOBJ old = SelectObject(dc, font_);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
    const std::wstring text = WindowTextOf(window);
    RECT inside{all.left + Scaled(kTipPaddingX), all.top + Scaled(kTipPaddingY), all.right, all.bottom};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &inside, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
}

// The frame and the tip: shown, never clicked or activated, each painting itself.
LRESULT CALLBACK PickPreviewOnScreen::OverlayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE)
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    auto* self = reinterpret_cast<PickPreviewOnScreen*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
        case WM_NCHITTEST:
            return HTTRANSPARENT;
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        case WM_ERASEBKGND:
            return TRUE;
        case WM_PAINT: {
            PAINTSTRUCT paint{};
            HDC dc = BeginPaint(window, &paint);
            RECT all{};
            GetClientRect(window, &all);
            if (!self)
                FillRect(dc, &all, GetSysColorBrush(COLOR_INFOBK));
            else if (window == self->tip_)
                self->PaintTip(window, dc, all);
            else
                self->PaintFrame(dc, all);
            EndPaint(window, &paint);
            return 0;
        }
        case WM_NCDESTROY:
            if (self && self->frame_ == window) self->frame_ = nullptr;
            if (self && self->tip_ == window) self->tip_ = nullptr;
            break;
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace ulmora::win32
