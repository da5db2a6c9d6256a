#pragma once
// Speak_Form's controls, built from the window description: created in tab order, placed and given
// their fonts for the window's DPI, and the usage text drawn the way the description asks.
#include <windows.h>

#include <map>
#include <string_view>

namespace ulmora::win32 {

// Fixed border, no maximise button. No WS_CLIPCHILDREN: the frames are transparent inside and
// need the window's background painted under them.
inline constexpr DWORD kSpeakFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// The window's DPI (per monitor where the system tells it; the system's DPI before Windows 10 1607).
UINT DpiOf(HWND window);

// Opens the window centred on the screen that holds the pointer.
void CentreOnPointerScreen(HWND window);

// The window class of Speak_Form, with the program's icon in both sizes (kept in `icons` for the
// window's title bar and taskbar button).
struct FormIcons {
    HICON large = nullptr;
    HICON small = nullptr;
};
bool RegisterFormClass(HINSTANCE instance, const wchar_t* className, WNDPROC procedure, int iconId, FormIcons& icons);

class FormControls {
public:
    FormControls() = default;
    ~FormControls();
    FormControls(const FormControls&) = delete;
    FormControls& operator=(const FormControls&) = delete;

    // Creates every control of the description as a child of the window, in tab order, with
    // Option1 selected. Picture boxes are of the class pictureClass and carry pictureData as their
    // user data. False when a control could not be made.
    bool Create(HINSTANCE instance, HWND window, const wchar_t* pictureClass, void* pictureData);
    // The control of that name in the description; null for none.
    HWND Control(std::string_view name) const;
    // Places and sizes the controls, their fonts and the window's client area for the DPI.
    void Layout(HWND window, UINT dpi);
    // The window's messages that draw its controls (the labels' background, Label3's usage text):
    // true when handled, with `result`.
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) const;

private:
    // Label3, the usage text, is drawn by its owner: wrapped and squeezed to fit its box.
    void DrawUsageText(const DRAWITEMSTRUCT& item) const;

    std::map<std::string_view, HWND> controls_;
    HFONT uiFont_ = nullptr;
    HFONT usageFont_ = nullptr;
};

}  // namespace ulmora::win32
