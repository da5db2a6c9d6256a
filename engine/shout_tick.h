#pragma once
// One step of the sending, run on every tick of Timer1, and what it did.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/line_port.h"
#include "engine/message_port.h"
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
// them, the clock of a line's wait and the cut of a long line into messages (without it every line
// goes whole, whatever its length).
struct TickPorts {
    LineDelivery& lines;
    RandomSource& random;
    HoldClock* holds = nullptr;
    const MessageCut* cut = nullptr;
};

// Why the sending stopped by itself.
enum class StopReason : std::uint8_t {
    TargetGone,      // no window with the title (or none picked): the automatic stop
    TargetElevated,  // the target runs above this program (LineOutcome::Refused): nothing was typed
    Lines,           // StopAfterLines lines went out
    Minutes,         // StopAfterMinutes minutes have passed
    TargetTakesNoPaste,  // the target left two pastes in a row unread (DeliveryGaveUp)
    StopTime,        // the schedule's stop time has come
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

// One message of a line that goes out as several went out with its Enter. With the line's last
// message the outcome also has `sent`.
struct MessageSentOut {
    int line = 0;
    std::optional<WindowId> window;
    MessagePart part;  // e.g. 2 of 3
    Text keys;         // what the message typed
};

struct LineHeld {
    int line = 0;
    HoldReason why = HoldReason::Waiting;
    // Waiting: for how many more milliseconds from the tick, when that is known (the keyboard's
    // wait). Nothing for another Ulmora's turn and the other waits, and for a line BeingTyped.
    std::optional<std::int64_t> forMs;
};

// A line that did not go out: nothing was typed (the window did not come to the front, the line
// could not start), or only part of it, without its Enter (Cut).
struct LineNotSent {
    int line = 0;
    LineOutcome why = LineOutcome::NotInFront;  // NotInFront, NotStarted or Cut
    std::optional<WindowId> window;             // the window of a round; nothing when the sending chose it
    MessagePart part = {};                      // of a line that goes out as several messages
};

struct RunStopped {
    StopReason reason = StopReason::TargetGone;
    std::uint32_t number = 0;  // the lines or the minutes of the limit that ended it
};

// What a tick, or one step of its round, did: the window shows it (List1's selection, the box, the
// timer, the notice, the icon). A stop has already stopped the run; the box is then to be unticked.
struct TickOutcome {
    // The line went out whole: for a line in several messages, once its last message has.
    std::optional<LineSentOut> sent;
    // Each message of a line in several messages that went out; nothing for a line that goes whole.
    std::optional<MessageSentOut> message;
    std::optional<LineHeld> held;
    std::optional<LineNotSent> notSent;
    std::optional<RunStopped> stopped;
    // The round goes on: RoundStep is to come soon, once the input waiting for the window (a click,
    // the stop key) has been handled, so that the user can stop the sending between two windows.
    bool stepSoon = false;
};

// One tick of a run in the mode the option buttons show. With every setting of the run at 0 (or a
// run never started) it is the plain tick. The run's limits stop the sending once the line of the
// last tick is out; with AllWindows the tick's line starts a round over the windows with the
// picked title, typed into one window per RoundStep; a tick that comes while a round still goes
// types nothing. A line longer than the run's MaxLength goes out as several messages, one per tick,
// the next line after its last; the run counts the lines that went out, each once, with its last
// message.
TickOutcome Timer1_Timer(ShoutState& state, const ScanWindow& target, ShoutMode mode, ShoutRun& run,
                         const TickPorts& ports);
// The next window of the current round; when stepSoon asked for it, and when the sending says that
// a line that was Waiting may go now.
TickOutcome RoundStep(ShoutState& state, ShoutRun& run, const TickPorts& ports);
// A line that was typed in pieces or paced has ended: Sent (whole, which counts it), Cut (cut short)
// or NotTaken (all typed, not all read by the target in time); the round goes on, or an end that
// was due stops the sending now.
TickOutcome AfterLineTyped(ShoutState& state, ShoutRun& run, LineOutcome ended, const TickPorts& ports);
// The sending cannot go on with the target in the delivery chosen (it takes no paste): the run
// stops, and a line still held as being typed does not count.
TickOutcome DeliveryGaveUp(ShoutState& state, ShoutRun& run, StopReason reason);
// The window's own timer for the minutes deadline. Nothing when the deadline has not come yet (the
// timer came early): the window sets it again for run.TimeLeft(). A line being typed finishes
// first; the windows still waiting in the round get nothing.
std::optional<TickOutcome> RunDeadline_Timer(ShoutState& state, ShoutRun& run, const TickPorts& ports);

// The schedule's stop time has come: as at the minutes deadline, a line being typed finishes first
// and the windows still waiting in the round get nothing. A run that is not sending (it waited for
// its start) stops at once.
TickOutcome RunStopTime(ShoutState& state, ShoutRun& run, const TickPorts& ports);

// floor(lineCount * r) + 1 with both factors single precision and their product exact.
int RandomPick(int lineCount, float r);

}  // namespace ulmora
