/*
 * Folds the clock count into a 32-bit seed and scales the generator's output to fractions.
 */
#include "engine/clock_random.h"

#include <chrono>

namespace ulmora {

void ClockRandom::Randomize() {
    const auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    generator_.seed(static_cast<std::uint32_t>(now ^ (now >> 32)));
}

float ClockRandom::Rnd() {
    // The largest value left by the shift, 16777215, still gives less than 1.
    return static_cast<float>(generator_() >> 8) * (1.0f / 16777216.0f);
}

}  // namespace ulmora
