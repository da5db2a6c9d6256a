#include "engine/shout_tick.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace ulmora {
namespace {

// Stops the run and says why.
void Stop(ShoutRun& run, StopReason reason, std::uint32_t number, TickOutcome& outcome) {
    run.Stop();
    outcome.stopped = RunStopped{reason, number};
}

// A message went out with its Enter; with the last message of its line (or a line that goes
// whole) the line has, and the run counts it.
void MessageWentOut(int line, std::optional<WindowId> window, const MessagePart& part, const Text& keys, ShoutRun& run,
                    TickOutcome& outcome) {
    if (part.count > 1) outcome.message = MessageSentOut{line, window, part, keys};
    if (!part.Last()) return;
    run.LineWentOut();
    outcome.sent = LineSentOut{line, window};
}

// Hands the line (or one of its messages) to the sending. `target.window` names the one window of
// a round; without it the sending chooses the window (the picked one while it matches, else the
// one with the title that comes to the front). A target that runs above this program stops the
// sending. Whether any keys were typed: AnyKeysTyped of the outcome; nothing was when the target
// could not be brought to the front, the line could not start (a clipboard another program holds)
// or the line waits for the keyboard or its turn (Waiting). A line still being typed counts once
// its Enter is out; a line broken off goes no further, the rest of its messages included.
LineOutcome SendLine(const LineTarget& target, const Text& keys, int line, const MessagePart& part, ShoutRun& run,
                     LineDelivery& lines, TickOutcome& outcome) {
    const LineOutcome sent = lines.SendLine(target, keys);
    run.Holding(sent == LineOutcome::Waiting);
    if (sent == LineOutcome::Refused) {
        Stop(run, StopReason::TargetElevated, 0, outcome);
    } else if (sent == LineOutcome::Waiting) {
        outcome.held = LineHeld{line, HoldReason::Waiting, std::nullopt};
    } else if (sent == LineOutcome::Cut) {
        run.EndMessages();
        outcome.notSent = LineNotSent{line, sent, target.window, part};
    } else if (sent == LineOutcome::Sent) {
        if (lines.LineStillGoing()) {
            run.HoldLineTyped({line, target.window, part, keys});
            outcome.held = LineHeld{line, HoldReason::BeingTyped, std::nullopt};
        } else {
            MessageWentOut(line, target.window, part, keys, run, outcome);
        }
    } else {
        outcome.notSent = LineNotSent{line, sent, target.window, part};
    }
    return sent;
}

// After a message of a line in several has gone to its window or windows: the next tick sends
// the next one, or after the last the line is done. A message that reached no window goes again
// on the next tick; when that was the first, the line is picked anew as any line that went nowhere.
void MessageDone(ShoutRun& run, const MessagePart& part, bool typed) {
    if (!run.Messages()) return;
    if (typed ? part.Last() : part.number == 1)
        run.EndMessages();
    else if (!typed)
        run.Messages()->next = part.number - 1;
}

// The round is over: in the sequential mode a line that reached no window is tried again on the
// next tick, unless the list was edited meanwhile.
void FinishRound(ShoutState& state, ShoutRun& run) {
    const WindowRound* round = run.Round();
    if (!round) return;
    if (round->sequential && !round->typed && state.SendPosition == round->line)
        state.SendPosition = round->positionBefore;
    MessageDone(run, round->part, round->typed);
    run.EndRound();
}

// Stops the sending when one of the run's limits is due and nothing is on its way: a line being
// typed finishes first; the last counted line still goes to every window of its round, while at
// the deadline the windows left get nothing. True when it stopped.
bool FinishRunIfDue(ShoutState& state, ShoutRun& run, LineDelivery& lines, TickOutcome& outcome) {
    const RunEnd end = run.EndDue();
    if (end == RunEnd::None) return false;
    if (lines.LineStillGoing()) return false;
    if (const WindowRound* round = run.Round()) {
        if (end == RunEnd::Lines && round->WindowsLeft()) return false;
        FinishRound(state, run);
    }
    const StopReason reason = end == RunEnd::Lines     ? StopReason::Lines
                              : end == RunEnd::Minutes ? StopReason::Minutes
                                                       : StopReason::StopTime;
    Stop(run, reason, run.EndNumber(), outcome);
    return true;
}

void Step(ShoutState& state, ShoutRun& run, LineDelivery& lines, TickOutcome& outcome);

// A line the tick left waiting says until when, and so does the run.
void TimeHold(ShoutRun& run, const TickPorts& ports, TickOutcome& outcome) {
    if (!outcome.held || outcome.held->why != HoldReason::Waiting || !run.HoldingLine()) return;
    if (ports.holds) outcome.held->forMs = ports.holds->KeyboardWaitLeftMs();
    run.HoldFor(outcome.held->forMs);
}

// Sends the tick's line or message: to the target's window, or with AllWindows to each window that
// matches, one per RoundStep, the picked window first. `sequentialFrom` is the position the
// sequential mode had before it advanced to `line` for this line's first message; it goes back
// there when nothing was typed.
void Deliver(ShoutState& state, const LineTarget& target, int line, const Text& keys, const MessagePart& part,
             std::optional<std::int16_t> sequentialFrom, ShoutRun& run, LineDelivery& lines, TickOutcome& outcome) {
    WindowRound round;
    round.target = target;
    round.line = line;
    round.keys = keys;
    round.part = part;
    round.sequential = sequentialFrom.has_value();
    round.positionBefore = sequentialFrom.value_or(0);
    if (!run.Settings().AllWindows) {
        const LineOutcome sent = SendLine(target, round.keys, line, part, run, lines, outcome);
        if (sent == LineOutcome::Waiting) {
            // Held as a round of one: sent again on the next RoundStep, the sequential mode keeping
            // its place meanwhile and going back should the line never go.
            round.byTitle = true;
            round.windows = {0};
            run.BeginRound(std::move(round));
            return;
        }
        if (!AnyKeysTyped(sent) && sequentialFrom) state.SendPosition = *sequentialFrom;
        MessageDone(run, part, AnyKeysTyped(sent));
        return;
    }
    round.windows = run.ArrangeWindows(lines.WindowsTitled(target));
    // The run keeps the order it first found; the picked window leads it, even one picked since.
    if (target.picked) {
        const auto picked = std::find(round.windows.begin(), round.windows.end(), *target.picked);
        if (picked != round.windows.end()) std::rotate(round.windows.begin(), picked, picked + 1);
    }
    run.BeginRound(std::move(round));
    Step(state, run, lines, outcome);
}

// The next message of the line going out in several.
void DeliverNextMessage(ShoutState& state, const LineTarget& target, ShoutRun& run, LineDelivery& lines,
                        TickOutcome& outcome) {
    LineInMessages& going = *run.Messages();
    const std::size_t at = going.next++;
    const MessagePart part{at + 1, going.messages.size()};
    std::optional<std::int16_t> from;
    if (at == 0 && going.sequential) from = going.positionBefore;
    const Text keys = going.messages[at];  // the messages may end while it is sent
    Deliver(state, target, going.line, keys, part, from, run, lines, outcome);
}

// Sends the line the mode picked: whole, or when it is longer than the run's MaxLength, its first
// message, the others on the ticks that follow.
void DeliverLine(ShoutState& state, const LineTarget& target, int line, std::optional<std::int16_t> sequentialFrom,
                 ShoutRun& run, const TickPorts& ports, TickOutcome& outcome) {
    const Text& text = state.Line(line);
    run.LineGoing(text);
    const std::uint32_t longest = run.Settings().format.MaxLength;
    if (ports.cut && longest > 0) {
        std::vector<Text> messages = ports.cut->MessagesOf(text, longest);
        if (messages.size() > 1) {
            run.BeginMessages({line, std::move(messages), 0, sequentialFrom.has_value(), sequentialFrom.value_or(0)});
            DeliverNextMessage(state, target, run, ports.lines, outcome);
            return;
        }
    }
    Deliver(state, target, line, text, MessagePart{}, sequentialFrom, run, ports.lines, outcome);
}

// The line of the mode: the next one, one at random, or the first.
void PickAndDeliver(ShoutState& state, const LineTarget& wanted, ShoutMode mode, ShoutRun& run, const TickPorts& ports,
                    TickOutcome& outcome) {
    switch (mode) {
        case ShoutMode::Sequential: {
            // Computed in int: at 32767 lines neither the position nor LineCount + 1 may wrap.
            const int next = state.SendPosition + 1;
            if (next == state.LineCount + 1) {
                state.SendPosition = 0;  // the empty tick that ends each round
            } else {
                const std::int16_t previous = state.SendPosition;
                state.SendPosition = static_cast<std::int16_t>(next);
                // A line that could not be typed because the target would not come to the front
                // (or the clipboard was not free) is tried again on the next tick instead of being
                // skipped.
                DeliverLine(state, wanted, next, previous, run, ports, outcome);
            }
            break;
        }
        case ShoutMode::Random: {
            ports.random.Randomize();
            const float r = ports.random.Rnd();
            const int pick = run.Settings().NoRepeat ? RandomPickAvoiding(state, run.LastSent(), r)
                                                     : RandomPick(state.LineCount, r);
            if (pick >= 1 && pick <= state.LineCount) DeliverLine(state, wanted, pick, std::nullopt, run, ports, outcome);
            break;
        }
        case ShoutMode::Single:
            if (state.LineCount >= 1) DeliverLine(state, wanted, 1, std::nullopt, run, ports, outcome);
            break;
    }

}

void Step(ShoutState& state, ShoutRun& run, LineDelivery& lines, TickOutcome& outcome) {
    WindowRound* round = run.Round();
    if (!round || lines.LineStillGoing()) return;
    if (run.EndDue() == RunEnd::Minutes || run.EndDue() == RunEnd::StopTime) {
        FinishRunIfDue(state, run, lines, outcome);
        return;
    }
    if (round->WindowsLeft()) {
        const std::size_t at = round->next++;
        LineTarget target = round->target;
        target.window = round->byTitle ? std::nullopt : std::optional<WindowId>(round->windows[at]);
        target.moreWindowsFollow = round->WindowsLeft();
        const LineOutcome sent = SendLine(target, round->keys, round->line, round->part, run, lines, outcome);
        round = run.Round();  // a refused line has stopped the run
        if (!round) return;
        if (sent == LineOutcome::Waiting) {
            round->next = at;  // the same window again when the sending says the line may go
            return;
        }
        round->typed = round->typed || AnyKeysTyped(sent);
        if (lines.LineStillGoing()) return;  // AfterLineTyped goes on from here
        if (round->WindowsLeft()) {
            outcome.stepSoon = true;
            return;
        }
    }
    FinishRound(state, run);
    FinishRunIfDue(state, run, lines, outcome);
}

}  // namespace

