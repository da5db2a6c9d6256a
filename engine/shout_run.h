#pragma once
// One run of the sending, from the moment the box is ticked to its stop: the run settings read at
// that moment, the lines that went out, the minutes deadline, the text sent last (for the random
// mode's no-repeat) and, when every window with the picked title gets the line, the order of those
// windows and the round of the current tick over them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/line_port.h"
#include "engine/shout_state.h"
#include "engine/user_settings.h"

namespace ulmora {

// Milliseconds on a clock that only moves forward. The window uses SteadyClock; tests move a fake.
class RunClock {
public:
    virtual ~RunClock() = default;
    virtual std::int64_t NowMs() const = 0;
};

class SteadyClock final : public RunClock {
public:
    std::int64_t NowMs() const override;
};

// Why a run ends by itself at one of its limits.
enum class RunEnd : std::uint8_t {
    None,
    Lines,    // StopAfterLines lines went out
    Minutes,  // StopAfterMinutes minutes have passed since the box was ticked
};

// Which of its line's messages one is, 1..count: a line longer than a message may be goes out as
// several (SendFormat::MaxLength), one per tick; any other line is message 1 of 1.
struct MessagePart {
    std::size_t number = 1;
    std::size_t count = 1;

    bool Last() const { return number >= count; }
    friend bool operator==(const MessagePart&, const MessagePart&) = default;
};

// A line that goes out as several messages: the ticks after its first send its next message
// instead of picking a line, whatever the mode, until its last has gone.
struct LineInMessages {
    int line = 0;                // 1..LineCount when it was picked
    std::vector<Text> messages;  // in order; together they type the line
    std::size_t next = 0;        // the message the next tick sends
    // The sequential mode advanced to `line` from here; should its first message reach no window,
    // it goes back, so the line is tried again on the next tick.
    bool sequential = false;
    std::int16_t positionBefore = 0;
};

// A message still being typed when its tick ended: it counts once its Enter is out.
struct MessageTyped {
    int line = 0;
    std::optional<WindowId> window;
    MessagePart part;
    Text keys;
};

// The line of one tick on its way to every window with the picked title, one window after another.
struct WindowRound {
    LineTarget target;  // the target as the round began
    int line = 0;   // 1..LineCount when it was picked
    Text keys;      // the line (or its message) as it was then: a removal during the round changes nothing typed
    MessagePart part;
    std::vector<WindowId> windows;
    std::size_t next = 0;  // the window to type into next
    bool typed = false;    // some window got keys (a line broken off included)
    // The sequential mode advanced to `line`; when no window got anything it goes back, so the
    // line is tried again on the next tick.
    bool sequential = false;
    std::int16_t positionBefore = 0;
    // The line of a tick that had to wait (someone was typing, another Ulmora was sending): its
    // one entry in `windows` stands for whichever window with the title comes to the front.
    bool byTitle = false;

    bool WindowsLeft() const { return next < windows.size(); }
};

class ShoutRun {
public:
    // Without a clock the run has no deadline, whatever its settings say.
    explicit ShoutRun(const RunClock* clock = nullptr) : clock_(clock) {}

    // The box was ticked: these settings hold until the stop; the count starts at 0 and the
    // minutes from now.
    void Start(const RunSettings& settings);
    // The sending stopped, whichever way: no round goes on and no end is due. The text sent last
    // is kept, so a new run does not repeat it either.
    void Stop();
    bool Running() const { return running_; }
    const RunSettings& Settings() const { return settings_; }

    // Lines that went out since the box was ticked; one per tick, however many windows got it.
    std::uint32_t LinesSent() const { return linesSent_; }

    // Milliseconds from now until the deadline (0 once it has passed); nothing when the run has
    // none.
    std::optional<std::int64_t> TimeLeft() const;
    // True, and the end due, once the deadline has passed.
    bool CheckDeadline();
    RunEnd EndDue() const { return endDue_; }
    // The number the end's notice names: the lines or the minutes of the setting.
    std::uint32_t EndNumber() const;

    // A tick starts its line: it has not gone out yet.
    void BeginTick() { tickCounted_ = false; }
    // The window in front took the keys of this text (the line is about to be typed).
    void LineGoing(const Text& text) { tickText_ = text; }
    // The line of this tick went out whole, with its Enter, to a window. Only the first window of a
    // tick counts it.
    void LineWentOut();
    // The line (or message) just sent is still being typed: it counts once its Enter is out
    // (TakeLineTyped).
    void HoldLineTyped(MessageTyped typed) { lineTyped_ = std::move(typed); }
    // The line held by HoldLineTyped, once; nothing when there is none.
    std::optional<MessageTyped> TakeLineTyped() { return std::exchange(lineTyped_, std::nullopt); }
    // The line going out as several messages, until its last has gone or it was broken off.
    void BeginMessages(LineInMessages line) { messages_ = std::move(line); }
    LineInMessages* Messages() { return messages_ ? &*messages_ : nullptr; }
    void EndMessages() { messages_.reset(); }
    // The line handed over last waits for the person at the keyboard or for its turn (Waiting).
    void Holding(bool holding) {
        holding_ = holding;
        holdUntil_.reset();
    }
    bool HoldingLine() const { return running_ && holding_; }
    // The line held waits this many milliseconds more, when that is known.
    void HoldFor(std::optional<std::int64_t> ms) {
        holdUntil_ = ms && clock_ ? std::optional<std::int64_t>(clock_->NowMs() + std::max<std::int64_t>(*ms, 0)) : std::nullopt;
    }
    // Until when (on the run's clock) the line held waits; nothing when it is not held or its end
    // is unknown (another Ulmora's turn).
    std::optional<std::int64_t> HeldUntil() const { return HoldingLine() ? holdUntil_ : std::nullopt; }
    // What went out last, in any mode.
    const std::optional<Text>& LastSent() const { return lastSent_; }

    // The windows found for this tick in the order of the run: those seen before keep their place
    // (those gone drop out), new ones follow in the order found.
    std::vector<WindowId> ArrangeWindows(const std::vector<WindowId>& found);

    void BeginRound(WindowRound round) { round_ = std::move(round); }
    WindowRound* Round() { return round_ ? &*round_ : nullptr; }
    void EndRound() { round_.reset(); }

private:
    const RunClock* clock_;
    RunSettings settings_;
    bool running_ = false;
    std::uint32_t linesSent_ = 0;
    std::optional<std::int64_t> deadline_;
    RunEnd endDue_ = RunEnd::None;
    bool tickCounted_ = false;
    Text tickText_;
    std::optional<Text> lastSent_;
    std::vector<WindowId> order_;
    std::optional<WindowRound> round_;
    std::optional<MessageTyped> lineTyped_;
    std::optional<LineInMessages> messages_;
    bool holding_ = false;
    std::optional<std::int64_t> holdUntil_;
};

// The random mode's pick when the text sent last must not come again: uniform over the lines whose
// text differs from `last`, drawn with the one value r. When every line has that text (or there
// is no last text) it is the plain pick, RandomPick(LineCount, r).
int RandomPickAvoiding(const ShoutState& state, const std::optional<Text>& last, float r);

}  // namespace ulmora
