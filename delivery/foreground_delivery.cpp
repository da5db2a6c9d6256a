#include "delivery/foreground_delivery.h"

namespace ulmora {

LineOutcome ForegroundDelivery::SendLine(const LineTarget& target, const Text& keys) {
    // Keys sent to a program running as administrator would vanish without a word: refused before
    // that window is even brought to the front.
    if (input_.TargetAboveProgram(target.window, target.title)) return LineOutcome::Refused;
    const bool inFront = target.window ? input_.AppActivateWindow(*target.window, target.title)
                                       : input_.AppActivate(target.title);
    if (!inFront) return LineOutcome::NotInFront;
    switch (input_.SendKeys(keys)) {
        case Typed::Nothing:
            return LineOutcome::NotStarted;
        case Typed::Broken:
            return LineOutcome::Cut;
        case Typed::Whole:
            break;
    }
    input_.SendKeys(u"{Enter}");
    return LineOutcome::Sent;
}

}  // namespace ulmora
