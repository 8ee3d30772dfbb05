/*
 * Runs the prize wheel as a chain of tasks on the panel. Show() raises a flag that the next
 * update() turns into SpinAvailable(), which either opens the wheel or goes on into the
 * NxtSpinTimer() countdown. StartSpin() then runs SpinTheWheel(), which records a free spin, turns
 * the wheel, reports the prize and hides the panel. The saved log and counter carry the waits from
 * one run to the next, while isSpinnigOnAd marks a spin earned by an ad, which leaves both
 * untouched.
 */
#include "shell/rewards/SpiningManager.h"

#include "cpu/random_source.h"
#include "match/session/GameSession.h"
#include "shell/rewards/RewardClock.h"
#include "shell/rewards/RewardedAds.h"
#include "shell/sound/AudioManager.h"
#include "shell/store/SHA_PREF.h"
#include "shell/store/SaveLoadData.h"
#include "shell/time/WorldTimeAPI.h"

#include <QLoggingCategory>
#include <QPointer>

#include <cmath>

Q_LOGGING_CATEGORY(lcSpin, "tavu.spin")

namespace tavu::shell {

namespace {
// Shared by all wheels, and empty until a sender is set.
SpiningManager::NoticeSender g_noticeSender;
}  // namespace

bool TrustedTimeLoaded() {
    const WorldTimeAPI* time = WorldTimeAPI::Instance();
    return time && time->IsTimeLodaed;
}

// Gives 0 when there is no time service, which is no usable time: wait for TrustedTimeLoaded()
// before comparing it with a saved log.
std::int64_t TrustedNow() {
    const WorldTimeAPI* time = WorldTimeAPI::Instance();
    return time ? std::stoll(time->GetCurrentTimestamp()) : 0;
}

const std::vector<int>& SpiningManager::DefaultPrizes() {
    static const std::vector<int> prizes{100, 50, 250, 25, 500, 75, 150, 10};
    return prizes;
}

SpiningManager::SpiningManager(QObject* parent)
    : Component(parent),
      prize(DefaultPrizes()),
      animationCurves{engine::Ease::OutCubic, engine::Ease::OutQuad, engine::Ease::InOutQuad},
      anglePerItem(360 / int(DefaultPrizes().size())),
      random_(std::make_unique<cpu::SeededRandom>(cpu::SeededRandom::FromClock())) {}

SpiningManager::~SpiningManager() = default;

void SpiningManager::setRandom(std::unique_ptr<cpu::RandomSource> random) {
    random_ = std::move(random);
}

void SpiningManager::setNotificationSender(NoticeSender sender) {
    g_noticeSender = std::move(sender);
}

QVariantList SpiningManager::prizes() const {
    QVariantList list;
    for (int p : prize)
        list.append(p);
    return list;
}

void SpiningManager::start() {
    rewardText.clear();
    cancelBtn = true;
    wheelDisableImage = true;
    spinAgainButton = false;
    spinBtn = false;
    spinning = false;
    // Whole degrees: 8 sectors give 45. `prize` must not be empty, since its size is the divisor,
    // and a count that does not divide 360 leaves a gap. Worked out again here because `prize` can
    // be changed after construction.
    anglePerItem = 360 / int(prize.size());
    setWheelAngle(0.0);
    emit changed();
}

void SpiningManager::update(double) {
    if (!onScriptEnabled)
        return;
    // Lowered at once, so each Show() starts one check. The ad mark is dropped with it: an earned
    // ad spin does not outlast the panel's next opening.
    onScriptEnabled = false;
    isSpinnigOnAd = false;
    startTask(SpinAvailable());
}

void SpiningManager::Show() {
    if (spinPanel)
        return;
    spinPanel = true;
    onScriptEnabled = true;
    emit changed();
}

void SpiningManager::Hide() {
    spinPanel = false;
    onScriptEnabled = false;
    stopAllTasks();  // a spin or a countdown runs only while the panel shows
    emit changed();
}

void SpiningManager::setWheelAngle(double angle) {
    wheelAngle_ = angle;
    emit wheelAngleChanged();
}

void SpiningManager::setAvailable() {
    isSpinAvailable = true;
    spinBtn = true;
    rewardTextShown = false;
    emit changed();
}

engine::Task SpiningManager::SpinAvailable() {
    engine::WaitUntil loaded{[] { return TrustedTimeLoaded(); }};
    co_await loaded;
    const std::int64_t now = TrustedNow();
    const FreeSpinCheck check = CheckFreeSpin(now, SaveLoadData::GetLong(SHA_PREF::FREE_SPIN_LOG),
                                              SaveLoadData::GetInt(SHA_PREF::FREE_SPIN_LIMIT));
    // This result is not available, so the code goes on to the countdown, which now starts from a
    // full wait.
    if (check.moveLogToNow)
        SaveLoadData::SetLong(SHA_PREF::FREE_SPIN_LOG, now);
    // Saved even if the player leaves without spinning: a log of 0 keeps the wheel open at later
    // checks, and -1 lets the next free spin count as the first.
    if (check.resetCycle) {
        SaveLoadData::SetLong(SHA_PREF::FREE_SPIN_LOG, std::string_view("0"));
        SaveLoadData::SetInt(SHA_PREF::FREE_SPIN_LIMIT, -1);
    }
    if (check.available) {
        wheelDisableImage = false;
        spinAgainButton = false;
        setAvailable();
        co_return;
    }
    isSpinAvailable = false;
    spinBtn = false;
    spinAgainButton = true;
    rewardTextShown = true;
    wheelDisableImage = true;
    emit changed();
    co_await NxtSpinTimer();
}

engine::Task SpiningManager::NxtSpinTimer() {
    engine::WaitUntil loaded{[] { return TrustedTimeLoaded(); }};
    co_await loaded;
    const QString label = match::Localised("NEXT_SPIN", QStringLiteral("Next Spin")).toUpper();
    for (;;) {
        // Read from the trusted clock at every tick, so the count stays true
        // however the frames came.
        const std::int64_t remaining = SecondsToNextFreeSpin();
        // The ad mark is polled here, since SpinAgainAfterAdComplete() only sets it; without this
        // running loop the wheel would not open for an ad.
        if (remaining <= 0 || isSpinnigOnAd) {
            setAvailable();
            co_return;
        }
        rewardText = label + QStringLiteral(" : ") + CountdownText(remaining);
        emit changed();
        co_await engine::WaitSeconds{1.0};
    }
}

void SpiningManager::StartSpin() {
    // isSpinAvailable stays true until the prize has been shown, so `spinning` is what turns away
    // a tap during a spin.
    if (spinning || !isSpinAvailable)
        return;
    startTask(SpinTheWheel());
}

engine::Task SpiningManager::SpinTheWheel() {
    cancelBtn = false;
    spinning = true;
    emit changed();
    co_await engine::WaitSeconds{0.5};

    if (auto* audio = AudioManager::Instance())
        audio->PlaySpinWheelSound();
    // Written before the wheel turns, so leaving the panel mid-spin still uses up the free spin.
    // The counter goes from -1 to 1, then 2 and 3, where the wait grows from 3 h to 24 h.
    if (!isSpinnigOnAd) {
        SaveLoadData::SetLong(SHA_PREF::FREE_SPIN_LOG, TrustedNow());
        const int limit = SaveLoadData::GetInt(SHA_PREF::FREE_SPIN_LIMIT);
        SaveLoadData::SetInt(SHA_PREF::FREE_SPIN_LIMIT, limit == -1 ? 1 : limit + 1);
        emit freeSpinUsed();
    }

    // The sector is drawn first and the animation only leads to it. Both draws index without a
    // check, so Range() must stay below its upper bound.
    itemNumber = random_->Range(0, int(prize.size()));
    const engine::Ease curve = animationCurves[std::size_t(random_->Range(0, int(animationCurves.size())))];
    // From where the wheel stands (within one turn) to eight to ten turns on.
    const double from = std::fmod(std::fmod(wheelAngle_, 360.0) + 360.0, 360.0);
    // randomTime serves as both seconds and turns, so changing it alters both. With 9 turns, 45
    // degrees and sector 3 the target is -(3240 - 135) = -3105, which is 135 within one turn. The
    // next spin's start folds -3105 back to 135, so the wheel does not jump.
    const double target = -(double(randomTime) * 360.0 - double(anglePerItem) * itemNumber);
    const double startedAt = engine().clock().time();
    for (;;) {
        const double t = (engine().clock().time() - startedAt) / randomTime;
        if (t >= 1.0)
            break;
        setWheelAngle(from + (target - from) * engine::ease(curve, t));
        co_await engine::WaitFrames{1};
    }
    // The loop ends at the first frame past the time without drawing it, so the exact resting
    // angle is set here.
    setWheelAngle(target);

    const int won = prize[std::size_t(itemNumber)];
    qCInfo(lcSpin).noquote() << "Prize: " + QString::number(won);
    rewardText = QStringLiteral("+") + QString::number(won);
    rewardTextShown = true;
    emit changed();
    co_await engine::WaitSeconds{2.0};

    isSpinAvailable = false;
    spinBtn = false;
    spinAgainButton = true;
    spinning = false;
    cancelBtn = true;
    emit changed();
    // The one place a prize is reported, so a spin stopped earlier by Hide() pays nothing.
    // isSpinnigOnAd still holds, as it is cleared only after the next Show().
    emit rewarded(won, isSpinnigOnAd);
    Hide();
    SendSpinNotification();
}

void SpiningManager::SpinAgainClick() {
    if (spinning)
        return;
    // Passing `this` as the receiver drops the callback if the wheel is destroyed while the ad
    // plays, so the captured pointer is not used afterwards.
    ShowRewardedFor(this, [this] { SpinAgainAfterAdComplete(); });
}

void SpiningManager::SpinAgainAfterAdComplete() {
    isSpinnigOnAd = true;
    spinAgainButton = false;
    wheelDisableImage = false;
    emit changed();  // the panel's countdown opens the wheel within a second
}

void SpiningManager::GoBackClick() {
    // A stopped spin task cannot reach its own reset, and a flag left set would make StartSpin()
    // and SpinAgainClick() refuse later taps.
    spinning = false;
    Hide();
}

std::int64_t SpiningManager::NextFreeSpinTime() {
    return NextFreeSpinAt(SaveLoadData::GetLong(SHA_PREF::FREE_SPIN_LOG),
                          SaveLoadData::GetInt(SHA_PREF::FREE_SPIN_LIMIT));
}

std::int64_t SpiningManager::SecondsToNextFreeSpin() {
    const std::int64_t now = TrustedNow();
    // Without a time service `now` is 0, so any saved log would look like the future and be
    // overwritten with 0.
    if (SaveLoadData::GetLong(SHA_PREF::FREE_SPIN_LOG) > now)
        SaveLoadData::SetLong(SHA_PREF::FREE_SPIN_LOG, now);
    return SecondsToNextSpin(now, SaveLoadData::GetLong(SHA_PREF::FREE_SPIN_LOG),
                             SaveLoadData::GetInt(SHA_PREF::FREE_SPIN_LIMIT));
}

void SpiningManager::SendSpinNotification() {
    const int limit = SaveLoadData::GetInt(SHA_PREF::FREE_SPIN_LIMIT);
    // About 11 s pass between the log and this call after a first free spin, leaving roughly
    // 10,789 s of the 3 h. An ad spin leaves the counter at 1, so the sender can be called again
    // for the same free spin.
    const std::int64_t remainingMs =
        SaveLoadData::GetLong(SHA_PREF::FREE_SPIN_LOG) + FreeSpinWaitMs(limit) - TrustedNow();
    if (!ShouldScheduleSpinNotice(limit, remainingMs))
        return;
    const std::int64_t seconds = remainingMs / 1000;
    qCInfo(lcSpin).noquote() << "free spin notice in" << seconds << "s";
    if (g_noticeSender)
        g_noticeSender(seconds);
}

}  // namespace tavu::shell
