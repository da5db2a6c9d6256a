#pragma once
// The program's one window, Speak_Form. The entry point starts it; ui/win32_main_window.cpp builds it
// from the window description and wires the program's parts into it.
#include <windows.h>

namespace ulmora::win32 {

// Creates the window, runs Form_Load, shows it and dispatches events until it is closed.
int RunSpeakForm(HINSTANCE instance, int showCommand);

}  // namespace ulmora::win32
