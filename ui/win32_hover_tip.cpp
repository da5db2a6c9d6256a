#include "ui/win32_hover_tip.h"

#include <commctrl.h>

#include <string>

namespace ulmora::win32 {
namespace {

// Wide enough for the first line in one piece; a longer line wraps.
constexpr int kMaxWidthAt96 = 420;

TTTOOLINFOW ToolOf(HWND owner, HWND control, std::wstring& text) {
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.hwnd = owner;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = text.data();
    return tool;
}

}  // namespace

HWND AddHoverTip(HWND owner, HWND control, const Text& text) {
    if (owner == nullptr || control == nullptr) return nullptr;
    // TTS_ALWAYSTIP: the text shows also while another program is in front, as it is while the
    // sending runs.
    const HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                     CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr,
                                     reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(owner, GWLP_HINSTANCE)), nullptr);
    if (tip == nullptr) return nullptr;
    std::wstring copy(text.begin(), text.end());  // the control keeps its own copy once added
    TTTOOLINFOW tool = ToolOf(owner, control, copy);
    // The whole control is the tool; the tooltip watches its mouse messages itself.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    if (!SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool))) {
        DestroyWindow(tip);
        return nullptr;
    }
    // With a width set the tip breaks its text at CR LF.
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, MulDiv(kMaxWidthAt96, dpi > 0 ? dpi : 96, 96));
    return tip;
}

void SetHoverTipText(HWND tip, HWND owner, HWND control, const Text& text) {
    if (tip == nullptr) return;
    std::wstring copy(text.begin(), text.end());
    TTTOOLINFOW tool = ToolOf(owner, control, copy);
    SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

}  // namespace ulmora::win32
