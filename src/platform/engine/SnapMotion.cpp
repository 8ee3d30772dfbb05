/*
 * Moves a scroll value to rest on one of a row of items. Each advance() either continues a running
 * scroll or, once the value has been off the snap target for snapDelay, starts one towards it.
 * Holding, dragging or jumping cancels both the scroll and the wait, so user input wins over the
 * animation.
 */
#include "engine/SnapMotion.h"

#include <algorithm>
#include <cmath>

namespace tavu::engine {

void SnapMotion::setCount(int count) {
    count_ = std::max(0, count);
    scrolling_ = waiting_ = false;
    if (count_ < 2)
        value_ = 0.0;
}

int SnapMotion::nearest(int outside) const {
    const double d = step();
    // A value exactly halfway between two items gives the lower index, as the scan goes upwards
    // and accepts equality.
    for (int i = 0; i < count_; ++i)
        if (std::abs(positionOf(i) - value_) <= d / 2)
            return i;
    return outside;
}

void SnapMotion::setValue(double value) {
    value_ = settings.clampToItems ? std::clamp(value, 0.0, 1.0) : value;
}

void SnapMotion::hold() {
    held_ = true;
    scrolling_ = waiting_ = false;
}

void SnapMotion::dragTo(double value) {
    scrolling_ = waiting_ = false;
    setValue(value);
}

void SnapMotion::jumpTo(int index) {
    if (count_ == 0)
        return;
    scrolling_ = waiting_ = false;
    setValue(positionOf(std::clamp(index, 0, count_ - 1)));
}

void SnapMotion::scrollTo(int index, double duration) {
    if (index < 0 || index >= count_)
        return;
    waiting_ = false;
    scrolling_ = true;
    from_ = value_;
    to_ = positionOf(index);
    duration_ = duration;
    elapsed_ = 0.0;
}

bool SnapMotion::advance(double dt, int snapTarget) {
    if (count_ == 0 || held_)
        return false;
    if (scrolling_) {
        elapsed_ += dt;
        // A duration of zero or less finishes in one step and avoids dividing by zero.
        const double t = duration_ > 0 ? std::min(1.0, elapsed_ / duration_) : 1.0;
        setValue(from_ + (to_ - from_) * ease(settings.ease, t));
        if (t >= 1.0)
            scrolling_ = false;
        return true;
    }
    if (snapTarget < 0 || snapTarget >= count_ || std::abs(value_ - positionOf(snapTarget)) <= settings.settled) {
        waiting_ = false;
        return false;
    }
    // The delay counts from the first unsettled frame, including that frame's dt: with a snapDelay
    // of 0.1 and a dt of 0.04, the third frame reaches 0.12 and starts the scroll. The value
    // itself first moves on the next advance().
    if (!waiting_) {
        waiting_ = true;
        waited_ = 0.0;
    }
    waited_ += dt;
    if (waited_ >= settings.snapDelay)
        scrollTo(snapTarget, settings.snapDuration);
    return false;
}

}  // namespace tavu::engine
