#include "delivery/message_keys.h"

#include <utility>

#include "delivery/paced_typing.h"

namespace ulmora {
namespace {

void Append(std::vector<DeliveryStep>& steps, std::vector<DeliveryStep> more) {
    for (DeliveryStep& step : more) steps.push_back(std::move(step));
}

}  // namespace

MessageKeys MessageFor(const SendFormat& format, const Text& line) {
    return {format.Before, std::chrono::milliseconds(format.BeforePause), line, format.After};
}

bool IsReadableKeyString(TextView keys) { return ParseKeyString(keys).has_value(); }

std::vector<DeliveryStep> PlanMessageSteps(const MessageKeys& message, const KeyboardLayout& layout,
                                           Delivery delivery, std::uint32_t keyDelayMs, std::uint32_t keyHoldMs) {
    const auto plan = [&](const Text& keys) {
        if (keys.empty()) return std::vector<DeliveryStep>{};
        return PaceSteps(PlanDelivery(KeyActionsFor(keys), layout, delivery), keyDelayMs, keyHoldMs);
    };
    std::vector<DeliveryStep> steps = plan(message.before);
    if (HasPause(message)) {
        if (steps.empty()) steps.emplace_back();
        steps.back().pauseAfter = message.pause;
    }
    Append(steps, plan(message.line));
    Append(steps, plan(message.after));
    return steps;
}

PostedMessageKeys PlanPostedMessage(const MessageKeys& message, const KeyboardLayout& layout) {
    PostedMessageKeys posted;
    const auto plan = [&](const Text& keys) {
        if (keys.empty()) return;
        for (PostedKey& key : PlanPostedKeys(KeyActionsFor(keys), layout))
            if (!key.empty()) posted.keys.push_back(std::move(key));
    };
    plan(message.before);
    posted.pauseAfter = posted.keys.size();
    posted.pause = message.pause;
    plan(message.line);
    plan(message.after);
    return posted;
}

}  // namespace ulmora
