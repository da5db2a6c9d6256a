#pragma once
// The two picture boxes of the pick: Picture1, the magnifier the user drags onto another program's
// window, and Picture2, which holds its image. Pressing any button on Picture1 starts a pick; while
// it lasts the pointer is the four-headed arrow, Picture1 is blank and the preview follows the
// pointer; the release picks the window under it (Picture1_MouseUp).
#include <windows.h>

#include <functional>

#include "engine/shout_state.h"
#include "targeting/win32_pick_preview.h"
#include "targeting/window_picker.h"

namespace ulmora::win32 {

class MagnifierBoxes final : public PickerPlatform {
public:
    // What the window hears of a pick: it started, and it ended with a target picked.
    struct Events {
        std::function<void()> started;
        std::function<void()> picked;
        // 后台发送 is the delivery chosen.
        std::function<bool()> postsInBackground;
    };

    // The boxes' window class and the magnifier image (a bitmap resource of the program); false
    // when the class cannot be registered.
    bool Register(HINSTANCE instance, int imageResource);
    static const wchar_t* ClassName();
    // Once the boxes exist as children of the owner; Picture1 is the one that picks. Without the
    // preview a drag only shows no preview.
    void Attach(HINSTANCE instance, HWND owner, HWND picture1, ScanWindow& target, Events events);
    void SetDpi(UINT dpi);
    // The owner's WM_SETCURSOR: true when the drag's pointer was set over it.
    bool KeepDragPointer();
    // The owner is going away: the preview goes first.
    void End() { preview_.End(); }

private:
    static LRESULT CALLBACK BoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(HWND box, UINT message, WPARAM wParam, LPARAM lParam);
    void Paint(HWND box);

    // PickerPlatform
    void SetPointerShape(int shape) override;
    void SetPicture1Image(PictureHandle image) override;
    PictureHandle Picture2Image() override { return reinterpret_cast<PictureHandle>(magnifier_); }
    void BeginMouseCapture() override { SetCapture(picture1_); }
    void EndMouseCapture() override;
    PickerPoint CursorPosition() override;
    std::uintptr_t WindowAt(PickerPoint point) override;
    Text WindowText(std::uintptr_t window) override;
    std::optional<std::string> InCodePage(TextView text) override;
    void ShowMessage(const Text& text, unsigned style, const Text& title) override;
    std::uintptr_t TopLevelOf(std::uintptr_t window) override;
    std::optional<ControlPlace> PlaceIn(std::uintptr_t top, std::uintptr_t control) override;
    bool PostsInBackground() override { return events_.postsInBackground && events_.postsInBackground(); }

    HWND owner_ = nullptr;
    HWND picture1_ = nullptr;
    HBITMAP magnifier_ = nullptr;
    HBITMAP picture1Image_ = nullptr;
    ScanWindow* target_ = nullptr;
    Events events_;
    int pointerShape_ = kDefaultPointer;
    bool dragging_ = false;
    UINT dpi_ = 96;
    PickPreviewOnScreen preview_;
};

}  // namespace ulmora::win32
