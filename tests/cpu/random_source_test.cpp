/*
 * Checks that the seeded random source repeats its draws for a given seed, keeps to a half-open
 * range and reaches all values in it.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "cpu/random_source.h"

namespace tavu::cpu {
namespace {

TEST(SeededRandomTest, SameSeedSameDrawsDifferentSeedOtherDraws) {
    SeededRandom a(123), b(123), c(124);
    std::vector<int> fromA, fromB, fromC;
    for (int i = 0; i < 64; ++i) {
        fromA.push_back(a.Range(0, 1000));
        fromB.push_back(b.Range(0, 1000));
        fromC.push_back(c.Range(0, 1000));
    }
    EXPECT_EQ(fromA, fromB);
    EXPECT_NE(fromA, fromC);
}

TEST(SeededRandomTest, StaysInsideTheRangeAndReachesEveryValue) {
    SeededRandom random(9);
    std::array<int, 5> seen{};
    for (int i = 0; i < 2000; ++i) {
        const int value = random.Range(2, 7);
        // Asserted before use, since value - 2 indexes the array of five.
        ASSERT_GE(value, 2);
        ASSERT_LT(value, 7);
        ++seen[value - 2];
    }
    for (int count : seen)
        EXPECT_GT(count, 300);  // 400 expected for each
    // A range one wide leaves a single answer, also below zero.
    EXPECT_EQ(random.Range(-3, -2), -3);
}

}  // namespace
}  // namespace tavu::cpu
