#pragma once
// The random numbers of the random mode: reseeded from the clock, values 0 <= r < 1 with 24 bits,
// so that every value is exact in single precision.
#include <cstdint>
#include <random>

namespace ulmora {

class ClockRandom {
public:
    void Randomize();
    float Rnd();

private:
    std::mt19937 generator_{0x5eed};
};

}  // namespace ulmora
