#pragma once

#include <cstdint>

namespace tavu::engine {

// Game time, advanced one frame at a time by whoever drives the engine:
// the window's frame driver in the app, a test by hand.
//
// `time` is scaled game time: it stands still while `timeScale` is 0 (a paused
// match). `realTime` is unscaled time since start-up; it keeps running while
// the game is paused and never follows the device clock.
class FrameClock {
public:
    // Starts a new frame that lasts `realSeconds` of unscaled time.
    void beginFrame(double realSeconds);

    double time() const { return time_; }
    double deltaTime() const { return deltaTime_; }
    double realTime() const { return realTime_; }
    double unscaledDeltaTime() const { return unscaledDeltaTime_; }
    std::int64_t frameCount() const { return frameCount_; }

    double timeScale() const { return timeScale_; }
    // Negative scales are treated as 0.
    void setTimeScale(double scale) { timeScale_ = scale > 0.0 ? scale : 0.0; }

private:
    double time_ = 0.0;
    double deltaTime_ = 0.0;
    double realTime_ = 0.0;
    double unscaledDeltaTime_ = 0.0;
    double timeScale_ = 1.0;
    std::int64_t frameCount_ = 0;
};

}  // namespace tavu::engine
