/*
 * Drives the game one frame at a time. advance() moves the clock first, so that components, tasks
 * and tweens all see the same frame times, and applies a pending screen change last, when no
 * component of the old screen is being called. Engines nest: each remembers the one that was
 * current before it and puts it back when destroyed.
 */
#include "Engine.h"

#include "Component.h"
#include "ScreenManager.h"

#include <algorithm>

namespace tavu::engine {

namespace {
Engine* g_current = nullptr;
}

Engine::Engine(QObject* parent) : QObject(parent), previous_(g_current) {
    g_current = this;
    servicesRoot_ = new QObject(this);
    servicesRoot_->setObjectName(QStringLiteral("AppServices"));
    screens_ = new ScreenManager(*this, this);
}

Engine::~Engine() {
    // Screens and services go first, while their tasks can still be stopped.
    delete screens_;
    screens_ = nullptr;
    delete servicesRoot_;
    servicesRoot_ = nullptr;
    if (g_current == this)
        g_current = previous_;
}

Engine* Engine::current() {
    return g_current;
}

void Engine::add(Component* c) {
    components_.emplace_back(c);
}

void Engine::advance(double realSeconds) {
    clock_.beginFrame(realSeconds);

    // Components created during this pass are picked up next frame.
    std::erase_if(components_, [](const QPointer<Component>& c) { return c.isNull(); });
    // Iterates over a copy because start() and update() may create components, and add() could
    // then reallocate components_ under the loop.
    const auto live = components_;
    for (const auto& c : live) {
        if (!c)
            continue;
        if (!c->started_) {
            c->started_ = true;
            c->start();
        }
        // Checked again because start() may have destroyed the component.
        if (c)
            c->update(clock_.deltaTime());
    }

    scheduler_.resumeDue();
    tweens_.update(clock_.deltaTime(), clock_.unscaledDeltaTime());
    scheduler_.resumeEndOfFrame();
    screens_->applyPending();
    emit frameAdvanced();
}

void Engine::runFor(double seconds, double frameSeconds) {
    // The small margin absorbs rounding, so that sixty frames of 1/60 s adding up to just under
    // 1.0 do not cause a sixty-first. frameSeconds must be positive, or the loop never ends.
    const double end = clock_.realTime() + seconds - 1e-9;
    while (clock_.realTime() < end)
        advance(frameSeconds);
}

void Engine::setApplicationPaused(bool paused) {
    if (paused == paused_)
        return;
    paused_ = paused;
    const auto live = components_;
    for (const auto& c : live)
        if (c)
            c->onApplicationPause(paused);
    emit applicationPauseChanged(paused);
}

}  // namespace tavu::engine
