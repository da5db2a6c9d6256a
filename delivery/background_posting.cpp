#include "delivery/background_posting.h"

#include <algorithm>
#include <utility>

namespace ulmora {

std::size_t AnswersProvingRead(std::size_t unread) { return 2 * (unread + 1); }

BackgroundPosting::BackgroundPosting(std::vector<PostedKey> keys, std::chrono::milliseconds pause,
                                     std::optional<Clock::duration> quickestAnswer)
    : pause_(pause), quickest_(quickestAnswer) {
    for (PostedKey& key : keys)
        if (!key.empty()) keys_.push_back(std::move(key));
    if (keys_.empty()) state_ = State::Done;
}

bool BackgroundPosting::PostKey(Clock::time_point now, const Post& post) {
    const PostedKey& key = keys_[nextKey_];
    while (nextInKey_ < key.size()) {
        switch (post(key[nextInKey_])) {
        case PostResult::Posted:
            posted_.push_back(key[nextInKey_]);
            ++nextInKey_;
            ++unread_;
            break;
        case PostResult::QueueFull:
            // Nothing is lost: the same message goes again a moment later, once the target has read
            // what waits of ours.
            owed_ = AnswersProvingRead(unread_);
            due_ = now + kQueueFullWait;
            return false;
        case PostResult::Refused:
            if (posted_.empty()) {
                state_ = State::Refused;
            } else {
                Stop(post);
            }
            return false;
        case PostResult::Gone:
            state_ = State::Stopped;  // nothing left to let go of
            return false;
        }
    }
    if (LoopMakesCharacter(key)) {
        ++unread_;  // the character the loop will queue
        owed_ = AnswersProvingRead(unread_);
    }
    ++nextKey_;
    nextInKey_ = 0;
    return true;
}

bool BackgroundPosting::Drain(Clock::time_point now, const Answers& answers, std::size_t& answersThisTurn) {
    if (owed_ == 0) return true;
    while (owed_ > 0) {
        if (answersThisTurn == kAnswersPerTurn) {
            due_ = now;  // the rest in the next turn
            return false;
        }
        ++answersThisTurn;
        const std::optional<Clock::duration> took = answers();
        if (!took) {
            due_ = now + kBusyWait;  // hung or busy: its queue is not getting shorter
            return false;
        }
        --owed_;
        if (settling_ && owed_ > 0 && StillReading(now, *took)) {
            due_ = now + settleGap_;
            settleGap_ = std::min<Clock::duration>(2 * settleGap_, kSettleMostWait / 4);
            return false;
        }
    }
    unread_ = 0;
    return true;
}

bool BackgroundPosting::StillReading(Clock::time_point now, Clock::duration took) {
    const bool quick = !quickest_ || took <= 2 * *quickest_;
    if (!quickest_ || took < *quickest_) quickest_ = took;
    if (!settlingSince_) settlingSince_ = now;
    if (now - *settlingSince_ >= kSettleMostWait) {
        // Long enough for any line: the rest follow at once, whatever the answers take. Answers
        // still slow after all that show how this target answers now.
        if (!quick) quickest_ = took;
        settling_ = false;
        return false;
    }
    if (quick) {
        settleGap_ = kSettleStart;
        return false;
    }
    return true;
}

BackgroundPosting::State BackgroundPosting::Step(Clock::time_point now, const Post& post, const Answers& answers,
                                                 ReadMark* mark) {
    if (state_ != State::Posting || now < due_) return state_;
    if (markedAt_) {
        if (mark != nullptr && mark->Seen()) {
            // Painted: nothing of ours is left in its queue.
            owed_ = 0;
            unread_ = 0;
            state_ = State::Done;
            return state_;
        }
        if (mark != nullptr && now - *markedAt_ < kMarkMostWait) {
            due_ = now + kMarkLookEvery;
            return state_;
        }
        markedAt_.reset();  // never painted: the answers tell
    }
    std::size_t answersThisTurn = 0;
    std::size_t postedThisTurn = 0;
    bool keyPosted = false;
    for (;;) {
        if (!Drain(now, answers, answersThisTurn)) return state_;
        if (nextKey_ == keys_.size()) {
            state_ = State::Done;
            return state_;
        }
        if (nextKey_ == pauseAt_ && ownPause_.count() > 0) {
            // What came before has been read: the rest comes once the pause is over.
            due_ = now + ownPause_;
            ownPause_ = std::chrono::milliseconds(0);
            return state_;
        }
        if (pause_.count() > 0 && keyPosted) {
            due_ = now + pause_;
            return state_;
        }
        if (pause_.count() == 0 && unread_ >= kPostsPerBatch) {
            owed_ = AnswersProvingRead(unread_);  // a batch is out: the target reads it before the next one
            due_ = now;
            return state_;
        }
        if (pause_.count() == 0 && postedThisTurn >= kPostsPerTurn) {
            due_ = now;  // the rest in the next turn
            return state_;
        }
        const std::size_t before = posted_.size();
        if (!PostKey(now, post)) return state_;
        postedThisTurn += posted_.size() - before;
        keyPosted = true;
        const bool lineOut = nextKey_ == keys_.size();
        if (pause_.count() == 0 && owed_ > 0 && (lineOut || LoopMakesCharacter(keys_[nextKey_ - 1]))) {
            // The loop queues the character of that key behind what waits, and once the line is out
            // its Enter's must be in place before the next line. The target gets the time to read
            // before it is asked whether it has: on a loaded machine its loop can answer many asks
            // in one turn, so the answers alone let what follows overtake it.
            if (lineOut && mark != nullptr && mark->Set()) {
                markedAt_ = now;
                due_ = now + kMarkLookEvery;
                return state_;
            }
            settling_ = lineOut;
            due_ = now + std::max<Clock::duration>(kSettleStart, unread_ * kReadingAllowance);
            return state_;
        }
    }
}

void BackgroundPosting::Stop(const Post& post) {
    if (state_ != State::Posting) return;
    state_ = State::Stopped;
    for (const PostedMessage& release : PostedReleasesFor(posted_)) post(release);
}

}  // namespace ulmora
