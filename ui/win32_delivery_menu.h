#pragma once
// The choice of delivery in the window's system menu (the title-bar icon menu, Alt+Space): a
// heading and four radio items after the system's own items. The window's layout stays as it is.
#include <windows.h>

#include "engine/delivery_choice.h"

namespace ulmora::win32 {

class DeliveryMenu {
public:
    // Reads the stored choice and adds the items to the window's system menu.
    void Attach(HWND window);
    // For WM_SYSCOMMAND: true when the command was one of the items; the choice is then changed
    // and stored.
    bool OnSysCommand(HWND window, WPARAM command);
    Delivery Choice() const { return choice_; }
    // Shows another choice (an opened 方案's); the caller stores it.
    void Set(HWND window, Delivery delivery);

private:
    void ShowChoice(HWND window) const;

    Delivery choice_ = kDefaultDelivery;
};

}  // namespace ulmora::win32
