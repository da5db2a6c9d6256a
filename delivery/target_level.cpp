/*
 * Compares two integrity levels; equal levels, or an unknown one, give false.
 */
#include "delivery/target_level.h"

namespace ulmora {

bool TargetAboveProgram(std::optional<std::uint32_t> targetLevel, std::optional<std::uint32_t> ownLevel) {
    return targetLevel && ownLevel && *targetLevel > *ownLevel;
}

}  // namespace ulmora
