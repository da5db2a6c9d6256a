#pragma once
// Posting a line's messages to a control over several turns of the message loop, so that the
// program goes on answering the user meanwhile, the target's queue never holds more than a batch of
// them, and the characters the target's own loop makes of a key-down come in their place.
//
// What tells the target has read its queue: a message sent to it (SendMessage, not posted) is
// answered from inside its GetMessage or PeekMessage, which then hands it the next posted message.
// So an answer comes once per turn of its loop, and after n + 1 answers in a row the n messages
// that waited before the first are read. Three things wait for that:
//   - the rest of a line after a key whose key-down the loop turns into a character (Tab,
//     Backspace, Esc, a key under Alt, an Enter inside the line): the loop queues that character
//     behind what already waits, so anything posted meanwhile would overtake it. The target first
//     gets kReadingAllowance for each message waiting (kSettleStart at least) to read them;
//   - the next batch once kPostsPerBatch messages of ours may be waiting, so that the system's
//     limit of 10,000 posted messages waiting for a thread is never reached and the target's own
//     posts keep their room. A line shorter than that is posted without a wait;
//   - the end of the line: its Enter's character must be in place before the next line is posted.
//     Where the control can show it, a part of it is made invalid once the line is out (ReadMark):
//     a thread paints only once no posted message is left in its queue, so the paint says the
//     target has read the whole line, the character its loop made of the Enter included. It is
//     looked at every kMarkLookEvery, so a line counts as ended a moment after it is read, and the
//     next tick finds it over. Where the control cannot show it (hidden, minimised), or it is not
//     painted within kMarkMostWait (a target that never paints it), the answers tell, as follows.
//     Nothing of the line waits for that any more, so the answers are not asked for between the
//     messages the target is still reading, where each would cost it a turn of its loop: the first
//     is asked once the target has had kReadingAllowance for each message (kSettleStart at least)
//     after the Enter; while one comes back slower than twice the quickest this target gave (it
//     was still reading), the next is asked a while later, the while doubling up to a quarter of
//     kSettleMostWait; one that comes back quick is followed by the next at once. kSettleMostWait
//     after the first answer, however they came, the rest follow at once: a target that answers
//     now slower, now quicker (a loaded machine) holds the line's end up for that long at most,
//     and one slow all that while is taken as it is now (loaded, not reading our line). How soon
//     the answers are asked changes only when the line counts as ended, never what arrives.
// A post the system refuses for a full queue all the same is posted again a moment later; a target
// that does not answer (hung) is asked again after kBusyWait and gets nothing more meanwhile. With a
// pause (KeyDelay) one key goes at a time, the pause after it, and the end of the line waits for
// nothing else: the target has read each key long before the next.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "delivery/background_messages.h"

