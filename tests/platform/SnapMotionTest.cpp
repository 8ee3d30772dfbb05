// The carousel motion on its own: the wait before a snap, the snap's ease,
// a finger that stops it, and the ends.
#include "engine/SnapMotion.h"

#include <gtest/gtest.h>

namespace tavu::engine {
namespace {

constexpr double kFrame = 1.0 / 60;

// Frames of 1/60 s for `seconds`, snapping to the item nearest the value.
void run(SnapMotion& m, double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += kFrame)
        m.advance(kFrame, m.nearest(0));
}

TEST(SnapMotion, LetGoOffAnItemItWaitsThenSnapsToIt) {
    SnapMotion m({0.15, 0.25, 0.001, Ease::Linear, true});
    m.setCount(5);  // items at 0, 0.25, 0.5, 0.75, 1
    m.hold();
    m.dragTo(0.3);
    run(m, 1.0);
    EXPECT_DOUBLE_EQ(m.value(), 0.3) << "no snap while held";
    m.release();
    run(m, 0.13);
    EXPECT_DOUBLE_EQ(m.value(), 0.3) << "the wait";
    EXPECT_FALSE(m.scrolling());
    run(m, 0.05);
    EXPECT_TRUE(m.scrolling());
    run(m, 0.3);
    EXPECT_DOUBLE_EQ(m.value(), 0.25);
    EXPECT_FALSE(m.scrolling());
    // On an item nothing waits or moves.
    EXPECT_FALSE(m.advance(kFrame, 1));
}

TEST(SnapMotion, AFingerStopsAScrollWhereItIs) {
    SnapMotion m({0.15, 0.25, 0.001, Ease::Linear, true});
    m.setCount(3);
    m.scrollTo(2, 1.0);
    run(m, 0.5);
    EXPECT_NEAR(m.value(), 0.5, 0.02);
    m.hold();
    const double stopped = m.value();
    run(m, 1.0);
    EXPECT_DOUBLE_EQ(m.value(), stopped);
    EXPECT_FALSE(m.scrolling());
}

struct EndCase {
    const char* name;
    bool clamp;
    double drag;
    double held;     // the value while held
    int nearest;     // the item nearest it (-1: none)
};

class SnapMotionEnds : public ::testing::TestWithParam<EndCase> {};

TEST_P(SnapMotionEnds, PastAnEndIsClampedOrSnapsBack) {
    const EndCase c = GetParam();
    SnapMotion m({0.15, 0.25, 0.001, Ease::OutCubic, c.clamp});
    m.setCount(3);
    m.hold();
    m.dragTo(c.drag);
    EXPECT_DOUBLE_EQ(m.value(), c.held);
    EXPECT_EQ(m.nearest(-1), c.nearest);
    m.release();
    for (int i = 0; i < 60; ++i)
        m.advance(kFrame, c.drag < 0.5 ? 0 : 2);
    EXPECT_DOUBLE_EQ(m.value(), c.drag < 0.5 ? 0.0 : 1.0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SnapMotionEnds,
                         ::testing::Values(EndCase{"clamped_before", true, -0.4, 0.0, 0},
                                           EndCase{"clamped_after", true, 1.7, 1.0, 2},
                                           EndCase{"overscroll_before", false, -0.4, -0.4, -1},
                                           EndCase{"overscroll_after", false, 1.7, 1.7, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SnapMotion, FewerThanTwoItemsStandAtZero) {
    SnapMotion m;
    m.setCount(3);
    m.jumpTo(2);
    EXPECT_DOUBLE_EQ(m.value(), 1.0);
    m.setCount(1);
    EXPECT_DOUBLE_EQ(m.value(), 0.0);
    EXPECT_DOUBLE_EQ(m.step(), 1.0);
    m.setCount(0);
    EXPECT_EQ(m.nearest(-1), -1);
    EXPECT_FALSE(m.advance(kFrame, 0));
}

}  // namespace
}  // namespace tavu::engine
