#include "ui/win32_hover_tip.h"

#include <commctrl.h>

#include <string>

namespace ulmora::win32 {

HWND AddHoverTip(HWND owner, HWND control, const Text& text) {
    if (owner == nullptr || control == nullptr) return nullptr;
    // TTS_ALWAYSTIP: the text shows also while another program is in front, as it is while the
    // sending runs.
    const HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                     CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr,
                                     reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(owner, GWLP_HINSTANCE)), nullptr);
    if (tip == nullptr) return nullptr;
    std::wstring copy(text.begin(), text.end());  // the control keeps its own copy once added
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    // The whole control is the tool; the tooltip watches its mouse messages itself.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = owner;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = copy.data();
    if (!SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool))) {
        DestroyWindow(tip);
        return nullptr;
    }
    return tip;
}

}  // namespace ulmora::win32
