#pragma once
// Integrity levels of processes: Windows keeps a program from sending keys to a program that runs
// at a higher level, as one started as administrator does.
#include <cstdint>
#include <optional>

namespace ulmora::win32 {

// The level of the process that owns this top-level window (0x2000 medium, 0x3000 high, ...), or
// nothing when it cannot be read.
std::optional<std::uint32_t> IntegrityLevelOfWindow(std::uintptr_t window);
// This program's own level, or nothing when it cannot be read.
std::optional<std::uint32_t> OwnIntegrityLevel();

}  // namespace ulmora::win32
