/*
 * Steps an engine by hand in fixed frames and checks on which frame its tasks, tweens, components
 * and screens act. Small coroutines write strings or frame numbers through references, and the
 * tests compare these after a known number of frames. Tasks are started under an owner object,
 * tweens on a target object, and several tests destroy that object midway to see the work end with
 * it. The coroutines do not own what they refer to, so the logs and counters must outlive the
 * frames that resume them. No event loop runs; the screen test delivers the deferred deletions
 * itself.
 */
#include "engine/AppService.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/ScreenManager.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace tavu::engine;

namespace {

// The expected frames and values are worked out from this step, so changing it breaks them. A wait
// of 0.25 s, for one, ends on frame 3, the first whose total reaches it.
constexpr double kFrame = 0.1;  // a coarse frame keeps the arithmetic readable

// A fixture with a fresh engine and verb helpers.
class EngineTest : public ::testing::Test {
protected:
    // Declared first and so destroyed last: a Component among the owner's children stops its tasks
    // as it dies and needs the scheduler for that.
    Engine engine;
    QObject owner;
    std::vector<std::string> log;

    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.advance(kFrame);
    }
    void note(std::string s) { log.push_back(std::move(s)); }
    std::int64_t frame() const { return const_cast<Engine&>(engine).clock().frameCount(); }
};

// Counts destructions, to prove that a task's locals are cleaned up.
struct Guard {
    // A coroutine's locals live in its frame, so the destructor runs when the body ends or when a
    // suspended frame is destroyed. The count therefore tells a task that was cleaned up from one
    // that is merely never resumed.
    int* count;
    ~Guard() { ++*count; }
};

// Which frame each kind of wait resumes on, started before frame 1.
struct WaitCase {
    const char* name;
    // A factory rather than a ready task, since each test has its own engine and result variable
    // for the coroutine to refer to.
    std::function<Task(std::int64_t& resumedAt, Engine& e)> task;
    std::int64_t expectedFrame;
};

// The wait is copied into the coroutine frame, but at and e stay references, so the caller must
// keep both alive until the task has resumed.
Task recordAfter(WaitSeconds w, std::int64_t& at, Engine& e) {
    co_await w;
    at = e.clock().frameCount();
}
Task recordAfterReal(WaitRealSeconds w, std::int64_t& at, Engine& e) {
    co_await w;
    at = e.clock().frameCount();
}
Task recordAfterFrames(int n, std::int64_t& at, Engine& e) {
    co_await WaitFrames{n};
    at = e.clock().frameCount();
}
Task recordAfterEndOfFrame(std::int64_t& at, Engine& e) {
    co_await WaitEndOfFrame{};
    at = e.clock().frameCount();
}
Task recordAfterCondition(std::int64_t& at, Engine& e) {
    // First true when the count reaches 4, and the task must resume in that same frame, not in the
    // next.
    co_await WaitUntil{[&e] { return e.clock().frameCount() >= 4; }};
    at = e.clock().frameCount();
}

class WaitKinds : public ::testing::TestWithParam<WaitCase> {};

TEST_P(WaitKinds, ResumeOnTheExpectedFrame) {
    Engine engine;
    QObject owner;
    std::int64_t at = -1;
    // start runs the body at once up to its first wait, so a wait that did not suspend would
    // already have written a frame number here.
    engine.tasks().start(&owner, GetParam().task(at, engine));
    EXPECT_EQ(at, -1) << "no wait may complete before the first frame";
    // The loop ends as soon as a frame number replaces the -1; the limit of 20 keeps a wait that
    // never ends from hanging the test.
    for (int i = 0; i < 20 && at < 0; ++i)
        engine.advance(kFrame);
    EXPECT_EQ(at, GetParam().expectedFrame);
}

