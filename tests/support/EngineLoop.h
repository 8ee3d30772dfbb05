#pragma once
// Frames of the engine with the Qt event loop between them, for tests whose
// answers come over the network (a real tavu-db on loopback).

#include "engine/Engine.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace tavu::test {

// Frames and network answers until `done` holds; false after `timeoutMs` of
// wall-clock time.
inline bool RunUntil(engine::Engine& engine, const std::function<bool()>& done, int timeoutMs = 8000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        engine.advance(1.0 / 60.0);
    }
    return true;
}

// `seconds` of game time in frames of 1/60 s, answers delivered between them.
inline void RunFor(engine::Engine& engine, double seconds) {
    for (double t = 0; t < seconds; t += 1.0 / 60.0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        engine.advance(1.0 / 60.0);
    }
}

}  // namespace tavu::test
