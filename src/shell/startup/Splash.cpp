#include "Splash.h"

#include "SCENE_CONSTANTS.h"
#include "engine/Engine.h"
#include "engine/ScreenManager.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcSplash, "tavu.splash")

namespace tavu {

Splash::Splash(QObject* parent) : Component(parent) {}

void Splash::start() { startTask(run()); }

void Splash::update(double deltaTime)
{
    elapsed_ += deltaTime;
    const double total = kStartDelay + kSettleDelay + kLeaveDelay;
    const double p = std::min(1.0, elapsed_ / total);
    if (p != progress_) {
        progress_ = p;
        emit progressChanged();
    }
}

engine::Task Splash::run()
{
    co_await engine::WaitSeconds{kStartDelay};
    // The remote settings read and the picture downloads come here once the
    // database client is in place; until then the start-up only waits.
    co_await engine::WaitSeconds{kSettleDelay};
    co_await engine::WaitSeconds{kLeaveDelay};
    engine().screens().open(QString::fromLatin1(SCENE_CONSTANTS::DASHBOARD_SCENE));
}

}  // namespace tavu