// A wait that falls between two frames ends on the later one, as 0.25 real seconds do on frame 3.
// Zero seconds still suspends until frame 1, and the end-of-frame wait resumes within frame 1
// itself.
INSTANTIATE_TEST_SUITE_P(
    Engine, WaitKinds,
    ::testing::Values(
        WaitCase{"seconds", [](auto& at, auto& e) { return recordAfter(WaitSeconds{0.3}, at, e); }, 3},
        WaitCase{"zero_seconds_yields_one_frame",
                 [](auto& at, auto& e) { return recordAfter(WaitSeconds{0}, at, e); }, 1},
        WaitCase{"real_seconds",
                 [](auto& at, auto& e) { return recordAfterReal(WaitRealSeconds{0.25}, at, e); }, 3},
        WaitCase{"frames", [](auto& at, auto& e) { return recordAfterFrames(2, at, e); }, 2},
        WaitCase{"end_of_frame", [](auto& at, auto& e) { return recordAfterEndOfFrame(at, e); }, 1},
        WaitCase{"condition", [](auto& at, auto& e) { return recordAfterCondition(at, e); }, 4}),
    [](const auto& info) { return std::string(info.param.name); });

Task pausable(std::vector<std::string>& log) {
    co_await WaitSeconds{0.5};
    log.push_back("scaled");
}
Task realTimer(std::vector<std::string>& log) {
    co_await WaitRealSeconds{0.5};
    log.push_back("real");
}

// Two frames use 0.2 s of both waits. Ten frames at scale 0 add a second of real time but no game
// time, so just the real timer ends. Three more at scale 1 bring the game time to 0.5 and release
// the scaled one.
TEST_F(EngineTest, FrozenTimeScaleHoldsScaledWaitsOnly) {
    engine.tasks().start(&owner, pausable(log));
    engine.tasks().start(&owner, realTimer(log));
    frames(2);
    engine.clock().setTimeScale(0);
    frames(10);
    EXPECT_EQ(log, (std::vector<std::string>{"real"}));
    EXPECT_DOUBLE_EQ(engine.clock().time(), 0.2);
    engine.clock().setTimeScale(1);
    frames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"real", "scaled"}));
}

Task guarded(int* destroyed, std::vector<std::string>& log) {
    Guard g{destroyed};
    log.push_back("before");
    co_await WaitSeconds{1.0};
    log.push_back("after");  // must never run once the owner is gone
}

// The owner goes 0.3 s into a wait of 1 s, and twenty more frames run well past its end, so a task
// that outlived its owner would have logged "after". A count of 1 shows that the coroutine frame
// was destroyed, and just once.
TEST_F(EngineTest, DestroyingTheOwnerEndsItsTasksAtTheNextResumption) {
    int destroyed = 0;
    auto doomed = std::make_unique<QObject>();
    engine.tasks().start(doomed.get(), guarded(&destroyed, log));
    frames(3);
    doomed.reset();
    frames(20);
    EXPECT_EQ(log, (std::vector<std::string>{"before"}));
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(engine.tasks().size(), 0u);
}

TEST_F(EngineTest, ComponentDestructionStopsItsTasksAtOnce) {
    int destroyed = 0;
    auto* c = new Component(&owner);
    c->startTask(guarded(&destroyed, log));
    // Deleting a child takes it off its parent's list, so owner will not delete it again. The
    // guard's count is checked before a frame has run: a component does not leave its tasks for
    // the scheduler to find later.
    delete c;
    EXPECT_EQ(destroyed, 1);
    frames(20);
    EXPECT_EQ(log, (std::vector<std::string>{"before"}));
}

Task child(std::vector<std::string>& log) {
    log.push_back("child start");
    co_await WaitFrames{2};
    log.push_back("child end");
}
Task parent(std::vector<std::string>& log) {
    log.push_back("parent start");
    co_await child(log);
    log.push_back("parent after child");
    co_await WaitFrames{1};
    log.push_back("parent end");
}

// The child's first step runs inside the parent's co_await, so both start lines are there before a
// frame has passed. The child ends on frame 2 and the parent goes on in that same frame; its own
// wait then ends on frame 3.
TEST_F(EngineTest, NestedTaskRunsToItsEndBeforeTheParentGoesOn) {
    engine.tasks().start(&owner, parent(log));
    EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start"}));
    frames(2);
    EXPECT_EQ(log.back(), "parent after child");
    frames(1);
    EXPECT_EQ(log.back(), "parent end");
    EXPECT_EQ(engine.tasks().size(), 0u);
}

