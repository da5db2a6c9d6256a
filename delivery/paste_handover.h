#pragma once
// Who gets the text a paste offers on the clipboard. The text is put there with delayed rendering,
// so every program that reads it asks Ulmora for it first, and Ulmora sees who asks: the window
// that holds the clipboard open, and its process. The target's own process gets the text; any other
// process with a window (a clipboard history, a clipboard tool, a remote-desktop sync) gets
// nothing, and the text stays on offer for the target.
//
// A program that opened the clipboard without a window cannot be told. Before the Ctrl+V it is not
// the target (nothing asked the target to paste yet: a history reading the change) and gets
// nothing. After the Ctrl+V it may be the target (some edit boxes read so, as Wine's RichEdit does)
// and gets the text, but the read is unconfirmed: the text then stays on the clipboard for as long
// as a target is given to read its paste, so that the target's Ctrl+V finds the line whoever read.
// Such a read may well be a history's that came late, and the target's own read may then have found
// the clipboard held by it and pasted nothing: where the target shows a caret, the read counts only
// once the caret has moved (the text went in), so that nothing typed after the line's text follows a
// paste that did not arrive. The person's clipboard comes back only after the target's read, or once
// that time is over. A target that lets two pastes in a row go unread takes no paste at all, and the
// sending gives up.
//
// A reader that holds the clipboard open when the target opens it makes the target's paste find
// nothing. So the Ctrl+V waits until the programs that read every change (histories) have come and
// gone: no one asked for the text for a moment, and no one holds the clipboard.
#include <cstdint>
#include <span>
#include <vector>

namespace ulmora {

// A process by its id; 0 when it is not known.
using ProcessId = std::uint32_t;

// From the text's offer to its Ctrl+V: at least kOfferSettleMs (a history that reads every change
// may take a few tens of milliseconds to come on a busy machine), and kOfferQuietMs since the last
// reader asked for the text; at most kOfferSettleMaxMs, for readers that never let go.
inline constexpr unsigned long long kOfferSettleMs = 50;
inline constexpr unsigned long long kOfferQuietMs = 20;
inline constexpr unsigned long long kOfferSettleMaxMs = 500;

// Whether the Ctrl+V may go: `sinceOfferMs` since the text was offered, `sinceAskedMs` since a reader
// last asked for it (as long as sinceOfferMs when none did), `heldOpen` while a program holds the
// clipboard open.
bool OfferSettled(unsigned long long sinceOfferMs, unsigned long long sinceAskedMs, bool heldOpen);

// What the target's caret did since its Ctrl+V: text pasted into an edit box moves it.
enum class CaretSign : std::uint8_t {
    Unseen,  // the target shows no caret (or it could not be seen): the paste shows nowhere
    Still,
    Moved,
};

enum class PasteRead : std::uint8_t {
    Waiting,   // not read yet, or read unconfirmed with the caret still where it was
    Taken,     // the text went to the target
    NotTaken,  // the time is over, and nothing says the target got it
};

enum class PasteReader : std::uint8_t {
    Target,   // a process of the target's own windows
    Other,    // another process
    Unknown,  // one that opened the clipboard without a window
};

// `target`: the processes of the target window and of the windows inside it (a frame may host a
// window of another process, as the frames of store apps do).
PasteReader ReaderOf(ProcessId reader, std::span<const ProcessId> target);

class PasteHandOver {
public:
    // Pastes in a row that the target may leave unread before the sending gives up on it.
    static constexpr int kTries = 2;

    // New text is on offer for the target's processes (ReaderOf); its Ctrl+V has not gone out yet.
    void Offer(std::span<const ProcessId> target);
    // A program that opened the clipboard asks for the text (0: it opened it without a window).
    // True when it is to get it.
    bool Asked(ProcessId reader);
    // The Ctrl+V for the text on offer has gone out.
    void Pasted();

    // The text was read since its Ctrl+V went out: by the target, or unconfirmed.
    bool Taken() const { return state_ == State::Taken || state_ == State::Unconfirmed; }
    // Whether the target took the paste, by what the readers and its caret showed; `timeUp` once
    // the target's time to read it is over. A paste Taken is no longer one left unread.
    PasteRead Read(CaretSign caret, bool timeUp);
    // It was read by a program that could not be told: the text is to stay on the clipboard until
    // the target's time to read it is over.
    bool Unconfirmed() const { return state_ == State::Unconfirmed; }
    // The target read the text before its Ctrl+V went out (a program that reads every change):
    // the text is then on the clipboard as plain data, and a Ctrl+V would take it without asking.
    // It is to be offered again before the Ctrl+V, so that the read can be seen.
    bool ReadBeforePaste() const { return state_ == State::ReadEarly; }
    // Readers that were refused the text since it was offered.
    int Refused() const { return refused_; }

    // The paste is given up unread. Nobody gets the text any more (a Ctrl+V still on its way finds
    // nothing); true when this was the last of kTries in a row: the target takes no paste.
    bool GiveUp();
    // The sending starts afresh: the pastes left unread before do not count.
    void Reset();

private:
    enum class State : std::uint8_t { Closed, Offered, ReadEarly, Pasted, Taken, Unconfirmed };
    State state_ = State::Closed;
    std::vector<ProcessId> target_;
    int refused_ = 0;
    int unread_ = 0;  // pastes given up in a row
};

}  // namespace ulmora
