// The carousel under the tournament and stage cards on the engine's test clock.
#include "engine/Engine.h"
#include "tournament/ScrollSnap.h"

#include <gtest/gtest.h>

namespace tavu::tournament {
namespace {

// Five items 500 px apart span 2000 px, which is the value range 0 to 1. The two vectors record
// every signal, so tests can check how often one fired as well as its index.
class ScrollSnapTest : public ::testing::Test {
protected:
    engine::Engine engine;
    ScrollSnap* snap = new ScrollSnap(500, &engine);  // 500 px between items
    std::vector<int> selected, clicked;

    ScrollSnapTest() {
        QObject::connect(snap, &ScrollSnap::itemSelected, [this](int i) { selected.push_back(i); });
        QObject::connect(snap, &ScrollSnap::itemClicked, [this](int i) { clicked.push_back(i); });
        snap->setCount(5);  // items at 0, 0.25, 0.5, 0.75, 1
        engine.advance(1.0 / 60);
    }
    void run(double seconds) { engine.runFor(seconds); }
};

TEST_F(ScrollSnapTest, LettingGoSnapsToTheNearestItemAfterItsDelay) {
    snap->TouchBegin();
    // 600 / 2000 = 0.3, which is 0.05 from item 1 and 0.2 from item 2.
    snap->DragBy(-600);  // 600 px left: value 0.3, nearest item 1
    EXPECT_NEAR(snap->value(), 0.3, 1e-9);
    run(1.0);
    EXPECT_NEAR(snap->value(), 0.3, 1e-9) << "no snap while touched";
    EXPECT_EQ(snap->selectedIndex(), 1);
    // Exactly one report, although many frames ran with the same item nearest.
    EXPECT_EQ(selected, std::vector<int>{1});
    snap->TouchEnd();
    run(0.14);
    EXPECT_NEAR(snap->value(), 0.3, 1e-9) << "waits 0.15 s";
    // Now 0.29 s after letting go, so 0.14 s into the glide: it has left 0.3 but not reached 0.25.
    run(0.15);
    EXPECT_GT(snap->value(), 0.25);
    EXPECT_LT(snap->value(), 0.3);
    run(0.3);
    EXPECT_NEAR(snap->value(), 0.25, 1e-9);
}

TEST_F(ScrollSnapTest, AClickScrollsToItsItemAndOnlyTheSelectedOneFires) {
    snap->ClickItem(3);
    EXPECT_TRUE(clicked.empty());
    // Half of the 0.35 s scroll; from 0 to 0.75 the midpoint is 0.375.
    run(0.175);
    const double half = snap->value();
    EXPECT_NEAR(half, 0.375, 0.04) << "smooth-step: about half way at half time (frames of 1/60 s)";
    run(0.3);
    EXPECT_NEAR(snap->value(), 0.75, 1e-9);
    EXPECT_EQ(snap->selectedIndex(), 3);
    snap->ClickItem(3);
    EXPECT_EQ(clicked, std::vector<int>{3});
    snap->ClickItem(7);  // no such item
    EXPECT_EQ(clicked, std::vector<int>{3});
}

TEST_F(ScrollSnapTest, DisplacementsAreLimitedAndASingleItemSitsAtZero) {
    snap->JumpTo(2);
    const QVariantList d = snap->displacements();
    ASSERT_EQ(d.size(), 5);
    // Item 0 is two steps left of item 2 but is limited to -1, the same as its neighbour.
    EXPECT_DOUBLE_EQ(d[0].toDouble(), -1.0);
    EXPECT_DOUBLE_EQ(d[1].toDouble(), -1.0);
    EXPECT_DOUBLE_EQ(d[2].toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(d[3].toDouble(), 1.0);
    // With one item there is no distance to scroll over, so the old selection falls back to 0 and
    // dragging changes nothing.
    snap->setCount(1);
    EXPECT_EQ(snap->selectedIndex(), 0);
    EXPECT_DOUBLE_EQ(snap->value(), 0.0);
    snap->DragBy(300);
    EXPECT_DOUBLE_EQ(snap->value(), 0.0);
}

}  // namespace
}  // namespace tavu::tournament