int RandomPick(int lineCount, float r) {
    // Both factors are single precision; their product needs at most 48 bits of mantissa, so in
    // double it is exact and the floor sees the true value.
    const double product = static_cast<double>(static_cast<float>(lineCount)) * static_cast<double>(r);
    return static_cast<int>(std::floor(product)) + 1;
}

TickOutcome Timer1_Timer(ShoutState& state, const ScanWindow& target, ShoutMode mode, ShoutRun& run,
                         const TickPorts& ports) {
    TickOutcome outcome;
    LineDelivery& lines = ports.lines;
    // The windows of the last tick are still getting its line, or its line still waits: this tick
    // types nothing. Should the round have been left waiting with no line being typed, it goes on
    // now instead of holding up every further tick (a line that must still wait just waits on).
    if (run.Round()) {
        if (!lines.LineStillGoing()) outcome.stepSoon = true;
        return outcome;
    }
    run.CheckDeadline();
    if (run.EndDue() != RunEnd::None) {
        FinishRunIfDue(state, run, lines, outcome);  // or, while a line is typed, once it has ended
        return outcome;
    }

    // Before the first pick there is no target at all, and a lookup without a name would match any
    // window. An empty title (a pick of a window without text) names no window either: many
    // hidden and unrelated windows have none. Both count as a missing target.
    LineTarget wanted;
    if (target.TargetTitle) wanted.title = *target.TargetTitle;
    wanted.titleContains = run.Settings().TitleContains;
    if (target.PickedWindow != 0) wanted.picked = target.PickedWindow;
    const bool found =
        target.TargetTitle.has_value() && !target.TargetTitle->empty() && lines.TargetExists(wanted);
    if (!found) {
        Stop(run, StopReason::TargetGone, 0, outcome);
        return outcome;
    }
    run.BeginTick();

    // A line in several messages goes on, whatever the mode; then the mode picks the next line.
    if (run.Messages()) {
        DeliverNextMessage(state, wanted, run, lines, outcome);
    } else {
        PickAndDeliver(state, wanted, mode, run, ports, outcome);
    }
    if (!outcome.stopped) FinishRunIfDue(state, run, lines, outcome);
    TimeHold(run, ports, outcome);
    return outcome;
}

