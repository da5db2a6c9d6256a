#pragma once
// The deliveries that type into the window in front: the target is brought to the front, then the
// line is typed as one message, with the keys of the send format before and after it (an Enter
// after it unless set otherwise). Nothing is typed unless the picked window is really in front, and
// a line that did not go out whole gets no keys after it, so a broken message is never submitted.
//
// The keyboard and the front are shared: a line does not start while the person is typing, only
// one Ulmora of the session types at a time (its turn lasts from bringing the target forward to
// giving the front back), and the window that was in front comes back after the line.
#include <cstdint>
#include <optional>
#include <vector>

#include "delivery/keyboard_sharing.h"
#include "engine/line_port.h"
#include "targeting/target_choice.h"
#include "targeting/window_finder.h"

namespace ulmora {

// How much of a key string went out.
enum class Typed : std::uint8_t {
    Whole,    // every key was queued
    Broken,   // some may have gone out, not all: the line gets no keys after it (no Enter)
    Nothing,  // nothing went out (the clipboard was held by another program): as if the target
              // had not come to the front
    Later,    // nothing went out yet: another program holds the clipboard now, and the same keys
              // sent again in a moment tell whether it let go in time
};

// The system's side of typing into the window in front, beside the window finder's ports (finding
// and bringing forward the target), one port to a role. The Win32 sending provides them all; the
// tests share one fake of each (tests/unit/foreground_fakes.h).

// Typing into the window in front.
class KeyTyping {
public:
    virtual ~KeyTyping() = default;
    // Types one message into the foreground window in the delivery the user chose: the line with
    // the keys of the send format in force around it (MessageFor). What the line came to: the keys
    // after it go only after a line that went out whole.
    virtual Typed TypeMessage(const Text& line) = 0;
    // A line is still being typed (in pieces, or key by key with a pause between).
    virtual bool LineStillTyping() = 0;
};

// The target's level against this program's.
class TargetLevel {
public:
    virtual ~TargetLevel() = default;
    // The window that would get the line (this one, or the first visible one with the title) runs
    // at a higher integrity level than this program, as a program started as administrator does:
    // the system drops every key sent to it. False when its level cannot be read.
    virtual bool TargetAboveProgram(std::optional<WindowId> window, const Text& title) = 0;
};

// Waiting for the keyboard and taking a turn at it among the Ulmoras of the session.
class TypingTurn {
public:
    virtual ~TypingTurn() = default;
    // Milliseconds until the person at the keyboard has been still long enough for a line to
    // start (the run's WaitWhileTyping); 0 when it may start now.
    virtual std::int64_t KeyboardWaitMs() = 0;
    // Takes this program's turn at typing; false while another Ulmora has it. GiveUpTurn ends a
    // turn taken.
    virtual bool TakeTurn() = 0;
    virtual void GiveUpTurn() = 0;
};

// The window in front, and giving the front back after a line.
class FrontReturn {
public:
    virtual ~FrontReturn() = default;
    // The window in front now (0 when none).
    virtual WindowId WindowInFront() = 0;
    // How that window is now.
    virtual WindowBefore DescribeWindow(WindowId window) = 0;
    // The run gives the front back after a line (ReturnFocus).
    virtual bool ReturnFocusWanted() = 0;
    // Once `target` has read the keys typed into it, puts `window` back in front (the wait for that
    // may outlast the call; the turn ends only after it).
    virtual void GiveFrontBack(WindowId window, WindowId target) = 0;
};

// Why a line is waiting.
enum class LineWait : std::uint8_t { None, Keyboard, Turn, Front, Clipboard };

class ForegroundDelivery final : public LineDelivery {
public:
    ForegroundDelivery(KeyTyping& typing, TargetLevel& level, TypingTurn& turn, FrontReturn& front,
                       WindowLookup& lookup, WindowForward& forward)
        : typing_(typing), level_(level), turns_(turn), front_(front), forward_(forward), finder_(lookup) {}

    bool TargetExists(const LineTarget& target) override;
    std::vector<WindowId> WindowsTitled(const LineTarget& target) override;
    LineOutcome SendLine(const LineTarget& target, const Text& keys) override;
    bool LineStillGoing() override { return typing_.LineStillTyping(); }

    // Could a line that was Waiting go now? Asked again and again while it waits; takes nothing.
    bool MayGoOn();
    // What the last line that was sent again and again waits for.
    LineWait Waiting() const { return waiting_; }
    // A line that outlived its SendLine (typed in pieces or paced) has ended: the front goes back
    // and the turn ends, unless more windows of its round follow.
    void LineTypingEnded();
    // The sending stops: the turn ends and nothing waits any more.
    void Stop();

private:
    bool MayStart();
    void EndTurn();

    KeyTyping& typing_;
    TargetLevel& level_;
    TypingTurn& turns_;
    FrontReturn& front_;
    WindowForward& forward_;
    WindowFinder finder_;
    LineWait waiting_ = LineWait::None;
    bool turn_ = false;           // this program's turn is taken
    bool moreFollow_ = false;     // the line being typed is not the last of its round
    WindowId before_ = 0;         // in front when the turn began
    std::vector<WindowId> targets_;  // the windows that came to the front during the turn
};

}  // namespace ulmora
