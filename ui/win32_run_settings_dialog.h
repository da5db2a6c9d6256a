#pragma once
// "运行设置(&T)..." at the end of the window's system menu, and the modal dialog it opens: the
// limits and the pace of a run (engine/user_settings.h), filled from the settings in force and
// stored in the registry on 确定.
#include <windows.h>

#include <optional>

#include "engine/user_settings.h"

namespace ulmora::win32 {

// Adds a separator and the item after the items already in the window's system menu.
void AddRunSettingsItem(HWND window);

// For WM_SYSCOMMAND: whether the command is that item.
bool IsRunSettingsCommand(WPARAM command);

// Shows the dialog, modal to `owner`, with `current` in its fields. A field that is no whole
// number in its range is refused with a message and the dialog stays open. On 确定 the settings are
// returned, and stored when they changed; a failed write says so, and they are returned all the
// same. Nothing on 取消.
std::optional<RunSettings> EditRunSettings(HINSTANCE instance, HWND owner, const RunSettings& current);

}  // namespace ulmora::win32
