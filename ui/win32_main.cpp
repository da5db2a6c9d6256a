#include <windows.h>

#include <commctrl.h>

#include "ui/win32_main_window.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_STANDARD_CLASSES | ICC_BAR_CLASSES;  // the bar classes bring the tooltip
    InitCommonControlsEx(&controls);
    return ulmora::win32::RunSpeakForm(instance, showCommand);
}
