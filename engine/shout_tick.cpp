#include "engine/shout_tick.h"

#include <cmath>

namespace ulmora {
namespace {

const Text kEnter = u"{Enter}";

// Activation first, then the line and Enter as two separate sends. Nothing is typed unless the
// picked window is really in front, and a line that did not go out whole gets no Enter, so a
// broken message is never submitted.
// False when nothing was typed: the target could not be brought to the front, or the line could
// not start (a clipboard another program holds).
bool SendLine(const ScanWindow& target, const ShoutState& state, int line, TickPlatform& platform) {
    if (!platform.AppActivate(*target.TargetTitle)) return false;
    const Typed typed = platform.SendKeys(state.Line(line));
    if (typed == Typed::Nothing) return false;
    if (typed == Typed::Whole) {
        platform.SendKeys(kEnter);
        platform.LineSent(line);
    }
    return true;
}

}  // namespace

int RandomPick(int lineCount, float r) {
    // Both factors are single precision; their product needs at most 48 bits of mantissa, so in
    // double it is exact and the floor sees the true value.
    const double product = static_cast<double>(static_cast<float>(lineCount)) * static_cast<double>(r);
    return static_cast<int>(std::floor(product)) + 1;
}

void Timer1_Timer(ShoutState& state, const ScanWindow& target, TickPlatform& platform) {
    // Before the first pick there is no target at all, and a lookup without a name would match any
    // window. An empty title (a pick of a window without text) names no window either: many
    // hidden and unrelated windows have none. Both count as a missing target.
    const bool found = target.TargetTitle.has_value() && !target.TargetTitle->empty() &&
                       platform.FindTopLevelWindow(*target.TargetTitle);
    if (!found) {
        platform.UntickCheck1();
        platform.DisableTimer1();
        platform.ReportAutomaticStop();
        return;
    }

    if (platform.OptionSelected(1)) {
        // Computed in int: at 32767 lines neither the position nor LineCount + 1 may wrap.
        const int next = state.SendPosition + 1;
        if (next == state.LineCount + 1) {
            state.SendPosition = 0;  // the empty tick that ends each round
        } else {
            const std::int16_t previous = state.SendPosition;
            state.SendPosition = static_cast<std::int16_t>(next);
            // A line that could not be typed because the target would not come to the front (or
            // the clipboard was not free) is tried again on the next tick instead of being skipped.
            if (!SendLine(target, state, next, platform)) state.SendPosition = previous;
        }
    }

    if (platform.OptionSelected(2)) {
        platform.Randomize();
        const float r = platform.Rnd();
        const int pick = RandomPick(state.LineCount, r);
        if (pick >= 1 && pick <= state.LineCount) SendLine(target, state, pick, platform);
    }

    if (platform.OptionSelected(3)) {
        if (state.LineCount >= 1) SendLine(target, state, 1, platform);
    }
}

}  // namespace ulmora
