#pragma once
// One step of the sending, run on every tick of Timer1.
#include <cstdint>

#include "engine/shout_state.h"

namespace ulmora {

// How much of a key string went out.
enum class Typed : std::uint8_t {
    Whole,    // every key was queued
    Broken,   // some may have gone out, not all: the line gets no Enter
    Nothing,  // nothing went out (the clipboard was held by another program): as if the target
              // had not come to the front
};

// What a tick needs from the window and the system. The Win32 main window provides it; tests use a
// recording fake.
class TickPlatform {
public:
    virtual ~TickPlatform() = default;
    // Is there a top-level window with exactly this title (looked up in the ANSI code page)?
    virtual bool FindTopLevelWindow(const Text& title) = 0;
    // Clear Check1; its click handler runs, nested, before this returns.
    virtual void UntickCheck1() = 0;
    virtual void DisableTimer1() = 0;
    // The sending has just stopped by itself because the target is gone: the window tells the
    // user, who may be busy in another program. Never called when the user stopped it.
    virtual void ReportAutomaticStop() {}
    // Value of Option1, Option2 or Option3 (option is 1, 2 or 3).
    virtual bool OptionSelected(int option) = 0;
    // Brings the top-level window with this title to the front. True only when a window with that
    // title is then the foreground window.
    virtual bool AppActivate(const Text& title) = 0;
    // Types a key string into the foreground window in the delivery the user chose.
    virtual Typed SendKeys(const Text& keys) = 0;
    // The keys of this line (1..LineCount) went out whole, with its Enter: List1 shows which.
    virtual void LineSent(int line) = 0;
    // Reseeds the generator from the clock.
    virtual void Randomize() = 0;
    // Next value r, 0 <= r < 1.
    virtual float Rnd() = 0;
};

void Timer1_Timer(ShoutState& state, const ScanWindow& target, TickPlatform& platform);

// floor(lineCount * r) + 1 with both factors single precision and their product exact.
int RandomPick(int lineCount, float r);

}  // namespace ulmora
