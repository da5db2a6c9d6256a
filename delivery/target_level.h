#pragma once
// Targets that run as administrator. Windows drops the keys a program sends to one that runs at a
// higher integrity level, so a line for such a window is refused before anything is typed.
#include <cstdint>
#include <optional>

namespace ulmora {

// Integrity levels as the system numbers them (the last part of a token's label): 0x2000 for
// programs started normally, 0x3000 for programs started as administrator.
// True when keys sent to the target would be dropped: both levels are known and the target's is
// higher. A level that cannot be read changes nothing: the target is typed into as before.
bool TargetAboveProgram(std::optional<std::uint32_t> targetLevel, std::optional<std::uint32_t> ownLevel);

}  // namespace ulmora
