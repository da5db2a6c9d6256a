#pragma once
// One step of the sending, run on every tick of Timer1.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/line_port.h"
#include "engine/shout_run.h"
#include "engine/shout_state.h"

namespace ulmora {

// What a tick needs from the window and the system. The Win32 main window provides it; tests use a
// recording fake.
class TickPlatform {
public:
    virtual ~TickPlatform() = default;
    // Clear Check1; its click handler runs, nested, before this returns.
    virtual void UntickCheck1() = 0;
    virtual void DisableTimer1() = 0;
    // The sending has just stopped by itself because the target is gone: the window tells the
    // user, who may be busy in another program. Never called when the user stopped it.
    virtual void ReportAutomaticStop() {}
    // How a line reaches the target window (delivery/).
    virtual LineDelivery& Sender() = 0;
    // Value of Option1, Option2 or Option3 (option is 1, 2 or 3).
    virtual bool OptionSelected(int option) = 0;
    // The keys of this line (1..LineCount) went out whole, with its Enter: List1 shows which.
    virtual void LineSent(int line) = 0;
    // Reseeds the generator from the clock.
    virtual void Randomize() = 0;
    // Next value r, 0 <= r < 1.
    virtual float Rnd() = 0;

    // What a run with its settings needs besides. A platform that only ever runs with every
    // setting at 0 can leave these as they are.

    // Calls RoundStep soon, once the input waiting for the window (a click, the stop key) has been
    // handled, so that the user can stop the sending between two windows. Asking again before it
    // came still gives one call.
    virtual void ScheduleRoundStep() {}
    // The sending has just stopped by itself at a limit of the run (`number` lines or minutes).
    virtual void ReportRunEnd(RunEnd, std::uint32_t /*number*/) {}

    // The sending has just stopped because the target runs above this program (LineOutcome::Refused).
    virtual void ReportElevatedTarget() {}
};

// One tick with every run setting at 0.
void Timer1_Timer(ShoutState& state, const ScanWindow& target, TickPlatform& platform);

// One tick of a run. With every setting of the run at 0 it makes exactly the calls of the plain
// tick above. The run's limits stop the sending once the line of the last tick is out; with
// AllWindows the tick's line starts a round over the windows with the picked title, typed into one
// window per RoundStep; a tick that comes while a round still goes types nothing.
//
// The window counts the lines: its handling of LineSent (when the line really went out) calls
// run.LineWentOut().
void Timer1_Timer(ShoutState& state, const ScanWindow& target, ShoutRun& run, TickPlatform& platform);
// The next window of the current round; asked for through ScheduleRoundStep, and by the window
// when the sending says that a line that was Waiting may go now.
void RoundStep(ShoutState& state, ShoutRun& run, TickPlatform& platform);
// A line that was typed in pieces or paced has ended (whole, after its LineSent, or cut short): the
// round goes on, or an end that was due stops the sending now.
void AfterLineTyped(ShoutState& state, ShoutRun& run, TickPlatform& platform);
// The window's own timer for the minutes deadline. False when the deadline has not come yet (the
// timer came early): the window sets it again for run.TimeLeft(). A line being typed finishes
// first; the windows still waiting in the round get nothing.
bool RunDeadline_Timer(ShoutState& state, ShoutRun& run, TickPlatform& platform);

// floor(lineCount * r) + 1 with both factors single precision and their product exact.
int RandomPick(int lineCount, float r);

}  // namespace ulmora
