#pragma once

#include "engine/Component.h"
#include "engine/Tween.h"

#include <QObject>
#include <QString>
#include <QVariantList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tavu::cpu {
class RandomSource;
}

namespace tavu::shell {

// The free-spin wheel on its panel over the dashboard. Up to three free
// spins a cycle, at least 3 h apart, then none until 24 h after the third;
// while no free spin is due a spin can be had for a rewarded ad (not
// counted). The panel counts down to the next free spin. Times are trusted
// time, kept under FREE_SPIN_LOG and FREE_SPIN_LIMIT. The prize is paid by
// whoever listens to `rewarded` (the dashboard).
//
// `wheelAngle` is in degrees, counter-clockwise positive: at rest the wheel
// stands at anglePerItem * itemNumber (mod 360), which puts sector
// `itemNumber` under the pointer (sector i is drawn i * anglePerItem
// clockwise from the top).
class SpiningManager : public engine::Component {
    Q_OBJECT
    Q_PROPERTY(bool spinPanel MEMBER spinPanel NOTIFY changed)
    Q_PROPERTY(QString rewardText MEMBER rewardText NOTIFY changed)
    Q_PROPERTY(bool rewardTextShown MEMBER rewardTextShown NOTIFY changed)
    Q_PROPERTY(bool spinBtn MEMBER spinBtn NOTIFY changed)
    Q_PROPERTY(bool cancelBtn MEMBER cancelBtn NOTIFY changed)
    Q_PROPERTY(bool wheelDisableImage MEMBER wheelDisableImage NOTIFY changed)
    Q_PROPERTY(bool spinAgainButton MEMBER spinAgainButton NOTIFY changed)
    Q_PROPERTY(bool spinning MEMBER spinning NOTIFY changed)
    Q_PROPERTY(bool isSpinAvailable MEMBER isSpinAvailable NOTIFY changed)
    Q_PROPERTY(int itemNumber MEMBER itemNumber NOTIFY changed)
    Q_PROPERTY(int anglePerItem MEMBER anglePerItem CONSTANT)
    Q_PROPERTY(QVariantList prizes READ prizes CONSTANT)
    Q_PROPERTY(double wheelAngle READ wheelAngle NOTIFY wheelAngleChanged)
public:
    // The wheel's sectors in sector order: coins won.
    static const std::vector<int>& DefaultPrizes();
    static constexpr int kSpinSeconds = 9;

    explicit SpiningManager(QObject* parent = nullptr);
    ~SpiningManager() override;

    // Settings of the wheel.
    std::vector<int> prize;
    std::vector<engine::Ease> animationCurves;

    bool spinPanel = false;
    QString rewardText;
    bool rewardTextShown = false;
    bool spinBtn = false;  // interactive
    bool cancelBtn = true;
    bool wheelDisableImage = true;
    bool spinAgainButton = false;
    bool spinning = false;
    int anglePerItem = 0;
    int randomTime = kSpinSeconds;
    int itemNumber = 0;
    bool isSpinnigOnAd = false;
    bool isSpinAvailable = false;
    bool onScriptEnabled = false;

    // The draws of the sector and the curve (tests install a seeded one).
    void setRandom(std::unique_ptr<cpu::RandomSource> random);

    // Where the free-spin notice goes: whole seconds until the next free
    // spin. By default it is only logged.
    using NoticeSender = std::function<void(std::int64_t seconds)>;
    static void setNotificationSender(NoticeSender sender);

    void start() override;
    void update(double deltaTime) override;

    // Shows the panel; the availability check runs on the next frame.
    Q_INVOKABLE void Show();
    Q_INVOKABLE void StartSpin();
    Q_INVOKABLE void SpinAgainClick();
    Q_INVOKABLE void GoBackClick();
    void SpinAgainAfterAdComplete();
    void SendSpinNotification();

    // The trusted time of the next free spin (0: one is due now), for the
    // free-spin notice.
    static std::int64_t NextFreeSpinTime();
    // Whole seconds from trusted time now to the next free spin (0 or less:
    // due). A log in the future is moved to now first. Needs the trusted time.
    static std::int64_t SecondsToNextFreeSpin();

    QVariantList prizes() const;
    double wheelAngle() const { return wheelAngle_; }

signals:
    void changed();
    void wheelAngleChanged();
    // A spin ended on `reward` coins; `isSpinAgainReward`: it was paid with an ad.
    void rewarded(int reward, bool isSpinAgainReward);
    // A free spin was used: the dashboard's countdown starts again.
    void freeSpinUsed();

private:
    engine::Task SpinAvailable();
    engine::Task NxtSpinTimer();
    engine::Task SpinTheWheel();
    void Hide();
    void setWheelAngle(double angle);
    void setAvailable();

    std::unique_ptr<cpu::RandomSource> random_;
    double wheelAngle_ = 0.0;
    bool adRequested_ = false;
};

// Trusted time now in ms, and whether it is loaded (no trusted time service:
// not loaded).
bool TrustedTimeLoaded();
std::int64_t TrustedNow();

}  // namespace tavu::shell
