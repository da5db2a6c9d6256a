#include "delivery/background_posting.h"

#include <algorithm>
#include <utility>

namespace ulmora {

BackgroundPosting::BackgroundPosting(std::vector<PostedKey> keys, std::chrono::milliseconds pause) : pause_(pause) {
    for (PostedKey& key : keys) {
        if (key.empty()) continue;
        messages_.insert(messages_.end(), key.begin(), key.end());
        keyEnds_.push_back(messages_.size());
    }
    if (messages_.empty()) state_ = State::Done;
}

bool BackgroundPosting::PostUpTo(std::size_t end, Clock::time_point now, const Post& post) {
    while (next_ < end) {
        switch (post(messages_[next_])) {
        case PostResult::Posted:
            posted_.push_back(messages_[next_]);
            ++next_;
            break;
        case PostResult::QueueFull:
            // Nothing is lost: the same message goes again once the target has read some.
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
    return true;
}

BackgroundPosting::State BackgroundPosting::Step(Clock::time_point now, const Post& post, const Answers& answers) {
    if (state_ != State::Posting || now < due_) return state_;
    if (pause_.count() > 0) {
        if (!PostUpTo(keyEnds_[nextKey_], now, post)) return state_;
        ++nextKey_;
        due_ = now + pause_;
    } else {
        if (batchPosted_) {
            if (!answers()) {
                due_ = now + kBusyWait;  // hung or busy: its queue is not getting shorter
                return state_;
            }
            batchPosted_ = false;
        }
        if (!PostUpTo(std::min(messages_.size(), next_ + kPostsPerBatch), now, post)) return state_;
        batchPosted_ = true;
        due_ = now;
    }
    if (next_ == messages_.size()) state_ = State::Done;
    return state_;
}

void BackgroundPosting::Stop(const Post& post) {
    if (state_ != State::Posting) return;
    state_ = State::Stopped;
    for (const PostedMessage& release : PostedReleasesFor(posted_)) post(release);
}

}  // namespace ulmora
