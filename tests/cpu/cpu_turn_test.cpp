/*
 * Checks how long the computer waits before answering and which difficulty an online substitute
 * draws. Each test hands the function a fake random source with one fixed answer. The fake also
 * logs the requested ranges, so both the result and the limits of the draw are pinned.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "cpu/cpu_turn.h"

namespace tavu::cpu {
namespace {

// Returns the scripted values themselves and records the ranges asked for.
class FixedRandom final : public RandomSource {
public:
    explicit FixedRandom(int value) : value_(value) {}
    // The value comes back even when it lies outside the range, so a case must script a draw that
    // fits.
    int Range(int minInclusive, int maxExclusive) override {
        ranges.emplace_back(minInclusive, maxExclusive);
        return value_;
    }
    std::vector<std::pair<int, int>> ranges;

private:
    int value_;
};

TEST(CpuTurnTest, OnlineSubstituteAnswersAfterTwoToSixSeconds) {
    FixedRandom random(5);
    EXPECT_EQ(AnswerDelaySeconds("onlinecpu", random), 5);
    EXPECT_EQ(random.ranges, (std::vector<std::pair<int, int>>{{2, 7}}));
    for (const char* mode : {"cpu", "tournamentcpu", "online"}) {
        FixedRandom untouched(5);
        // The fake would give 5, so 1 shows that these modes wait a fixed second without drawing.
        EXPECT_EQ(AnswerDelaySeconds(mode, untouched), 1) << mode;
        EXPECT_TRUE(untouched.ranges.empty()) << mode;
    }
}

struct DifficultyCase {
    std::int64_t entryAmt;
    int draw;
    std::pair<int, int> range;
    const char* difficulty;
};

class OnlineCpuDifficultyTest : public testing::TestWithParam<DifficultyCase> {};

TEST_P(OnlineCpuDifficultyTest, DrawnFromTheCitysStake) {
    const DifficultyCase& c = GetParam();
    FixedRandom random(c.draw);
    EXPECT_EQ(DrawOnlineCpuDifficulty(c.entryAmt, random), c.difficulty);
    EXPECT_EQ(random.ranges, (std::vector<std::pair<int, int>>{c.range}));
}

// 3000 and 3001 sit on either side of the limit: above 3000 the range {1, 3} yields 1 or 2, and
// easy cannot come up.
INSTANTIATE_TEST_SUITE_P(
    Cpu, OnlineCpuDifficultyTest,
    testing::Values(DifficultyCase{3001, 1, {1, 3}, "medium"}, DifficultyCase{3001, 2, {1, 3}, "hard"},
                    DifficultyCase{3000, 1, {1, 4}, "easy"}, DifficultyCase{3000, 2, {1, 4}, "medium"},
                    DifficultyCase{3000, 3, {1, 4}, "hard"}, DifficultyCase{0, 1, {1, 4}, "easy"}));

}  // namespace
}  // namespace tavu::cpu
