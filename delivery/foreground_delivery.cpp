#include "delivery/foreground_delivery.h"

namespace ulmora {
namespace {

// A target given by its exact title with no window picked is looked up by the system, as the
// title alone says nothing more.
bool TitleOnly(const LineTarget& target) { return !target.titleContains && !target.picked; }

}  // namespace

bool ForegroundDelivery::TargetExists(const LineTarget& target) {
    if (TitleOnly(target)) return input_.FindTopLevelWindow(target.title);
    // A hidden window with the exact title still counts, as it does for a title alone: the line
    // waits for it instead of the sending stopping.
    if (!target.titleContains && input_.FindTopLevelWindow(target.title)) return true;
    return ChooseWindow(input_.VisibleTopLevelWindows(), target).has_value();
}

std::vector<WindowId> ForegroundDelivery::WindowsTitled(const LineTarget& target) {
    if (TitleOnly(target)) return input_.VisibleWindowsTitled(target.title);
    return RoundWindows(input_.VisibleTopLevelWindows(), target);
}

std::optional<WindowId> ForegroundDelivery::ChooseFor(const LineTarget& target) {
    if (target.window || TitleOnly(target)) return target.window;
    return ChooseWindow(input_.VisibleTopLevelWindows(), target);
}

LineOutcome ForegroundDelivery::SendLine(const LineTarget& target, const Text& keys) {
    const std::optional<WindowId> window = ChooseFor(target);
    if (!window && !TitleOnly(target)) return LineOutcome::NotInFront;  // none matches now
    // Keys sent to a program running as administrator would vanish without a word: refused before
    // that window is even brought to the front.
    if (input_.TargetAboveProgram(window, target.title)) return LineOutcome::Refused;
    const bool inFront = window ? input_.AppActivateWindow(*window, target) : input_.AppActivate(target.title);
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
