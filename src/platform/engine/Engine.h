#pragma once

#include "FrameClock.h"
#include "Scheduler.h"
#include "Tween.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

namespace tavu::engine {

class Component;
class ScreenManager;

// The engine layer: one frame clock, the timed tasks, the tweens, the screens
// and the app-wide services that live for the run. The app drives it from its
// window's frame timer; tests drive it by hand with advance().
//
// One engine is current at a time (Engine::current()); components created
// while it is current belong to it.
class Engine : public QObject {
    Q_OBJECT
public:
    explicit Engine(QObject* parent = nullptr);
    ~Engine() override;

    static Engine* current();

    FrameClock& clock() { return clock_; }
    Scheduler& tasks() { return scheduler_; }
    TweenManager& tweens() { return tweens_; }
    ScreenManager& screens() { return *screens_; }

    // Parent of the app-wide services; lives as long as the engine.
    QObject* servicesRoot() { return servicesRoot_; }

    // Runs one frame of `realSeconds` unscaled time: components' start and
    // update, due tasks, tweens, end-of-frame tasks, then a pending screen
    // change.
    void advance(double realSeconds);

    // Runs frames of `frameSeconds` until `seconds` of unscaled time passed.
    // For tests and tools.
    void runFor(double seconds, double frameSeconds = 1.0 / 60.0);

    // The application went to the background or came back.
    void setApplicationPaused(bool paused);
    bool applicationPaused() const { return paused_; }

signals:
    void frameAdvanced();
    void applicationPauseChanged(bool paused);

private:
    friend class Component;
    void add(Component* c);

    FrameClock clock_;
    Scheduler scheduler_{clock_};
    TweenManager tweens_;
    QObject* servicesRoot_ = nullptr;
    ScreenManager* screens_ = nullptr;
    std::vector<QPointer<Component>> components_;
    bool paused_ = false;
    Engine* previous_ = nullptr;
};

}  // namespace tavu::engine
