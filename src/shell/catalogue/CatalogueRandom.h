#pragma once

#include <cstdint>

namespace tavu {

// The random draws of the cosmetic catalogues and the computer substitute:
// whole numbers, uniform, upper bound exclusive. Seeded from the system at
// start; tests seed it to replay a sequence.
struct CatalogueRandom {
    CatalogueRandom() = delete;
    // Requires minInclusive < maxExclusive.
    static int Range(int minInclusive, int maxExclusive);
    static void Seed(std::uint64_t seed);
};

}  // namespace tavu
