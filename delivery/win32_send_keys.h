#pragma once
// Typing a key string into the foreground window.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "delivery/key_events.h"
#include "delivery/message_keys.h"
#include "engine/text.h"

namespace ulmora::win32 {

// Plans the keys of the string (typed literally when the syntax rejects it) for the foreground
// window's keyboard layout in a delivery that types (not Paste) and queues them all with one
// SendInput call, so no other input can land in the middle of a line. False when fewer events were
// queued than planned, or the string could not be planned. An empty string queues nothing and
// succeeds.
bool SendKeyString(const ulmora::Text& keys, Delivery delivery = kDefaultDelivery);

// The two halves of SendKeyString, for a caller that types long strings a piece at a time itself:
// the key events of the string for the foreground window's layout (nothing when out of memory), and
// one SendInput call for some of them (false when fewer were queued).
std::optional<std::vector<KeyEvent>> PlanKeyString(const ulmora::Text& keys, Delivery delivery);
bool SendKeyEventsNow(std::span<const KeyEvent> events);
// How many key events SendKeyEventsNow has queued so far in this program, a running count (the
// window's thread's calls).
std::uint64_t KeyEventsQueued();

// The steps of the string in any delivery, for the foreground window's layout (nothing when out of
// memory).
std::optional<std::vector<DeliveryStep>> PlanDeliverySteps(const ulmora::Text& keys, Delivery delivery);

// The paced steps of a whole message (PlanMessageSteps) for the foreground window's layout
// (nothing when out of memory).
std::optional<std::vector<DeliveryStep>> PlanForegroundMessage(const MessageKeys& message, Delivery delivery,
                                                               std::uint32_t keyDelayMs, std::uint32_t keyHoldMs);

}  // namespace ulmora::win32
