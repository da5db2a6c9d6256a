#pragma once
// The data the sending works on: the loaded lines and where the sequential mode stands
// (ShoutState, owned by the main window), and the picked target (ScanWindow).
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/target_place.h"
#include "engine/text.h"

namespace ulmora {

// Which line a tick sends: the three option buttons Option1, Option2, Option3 (顺序模式, 随机模式,
// 单句模式).
enum class ShoutMode : std::uint8_t { Sequential, Random, Single };

// 16-bit counters: a line count above this cannot be held.
inline constexpr int kMaxLines = 32767;

struct ShoutState {
    // Element 0 is never used; the lines sit at 1..LineCount. No elements at all until the first
    // line arrives, then exactly LineCount + 1.
    std::vector<Text> ShoutLines;
    std::int16_t LineCount = 0;
    // The line the sequential mode sent last; 0 means the next sequential tick sends line 1.
    std::int16_t SendPosition = 0;
    bool ContentLoaded = false;

    // Appends one line at LineCount + 1. Returns false, changing nothing, when the 16-bit count is
    // full.
    bool AppendLine(Text line);
    // Line i for 1 <= i <= LineCount.
    const Text& Line(int i) const { return ShoutLines.at(static_cast<std::size_t>(i)); }
    bool Full() const { return LineCount >= kMaxLines; }
};

// Appends the lines after the last one, as many as the counters hold, and counts the content as
// loaded. The room is made first: when that fails (std::bad_alloc) nothing has changed.
void AppendLines(ShoutState& state, std::vector<Text> lines);

struct ScanWindow {
    // No value until the first pick, which differs from the empty title that a pick of a window
    // without text gives: only a picked title may be looked up.
    std::optional<Text> TargetTitle;
    // The handle the pick found; kept only to read that window's text.
    std::uintptr_t TargetWindow = 0;
    // Where 后台发送 posts: the title of the top-level window the pick was in and the picked
    // control's place in it (empty for the top-level window itself). No title before the first pick
    // or from a 方案 that does not keep one: then the picked title and the window itself.
    std::optional<Text> TopLevelTitle;
    ControlPlace TargetControl;
    // The top-level window the user picked (the one under the magnifier's release, or a row of the
    // 目标窗口 dialog): among windows with the title it gets the lines while it matches. 0 when only
    // the title is known, as after a restart or a 方案.
    std::uintptr_t PickedWindow = 0;
};

// Reset when the main window loads: only these two fields.
void ResetAtWindowLoad(ShoutState& state);

}  // namespace ulmora
