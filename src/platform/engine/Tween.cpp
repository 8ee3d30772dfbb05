/*
 * Runs property animations on QObjects. A started tween is queued with its spec, and each update
 * moves it through its delay and then its legs, easing the linear progress, interpolating between
 * the end values and writing the result to the target's property. Cancelling and finishing both
 * only set a flag; update erases the flagged entries at its end, so callbacks can start or cancel
 * tweens while it is still walking the queue.
 */
#include "Tween.h"

#include <QLoggingCategory>
#include <QPointF>
#include <QSizeF>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcTween, "tavu.engine.tween")

namespace tavu::engine {

double ease(Ease curve, double t) {
    t = std::clamp(t, 0.0, 1.0);
    switch (curve) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2.0 - t);
        case Ease::InOutQuad:
            return t < 0.5 ? 2.0 * t * t : -1.0 + (4.0 - 2.0 * t) * t;
        // Passes the end and comes back: at t = 0.5, u is -0.5 and the result is about 1.088.
        // Callers must accept values above 1.
        case Ease::OutBack: {
            constexpr double s = 1.70158;
            const double u = t - 1.0;
            return u * u * ((s + 1.0) * u + s) + 1.0;
        }
        // The mirror of OutBack: it first backs away below 0, about -0.088 at t = 0.5.
        case Ease::InBack: {
            constexpr double s = 1.70158;
            return t * t * ((s + 1.0) * t - s);
        }
        case Ease::SmoothStep:
            return t * t * (3.0 - 2.0 * t);
        case Ease::OutCubic: {
            const double u = t - 1.0;
            return u * u * u + 1.0;
        }
        // Four parabolas that share one steepness. Since n = d * d, the first reaches 1 exactly at
        // t = 1/d; the others are shifted to their own centre and dip to 0.75, 0.9375 and
        // 0.984375. At t = 1 the last gives 0.015625 + 0.984375 = 1.
        case Ease::OutBounce: {
            constexpr double n = 7.5625, d = 2.75;
            if (t < 1.0 / d)
                return n * t * t;
            if (t < 2.0 / d) {
                t -= 1.5 / d;
                return n * t * t + 0.75;
            }
            if (t < 2.5 / d) {
                t -= 2.25 / d;
                return n * t * t + 0.9375;
            }
            t -= 2.625 / d;
            return n * t * t + 0.984375;
        }
    }
    return t;
}

// The type of `to` picks the branch and `from` is converted to it. Numbers come back as double and
// points as QPointF, even for integer kinds; apply() turns them back into the property's type.
QVariant TweenManager::interpolate(const QVariant& from, const QVariant& to, double p) {
    const auto lerp = [p](double a, double b) { return a + (b - a) * p; };
    switch (to.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::LongLong:
            return lerp(from.toDouble(), to.toDouble());
        case QMetaType::QPointF:
        case QMetaType::QPoint: {
            const QPointF a = from.toPointF(), b = to.toPointF();
            return QPointF(lerp(a.x(), b.x()), lerp(a.y(), b.y()));
        }
        case QMetaType::QSizeF:
        case QMetaType::QSize: {
            const QSizeF a = from.toSizeF(), b = to.toSizeF();
            return QSizeF(lerp(a.width(), b.width()), lerp(a.height(), b.height()));
        }
        case QMetaType::QColor: {
            const QColor a = from.value<QColor>(), b = to.value<QColor>();
            return QColor::fromRgbF(float(lerp(a.redF(), b.redF())), float(lerp(a.greenF(), b.greenF())),
                                    float(lerp(a.blueF(), b.blueF())), float(lerp(a.alphaF(), b.alphaF())));
        }
        default:
            return p < 1.0 ? from : to;
    }
}

// Nothing is written to the target here; the first value is set by a later update. Ids count up
// from 1, so the empty id returned for a refused spec never matches a tween.
TweenId TweenManager::start(TweenSpec spec) {
    if (!spec.target || spec.property.isEmpty()) {
        qCWarning(lcTween) << "tween without target or property ignored";
        return {};
    }
    Running t;
    t.id = TweenId{nextId_++};
    t.target = spec.target;
    t.spec = std::move(spec);
    const TweenId id = t.id;
    tweens_.push_back(std::move(t));
    return id;
}

