#pragma once
// Where a picked control sits in its top-level window, as the target keeps it: a plain value, read
// and written as text in a 方案 and followed down the window tree by the target's own rules.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/text.h"

namespace ulmora {

struct PlaceStep {
    Text className;
    std::uint32_t index = 0;  // among the siblings of this class, in the order the system lists them
    std::uint32_t id = 0;     // the control number the program gave it; 0: none

    friend bool operator==(const PlaceStep&, const PlaceStep&) = default;
};

// Empty: the top-level window itself.
using ControlPlace = std::vector<PlaceStep>;

// Text form (a 方案's TargetControl=): the steps from the top down, separated by "/", each the
// class name followed by the index and the control number in brackets, e.g.
// "#32770[0,0]/Edit[1,1001]"; "[1]" is the index alone (control number 0). In a class name "\" is
// written "\\" and "/" is written "\/". The top-level window itself is the empty text.
Text PlaceText(const ControlPlace& place);
// No value for a text that is not a place (a step without its "[index]", an empty class name).
std::optional<ControlPlace> PlaceFromText(TextView text);

}  // namespace ulmora
