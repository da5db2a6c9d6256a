#pragma once
// Posting a line's messages to a control over several turns of the message loop, so that the
// program goes on answering the user meanwhile and the target's queue never holds more of them
// than it has room for.
//
// The system keeps at most 10,000 posted messages waiting for one thread and refuses the rest.
// Without a pause the messages go in batches of kPostsPerBatch; before the next batch the target
// must have answered a message sent to it (it is reading its queue, not hung), and a post refused
// because the queue is full is posted again a moment later, so even {x 1000} with every Enter
// arrives whole and in order, and the target's own posts keep the room they need. With a pause
// (KeyDelay) one key goes at a time, the pause after it.
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "delivery/background_messages.h"

namespace ulmora {

inline constexpr std::size_t kPostsPerBatch = 1000;
// How long a refused post or a target that did not answer waits before the next try.
inline constexpr std::chrono::milliseconds kQueueFullWait{10};
inline constexpr std::chrono::milliseconds kBusyWait{50};

enum class PostResult : std::uint8_t {
    Posted,
    QueueFull,  // the target's queue has no room now: try again later
    Refused,    // the target runs above this program
    Gone,       // the control no longer exists
};

class BackgroundPosting {
public:
    using Clock = std::chrono::steady_clock;
    using Post = std::function<PostResult(const PostedMessage&)>;
    // True once the target has answered a message sent after the posts so far.
    using Answers = std::function<bool()>;
    enum class State { Posting, Done, Stopped, Refused };

    BackgroundPosting(std::vector<PostedKey> keys, std::chrono::milliseconds pause);

    // Posts what is due now: the next batch, or with a pause the next key. Done once the last
    // message is posted; Stopped when the control went away part way; Refused when the first post
    // was refused because the target runs above this program (nothing reached it).
    State Step(Clock::time_point now, const Post& post, const Answers& answers);
    // When Step has something to do next.
    Clock::time_point Due() const { return due_; }
    // Drops the rest and posts the releases of the keys left pressed.
    void Stop(const Post& post);
    State state() const { return state_; }
    bool AnyPosted() const { return !posted_.empty(); }

private:
    // Posts the messages up to `end`; false when it stopped before.
    bool PostUpTo(std::size_t end, Clock::time_point now, const Post& post);

    std::vector<PostedMessage> messages_;
    std::vector<std::size_t> keyEnds_;  // where each key's messages end
    std::size_t next_ = 0;
    std::size_t nextKey_ = 0;
    std::vector<PostedMessage> posted_;  // what a stop has to let go of
    std::chrono::milliseconds pause_;
    bool batchPosted_ = false;  // a batch went out: the target must answer before the next
    Clock::time_point due_{};
    State state_ = State::Posting;
};

}  // namespace ulmora
