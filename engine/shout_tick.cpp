#include "engine/shout_tick.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace ulmora {
namespace {

// Hands the line to the sending. `target.window` names the one window of a round; without it the
// sending chooses the window (the picked one while it matches, else the one with the title that
// comes to the front). A target that runs above this program stops the sending. Whether any keys
// were typed: AnyKeysTyped of the outcome; nothing was when the target could not be brought to the
// front, the line could not start (a clipboard another program holds) or the line waits for the
// keyboard or its turn (Waiting).
LineOutcome SendLine(const LineTarget& target, const Text& keys, int line, ShoutRun& run, TickPlatform& platform) {
    run.LineGoing(keys);
    const LineOutcome outcome = platform.Sender().SendLine(target, keys);
    if (outcome == LineOutcome::Refused) {
        run.Stop();
        platform.UntickCheck1();
        platform.DisableTimer1();
        platform.ReportElevatedTarget();
        return outcome;
    }
    if (outcome == LineOutcome::Sent) platform.LineSent(line);
    return outcome;
}

// The round is over: in the sequential mode a line that reached no window is tried again on the
// next tick, unless the list was edited meanwhile.
void FinishRound(ShoutState& state, ShoutRun& run) {
    const WindowRound* round = run.Round();
    if (round && round->sequential && !round->typed && state.SendPosition == round->line)
        state.SendPosition = round->positionBefore;
    run.EndRound();
}

// Stops the sending when one of the run's limits is due and nothing is on its way: a line being
// typed finishes first; the last counted line still goes to every window of its round, while at
// the deadline the windows left get nothing. True when it stopped.
bool FinishRunIfDue(ShoutState& state, ShoutRun& run, TickPlatform& platform) {
    const RunEnd end = run.EndDue();
    if (end == RunEnd::None) return false;
    if (platform.Sender().LineStillGoing()) return false;
    if (const WindowRound* round = run.Round()) {
        if (end == RunEnd::Lines && round->WindowsLeft()) return false;
        FinishRound(state, run);
    }
    const std::uint32_t number = run.EndNumber();
    run.Stop();
    platform.UntickCheck1();
    platform.DisableTimer1();
    platform.ReportRunEnd(end, number);
    return true;
}

// Sends the tick's line: to the target's window, or with AllWindows to each window that matches,
// one per RoundStep, the picked window first. `sequentialFrom` is the position the
// sequential mode had before it advanced to `line`; it goes back there when nothing was typed.
void Deliver(ShoutState& state, const LineTarget& target, int line, std::optional<std::int16_t> sequentialFrom,
             ShoutRun& run, TickPlatform& platform) {
    WindowRound round;
    round.target = target;
    round.line = line;
    round.keys = state.Line(line);
    round.sequential = sequentialFrom.has_value();
    round.positionBefore = sequentialFrom.value_or(0);
    if (!run.Settings().AllWindows) {
        const LineOutcome outcome = SendLine(target, round.keys, line, run, platform);
        if (outcome == LineOutcome::Waiting) {
            // Held as a round of one: sent again on the next RoundStep, the sequential mode keeping
            // its place meanwhile and going back should the line never go.
            round.byTitle = true;
            round.windows = {0};
            run.BeginRound(std::move(round));
            return;
        }
        if (!AnyKeysTyped(outcome) && sequentialFrom) state.SendPosition = *sequentialFrom;
        return;
    }
    round.windows = run.ArrangeWindows(platform.Sender().WindowsTitled(target));
    // The run keeps the order it first found; the picked window leads it, even one picked since.
    if (target.picked) {
        const auto picked = std::find(round.windows.begin(), round.windows.end(), *target.picked);
        if (picked != round.windows.end()) std::rotate(round.windows.begin(), picked, picked + 1);
    }
    run.BeginRound(std::move(round));
    RoundStep(state, run, platform);
}

}  // namespace

int RandomPick(int lineCount, float r) {
    // Both factors are single precision; their product needs at most 48 bits of mantissa, so in
    // double it is exact and the floor sees the true value.
    const double product = static_cast<double>(static_cast<float>(lineCount)) * static_cast<double>(r);
    return static_cast<int>(std::floor(product)) + 1;
}