// Only flags the entry, because this may be called from a callback inside update(), where erasing
// would invalidate the reference in use. size() still counts it until update() erases it.
void TweenManager::cancel(TweenId id) {
    for (auto& t : tweens_)
        if (t.id == id)
            t.cancelled = true;
}

void TweenManager::cancel(const QObject* target) {
    for (auto& t : tweens_)
        if (t.target.data() == target)
            t.cancelled = true;
}

void TweenManager::cancelAll() {
    for (auto& t : tweens_)
        t.cancelled = true;
}

bool TweenManager::isTweening(const QObject* target) const {
    return std::any_of(tweens_.begin(), tweens_.end(),
                       [target](const Running& t) { return !t.cancelled && t.target.data() == target; });
}

bool TweenManager::isRunning(TweenId id) const {
    return std::any_of(tweens_.begin(), tweens_.end(),
                       [id](const Running& t) { return !t.cancelled && t.id == id; });
}

void TweenManager::apply(Running& t, double progress) {
    const double eased = ease(t.spec.ease, progress);
    const QVariant& a = t.reversed ? t.spec.to : t.spec.from;
    const QVariant& b = t.reversed ? t.spec.from : t.spec.to;
    QVariant value = interpolate(a, b, eased);
    // Keeps the property's own type, so an int property receives an int and not the double that
    // interpolate() returns. An unknown property yields an invalid value and skips the conversion.
    const QVariant current = t.target->property(t.spec.property.constData());
    if (current.isValid() && current.typeId() != value.typeId())
        value.convert(current.metaType());
    t.target->setProperty(t.spec.property.constData(), value);
}

void TweenManager::update(double scaledDelta, double realDelta) {
    // Callbacks may start or cancel tweens: work on a snapshot of ids and
    // look each one up again, since the vector may grow meanwhile.
    std::vector<TweenId> ids;
    ids.reserve(tweens_.size());
    for (const auto& t : tweens_)
        ids.push_back(t.id);

    // Tweens started by a callback in this pass are not among the ids, so they first move in the
    // next update.
    for (TweenId id : ids) {
        auto it = std::find_if(tweens_.begin(), tweens_.end(), [id](const Running& t) { return t.id == id; });
        if (it == tweens_.end() || it->cancelled)
            continue;
        Running& r = *it;
        if (!r.target) {
            r.cancelled = true;
            continue;
        }
        double dt = r.spec.realTime ? realDelta : scaledDelta;
        if (!r.begun) {
            r.waited += dt;
            if (r.waited < r.spec.delay)
                continue;
            // Time beyond the delay counts towards the first leg: with a delay of 0.5, 0.45
            // already waited and a step of 0.1, the leg starts 0.05 in.
            dt = r.waited - r.spec.delay;
            r.begun = true;
            if (!r.spec.from.isValid())
                r.spec.from = r.target->property(r.spec.property.constData());
        }
        r.elapsed += dt;
        const double duration = r.spec.duration;
        bool finished = false;
        // One long step may cover several legs. With PingPong, a duration of 1 and 2.3 elapsed, it
        // applies the end of the first leg, then the end of the reversed one, and stops 0.3 into
        // the third.
        while (!finished) {
            const double progress = duration > 0.0 ? r.elapsed / duration : 1.0;
            if (progress < 1.0) {
                apply(r, progress);
                break;
            }
            apply(r, 1.0);
            ++r.legsDone;
            const bool loopsLeft =
                r.spec.loop != Loop::None && (r.spec.loops < 0 || r.legsDone < r.spec.loops);
            // A zero duration ends after one leg even when looping forever, since subtracting it
            // would never use up the elapsed time and the loop would not end.
            if (!loopsLeft || duration <= 0.0) {
                finished = true;
                break;
            }
            r.elapsed -= duration;
            if (r.spec.loop == Loop::PingPong)
                r.reversed = !r.reversed;
        }
        if (finished) {
            // Flagged before the callback runs, so isRunning() and isTweening() no longer count
            // this tween when the callback asks.
            r.cancelled = true;  // removed below; completion runs after
            auto done = std::move(r.spec.onComplete);
            if (done)
                done();
        }
    }
    std::erase_if(tweens_, [](const Running& t) { return t.cancelled; });
}

}  // namespace tavu::engine
