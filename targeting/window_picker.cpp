#include "targeting/window_picker.h"

namespace ulmora {
namespace {

bool HighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool LowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

Text TitleOf(std::uintptr_t window, PickerPlatform& platform) {
    return PickedTitle(platform.WindowText(window), platform);
}

}  // namespace

Text PickedTitle(TextView text, PickerPlatform& platform) {
    text = text.substr(0, text.find(u'\0'));
    const std::optional<std::string> whole = platform.InCodePage(text);
    if (!whole) return Text(text);
    constexpr std::size_t kRoom = kTitleBufferSize - 1;
    if (whole->size() <= kRoom) return Text(text);
    // Too long for the buffer: as many whole characters as their bytes fit in it.
    std::size_t bytes = 0;
    std::size_t units = 0;
    while (units < text.size()) {
        const std::size_t width =
            HighSurrogate(text[units]) && units + 1 < text.size() && LowSurrogate(text[units + 1]) ? 2 : 1;
        const std::optional<std::string> one = platform.InCodePage(text.substr(units, width));
        const std::size_t size = one ? one->size() : 1;
        if (bytes + size > kRoom) break;
        bytes += size;
        units += width;
    }
    return Text(text.substr(0, units));
}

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
