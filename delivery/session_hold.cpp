/*
 * Keeps lock and disconnect as separate flags, and holds a line before the inner sending hears of
 * it.
 */
#include "delivery/session_hold.h"

namespace ulmora {

bool SessionState::Apply(SessionChange change) {
    const bool before = Away();
    switch (change) {
        case SessionChange::Lock:
            locked_ = true;
            break;
        case SessionChange::Unlock:
            locked_ = false;
            break;
        case SessionChange::Disconnect:
            disconnected_ = true;
            break;
        case SessionChange::Connect:
            disconnected_ = false;
            break;
    }
    // Lock, then Disconnect: the second returns false, as Away() was true already; both must clear
    // before it changes back.
    return Away() != before;
}

LineOutcome SessionHold::SendLine(const LineTarget& target, const Text& keys) {
    if (Holding()) return LineOutcome::Waiting;
    return inner_.SendLine(target, keys);
}

}  // namespace ulmora
