#pragma once
// The 目标窗口 dialog, filled and read without Win32: the target's title typed or taken from a list
// of the other programs' windows, and whether the title need only contain it (TitleContains).
#include <optional>
#include <span>
#include <vector>

#include "targeting/target_choice.h"
#include "engine/shout_state.h"
#include "engine/text.h"
#include "engine/user_settings.h"

namespace ulmora {

inline constexpr char16_t kNoTargetTitle[] = u"请输入目标窗口的标题，或在列表里选一个窗口。";
inline constexpr char16_t kStopBeforeTargetChange[] = u"请先停止自动喊话，再更改目标窗口。";

// The rows of the list (each a window's title and its program's file name) for the windows the
// system lists, topmost first: every visible one with a title that is not one of Ulmora's own.
std::vector<WindowSeen> TargetRows(std::span<const WindowSeen> topmostFirst);

// What 确定 chose: the title, the window picked in the list (none when the title was typed, or no
// longer names the row's window) and the contains rule.
struct TargetChoice {
    Text title;
    std::optional<WindowId> picked;
    bool titleContains = false;

    friend bool operator==(const TargetChoice&, const TargetChoice&) = default;
};

struct TargetEntry {
    std::optional<TargetChoice> choice;
    Text problem;  // when there is no choice: what to tell the user
};

// 确定 with the edit's text, the row selected in the list (if any) and the check box. An edit with
// nothing but spaces in it names no window: refused with kNoTargetTitle.
TargetEntry ReadTargetForm(const Text& edit, const WindowSeen* selected, bool titleContains);

// The choice made the target: its title (that of a top-level window, for every delivery), the
// picked window (0 when none) and TitleContains in the run settings.
void TakeTargetChoice(const TargetChoice& choice, ScanWindow& target, RunSettings& settings);

}  // namespace ulmora
