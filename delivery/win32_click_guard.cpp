#include "delivery/win32_click_guard.h"

#include <windows.h>

#include <initializer_list>

namespace ulmora::win32 {

PointerState ReadPointerState() {
    PointerState pointer;
    // The physical buttons: whichever one the user has made the primary, none may be held.
    for (const int button : {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON, VK_XBUTTON1, VK_XBUTTON2})
        if (GetAsyncKeyState(button) & 0x8000) pointer.buttonDown = true;
    DWORD frontProcess = 0;
    if (const HWND front = GetForegroundWindow()) GetWindowThreadProcessId(front, &frontProcess);
    pointer.programInFront = frontProcess == GetCurrentProcessId();
    // GetCapture answers for this thread's windows only.
    pointer.programHasCapture = GetCapture() != nullptr;
    // Read after the buttons: a release that comes in between is then in the queue already.
    pointer.buttonMessageWaiting = (HIWORD(GetQueueStatus(QS_MOUSEBUTTON)) & QS_MOUSEBUTTON) != 0;
    return pointer;
}

}  // namespace ulmora::win32
