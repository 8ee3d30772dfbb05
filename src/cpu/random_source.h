#pragma once
// The source of the computer's random draws, injected so that a selection is
// reproducible from a seed (tests, the lab tool) and clock-seeded in play.

#include <cstdint>
#include <random>

namespace tavu::cpu {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // A whole number drawn uniformly from [minInclusive, maxExclusive).
    // Requires minInclusive < maxExclusive.
    virtual int Range(int minInclusive, int maxExclusive) = 0;
};

// 64-bit Mersenne Twister with an unbiased bounded draw of its own, so the
// same seed gives the same draws with every standard library.
class SeededRandom final : public RandomSource {
public:
    explicit SeededRandom(std::uint64_t seed) : engine_(seed) {}
    // Seeded from the steady clock and the system's entropy source.
    static SeededRandom FromClock();

    int Range(int minInclusive, int maxExclusive) override;

private:
    std::mt19937_64 engine_;
};

}  // namespace tavu::cpu