// The id comes by pointer because start returns it only after the first step has run. The leading
// wait makes sure that *self has been written before stop reads it.
Task selfStopping(Scheduler& s, TaskId* self, std::vector<std::string>& log) {
    co_await WaitFrames{1};
    // The coroutine is running here, and destroying one that is not suspended is undefined
    // behaviour, so stop has to leave it alive until its next co_await.
    s.stop(*self);
    log.push_back("rest of the step still runs");
    co_await WaitFrames{1};
    log.push_back("never");
}

TEST_F(EngineTest, StoppingATaskFromInsideEndsItAtItsNextWait) {
    TaskId id;
    id = engine.tasks().start(&owner, selfStopping(engine.tasks(), &id, log));
    frames(5);
    EXPECT_EQ(log, (std::vector<std::string>{"rest of the step still runs"}));
    EXPECT_FALSE(engine.tasks().isRunning(id));
}

TEST_F(EngineTest, SameFramesGiveTheSameResults) {
    auto run = [] {
        Engine e;
        QObject o;
        std::vector<std::string> l;
        // State goes in as parameters, which are kept in the coroutine frame. Captures would stay
        // in the lambda object, which the coroutine does not keep alive.
        auto ticker = [](std::vector<std::string>& l, Engine& e) -> Task {
            for (int i = 0; i < 5; ++i) {
                // 0.15 s is nine frames of 1/60 s, right on a frame boundary where rounding may
                // tip a tick to the next frame. The test asks only that both runs tip the same
                // way.
                co_await WaitSeconds{0.15};
                l.push_back(std::to_string(e.clock().frameCount()));
            }
        };
        e.tasks().start(&o, ticker(l, e));
        e.runFor(2.0, 1.0 / 60);
        return l;
    };
    EXPECT_EQ(run(), run());
}

// --- Tweens -------------------------------------------------------------

struct EaseCase {
    Ease ease;
    double t;
    double expected;
};

class Easing : public ::testing::TestWithParam<EaseCase> {};

TEST_P(Easing, KnownValues) {
    EXPECT_NEAR(ease(GetParam().ease, GetParam().t), GetParam().expected, 1e-9);
}

// InOutQuad at 0.75 is 1 - 2 * 0.25 * 0.25 = 0.875, and SmoothStep at 0.25 is 0.0625 * (3 - 0.5) =
// 0.15625. The rows at -1 and 2 need t clamped to 0..1 first: unclamped, InQuad would give 1 and
// OutCubic 2.
INSTANTIATE_TEST_SUITE_P(
    Tween, Easing,
    ::testing::Values(EaseCase{Ease::Linear, 0.25, 0.25}, EaseCase{Ease::InQuad, 0.5, 0.25},
                      EaseCase{Ease::OutQuad, 0.5, 0.75}, EaseCase{Ease::InOutQuad, 0.25, 0.125},
                      EaseCase{Ease::InOutQuad, 0.75, 0.875}, EaseCase{Ease::SmoothStep, 0.25, 0.15625},
                      EaseCase{Ease::OutBack, 0.5, 1.0876975},  // overshoots before settling
                      EaseCase{Ease::OutBack, 1.0, 1.0}, EaseCase{Ease::InQuad, -1.0, 0.0},
                      EaseCase{Ease::OutCubic, 2.0, 1.0}));

// Tweens name their property by string, so the fields are exposed through Qt's meta-object. As the
// class is declared in a .cpp, its generated moc code has to be included at the end of the file.
class Animated : public QObject {
    Q_OBJECT
    Q_PROPERTY(double value MEMBER value)
    Q_PROPERTY(QPointF position MEMBER position)
    Q_PROPERTY(QColor color MEMBER color)
public:
    double value = 0;
    QPointF position;
    QColor color{Qt::black};
};

class TweenTest : public EngineTest {
protected:
    Animated a;
};

TEST_F(TweenTest, MovesFromTheCurrentValueAfterItsDelay) {
    a.position = {10, 10};
    engine.tweens().start(
        {.target = &a, .property = "position", .to = QPointF(110, 210), .duration = 1.0, .delay = 0.5});
    frames(4);
    EXPECT_EQ(a.position, QPointF(10, 10));
    a.position = {0, 10};  // moved before the tween begins: it starts from here
    // Frame 10 is 0.5 s into the move. From (0, 10), the value read when the delay ended, halfway
    // gives x = 0 + 110 / 2 = 55 and y = 10 + 200 / 2 = 110.
    frames(6);
    EXPECT_NEAR(a.position.x(), 55, 1e-9);
    EXPECT_NEAR(a.position.y(), 110, 1e-9);
    frames(6);
    EXPECT_EQ(a.position, QPointF(110, 210));
    EXPECT_FALSE(engine.tweens().isTweening(&a));
}