TickOutcome RoundStep(ShoutState& state, ShoutRun& run, const TickPorts& ports) {
    TickOutcome outcome;
    Step(state, run, ports.lines, outcome);
    TimeHold(run, ports, outcome);
    return outcome;
}

TickOutcome AfterLineTyped(ShoutState& state, ShoutRun& run, LineOutcome ended, const TickPorts& ports) {
    TickOutcome outcome;
    if (const std::optional<MessageTyped> typed = run.TakeLineTyped()) {
        if (ended == LineOutcome::Sent) {
            MessageWentOut(typed->line, typed->window, typed->part, typed->keys, run, outcome);
        } else {
            run.EndMessages();  // broken off: the rest of its line goes no further
            const LineOutcome why = ended == LineOutcome::NotTaken ? ended : LineOutcome::Cut;
            outcome.notSent = LineNotSent{typed->line, why, typed->window, typed->part};
        }
    }
    if (FinishRunIfDue(state, run, ports.lines, outcome)) return outcome;
    if (run.Round()) outcome.stepSoon = true;
    return outcome;
}

TickOutcome DeliveryGaveUp(ShoutState& state, ShoutRun& run, StopReason reason) {
    TickOutcome outcome;
    run.TakeLineTyped();
    if (run.Round()) FinishRound(state, run);
    Stop(run, reason, 0, outcome);
    return outcome;
}

std::optional<TickOutcome> RunDeadline_Timer(ShoutState& state, ShoutRun& run, const TickPorts& ports) {
    if (!run.CheckDeadline()) return std::nullopt;
    TickOutcome outcome;
    FinishRunIfDue(state, run, ports.lines, outcome);
    return outcome;
}

TickOutcome RunStopTime(ShoutState& state, ShoutRun& run, const TickPorts& ports) {
    TickOutcome outcome;
    if (!run.Running()) {
        outcome.stopped = RunStopped{StopReason::StopTime, 0};
        return outcome;
    }
    run.StopTimeReached();
    FinishRunIfDue(state, run, ports.lines, outcome);
    return outcome;
}

}  // namespace ulmora
