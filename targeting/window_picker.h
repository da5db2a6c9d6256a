#pragma once
// Picking the target: press on the magnifier (Picture1), drag, release over any window. The
// release records the window under the pointer and its text in ScanWindow and confirms it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/shout_state.h"

namespace ulmora {

// Main window pointer shapes, numbered as the window's pointer setting numbers them.
inline constexpr int kDefaultPointer = 0;
inline constexpr int kSizeAllPointer = 5;  // four-headed arrow, shown while dragging

// An image held by a picture box; kNoPicture blanks the box.
using PictureHandle = std::uintptr_t;
inline constexpr PictureHandle kNoPicture = 0;

// Screen position in pixels, as the system's point structure holds it.
struct PickerPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// A title in the ANSI code page is held to what a buffer of this many bytes holds: at most 259
// bytes of it, whole characters only. A title with a character outside the code page ("🎮开黑群")
// is kept exactly, as the system has it, so that the lookup by title finds that very window.
inline constexpr std::size_t kTitleBufferSize = 260;

// Message box style with an OK button and no icon.
inline constexpr unsigned kMessageBoxOk = 0;

inline constexpr char16_t kPickConfirmation[] = u"获取成功,目标窗口是:";

// What the picker needs from the window and the system, in the order the handlers use it. The
// Win32 main window provides it; tests use a recording fake. The names are not the system's own
// (GetCursorPos, WindowFromPoint, GetWindowTextW), so that they do not hide those functions inside
// the class that implements them.
class PickerPlatform {
public:
    virtual ~PickerPlatform() = default;
    // The main window's pointer shape: kDefaultPointer or kSizeAllPointer.
    virtual void SetPointerShape(int shape) = 0;
    virtual void SetPicture1Image(PictureHandle image) = 0;
    virtual PictureHandle Picture2Image() = 0;
    // Sends every mouse event to Picture1 until the capture ends, wherever the pointer is.
    virtual void BeginMouseCapture() = 0;
    virtual void EndMouseCapture() = 0;
    // GetCursorPos: the pointer in screen coordinates.
    virtual PickerPoint CursorPosition() = 0;
    // WindowFromPoint: the window the system reports there, child controls included; 0 for none.
    virtual std::uintptr_t WindowAt(PickerPoint point) = 0;
    // GetWindowTextW: the window's whole text as the system reads it for a pick. Empty for window 0,
    // a window without text and another program's child control.
    virtual Text WindowText(std::uintptr_t window) = 0;
    // The text in the ANSI code page, or nothing when a character of it has no place there (it
    // would come back as another one).
    virtual std::optional<std::string> InCodePage(TextView text) = 0;
    // Modal, OK button; returns when the user closes it. Same shape as the controller's, so one
    // window can serve both.
    virtual void ShowMessage(const Text& text, unsigned style, const Text& title) = 0;
    // The top-level window that holds the window (the window itself when it is one, 0 for 0).
    virtual std::uintptr_t TopLevelOf(std::uintptr_t window) = 0;
    // The place of the control in that top-level window; no value when it cannot be told.
    virtual std::optional<ControlPlace> PlaceIn(std::uintptr_t top, std::uintptr_t control) = 0;
    // 后台发送 is the delivery chosen: the confirmation names the top-level window, where it posts.
    virtual bool PostsInBackground() = 0;
};

// The title a pick keeps of a window's text: the text before its first NUL; in the code page, at
// most kTitleBufferSize - 1 bytes of it in whole characters; with any character outside it, all
// of it as it is.
Text PickedTitle(TextView text, PickerPlatform& platform);

// Mouse press on Picture1, any button: the drag starts.
void Picture1_MouseDown(PickerPlatform& platform);

// Mouse release after that press, wherever the pointer is: replaces the target and confirms it.
// Over a control, its top-level window's title and the control's place are kept too, whatever the
// delivery, so that 后台发送 chosen later posts there.
// The top-level window under the pointer is the picked window: among several with the title the
// lines go to it.
void Picture1_MouseUp(ScanWindow& target, PickerPlatform& platform);

}  // namespace ulmora
