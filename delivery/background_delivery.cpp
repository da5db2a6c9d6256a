#include "delivery/background_delivery.h"

#include <algorithm>

namespace ulmora {

std::optional<WindowId> BackgroundDelivery::ControlIn(WindowId top) {
    return FindByPlace(input_.Tree(), top, place_ ? place_() : ControlPlace{});
}

namespace {

// Among windows with one title the picked one comes first, the others keep their order.
void PickedFirst(std::vector<WindowId>& windows, std::optional<WindowId> picked) {
    if (!picked) return;
    const auto found = std::find(windows.begin(), windows.end(), *picked);
    if (found != windows.end()) std::rotate(windows.begin(), found, found + 1);
}

}  // namespace

std::optional<WindowId> BackgroundDelivery::PickedControl(const LineTarget& target) {
    if (!target.picked || !input_.TopLevelTitled(*target.picked, target.title)) return std::nullopt;
    return ControlIn(*target.picked);
}

bool BackgroundDelivery::TargetExists(const LineTarget& target) {
    if (PickedControl(target)) return true;
    for (WindowId top : input_.TopLevelWindowsTitled(target.title, true))
        if (ControlIn(top)) return true;
    return false;
}

std::vector<WindowId> BackgroundDelivery::WindowsTitled(const LineTarget& target) {
    std::vector<WindowId> windows;
    for (WindowId top : input_.TopLevelWindowsTitled(target.title, false))
        if (ControlIn(top)) windows.push_back(top);
    PickedFirst(windows, target.picked);
    return windows;
}

LineOutcome BackgroundDelivery::SendLine(const LineTarget& target, const Text& keys) {
    // The line before is still being posted: this one would mix into it. Nothing is posted; the
    // sequential mode tries its line again on the next tick.
    if (input_.LinePosting()) return LineOutcome::NotInFront;
    std::vector<WindowId> tops;
    if (target.window) {
        // A window of a round closed since, or retitled: no window the user picked.
        if (input_.StillTitled(*target.window, target.title)) tops.push_back(*target.window);
    } else if (const std::optional<WindowId> control = PickedControl(target)) {
        if (input_.AboveProgram(*target.picked)) return LineOutcome::Refused;
        return input_.PostLine(*control, keys);
    } else {
        tops = input_.TopLevelWindowsTitled(target.title, true);
        PickedFirst(tops, target.picked);
    }
    for (WindowId top : tops) {
        const std::optional<WindowId> control = ControlIn(top);
        if (!control) continue;
        if (input_.AboveProgram(top)) return LineOutcome::Refused;
        return input_.PostLine(*control, keys);
    }
    // Gone since the tick looked: nothing was posted; the next tick stops the sending.
    return LineOutcome::NotInFront;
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

ScanWindow TickTargetFor(const ScanWindow& picked, Delivery delivery) {
    if (delivery != Delivery::Background || !picked.TopLevelTitle) return picked;
    ScanWindow target = picked;
    target.TargetTitle = picked.TopLevelTitle;
    return target;
}

std::vector<KeyAction> LineActionsWithEnter(const Text& keys) {
    std::vector<KeyAction> actions = KeyActionsFor(keys);
    actions.push_back(KeyAction::Key(NamedKey::Enter));
    return actions;
}

}  // namespace ulmora
