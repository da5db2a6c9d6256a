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
// The person's clipboard comes back only after the target's read, or once that time is over. A
// target that lets two pastes in a row go unread takes no paste at all, and the sending gives up.
#include <cstdint>
#include <span>
#include <vector>

namespace ulmora {

// A process by its id; 0 when it is not known.
using ProcessId = std::uint32_t;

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
