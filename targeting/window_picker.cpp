#include "targeting/window_picker.h"

namespace ulmora {
namespace {

// The title is what a 260-byte buffer holds before its first NUL, whatever the system hands back.
Text TitleOf(std::uintptr_t window, PickerPlatform& platform) {
    std::string bytes = platform.WindowTextAnsi(window);
    bytes = bytes.substr(0, bytes.find('\0'));
    if (bytes.size() > kTitleBufferSize - 1) bytes.resize(kTitleBufferSize - 1);
    return platform.DecodeAnsi(bytes);
}

}  // namespace

void Picture1_MouseDown(PickerPlatform& platform) {
    platform.SetPointerShape(kSizeAllPointer);
    platform.SetPicture1Image(kNoPicture);
    platform.BeginMouseCapture();
}

void Picture1_MouseUp(ScanWindow& target, PickerPlatform& platform) {
    platform.SetPointerShape(kDefaultPointer);
    platform.SetPicture1Image(platform.Picture2Image());
    platform.EndMouseCapture();

    const PickerPoint point = platform.CursorPosition();
    target.TargetWindow = platform.WindowAt(point);
    target.TargetTitle = TitleOf(target.TargetWindow, platform);

    const std::uintptr_t top = platform.TopLevelOf(target.TargetWindow);
    // Among several windows with one title, the lines go to this one.
    target.PickedWindow = top;
    std::optional<ControlPlace> place;
    if (top != target.TargetWindow) place = platform.PlaceIn(top, target.TargetWindow);
    if (place) {
        target.TopLevelTitle = TitleOf(top, platform);
        target.TargetControl = std::move(*place);
    } else {
        // The window itself (or a control whose place could not be told: its window is the target).
        target.TopLevelTitle = top != target.TargetWindow ? TitleOf(top, platform) : *target.TargetTitle;
        target.TargetControl.clear();
    }

    // Stored before the box opens: a tick while it is open already sends to the new target.
    const Text& named = platform.PostsInBackground() ? *target.TopLevelTitle : *target.TargetTitle;
    platform.ShowMessage(kPickConfirmation + named, kMessageBoxOk, kProgramTitle);
}

}  // namespace ulmora
