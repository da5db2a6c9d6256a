#pragma once
// The port of the random mode's numbers.

namespace ulmora {

// The generator of the random mode. The window's is ClockRandom; tests give the values.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    // Reseeds the generator from the clock.
    virtual void Randomize() = 0;
    // Next value r, 0 <= r < 1.
    virtual float Rnd() = 0;
};

}  // namespace ulmora
