#pragma once
// "目标窗口(&W)..." in the window's system menu, and the modal dialog it opens: the target chosen
// by keyboard, by its title typed in or by a window of another program from a list, and whether
// the title need only contain the text (TitleContains, the window's own, stored as the default on 确定).
#include <windows.h>

#include "app/window_setup.h"
#include "engine/shout_state.h"
#include "ui/form_model.h"

namespace ulmora::win32 {

// Adds the item after the items already in the window's system menu.
void AddTargetItem(HWND window);

// For WM_SYSCOMMAND: whether the command is that item.
bool IsTargetCommand(WPARAM command);

// Shows the dialog, modal to `owner`, with the target's title in the edit and the window's
// TitleContains in the check box. An empty title is refused with a message and the dialog stays.
// On 确定 the target is replaced and the window takes the new TitleContains (stored when it changed;
// a failed write says so, and it holds all the same): true. False on 取消.
bool EditTarget(HINSTANCE instance, HWND owner, ScanWindow& target, WindowSetup& setup);

// The item chosen: the dialog for the window's target, which the views then show. While the
// sending runs its target stays as it is: the user is asked to stop it first.
void EditTargetOf(HINSTANCE instance, HWND owner, FormModel& model);

}  // namespace ulmora::win32
