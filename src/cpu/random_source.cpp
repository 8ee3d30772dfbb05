/*
 * Draws unbiased whole numbers from a seeded 64-bit engine, whose state advances with each draw,
 * so results depend on the order of calls.
 */
#include "cpu/random_source.h"

#include <cassert>
#include <chrono>
#include <limits>

namespace tavu::cpu {

SeededRandom SeededRandom::FromClock() {
    std::random_device entropy;
    const auto ticks =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return SeededRandom(ticks ^ (static_cast<std::uint64_t>(entropy()) << 32));
}

int SeededRandom::Range(int minInclusive, int maxExclusive) {
    assert(minInclusive < maxExclusive && "a draw needs a non-empty range");
    // Widened first, because the difference of two ints can overflow an int.
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) -
                                                 static_cast<std::int64_t>(minInclusive));
    // Reject the top sliver that would favour the low residues.
    constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
    // A multiple of span, so below it each residue is equally likely: for span 10, kMax ends in
    // 615 and limit in 610.
    const std::uint64_t limit = kMax - kMax % span;
    std::uint64_t x;
    do {
        x = engine_();
    } while (x >= limit);
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) + static_cast<std::int64_t>(x % span));
}

}  // namespace tavu::cpu
