#pragma once
// One step of the sending, run on every tick of Timer1, and what it did.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/line_port.h"
#include "engine/random_source.h"
#include "engine/shout_run.h"
#include "engine/shout_state.h"

namespace ulmora {

// How long a line that waits goes on waiting.
class HoldClock {
public:
    virtual ~HoldClock() = default;
    // Milliseconds until the person at the keyboard has stopped typing long enough; nothing when
    // the line waits for something else (another Ulmora's turn, whose end nobody knows, or the
    // window coming to the front).
    virtual std::optional<std::int64_t> KeyboardWaitLeftMs() = 0;
};

// What the tick works with besides the state: the sending, the generator and, when the window has
// one, the clock of a line's wait.
struct TickPorts {
    LineDelivery& lines;
    RandomSource& random;
    HoldClock* holds = nullptr;
};

// Why the sending stopped by itself.
enum class StopReason : std::uint8_t {
    TargetGone,      // no window with the title (or none picked): the automatic stop
    TargetElevated,  // the target runs above this program (LineOutcome::Refused): nothing was typed
    Lines,           // StopAfterLines lines went out
    Minutes,         // StopAfterMinutes minutes have passed
};

// A line went out whole, with its Enter.
struct LineSentOut {
    int line = 0;                     // 1..LineCount
    std::optional<WindowId> window;   // the window of a round; nothing when the sending chose it
};

// Why a line has not gone out yet, and until when it waits.
enum class HoldReason : std::uint8_t {
    // The person at the keyboard is typing, or another Ulmora has its turn: it goes when the
    // sending says it may (RoundStep).
    Waiting,
    // It is still being typed, over several turns of the message loop: it counts once its Enter is
    // out (AfterLineTyped).
    BeingTyped,
};

struct LineHeld {
    int line = 0;
    HoldReason why = HoldReason::Waiting;
    // Waiting: for how many more milliseconds from the tick, when that is known (the keyboard's
    // wait). Nothing for another Ulmora's turn and the other waits, and for a line BeingTyped.
    std::optional<std::int64_t> forMs;
};

struct RunStopped {
    StopReason reason = StopReason::TargetGone;
    std::uint32_t number = 0;  // the lines or the minutes of the limit that ended it
};

// What a tick, or one step of its round, did: the window shows it (List1's selection, the box, the
// timer, the notice, the icon). A stop has already stopped the run; the box is then to be unticked.
struct TickOutcome {
    std::optional<LineSentOut> sent;
    std::optional<LineHeld> held;
    std::optional<RunStopped> stopped;
    // The round goes on: RoundStep is to come soon, once the input waiting for the window (a click,
    // the stop key) has been handled, so that the user can stop the sending between two windows.
    bool stepSoon = false;
};

// One tick of a run in the mode the option buttons show. With every setting of the run at 0 (or a
// run never started) it is the plain tick. The run's limits stop the sending once the line of the
// last tick is out; with AllWindows the tick's line starts a round over the windows with the
// picked title, typed into one window per RoundStep; a tick that comes while a round still goes
// types nothing. The run counts the lines that went out.
TickOutcome Timer1_Timer(ShoutState& state, const ScanWindow& target, ShoutMode mode, ShoutRun& run,
                         const TickPorts& ports);
// The next window of the current round; when stepSoon asked for it, and when the sending says that
// a line that was Waiting may go now.
TickOutcome RoundStep(ShoutState& state, ShoutRun& run, const TickPorts& ports);
// A line that was typed in pieces or paced has ended (whole, which counts it as sent, or cut short):
// the round goes on, or an end that was due stops the sending now.
TickOutcome AfterLineTyped(ShoutState& state, ShoutRun& run, bool whole, const TickPorts& ports);
// The window's own timer for the minutes deadline. Nothing when the deadline has not come yet (the
// timer came early): the window sets it again for run.TimeLeft(). A line being typed finishes
// first; the windows still waiting in the round get nothing.
std::optional<TickOutcome> RunDeadline_Timer(ShoutState& state, ShoutRun& run, const TickPorts& ports);

// floor(lineCount * r) + 1 with both factors single precision and their product exact.
int RandomPick(int lineCount, float r);

}  // namespace ulmora
