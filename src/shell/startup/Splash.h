#pragma once

#include "engine/Component.h"

#include <QObject>

namespace tavu {

// The start-up screen's behaviour: prepares the services of the run, waits
// the start-up delays and opens the dashboard. `progress` (0..1) drives the
// loading bar the screen draws.
class Splash : public engine::Component {
    Q_OBJECT
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
public:
    // Whole start-up time before the dashboard opens, in seconds.
    static constexpr double kStartDelay = 0.2;
    static constexpr double kSettleDelay = 3.0;
    static constexpr double kLeaveDelay = 0.5;

    explicit Splash(QObject* parent = nullptr);

    double progress() const { return progress_; }
    void start() override;
    void update(double deltaTime) override;

signals:
    void progressChanged();

private:
    engine::Task run();

    double progress_ = 0.0;
    double elapsed_ = 0.0;
};

}  // namespace tavu
