#pragma once
// Delivering a line by pasting: each run of plain characters is put on the clipboard and pasted
// with Ctrl+V into the foreground window; keys go as keys, in order. What was on the clipboard is
// put back after the line.
#include <cstdint>
#include <vector>

#include "delivery/key_events.h"
#include "delivery/foreground_delivery.h"
#include "engine/text.h"
#include "delivery/win32_clipboard.h"

namespace ulmora::win32 {

// How long another program may hold the clipboard before the line is given up, and how long the
// target has to take a paste (and to let go of the clipboard afterwards).
inline constexpr unsigned long long kClipboardWaitMs = 500;
inline constexpr unsigned long long kPasteTakenWaitMs = 2000;

// Nothing when the clipboard stayed held by another program (nothing was typed then); Broken when
// a step could not be sent or the target did not take a paste in time. Waits for both, handling
// only the messages sent to this thread: for callers that may wait.
Typed PasteKeyString(const ulmora::Text& keys);

// The clipboard lent to one line, for a caller that sends the line's steps itself, over several
// turns of its message loop. Nothing here waits: the caller asks Ready until a step may go. One at
// a time: the clipboard has one owner.
class PasteSession {
public:
    enum class Gate : std::uint8_t {
        Go,
        Wait,    // ask again in a moment
        Broken,  // not in time: the line is broken (at its end: what the clipboard held is not put back)
    };

    PasteSession() = default;
    PasteSession(const PasteSession&) = delete;
    PasteSession& operator=(const PasteSession&) = delete;
    ~PasteSession() { End(); }

    // Opens the clipboard and saves what is on it. Nothing when another program holds it now (it
    // may hold it for kClipboardWaitMs before the caller gives the line up), Broken when the copy
    // could not be made; Whole otherwise.
    Typed Begin();
    bool Begun() const { return begun_; }
    // Whether `next` may go now (nullptr: the line has ended and the clipboard is to be put back):
    // the text pasted last has been taken by the target, within kPasteTakenWaitMs, and where the
    // clipboard is needed it is ours again (another program, or the target reading, may hold it).
    Gate Ready(const DeliveryStep* next);
    // Puts the step's text on the clipboard (when it has any) and types its keys into the
    // foreground window. False when any of that failed, or when someone else put something on the
    // clipboard since our last change: the line is broken then, and what they put there stays.
    bool Send(const DeliveryStep& step);
    // Lets go of the clipboard until the next step, so that other programs can use it during a
    // pause.
    void Pause();
    // Puts back what was saved, unless someone else changed the clipboard meanwhile or it is not
    // ours to open now (Ready(nullptr) waits for that). Once only.
    void End();

private:
    SavedClipboard saved_;
    bool begun_ = false;
    bool open_ = false;
    bool changed_ = false;         // our text has been on the clipboard
    bool copiedMeanwhile_ = false;  // someone else put something on it during the line
    bool awaitingTake_ = false;     // a paste went out that the target has not taken yet
    unsigned long long pastedAtMs_ = 0;
    unsigned long long openWaitSinceMs_ = 0;  // 0: not waiting for the clipboard
};

}  // namespace ulmora::win32
