/*
 * Ties a component to the engine current at its construction and passes its timed tasks to that
 * engine's scheduler.
 */
#include "Component.h"

#include "Engine.h"

#include <cassert>

namespace tavu::engine {

Component::Component(QObject* parent) : QObject(parent), engine_(Engine::current()) {
    assert(engine_ && "components are created while an engine is current");
    engine_->add(this);
}

Component::~Component() {
    // Compares pointers without touching engine_, so a component that outlives its engine does not
    // reach into it.
    if (Engine::current() == engine_)
        engine_->tasks().stopAll(this);
}

TaskId Component::startTask(Task task) {
    return engine_->tasks().start(this, std::move(task));
}

void Component::stopTask(TaskId id) {
    engine_->tasks().stop(id);
}

void Component::stopAllTasks() {
    engine_->tasks().stopAll(this);
}

}  // namespace tavu::engine
