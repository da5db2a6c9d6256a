/*
 * Carries one offered text from Offered through Pasted to Taken or Unconfirmed; in Closed nobody
 * is given it. Asked moves the state as readers come, and Read turns state and caret into a
 * verdict. The unread count outlives each Offer, so GiveUp can see failures in a row.
 */
#include "delivery/paste_handover.h"

#include <algorithm>

namespace ulmora {

PasteReader ReaderOf(ProcessId reader, std::span<const ProcessId> target) {
    if (reader == 0) return PasteReader::Unknown;
    return std::find(target.begin(), target.end(), reader) != target.end() ? PasteReader::Target : PasteReader::Other;
}

bool OfferSettled(unsigned long long sinceOfferMs, unsigned long long sinceAskedMs, bool heldOpen) {
    if (sinceOfferMs >= kOfferSettleMaxMs) return true;
    // At 60 ms with a reader 15 ms ago the answer is still false: 20 quiet ms are needed.
    return !heldOpen && sinceOfferMs >= kOfferSettleMs && sinceAskedMs >= kOfferQuietMs;
}

PasteRead PasteHandOver::Read(CaretSign caret, bool timeUp) {
    // Unconfirmed, with a caret to go by: only its move says the text went in.
    if (state_ == State::Taken || (state_ == State::Unconfirmed && caret != CaretSign::Still)) {
        unread_ = 0;
        return PasteRead::Taken;
    }
    return timeUp ? PasteRead::NotTaken : PasteRead::Waiting;
}

void PasteHandOver::Offer(std::span<const ProcessId> target) {
    state_ = State::Offered;
    target_.assign(target.begin(), target.end());
    refused_ = 0;
}

bool PasteHandOver::Asked(ProcessId reader) {
    const PasteReader who = ReaderOf(reader, target_);
    const bool pasted = state_ == State::Pasted;
    bool given = false;
    if (state_ == State::Offered && who == PasteReader::Target) {
        state_ = State::ReadEarly;
        given = true;
    } else if (pasted && who != PasteReader::Other) {
        state_ = who == PasteReader::Target ? State::Taken : State::Unconfirmed;
        given = true;
        if (who == PasteReader::Target) unread_ = 0;
    }
    // Reads after Taken or Unconfirmed get nothing either, but are not counted as refused.
    if (!given && (state_ == State::Offered || pasted)) ++refused_;
    return given;
}

void PasteHandOver::Pasted() {
    // ReadEarly stays as it is: only a new Offer makes the text ready for its Ctrl+V again.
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
