#include <windows.h>

#include <commctrl.h>

#include <cstdlib>

#include "app/main_window.h"

#if defined(__GLIBCXX__)
// GNU's C++ runtime answers an exception that nothing caught by printing its demangled type before it
// aborts. A window program has no console to print to, and the demangler is a twelfth of the
// program; every handler of the window catches what it can, and what still escapes ends the program
// just the same.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
#endif

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_STANDARD_CLASSES | ICC_BAR_CLASSES;  // the bar classes bring the tooltip
    InitCommonControlsEx(&controls);
    return ulmora::win32::RunSpeakForm(instance, showCommand);
}
