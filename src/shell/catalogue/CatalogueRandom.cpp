/*
 * Draws whole numbers from one generator shared by the whole process, which Seed can restart for a
 * repeatable sequence.
 */
#include "shell/catalogue/CatalogueRandom.h"

#include <cassert>
#include <random>

namespace tavu {

namespace {
std::mt19937_64& generator() {
    static std::mt19937_64 engine{std::random_device{}()};
    return engine;
}
}  // namespace

int CatalogueRandom::Range(int minInclusive, int maxExclusive) {
    assert(minInclusive < maxExclusive && "an empty range has nothing to draw");
    // The distribution includes both ends, hence the minus 1: Range(101, 103) gives 101 or 102.
    std::uniform_int_distribution<int> draw(minInclusive, maxExclusive - 1);
    return draw(generator());
}

void CatalogueRandom::Seed(std::uint64_t seed) {
    generator().seed(seed);
}

}  // namespace tavu
