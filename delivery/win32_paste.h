#pragma once
// Delivering a line by pasting: each run of plain characters is put on the clipboard and pasted
// with Ctrl+V into the foreground window; keys go as keys, in order. What was on the clipboard is
// put back after the line.
#include <vector>

#include "delivery/key_events.h"
#include "delivery/foreground_delivery.h"
#include "engine/text.h"
#include "delivery/win32_clipboard.h"

namespace ulmora::win32 {

// Nothing when the clipboard stayed held by another program (nothing was typed then); Broken when
// a step could not be sent or the target did not take a paste in time.
Typed PasteKeyString(const ulmora::Text& keys);

// The clipboard lent to one line, for a caller that sends the line's steps itself, with pauses
// between them. One at a time: the clipboard has one owner.
class PasteSession {
public:
    PasteSession() = default;
    PasteSession(const PasteSession&) = delete;
    PasteSession& operator=(const PasteSession&) = delete;
    ~PasteSession() { End(); }

    // Opens the clipboard (another program may hold it for up to half a second) and saves what is
    // on it. Nothing when it stayed held, Broken when the copy could not be made; Whole otherwise.
    Typed Begin();
    // Puts the step's text on the clipboard (when it has any), types its keys into the foreground
    // window and waits until the target has read the text. False when any of that failed, or when
    // someone else put something on the clipboard since our last change: the line is broken then,
    // and what they put there stays.
    bool Send(const DeliveryStep& step);
    // Lets go of the clipboard until the next step, so that other programs can use it during a
    // pause.
    void Pause();
    // Puts back what was saved, unless someone else changed the clipboard meanwhile. Once only.
    void End();

private:
    SavedClipboard saved_;
    bool begun_ = false;
    bool open_ = false;
    bool changed_ = false;         // our text has been on the clipboard
    bool copiedMeanwhile_ = false;  // someone else put something on it during the line
};

}  // namespace ulmora::win32
