/*
 * Moves the scaled and unscaled times on together; a zero, negative or NaN length still counts as
 * a frame.
 */
#include "FrameClock.h"

namespace tavu::engine {

void FrameClock::beginFrame(double realSeconds) {
    if (!(realSeconds > 0.0))  // also rejects NaN
        realSeconds = 0.0;
    unscaledDeltaTime_ = realSeconds;
    deltaTime_ = realSeconds * timeScale_;
    realTime_ += unscaledDeltaTime_;
    time_ += deltaTime_;
    ++frameCount_;
}

}  // namespace tavu::engine
