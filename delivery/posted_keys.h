#pragma once
// Windows that 后台发送 cannot type into. A program built on Chromium (the browsers, and Electron
// programs such as the new QQ and Discord) draws its text boxes itself inside one window and takes
// its keys from the system's keyboard input, not from key messages in its queue: a posted WM_CHAR or
// WM_KEYDOWN is read and dropped, so every line would count as sent and nothing would arrive. Such a
// window is known by its class. The deliveries that bring the target forward type into it as into
// any other window.
#include "engine/line_port.h"
#include "engine/text.h"
#include "targeting/control_place.h"
#include "targeting/window_finder.h"

namespace ulmora {

// A window class of Chromium's own (Chrome_WidgetWin_0, Chrome_WidgetWin_1,
// Chrome_RenderWidgetHostHWND); letters in either case, as the system compares class names.
bool TakesNoPostedKeys(TextView windowClass);

// Would a line posted to the target go to such a window: the top-level window or the control it
// goes to, or with `allWindows` those of any window of the round? False when no window holds the
// control now (the tick then stops the sending as for any target that is gone).
bool PostsReachNoKeys(TitledWindows& windows, WindowTree& tree, const LineTarget& target, const ControlPlace& place,
                      bool allWindows);

}  // namespace ulmora
