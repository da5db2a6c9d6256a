#pragma once
// "定时(&D)..." in the window's system menu, and the modal dialog it opens: a time to start, a time
// to stop, 每天. The schedule is the window's own (and its 方案's); nothing is stored.
#include <windows.h>

#include "app/window_setup.h"
#include "ui/schedule_form.h"

namespace ulmora::win32 {

// Adds the item after the items already in the window's system menu.
void AddScheduleItem(HWND window);

// For WM_SYSCOMMAND: whether the command is that item.
bool IsScheduleCommand(WPARAM command);

// Shows the dialog, modal to `owner`, with the window's schedule and, in a box that is not ticked,
// the text `kept` holds from the last time. A ticked box without a time is refused with a message,
// the cursor back in it. On 确定 the window takes the schedule and `kept` the fields: true. False
// on 取消.
bool EditSchedule(HINSTANCE instance, HWND owner, WindowSetup& setup, ScheduleFields& kept);

}  // namespace ulmora::win32
