#pragma once
// Delivering a line by pasting: each run of plain characters is put on the clipboard and pasted
// with Ctrl+V into the foreground window; keys go as keys, in order. What was on the clipboard is
// put back after the line. The text is offered with delayed rendering and only the target's own
// process gets it (delivery/paste_handover.h); it is marked as not for the clipboard history nor
// the cloud clipboard.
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

// The sending starts afresh: pastes the target left unread before no longer count towards giving
// up on it.
void ForgetUnreadPastes();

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
        Broken,  // not in time, or the target did not read its paste: the line is broken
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
    // The text of `next` is put on offer here; it may go once the offer has settled (OfferSettled).
    Gate Ready(const DeliveryStep* next);
    // Types the step's keys into the foreground window (with text, the Ctrl+V for the text Ready
    // put on offer). False when that failed, or when someone else put something on the clipboard
    // since our last change: the line is broken then, and what they put there stays.
    bool Send(const DeliveryStep& step);
    // The target left kTries pastes in a row unread, this line's last one included: it takes no
    // paste, and the sending is to stop.
    bool TargetTakesNoPaste() const { return takesNoPaste_; }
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
    bool offered_ = false;          // text is on offer for the next step's Ctrl+V
    bool takesNoPaste_ = false;
    unsigned long long offeredAtMs_ = 0;
    unsigned long long keepTextUntilMs_ = 0;  // an unconfirmed read: the clipboard keeps the text until then
    unsigned long long pastedAtMs_ = 0;
    unsigned long long openWaitSinceMs_ = 0;  // 0: not waiting for the clipboard
    // The caret of the target's thread when its last Ctrl+V went out (no window: it showed none).
    unsigned long caretThread_ = 0;
    HWND caretWindow_ = nullptr;
    RECT caretRect_{};
};

}  // namespace ulmora::win32
