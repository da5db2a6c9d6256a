#include "delivery/win32_foreground_sending.h"

#include <utility>

#include "delivery/click_guard.h"
#include "delivery/win32_click_guard.h"
#include "delivery/win32_windows.h"

namespace ulmora::win32 {

void ForegroundSending::Attach(HWND window, UINT_PTR pieceTimer, UINT stepMessage, LineTyping::Ended ended,
                               Choice choice) {
    typing_.Attach(window, pieceTimer, stepMessage, std::move(ended));
    choice_ = std::move(choice);
}

bool ForegroundSending::FindTopLevelWindow(const Text& title) { return FindTopLevelWindowAnsi(title); }

std::vector<WindowId> ForegroundSending::VisibleWindowsTitled(const Text& title) {
    return win32::VisibleWindowsTitled(title);
}

bool ForegroundSending::TargetAboveProgram(std::optional<WindowId> window, const Text& title) {
    return level_.Above(window, title);
}

bool ForegroundSending::MayActivate() const { return !typing_.Active() && !ButtonHeldInProgram(ReadPointerState()); }

bool ForegroundSending::AppActivate(const Text& title) { return MayActivate() && ActivateWindowByTitle(title); }

std::vector<WindowSeen> ForegroundSending::VisibleTopLevelWindows() { return win32::VisibleTopLevelWindows(); }

bool ForegroundSending::AppActivateWindow(WindowId window, const LineTarget& target) {
    return MayActivate() && ActivateWindow(window, target.title, target.titleContains);
}

Typed ForegroundSending::SendKeys(const Text& keys) {
    return typing_.Type(keys, choice_.delivery ? choice_.delivery() : kDefaultDelivery,
                        choice_.keyDelayMs ? choice_.keyDelayMs() : 0);
}

}  // namespace ulmora::win32
