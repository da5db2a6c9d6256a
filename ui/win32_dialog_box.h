#pragma once
// What the program's dialogs share: their template in the font the main window uses, and their
// place over the main window.
#include <windows.h>

#include <cstdint>
#include <vector>

namespace ulmora::win32 {

// The dialog's template from the resources, in the system's message font; as written when that
// cannot be had. Empty when the resource is missing.
std::vector<std::uint8_t> DialogTemplateInMessageFont(HINSTANCE instance, int id);

// Over the middle of the owner, inside the work area of the owner's monitor.
void CentreOnOwner(HWND dialog);

}  // namespace ulmora::win32
