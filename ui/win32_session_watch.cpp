#include "ui/win32_session_watch.h"

#include <wtsapi32.h>

#include <optional>

namespace ulmora::win32 {
namespace {

std::optional<SessionChange> ChangeOf(WPARAM code) {
    switch (code) {
        case WTS_SESSION_LOCK:
            return SessionChange::Lock;
        case WTS_SESSION_UNLOCK:
            return SessionChange::Unlock;
        case WTS_CONSOLE_DISCONNECT:
        case WTS_REMOTE_DISCONNECT:
            return SessionChange::Disconnect;
        case WTS_CONSOLE_CONNECT:
        case WTS_REMOTE_CONNECT:
            return SessionChange::Connect;
        default:
            return std::nullopt;  // logon, logoff, remote control: nothing for the lines
    }
}

}  // namespace

void SessionWatch::Begin() {
    registered_ = WTSRegisterSessionNotification(parts_.window, NOTIFY_FOR_THIS_SESSION) != FALSE;
}

void SessionWatch::End() {
    if (registered_) WTSUnRegisterSessionNotification(parts_.window);
    registered_ = false;
}

bool SessionWatch::OnMessage(UINT message, WPARAM wParam) {
    if (message != WM_WTSSESSION_CHANGE) return false;
    const std::optional<SessionChange> change = ChangeOf(wParam);
    if (!change || !parts_.hold) return true;
    const bool before = parts_.hold->Holding();
    parts_.hold->Session().Apply(*change);
    const bool holding = parts_.hold->Holding();
    if (holding == before) return true;
    if (holding) {
        // Beside the box only: the icon's tip says it too, and a balloon on the icon would outlive
        // the lock.
        if (parts_.sending()) parts_.notice(kSessionAwayNotice);
    } else {
        parts_.withdraw(kSessionAwayNotice);
        if (parts_.sending()) parts_.goOn();  // the line held goes at once
    }
    parts_.statusChanged();
    return true;
}

void SessionWatch::OnPowerBroadcast(WPARAM event) {
    // Every wake says PBT_APMRESUMEAUTOMATIC; one the person started says PBT_APMRESUMESUSPEND too.
    if (event == PBT_APMRESUMEAUTOMATIC && parts_.woke) parts_.woke();
}

}  // namespace ulmora::win32
