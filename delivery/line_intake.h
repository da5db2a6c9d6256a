#pragma once
// Whether the target has taken every key of a line. Keys handed to the system are not read yet:
// they wait in the target's input queue, and a target that reads slowly (a few milliseconds a
// character) or stops in the middle to repaint still holds some of them long after the last one
// went out. Were the front given back then, the keys not read yet would follow the focus into the
// person's window, and the line would be cut. How fast the target answers a message or paints says
// nothing about this: a sent message jumps the queue, and a program may paint while it handles a
// key.
//
// So a line ends with a marker: a key that no keyboard has, pressed and let go after its last key.
// A program reads its input in the order it was sent, so once it has read the marker's press and
// release it has read every key before them. What it has read shows in the key state it shares with
// a watcher attached to its input before the line's first key. A line that is not taken within a
// bound that grows with its keys is not taken at all. Each line takes the next of a few markers, so
// that the marker of a line the target never read cannot pass for the next one's.
#include <cstdint>

#include "engine/line_port.h"

namespace ulmora {

// The system's side of watching a target read.
class IntakeWatch {
public:
    virtual ~IntakeWatch() = default;
    // Starts sharing the input state of `target`'s thread, before any key of the line goes out.
    // False when its input cannot be watched.
    virtual bool Watch(WindowId target) = 0;
    virtual void Unwatch() = 0;
    // Hands the press (or the release) of marker `marker` (0..kMarkers-1) to the window in front,
    // behind every key handed over before it. False when it could not be sent.
    virtual bool SendMarker(int marker, bool press) = 0;
    // The marker is down as far as the target has read its input (the reading may be a moment old).
    virtual bool MarkerReadDown(int marker) = 0;
    // The watched target's window no longer exists.
    virtual bool TargetGone() = 0;
    // How many key events this program has handed to the system so far, a running count.
    virtual std::uint64_t KeysHandedOver() = 0;
    virtual std::int64_t NowMs() = 0;
};

enum class Intake : std::uint8_t {
    None,       // no line is watched
    Typing,     // the line's keys are going out
    Reading,    // every key is out, with the marker behind them: the target is reading them
    Taken,      // the target has read every key of the line
    NotTaken,   // it has not within the bound: some keys may still wait in its queue
    Unwatched,  // its reading could not be watched (or the target went away while reading): the
                // line counts as its keys went out
};

class LineIntake {
public:
    static constexpr int kMarkers = 4;

    explicit LineIntake(IntakeWatch& watch) : watch_(watch) {}
    LineIntake(const LineIntake&) = delete;
    LineIntake& operator=(const LineIntake&) = delete;

    // The target of a line is in front and its first key is about to go: watching starts now, so
    // that nothing of the line is read before the watch can see it.
    void Begin(WindowId target);
    // Every key of the line is out: the marker follows them and the bound starts. Reading, or
    // Unwatched when there is nothing to watch.
    Intake KeysOut();
    // Looks again at what the target has read (while Reading).
    Intake Step();
    // The line is given up (cut, or the sending stopped): the marker is let go, watching ends.
    void Cancel();

    Intake state() const { return state_; }
    bool Going() const { return state_ == Intake::Typing || state_ == Intake::Reading; }
    // When the bound of the line being read runs out, on NowMs's clock.
    std::int64_t DueMs() const { return dueMs_; }

    // How long a target may take to read a line of `keys` key events, from its last key: enough
    // for a program that reads ten times slower than a slow editor, and never less than a second.
    static std::int64_t BoundMs(std::uint64_t keys);

private:
    Intake End(Intake how);

    IntakeWatch& watch_;
    Intake state_ = Intake::None;
    bool watching_ = false;
    bool pressed_ = false;   // the marker's press went out
    bool released_ = false;  // and its release
    int marker_ = kMarkers - 1;  // the marker of the line
    std::uint64_t keysAtBegin_ = 0;
    std::int64_t dueMs_ = 0;
};

}  // namespace ulmora
