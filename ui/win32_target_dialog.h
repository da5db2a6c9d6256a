#pragma once
// "目标窗口(&W)..." in the window's system menu, and the modal dialog it opens: the target chosen
// by keyboard, by its title typed in or by a window of another program from a list, and whether
// the title need only contain the text (TitleContains, stored in the registry on 确定).
#include <windows.h>

#include <optional>

#include "engine/shout_state.h"
#include "engine/user_settings.h"

namespace ulmora::win32 {

// Adds the item after the items already in the window's system menu.
void AddTargetItem(HWND window);

// For WM_SYSCOMMAND: whether the command is that item.
bool IsTargetCommand(WPARAM command);

// Shows the dialog, modal to `owner`, with the target's title in the edit and `current`'s
// TitleContains in the check box. An empty title is refused with a message and the dialog stays.
// On 确定 the target is replaced and the run settings with the new TitleContains returned (stored
// when it changed; a failed write says so, and they are returned all the same). Nothing on 取消.
std::optional<RunSettings> EditTarget(HINSTANCE instance, HWND owner, ScanWindow& target, const RunSettings& current);

}  // namespace ulmora::win32
