#include "delivery/paste_handover.h"

#include <algorithm>

namespace ulmora {

PasteReader ReaderOf(ProcessId reader, std::span<const ProcessId> target) {
    return reader != 0 && std::find(target.begin(), target.end(), reader) != target.end() ? PasteReader::Target
                                                                                          : PasteReader::Other;
}

void PasteHandOver::Offer(std::span<const ProcessId> target) {
    state_ = State::Offered;
    target_.assign(target.begin(), target.end());
    refused_ = 0;
}

bool PasteHandOver::Asked(ProcessId reader) {
    const bool offered = state_ == State::Offered || state_ == State::Pasted;
    if (!offered || ReaderOf(reader, target_) != PasteReader::Target) {
        if (offered) ++refused_;
        return false;
    }
    if (state_ == State::Pasted) {
        state_ = State::Taken;
        unread_ = 0;
    } else {
        state_ = State::ReadEarly;
    }
    return true;
}

void PasteHandOver::Pasted() {
    if (state_ == State::Offered) state_ = State::Pasted;
}

bool PasteHandOver::GiveUp() {
    state_ = State::Closed;
    return ++unread_ >= kTries;
}

void PasteHandOver::Reset() {
    state_ = State::Closed;
    unread_ = 0;
    refused_ = 0;
}

}  // namespace ulmora
