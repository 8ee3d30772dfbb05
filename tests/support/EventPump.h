#pragma once
// Runs engine frames of 1/60 s and the Qt event loop (so network answers come
// in) until a condition holds, at most five seconds of wall-clock time.

#include "engine/Engine.h"

#include <QElapsedTimer>
#include <QEventLoop>

namespace tavu::testing {

template <class Pred>
bool PumpUntil(engine::Engine& engine, Pred done) {
    QElapsedTimer guard;
    guard.start();
    while (!done() && guard.elapsed() < 5000) {
        QEventLoop().processEvents(QEventLoop::AllEvents, 10);
        engine.advance(1.0 / 60.0);
    }
    return done();
}

}  // namespace tavu::testing
