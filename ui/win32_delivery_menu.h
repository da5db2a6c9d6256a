#pragma once
// The choice of delivery in the window's system menu (the title-bar icon menu, Alt+Space): a
// heading and four radio items after the system's own items. The window's layout stays as it is.
#include <windows.h>

#include "app/window_setup.h"

namespace ulmora::win32 {

class DeliveryMenu {
public:
    // Adds the items to the window's system menu, showing the window's choice.
    void Attach(HWND window, WindowSetup& setup);
    // For WM_SYSCOMMAND: true when the command was one of the items; the choice is then the
    // window's and stored as the default (a failed write says so, and the choice holds all the same).
    bool OnSysCommand(WPARAM command);
    // Marks the window's choice again (an opened 方案 brought another).
    void ShowChoice() const;

private:
    HWND window_ = nullptr;
    WindowSetup* setup_ = nullptr;
};

}  // namespace ulmora::win32
