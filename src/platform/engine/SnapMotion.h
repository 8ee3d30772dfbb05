#pragma once
// The motion under a snapping carousel. Items stand at scroll values i × step
// (step = 1 / (count − 1); 1 for fewer than two items). A finger holds the
// value and drags it; once let go and off an item, the value waits a moment
// and then scrolls smoothly onto the item the owner names. The owner feeds
// it time (real or game time, as its screen needs) and draws the value.

#include "engine/Tween.h"

namespace tavu::engine {

class SnapMotion {
public:
    struct Settings {
        double snapDelay = 0.15;     // seconds off an item before the snap starts
        double snapDuration = 0.25;  // seconds of the snap's scroll
        double settled = 0.001;      // this close to an item counts as on it
        Ease ease = Ease::SmoothStep;
        bool clampToItems = true;    // false: a drag may go past the ends (and snaps back)
    };

    SnapMotion() = default;
    explicit SnapMotion(Settings settings) : settings(settings) {}
    Settings settings;

    void setCount(int count);
    int count() const { return count_; }
    double step() const { return count_ < 2 ? 1.0 : 1.0 / (count_ - 1); }
    double positionOf(int index) const { return index * step(); }
    double value() const { return value_; }
    // The item within half a step of the value, or `outside` when there is
    // none (the value went past an end).
    int nearest(int outside) const;
    bool held() const { return held_; }
    bool scrolling() const { return scrolling_; }

    // A finger is down: a running scroll or a pending snap stops.
    void hold();
    void release() { held_ = false; }
    // The value the finger put it at.
    void dragTo(double value);
    void jumpTo(int index);
    // A smooth scroll to item `index` over `duration` seconds.
    void scrollTo(int index, double duration);
    // `dt` seconds on: the running scroll goes on, or, let go and off item
    // `snapTarget`, the wait and then the snap to it. True when the value moved.
    bool advance(double dt, int snapTarget);

private:
    void setValue(double value);

    double value_ = 0.0;
    int count_ = 0;
    bool held_ = false;
    bool waiting_ = false;
    double waited_ = 0.0;
    bool scrolling_ = false;
    double from_ = 0.0, to_ = 0.0, duration_ = 0.0, elapsed_ = 0.0;
};

}  // namespace tavu::engine
