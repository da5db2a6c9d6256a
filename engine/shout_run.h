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
    StopTime, // the schedule's stop time has come
};

// The line of one tick on its way to every window with the picked title, one window after another.
struct WindowRound {
    LineTarget target;  // the target as the round began
    int line = 0;   // 1..LineCount when it was picked
    Text keys;      // the line as it was then: a removal during the round changes nothing typed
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
    // The schedule's stop time has come: the run ends as at its deadline, unless another end is due
    // already.
    void StopTimeReached() {
        if (running_ && endDue_ == RunEnd::None) endDue_ = RunEnd::StopTime;
    }
    // The number the end's notice names: the lines or the minutes of the setting.
    std::uint32_t EndNumber() const;

    // A tick starts its line: it has not gone out yet.
    void BeginTick() { tickCounted_ = false; }
    // The window in front took the keys of this text (the line is about to be typed).
    void LineGoing(const Text& text) { tickText_ = text; }
    // The line of this tick went out whole, with its Enter, to a window. Only the first window of a
    // tick counts it.
    void LineWentOut();
    // The line just sent is still being typed: it counts once its Enter is out (TakeLineTyped).
    void HoldLineTyped(int line, std::optional<WindowId> window) { lineTyped_ = {line, window}; }
    // The line held by HoldLineTyped, once; nothing when there is none.
    std::optional<std::pair<int, std::optional<WindowId>>> TakeLineTyped() { return std::exchange(lineTyped_, std::nullopt); }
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
    std::optional<std::pair<int, std::optional<WindowId>>> lineTyped_;
    bool holding_ = false;
    std::optional<std::int64_t> holdUntil_;
};

// The random mode's pick when the text sent last must not come again: uniform over the lines whose
// text differs from `last`, drawn with the one value r. When every line has that text (or there
// is no last text) it is the plain pick, RandomPick(LineCount, r).
int RandomPickAvoiding(const ShoutState& state, const std::optional<Text>& last, float r);

}  // namespace ulmora