namespace ulmora {

inline constexpr std::size_t kPostsPerBatch = 5000;
// Posts and answers in one turn of the message loop at most, so that the window answers the user
// in between; the posting goes on in the next turn.
inline constexpr std::size_t kPostsPerTurn = 1000;
inline constexpr std::size_t kAnswersPerTurn = 1000;
// How long a refused post or a target that did not answer waits before the next try.
inline constexpr std::chrono::milliseconds kQueueFullWait{10};
inline constexpr std::chrono::milliseconds kBusyWait{50};
inline constexpr std::chrono::milliseconds kSettleStart{10};
inline constexpr std::chrono::microseconds kReadingAllowance{500};
inline constexpr std::chrono::milliseconds kSettleMostWait{1000};
inline constexpr std::chrono::milliseconds kMarkLookEvery{1};
inline constexpr std::chrono::milliseconds kMarkMostWait{1000};

// How many answers in a row make sure the `unread` messages that waited before the first are read.
// One loop turn per answer would need unread + 1; but the target's GetMessage answers every sent
// message that is waiting before it hands out a posted one, and under load the next ask can arrive
// while it is still at that (seen under Wine with one core busy: a Backspace's character overtaken
// by the keys after it). Twice as many leave room for an ask answered in the same turn as the one
// before it.
std::size_t AnswersProvingRead(std::size_t unread);

enum class PostResult : std::uint8_t {
    Posted,
    QueueFull,  // the target's queue has no room now: try again later
    Refused,    // the target runs above this program
    Gone,       // the control no longer exists
};

// The mark that tells, at a line's end, that the target has read all of it: a part of the control
// made invalid after the last post, and its paint.
class ReadMark {
public:
    virtual ~ReadMark() = default;
    // Makes a part of the control invalid; false when the control cannot show that (hidden, its
    // window minimised, gone), and the answers have to tell instead.
    virtual bool Set() = 0;
    // The part made invalid has been painted since.
    virtual bool Seen() = 0;
};

class BackgroundPosting {
public:
    using Clock = std::chrono::steady_clock;
    using Post = std::function<PostResult(const PostedMessage&)>;
    // Sends the target a message and waits for its answer: how long the answer took, or nothing
    // when it did not answer in time.
    using Answers = std::function<std::optional<Clock::duration>()>;
    enum class State { Posting, Done, Stopped, Refused };

    // `quickestAnswer`: the quickest answer the target gave to the lines before, if any.
    BackgroundPosting(std::vector<PostedKey> keys, std::chrono::milliseconds pause,
                      std::optional<Clock::duration> quickestAnswer = std::nullopt);
    // A message's own pause (the one after its Before keys): once the first `keys` keys (of those
    // that have messages) are out and read, nothing more goes for `pause`.
    void PauseAfter(std::size_t keys, std::chrono::milliseconds pause) {
        pauseAt_ = keys;
        ownPause_ = pause;
    }

    // Posts what is due now. Done once the last message is posted and the target has read it all;
    // Stopped when the control went away part way; Refused when the first post was refused because
    // the target runs above this program (nothing reached it).
    // `mark`, when given, tells the end of the line (see above).
    State Step(Clock::time_point now, const Post& post, const Answers& answers, ReadMark* mark = nullptr);
    // When Step has something to do next.
    Clock::time_point Due() const { return due_; }
    // Drops the rest and posts the releases of the keys left pressed.
    void Stop(const Post& post);
    State state() const { return state_; }
    bool AnyPosted() const { return !posted_.empty(); }
    std::optional<Clock::duration> QuickestAnswer() const { return quickest_; }

private:
    // Posts one key whole; false when it stopped part way (the state or the due time say why).
    bool PostKey(Clock::time_point now, const Post& post);
    // Waits until the target has read what was posted since the last time; false when not yet.
    bool Drain(Clock::time_point now, const Answers& answers, std::size_t& answersThisTurn);
    // At the end of the line: whether an answer that took `took` shows the target still reading.
    bool StillReading(Clock::time_point now, Clock::duration took);

    std::vector<PostedKey> keys_;
    std::size_t nextKey_ = 0;
    std::size_t nextInKey_ = 0;
    std::vector<PostedMessage> posted_;  // what a stop has to let go of
    std::size_t unread_ = 0;  // messages (and characters the loop makes) posted since the last drain
    std::size_t owed_ = 0;    // answers still needed before anything more is posted
    std::chrono::milliseconds pause_;
    std::size_t pauseAt_ = 0;
    std::chrono::milliseconds ownPause_{0};  // 0: none, or already waited
    Clock::time_point due_{};
    State state_ = State::Posting;
    std::optional<Clock::duration> quickest_;
    bool settling_ = false;  // the line is out; only the answers for its end are still owed
    Clock::duration settleGap_ = kSettleStart;
    std::optional<Clock::time_point> settlingSince_;  // when the first answer for its end came
    std::optional<Clock::time_point> markedAt_;       // when the mark was set at the line's end
};

}  // namespace ulmora
