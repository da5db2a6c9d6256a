#pragma once
// Runs a handler of a window's message so that no exception reaches the message loop: the program
// keeps running and says what went wrong, over the window it happened in.
#include <windows.h>

#include <exception>
#include <new>

#include "platform/win32_text.h"

namespace ulmora::win32 {

template <typename Handler>
void Guarded(HWND owner, Handler&& handler) {
    try {
        handler();
    } catch (const std::bad_alloc&) {
        MessageBoxW(owner, L"内存不足，操作未能完成。", W(kProgramTitle), MB_OK | MB_ICONEXCLAMATION);
    } catch (const std::exception&) {
        MessageBoxW(owner, L"操作未能完成。", W(kProgramTitle), MB_OK | MB_ICONEXCLAMATION);
    }
}

}  // namespace ulmora::win32