TEST_F(TweenTest, PingPongReversesEachLegAndCompletesOnce) {
    int completed = 0;
    engine.tweens().start({.target = &a,
                           .property = "value",
                           .to = 1.0,
                           .duration = 1.0,
                           .from = 0.0,
                           .loop = Loop::PingPong,
                           .loops = 3,
                           .onComplete = [&] { ++completed; }});
    std::vector<double> seen;
    for (int i = 0; i < 8; ++i) {
        frames(5);
        seen.push_back(a.value);
    }
    // loops counts single legs, not round trips: up, down and up again take 3 s, so the sixth
    // sample reaches 1.0 and the last two stay there.
    const std::vector<double> expected{0.5, 1.0, 0.5, 0.0, 0.5, 1.0, 1.0, 1.0};
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_NEAR(seen[i], expected[i], 1e-9) << "after " << (i + 1) * 0.5 << " s";
    EXPECT_EQ(completed, 1);
}

// With no loop count given it goes on past its first run: 1.3 s is 0.3 s into the second, so the
// value is 3.0. Cancelling leaves it there.
TEST_F(TweenTest, RestartLoopJumpsBackAndRunsUntilCancelled) {
    engine.tweens().start(
        {.target = &a, .property = "value", .to = 10.0, .duration = 1.0, .from = 0.0, .loop = Loop::Restart});
    frames(13);
    EXPECT_NEAR(a.value, 3.0, 1e-9);
    engine.tweens().cancel(&a);
    frames(5);
    EXPECT_NEAR(a.value, 3.0, 1e-9);
    EXPECT_EQ(engine.tweens().size(), 0u);
}

TEST_F(TweenTest, CancelPerTargetKeepsTheValueAndSkipsCompletion) {
    Animated other;
    bool aDone = false, otherDone = false;
    engine.tweens().start(
        {.target = &a, .property = "value", .to = 1.0, .duration = 1.0, .onComplete = [&] { aDone = true; }});
    engine.tweens().start(
        {.target = &other, .property = "value", .to = 1.0, .duration = 1.0, .onComplete = [&] {
             otherDone = true;
         }});
    frames(4);
    engine.tweens().cancel(&a);
    frames(10);
    EXPECT_NEAR(a.value, 0.4, 1e-9);
    EXPECT_FALSE(aDone);
    EXPECT_TRUE(otherDone);
}

// The two tweens share a target but move different properties, so they run side by side. The
// colour makes no progress in the five paused frames and needs five of its own to get halfway; its
// channels are stored as integers, hence the wider tolerance.
TEST_F(TweenTest, ColourAndPausedGameTime) {
    engine.tweens().start({.target = &a, .property = "color", .to = QColor(Qt::white), .duration = 1.0});
    engine.tweens().start({.target = &a, .property = "value", .to = 1.0, .duration = 1.0, .realTime = true});
    engine.clock().setTimeScale(0);
    frames(5);
    EXPECT_EQ(a.color, QColor(Qt::black)) << "scaled tweens hold while the game is paused";
    EXPECT_NEAR(a.value, 0.5, 1e-9) << "real-time tweens keep moving";
    engine.clock().setTimeScale(1);
    frames(5);
    EXPECT_NEAR(a.color.redF(), 0.5, 0.01);
}

// The callback starts a tween on the same target and property while the finished one is still
// being dealt with, so ending the old must not remove the new. The second starts from 1.0 on frame
// 5 and reaches 0.0 on frame 10.
TEST_F(TweenTest, CompletionMayStartTheNextTween) {
    engine.tweens().start({.target = &a, .property = "value", .to = 1.0, .duration = 0.5, .onComplete = [&] {
                               engine.tweens().start(
                                   {.target = &a, .property = "value", .to = 0.0, .duration = 0.5});
                           }});
    frames(5);
    EXPECT_NEAR(a.value, 1.0, 1e-9);
    frames(5);
    EXPECT_NEAR(a.value, 0.0, 1e-9);
}

