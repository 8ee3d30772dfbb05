/*
 * Shows one toast at a time and hides it after its delay. Each message overwrites the shared state
 * and starts a timer task carrying its own generation number, by which an outdated timer
 * recognises itself.
 */
#include "accounts/SSTools.h"

namespace tavu::accounts {

SSTools::SSTools(QObject* parent) : AppService(parent) {}

SSTools* SSTools::Instance() {
    if (auto* running = instance())
        return running;
    return new SSTools();
}

void SSTools::ShowMessage(const QString& text, Position position, Time time) {
    auto* self = Instance();
    self->message_ = text;
    self->position_ = position;
    self->shown_ = true;
    emit self->changed();
    const double seconds = time == Time::threeSecond ? 3.0 : time == Time::twoSecond ? 2.0 : 1.0;
    self->startTask(self->HideAfter(seconds, ++self->generation_));
}

QString SSTools::positionName() const {
    switch (position_) {
        case Position::top:
            return QStringLiteral("top");
        case Position::center:
            return QStringLiteral("center");
        case Position::bottom:
            break;
    }
    return QStringLiteral("bottom");
}

engine::Task SSTools::HideAfter(double seconds, unsigned generation) {
    co_await engine::WaitSeconds{seconds};
    // A newer message has taken over. With a 2 s toast at 0 s and a 3 s toast at 1 s, the first
    // timer wakes at 2 s holding 1 while the counter is 2, so the second toast stays until 4 s.
    if (generation != generation_)
        co_return;
    shown_ = false;
    emit changed();
}

}  // namespace tavu::accounts
