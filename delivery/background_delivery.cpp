#include "delivery/background_delivery.h"

namespace ulmora {

bool BackgroundDelivery::TargetExists(const LineTarget& target) { return finder_.Exists(target, Place()); }

std::vector<WindowId> BackgroundDelivery::WindowsTitled(const LineTarget& target) {
    return finder_.Round(target, Place());
}

LineOutcome BackgroundDelivery::SendLine(const LineTarget& target, const Text& keys) {
    // The line before is still being posted: this one would mix into it. Nothing is posted; the
    // sequential mode tries its line again on the next tick.
    if (input_.LinePosting()) return LineOutcome::NotInFront;
    const std::optional<FoundControl> found = finder_.For(target, Place());
    // Gone since the tick looked: nothing was posted; the next tick stops the sending.
    if (!found) return LineOutcome::NotInFront;
    if (input_.AboveProgram(found->top)) return LineOutcome::Refused;
    return input_.PostLine(found->control, keys);
}

LineOutcome OutcomeOf(BackgroundPosting::State state, bool anyPosted) {
    switch (state) {
    case BackgroundPosting::State::Refused:
        return LineOutcome::Refused;
    case BackgroundPosting::State::Stopped:
        return anyPosted ? LineOutcome::Cut : LineOutcome::NotInFront;
    case BackgroundPosting::State::Posting:  // the rest, its Enter included, follows
    case BackgroundPosting::State::Done:
        break;
    }
    return LineOutcome::Sent;
}

std::vector<KeyAction> LineActionsWithEnter(const Text& keys) {
    std::vector<KeyAction> actions = KeyActionsFor(keys);
    actions.push_back(KeyAction::Key(NamedKey::Enter));
    return actions;
}

}  // namespace ulmora
