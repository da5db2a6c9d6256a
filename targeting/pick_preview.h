#pragma once
// While the magnifier is dragged, the window a release at the pointer would pick is framed on the
// screen, and a small tip beside the pointer names it: its text and whether it is a whole window or
// a control inside one. The preview only shows; what a release picks is decided by the picker alone.
#include <cstddef>
#include <cstdint>

#include "engine/text.h"
#include "targeting/window_picker.h"

namespace ulmora {

inline constexpr char16_t kPreviewNoTitle[] = u"（无标题）";
inline constexpr char16_t kPreviewWindow[] = u"窗口";
inline constexpr char16_t kPreviewControl[] = u"控件";
// Longer texts are cut, with an ellipsis, so the tip stays a line beside the pointer.
inline constexpr std::size_t kPreviewTextChars = 40;

// Screen rectangle in pixels; right and bottom lie just outside it, as the system's RECT has it.
struct ScreenRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    bool Empty() const { return right <= left || bottom <= top; }
    std::int32_t Width() const { return right - left; }
    std::int32_t Height() const { return bottom - top; }
    bool operator==(const ScreenRect&) const = default;
};

struct ScreenSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The part of `rect` inside `area`; empty when they do not meet.
ScreenRect Intersect(const ScreenRect& rect, const ScreenRect& area);

// Where the frame goes: over the window's rectangle, cut to the screen, so that the frame of a
// maximised or partly hidden window is still seen whole. Empty when nothing of the window is on it.
ScreenRect FrameRect(const ScreenRect& window, const ScreenRect& screen);

// Where the tip goes: `offset` right of and below the pointer; on the other side of the pointer
// where it would leave the pointer's monitor, and kept on that monitor.
ScreenRect TipRect(PickerPoint pointer, ScreenSize tip, ScreenSize offset, const ScreenRect& monitor);

// The tip's text: kind, a full-width colon, then the window text on one line (control characters
// become spaces, a long text is cut), or "（无标题）" when there is none.
Text PreviewCaption(const Text& windowText, bool control);

// What the preview needs from the system and what it draws with. The Win32 main window provides it;
// tests use a fake.
class PickPreviewPlatform {
public:
    virtual ~PickPreviewPlatform() = default;
    // The window a release at this point would pick (WindowFromPoint); 0 for none.
    virtual std::uintptr_t WindowAt(PickerPoint point) = 0;
    // Its rectangle on the screen; empty when it cannot be read (a window gone meanwhile).
    virtual ScreenRect WindowRect(std::uintptr_t window) = 0;
    // True for a child window inside another window, false for a top-level window.
    virtual bool IsControl(std::uintptr_t window) = 0;
    // Its text as the user sees it, also for another program's control; read so that a program that
    // does not answer cannot hold up the drag (then empty).
    virtual Text PreviewText(std::uintptr_t window) = 0;
    // The whole screen (all monitors), and the monitor that holds a point.
    virtual ScreenRect Screen() = 0;
    virtual ScreenRect MonitorAt(PickerPoint point) = 0;
    // The size the tip needs to show this text.
    virtual ScreenSize TipSize(const Text& caption) = 0;
    virtual ScreenSize TipOffset() = 0;
    virtual void ShowFrame(const ScreenRect& rect) = 0;
    virtual void HideFrame() = 0;
    virtual void ShowTip(const Text& caption, const ScreenRect& rect) = 0;
    virtual void HideTip() = 0;
};

class PickPreview {
public:
    explicit PickPreview(PickPreviewPlatform& platform) : platform_(platform) {}

    // At the press and at every move of the drag: frame and name the window under the pointer.
    void Follow(PickerPoint pointer);
    // The drag is over (release, lost capture, the window closing): nothing stays on the screen.
    void End();

private:
    PickPreviewPlatform& platform_;
    std::uintptr_t window_ = 0;  // the window the caption was read for
    Text caption_;
    bool frameShown_ = false;
    ScreenRect frame_;
    bool tipShown_ = false;
};

}  // namespace ulmora
