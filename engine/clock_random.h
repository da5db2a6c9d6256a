#pragma once
// The random numbers of the random mode: reseeded from the clock, values 0 <= r < 1 with 24 bits,
// so that every value is exact in single precision.
#include <cstdint>
#include <random>

#include "engine/random_source.h"

namespace ulmora {

class ClockRandom final : public RandomSource {
public:
    void Randomize() override;
    float Rnd() override;

private:
    std::mt19937 generator_{0x5eed};
};

}  // namespace ulmora
