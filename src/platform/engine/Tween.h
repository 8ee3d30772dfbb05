#pragma once

// Tweens: animate one property of a QObject over game time.
//
//   engine.tweens().start({.target = bead, .property = "position",
//                          .to = QPointF(300, 120), .duration = 1.0,
//                          .ease = Ease::InOutQuad,
//                          .onComplete = [] { ... }});
//
// Values may be double, int, QPointF, QSizeF or QColor. When `from` is left
// empty the property's value at the moment the tween begins (after its delay)
// is used. QML binds to the same properties and draws the motion.

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <deque>
#include <vector>

namespace tavu::engine {

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, OutBack, InBack, SmoothStep, OutCubic, OutBounce };

// The eased progress for linear progress t in [0, 1] (clamped).
double ease(Ease curve, double t);

enum class Loop {
    None,      // play once
    Restart,   // jump back to `from` at each end
    PingPong,  // reverse direction at each end; one leg counts as one loop
};

struct TweenSpec {
    QObject* target = nullptr;
    QByteArray property;
    QVariant to;
    double duration = 0.0;
    QVariant from;  // empty: the current value when the tween begins
    double delay = 0.0;
    Ease ease = Ease::Linear;
    Loop loop = Loop::None;
    int loops = -1;         // with Restart/PingPong: how many legs; -1 forever
    bool realTime = false;  // unscaled time: keeps moving while the game is paused
    std::function<void()> onComplete;
};

struct TweenId {
    std::uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    friend bool operator==(TweenId, TweenId) = default;
};

class TweenManager {
public:
    TweenManager() = default;
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    TweenId start(TweenSpec spec);

    // Ends tweens without completing them: their values stay where they are
    // and their completion callbacks never run.
    void cancel(TweenId id);
    void cancel(const QObject* target);
    void cancelAll();

    bool isTweening(const QObject* target) const;
    bool isRunning(TweenId id) const;
    std::size_t size() const { return tweens_.size(); }

    // Advances every tween; called once per frame by the engine.
    void update(double scaledDelta, double realDelta);

    // Interpolates two values of the same kind; `from` is returned for kinds
    // that cannot be interpolated.
    static QVariant interpolate(const QVariant& from, const QVariant& to, double progress);

private:
    struct Running {
        TweenId id;
        QPointer<QObject> target;
        TweenSpec spec;
        double elapsed = 0.0;  // within the current leg, delay excluded
        double waited = 0.0;   // of the delay
        bool begun = false;
        bool reversed = false;
        int legsDone = 0;
        bool cancelled = false;
    };
    void apply(Running& t, double progress);

    std::deque<Running> tweens_;  // deque: references stay valid when callbacks add tweens
    std::uint64_t nextId_ = 1;
};

}  // namespace tavu::engine
