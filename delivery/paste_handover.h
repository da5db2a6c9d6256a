#pragma once
// Who gets the text a paste offers on the clipboard. The text is put there with delayed rendering,
// so every program that reads it asks Ulmora for it first, and Ulmora sees who asks (the window
// that holds the clipboard open, and its process). Only the target's own process gets the text.
// Anyone else (a clipboard history, a clipboard tool, a remote-desktop sync, or any program that
// opened the clipboard without a window and so cannot be told from the others) gets nothing, and
// the text stays on offer for the target. Once the target has read it, the person's clipboard may
// come back: the target's Ctrl+V has been answered. A target that lets two pastes in a row go
// unread takes no paste at all, and the sending gives up on it.
#include <cstdint>
#include <span>
#include <vector>

namespace ulmora {

// A process by its id; 0 when it is not known.
using ProcessId = std::uint32_t;

enum class PasteReader : std::uint8_t {
    Target,  // a process of the target's own windows
    Other,   // any other process, or one that cannot be told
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

    // The target has read the text since its Ctrl+V went out.
    bool Taken() const { return state_ == State::Taken; }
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
    enum class State : std::uint8_t { Closed, Offered, ReadEarly, Pasted, Taken };
    State state_ = State::Closed;
    std::vector<ProcessId> target_;
    int refused_ = 0;
    int unread_ = 0;  // pastes given up in a row
};

}  // namespace ulmora