void Timer1_Timer(ShoutState& state, const ScanWindow& target, TickPlatform& platform) {
    ShoutRun plain;
    Timer1_Timer(state, target, plain, platform);
}

void Timer1_Timer(ShoutState& state, const ScanWindow& target, ShoutRun& run, TickPlatform& platform) {
    // The windows of the last tick are still getting its line, or its line still waits: this tick
    // types nothing. Should the round have been left waiting with no line being typed, it goes on
    // now instead of holding up every further tick (a line that must still wait just waits on).
    if (run.Round()) {
        if (!platform.Sender().LineStillGoing()) platform.ScheduleRoundStep();
        return;
    }
    run.CheckDeadline();
    if (run.EndDue() != RunEnd::None) {
        FinishRunIfDue(state, run, platform);  // or, while a line is typed, once it has ended
        return;
    }

    // Before the first pick there is no target at all, and a lookup without a name would match any
    // window. An empty title (a pick of a window without text) names no window either: many
    // hidden and unrelated windows have none. Both count as a missing target.
    LineTarget wanted;
    if (target.TargetTitle) wanted.title = *target.TargetTitle;
    wanted.titleContains = run.Settings().TitleContains;
    if (target.PickedWindow != 0) wanted.picked = target.PickedWindow;
    const bool found = target.TargetTitle.has_value() && !target.TargetTitle->empty() &&
                       platform.Sender().TargetExists(wanted);
    if (!found) {
        run.Stop();
        platform.UntickCheck1();
        platform.DisableTimer1();
        platform.ReportAutomaticStop();
        return;
    }
    run.BeginTick();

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
            Deliver(state, wanted, next, previous, run, platform);
        }
    }

    if (platform.OptionSelected(2)) {
        platform.Randomize();
        const float r = platform.Rnd();
        const int pick = run.Settings().NoRepeat ? RandomPickAvoiding(state, run.LastSent(), r)
                                                 : RandomPick(state.LineCount, r);
        if (pick >= 1 && pick <= state.LineCount) Deliver(state, wanted, pick, std::nullopt, run, platform);
    }

    if (platform.OptionSelected(3)) {
        if (state.LineCount >= 1) Deliver(state, wanted, 1, std::nullopt, run, platform);
    }

    FinishRunIfDue(state, run, platform);
}

void RoundStep(ShoutState& state, ShoutRun& run, TickPlatform& platform) {
    WindowRound* round = run.Round();
    if (!round || platform.Sender().LineStillGoing()) return;
    if (run.EndDue() == RunEnd::Minutes) {
        FinishRunIfDue(state, run, platform);
        return;
    }
    if (round->WindowsLeft()) {
        const std::size_t at = round->next++;
        LineTarget target = round->target;
        target.window = round->byTitle ? std::nullopt : std::optional<WindowId>(round->windows[at]);
        target.moreWindowsFollow = round->WindowsLeft();
        const LineOutcome outcome = SendLine(target, round->keys, round->line, run, platform);
        round = run.Round();  // the window's calls may have stopped the run
        if (!round) return;
        if (outcome == LineOutcome::Waiting) {
            round->next = at;  // the same window again when the sending says the line may go
            return;
        }
        round->typed = round->typed || AnyKeysTyped(outcome);
        if (platform.Sender().LineStillGoing()) return;  // AfterLineTyped goes on from here
        if (round->WindowsLeft()) {
            platform.ScheduleRoundStep();
            return;
        }
    }
    FinishRound(state, run);
    FinishRunIfDue(state, run, platform);
}

void AfterLineTyped(ShoutState& state, ShoutRun& run, TickPlatform& platform) {
    if (FinishRunIfDue(state, run, platform)) return;
    if (run.Round()) platform.ScheduleRoundStep();
}

bool RunDeadline_Timer(ShoutState& state, ShoutRun& run, TickPlatform& platform) {
    if (!run.CheckDeadline()) return false;
    FinishRunIfDue(state, run, platform);
    return true;
}

}  // namespace ulmora
