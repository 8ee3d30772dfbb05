#pragma once

#include "Scheduler.h"
#include "Task.h"

#include <QObject>

namespace tavu::engine {

class Engine;

// A piece of game behaviour that lives on a screen (or app-wide) and is called
// by the frame loop. Create it with Engine::current() set; it registers itself
// and stops being called once destroyed.
class Component : public QObject {
    Q_OBJECT
public:
    explicit Component(QObject* parent = nullptr);
    ~Component() override;

    // Called once, on the first frame after creation, before the first update.
    virtual void start() {}
    // Called once a frame with the frame's scaled time.
    virtual void update(double deltaTime) { Q_UNUSED(deltaTime); }
    // The application went to the background (true) or came back (false).
    virtual void onApplicationPause(bool paused) { Q_UNUSED(paused); }

    // Starts a timed task owned by this component.
    TaskId startTask(Task task);
    void stopTask(TaskId id);
    void stopAllTasks();

    Engine& engine() const { return *engine_; }

private:
    friend class Engine;
    Engine* engine_;
    bool started_ = false;
};

}  // namespace tavu::engine
