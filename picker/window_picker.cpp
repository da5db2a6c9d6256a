#include "picker/window_picker.h"

namespace ulmora {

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

    // The title is what a 260-byte buffer holds before its first NUL, whatever the system hands
    // back.
    std::string bytes = platform.WindowTextAnsi(target.TargetWindow);
    bytes = bytes.substr(0, bytes.find('\0'));
    if (bytes.size() > kTitleBufferSize - 1) bytes.resize(kTitleBufferSize - 1);
    target.TargetTitle = platform.DecodeAnsi(bytes);

    // Stored before the box opens: a tick while it is open already sends to the new target.
    platform.ShowMessage(kPickConfirmation + *target.TargetTitle, kMessageBoxOk, kApplicationTitle);
}

}  // namespace ulmora
