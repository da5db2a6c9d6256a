#pragma once
// Speak_Form: the program's only window, built from the window description.
#include <windows.h>

namespace ulmora::win32 {

// Creates the window, runs Form_Load, shows it and dispatches events until it is closed.
int RunSpeakForm(HINSTANCE instance, int showCommand);

}  // namespace ulmora::win32
