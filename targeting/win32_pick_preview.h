#pragma once
// The pick preview on the screen: a frame around the window under the pointer and a tip beside the
// pointer naming it, while the magnifier is dragged. Both are popups that the mouse passes through:
// WindowFromPoint never reports them, so the pick sees the screen as if they were not there.
#include <windows.h>

#include "targeting/pick_preview.h"

namespace ulmora::win32 {

class PickPreviewOnScreen final : private PickPreviewPlatform {
public:
    PickPreviewOnScreen() : preview_(*this) {}
    ~PickPreviewOnScreen() override;
    PickPreviewOnScreen(const PickPreviewOnScreen&) = delete;
    PickPreviewOnScreen& operator=(const PickPreviewOnScreen&) = delete;

    // Readies the two popups' classes; the popups themselves, owned by `owner`, exist only from the
    // first Follow of a drag to its End. Without them the drag works as before, only without its
    // preview.
    bool Create(HINSTANCE instance, HWND owner);
    // Sizes of the frame, the tip's text and its distance from the pointer follow the window's DPI.
    void SetDpi(UINT dpi);
    // Frames and names the window under the pointer now.
    void Follow();
    // Hides both; nothing of the preview stays on the screen.
    void End();

private:
    static LRESULT CALLBACK OverlayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void PaintFrame(HDC dc, const RECT& all) const;
    void PaintTip(HWND window, HDC dc, const RECT& all) const;
    int Scaled(int pixelsAt96) const { return MulDiv(pixelsAt96, static_cast<int>(dpi_), 96); }
    bool MakeWindows();
    void DropWindows();

    // PickPreviewPlatform
    std::uintptr_t WindowAt(PickerPoint point) override;
    ScreenRect WindowRect(std::uintptr_t window) override;
    bool IsControl(std::uintptr_t window) override;
    Text PreviewText(std::uintptr_t window) override;
    ScreenRect Screen() override;
    ScreenRect MonitorAt(PickerPoint point) override;
    ScreenSize TipSize(const Text& caption) override;
    ScreenSize TipOffset() override;
    void ShowFrame(const ScreenRect& rect) override;
    void HideFrame() override;
    void ShowTip(const Text& caption, const ScreenRect& rect) override;
    void HideTip() override;

    PickPreview preview_;
    HINSTANCE instance_ = nullptr;
    HWND owner_ = nullptr;
    HWND frame_ = nullptr;
    HWND tip_ = nullptr;
    HFONT font_ = nullptr;
    UINT dpi_ = 96;
    SIZE frameSize_{};  // the size the frame's region was cut for
};

}  // namespace ulmora::win32
