#pragma once
// How a line reaches the target window. The user picks one in the window's system menu; the
// choice is the one thing the program keeps between runs.
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/text.h"

namespace ulmora {

enum class Delivery : std::uint8_t {
    // Every plain character as Unicode input (VK_PACKET): an input method in the target leaves it
    // alone. Named keys, Enter and characters held with a modifier go as keys.
    TypeCharacters,
    // Characters the keyboard layout has as their keys, the rest as Unicode: for programs that
    // read raw key presses.
    SimulateKeys,
    // Runs of plain characters through the clipboard and Ctrl+V; keys as keys.
    Paste,
    // Window messages posted to the picked control of the target: nothing comes to the front and
    // the user's keyboard is left alone. For programs that read their box's messages.
    Background,
};

inline constexpr Delivery kDefaultDelivery = Delivery::TypeCharacters;

// The name the choice is stored under, and the choice a stored name stands for. A missing value,
// one of another type, or a name no version of the program wrote gives the default.
TextView StoredNameOf(Delivery delivery);
Delivery DeliveryFromStored(const std::optional<Text>& stored);

}  // namespace ulmora
