/*
 * Judges by class name alone whether posted keys would be lost, first for the window and control
 * the finder picks for the target, then, with allWindows, for each window of the round until one
 * matches.
 */
#include "delivery/posted_keys.h"

#include <algorithm>
#include <array>
#include <optional>

namespace ulmora {
namespace {

bool SameClass(TextView a, TextView b) {
    // With both ends given, names of different length are unequal, so a longer name that merely
    // starts with a known one does not match.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char16_t x, char16_t y) { return AsciiLower(x) == AsciiLower(y); });
}

bool ReachesNoKeys(WindowTree& tree, WindowId top, std::optional<WindowId> control) {
    // Without a control, the top-level window's class decides alone.
    return TakesNoPostedKeys(tree.ClassOf(top)) || (control && TakesNoPostedKeys(tree.ClassOf(*control)));
}

}  // namespace

bool TakesNoPostedKeys(TextView windowClass) {
    static constexpr std::array<TextView, 3> kChromiumClasses = {
        u"Chrome_WidgetWin_0", u"Chrome_WidgetWin_1", u"Chrome_RenderWidgetHostHWND"};
    return std::any_of(kChromiumClasses.begin(), kChromiumClasses.end(),
                       [&](TextView known) { return SameClass(windowClass, known); });
}

bool PostsReachNoKeys(TitledWindows& windows, WindowTree& tree, const LineTarget& target, const ControlPlace& place,
                      bool allWindows) {
    ControlFinder finder(windows, tree);
    if (const std::optional<FoundControl> found = finder.For(target, place))
        if (ReachesNoKeys(tree, found->top, found->control)) return true;
    // Reached also when the finder found nothing, so the round is still checked.
    if (!allWindows) return false;
    const std::vector<WindowId> round = finder.Round(target, place);
    return std::any_of(round.begin(), round.end(),
                       [&](WindowId top) { return ReachesNoKeys(tree, top, FindByPlace(tree, top, place)); });
}

}  // namespace ulmora