TEST_F(TweenTest, DestroyedTargetEndsItsTween) {
    auto gone = std::make_unique<Animated>();
    engine.tweens().start({.target = gone.get(), .property = "value", .to = 1.0, .duration = 1.0});
    gone.reset();
    frames(2);
    EXPECT_EQ(engine.tweens().size(), 0u);
}

// --- Components, services and screens ------------------------------------

class Recorder : public Component {
public:
    Recorder(std::vector<std::string>& log, QObject* parent) : Component(parent), log_(log) {}
    void start() override { log_.push_back("start"); }
    // Logs dt in tenths of a second, rounded: 0.1 * 10 + 0.5 is cut to 1, so the last bits of dt
    // cannot change the text.
    void update(double dt) override { log_.push_back("update " + std::to_string(int(dt * 10 + 0.5))); }
    void onApplicationPause(bool paused) override { log_.push_back(paused ? "paused" : "resumed"); }

private:
    std::vector<std::string>& log_;
};

TEST_F(EngineTest, ComponentsStartBeforeTheirFirstUpdateAndHearPauses) {
    new Recorder(log, &owner);
    frames(2);
    engine.setApplicationPaused(true);
    // Repeating the same state must not reach the components again, so the log holds a single
    // "paused".
    engine.setApplicationPaused(true);
    engine.setApplicationPaused(false);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "update 1", "update 1", "paused", "resumed"}));
}

class TestService : public AppService<TestService> {
public:
    explicit TestService(QObject* parent = nullptr) : AppService(parent) {
        // A duplicate has to leave before it starts a task, or it would tick beside the first
        // instance until it is deleted.
        if (isDuplicate())
            return;
        startTask(tick());
    }
    int ticks = 0;

private:
    Task tick() {
        for (;;) {
            co_await WaitSeconds{0.1};
            ++ticks;
        }
    }
};

Task tickForever(std::vector<std::string>& log) {
    for (;;) {
        co_await WaitSeconds{0.1};
        log.push_back("screen tick");
    }
}

TEST_F(EngineTest, ScreenChangeEndsTheOldScreenButKeepsAppServices) {
    auto& screens = engine.screens();
    screens.registerScreen("SplashScene", QUrl("qrc:/Splash.qml"), [this](QObject* parent) {
        auto* root = new QObject(parent);
        new TestService(root);  // services are created by the screen that holds them
        auto* c = new Component(root);
        c->startTask(tickForever(log));
        return root;
    });
    screens.registerScreen("DashboardScene", QUrl("qrc:/Dashboard.qml"), [](QObject* parent) {
        auto* root = new QObject(parent);
        new TestService(root);  // a second copy: destroys itself
        return root;
    });

    screens.open("SplashScene");
    EXPECT_EQ(screens.currentName(), "") << "a screen opens at the end of the frame";
    frames(1);
    ASSERT_EQ(screens.currentName(), "SplashScene");
    TestService* service = TestService::instance();
    ASSERT_NE(service, nullptr);
    frames(3);
    const auto splashTicks = log.size();
    EXPECT_GT(splashTicks, 0u);

    screens.open("DashboardScene");
    frames(1);
    // Qt carries out deleteLater through an event, and without an event loop those events have to
    // be sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(screens.currentName(), "DashboardScene");
    EXPECT_EQ(screens.source(), QUrl("qrc:/Dashboard.qml"));
    // The service was created as a child of the Splash root, and a QObject deletes its children,
    // so it must have left that parent to be alive here.
    EXPECT_EQ(TestService::instance(), service) << "the first service object lives for the run";
    const int ticksBefore = service->ticks;
    frames(10);
    // The change comes at the end of the frame, so the old screen still gets one tick in the frame
    // that opens the new one, and none in the ten after it.
    EXPECT_EQ(log.size(), splashTicks + 1) << "the old screen's tasks ended with it";
    // Ticks of 0.1 s on frames of 0.1 s should give ten; one is allowed for rounding.
    EXPECT_GE(service->ticks, ticksBefore + 9) << "the service's own task goes on";

    // An unknown name must leave the current screen in place.
    screens.open("NoSuchScene");
    frames(1);
    EXPECT_EQ(screens.currentName(), "DashboardScene");
}

}  // namespace

#include "EngineTest.moc"
