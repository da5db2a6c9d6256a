#include "targeting/pick_preview.h"

#include <algorithm>

namespace ulmora {

ScreenRect Intersect(const ScreenRect& rect, const ScreenRect& area) {
    const ScreenRect cut{std::max(rect.left, area.left), std::max(rect.top, area.top),
                         std::min(rect.right, area.right), std::min(rect.bottom, area.bottom)};
    return cut.Empty() ? ScreenRect{} : cut;
}

ScreenRect FrameRect(const ScreenRect& window, const ScreenRect& screen) { return Intersect(window, screen); }

ScreenRect TipRect(PickerPoint pointer, ScreenSize tip, ScreenSize offset, const ScreenRect& monitor) {
    std::int32_t left = pointer.x + offset.width;
    std::int32_t top = pointer.y + offset.height;
    // Past the right or bottom edge the tip goes left of or above the pointer, clear of it.
    if (left + tip.width > monitor.right) left = pointer.x - offset.width / 2 - tip.width;
    if (top + tip.height > monitor.bottom) top = pointer.y - offset.height / 2 - tip.height;
    // A tip wider than the room on either side still stays on the monitor.
    left = std::max(monitor.left, std::min(left, monitor.right - tip.width));
    top = std::max(monitor.top, std::min(top, monitor.bottom - tip.height));
    return {left, top, left + tip.width, top + tip.height};
}

Text PreviewCaption(const Text& windowText, bool control) {
    Text shown;
    for (char16_t c : windowText) {
        if (shown.size() == kPreviewTextChars) {
            // A surrogate pair is never cut in half.
            if (shown.back() >= 0xD800 && shown.back() <= 0xDBFF) shown.pop_back();
            shown += u'…';
            break;
        }
        shown += (c < 0x20 || c == 0x7F) ? u' ' : c;
    }
    if (shown.find_first_not_of(u' ') == Text::npos) shown = kPreviewNoTitle;
    return Text(control ? kPreviewControl : kPreviewWindow) + u"：" + shown;
}

void PickPreview::Follow(PickerPoint pointer) {
    const std::uintptr_t window = platform_.WindowAt(pointer);
    if (window == 0) {
        // Nothing there to frame or name: a release would pick no window.
        End();
        return;
    }
    // The text is read once per window: reading another program's control takes a message to it.
    if (window != window_ || caption_.empty()) {
        window_ = window;
        caption_ = PreviewCaption(platform_.PreviewText(window), platform_.IsControl(window));
    }

    const ScreenRect frame = FrameRect(platform_.WindowRect(window), platform_.Screen());
    if (frame.Empty()) {
        if (frameShown_) platform_.HideFrame();
        frameShown_ = false;
    } else if (!frameShown_ || frame != frame_) {
        platform_.ShowFrame(frame);
        frameShown_ = true;
        frame_ = frame;
    }

    const ScreenRect tip =
        TipRect(pointer, platform_.TipSize(caption_), platform_.TipOffset(), platform_.MonitorAt(pointer));
    platform_.ShowTip(caption_, tip);
    tipShown_ = true;
}

void PickPreview::End() {
    if (frameShown_) platform_.HideFrame();
    if (tipShown_) platform_.HideTip();
    frameShown_ = tipShown_ = false;
    window_ = 0;
    caption_.clear();
}

}  // namespace ulmora
