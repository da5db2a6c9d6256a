#pragma once
// One message as it reaches the target: the keys of the send format around the line. Many boxes
// need more than the line and an Enter: a game's chat opens with a key and loses what comes right
// after it, a channel wants a prefix, a chat program sends with Ctrl+Enter. Every delivery builds
// its keys here, so a message is the same in each: the Before keys, the pause, the line, the After
// keys. Each part is read on its own, as the line and its Enter always were, so a part's groups and
// lock keys end with it; a part the key-string syntax rejects is typed as itself, like a line.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "delivery/background_messages.h"
#include "delivery/key_events.h"
#include "delivery/key_string.h"
#include "engine/text.h"
#include "engine/user_settings.h"

namespace ulmora {

struct MessageKeys {
    Text before;                     // key string typed before the line
    std::chrono::milliseconds pause{0};  // after the Before keys, before the line
    Text line;
    Text after = u"{ENTER}";        // key string that ends the message

    friend bool operator==(const MessageKeys&, const MessageKeys&) = default;
};

// The line in the format.
MessageKeys MessageFor(const SendFormat& format, const Text& line);

// True when the text reads as a key string ("{ENTR}" and an open brace do not).
bool IsReadableKeyString(TextView keys);

// A message waits somewhere only for its pause: a message without one goes as quickly as a line
// and its Enter did.
inline bool HasPause(const MessageKeys& message) { return message.pause.count() > 0; }

// The steps that type the message in a delivery at the run's pace (KeyDelay between keys, each key
// held KeyHold; see PaceSteps): the Before keys, then the line, then the After keys. The pause
// follows the Before's last step (a step of no keys of its own when there are no Before keys), so
// the line's first key comes that long after them, or after the pause between keys when longer.
std::vector<DeliveryStep> PlanMessageSteps(const MessageKeys& message, const KeyboardLayout& layout,
                                           Delivery delivery, std::uint32_t keyDelayMs = 0,
                                           std::uint32_t keyHoldMs = 0);

// 后台发送's keys of a message, and where its pause falls: after the first `pauseAfter` keys.
struct PostedMessageKeys {
    std::vector<PostedKey> keys;
    std::size_t pauseAfter = 0;
    std::chrono::milliseconds pause{0};
};
PostedMessageKeys PlanPostedMessage(const MessageKeys& message, const KeyboardLayout& layout);

}  // namespace ulmora
