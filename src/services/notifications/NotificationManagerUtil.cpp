/*
 * Keeps one free-spin notice pending in the saved data and shows it on the desktop once the device
 * clock reaches its fire time. SendNotification stores the time, a task begun by start() checks it
 * every second, and Show removes the pending entry before it asks the desktop to display anything.
 * The ids the desktop answers with are saved as well, so that a later run can close those notices.
 * When the object is destroyed with a notice still pending, the wake-up timer takes over, and
 * start() takes the job back by disarming it.
 */
#include "services/notifications/NotificationManagerUtil.h"

#include "shell/store/SHA_PREF.h"
#include "shell/store/SaveLoadData.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>

#include <nlohmann/json.hpp>

Q_LOGGING_CATEGORY(lcNotices, "tavu.notices")

namespace tavu {

namespace {

constexpr double kCheckSeconds = 1.0;
constexpr int kAnswerWaitMs = 5000;

// One clock shared by the static methods. While it is empty, DeviceNowSeconds uses the system
// time.
std::function<std::int64_t()>& deviceClock() {
    static std::function<std::int64_t()> clock;
    return clock;
}

nlohmann::json stored(std::string_view key, nlohmann::json fallback) {
    // Parsing without exceptions gives a discarded value for empty or damaged text. That, or a
    // value of another JSON type than the fallback, yields the fallback, so callers can rely on
    // getting an array or an object as they asked.
    const auto parsed = nlohmann::json::parse(SaveLoadData::GetString(key), nullptr, false);
    return parsed.is_discarded() || parsed.type() != fallback.type() ? fallback : parsed;
}

std::vector<quint32> shownIds() {
    std::vector<quint32> ids;
    for (const auto& id : stored(SHA_PREF::SHOWN_NOTICE_IDS, nlohmann::json::array()))
        if (id.is_number_unsigned())
            ids.push_back(id.get<quint32>());
    return ids;
}

void setShownIds(const std::vector<quint32>& ids) {
    SaveLoadData::SetString(SHA_PREF::SHOWN_NOTICE_IDS, nlohmann::json(ids).dump());
}

notify::Notice freeSpinNotice() {
    return {QStringLiteral("Tavu"), QLatin1String(NotificationManagerUtil::NOTICE_TITLE),
            QLatin1String(NotificationManagerUtil::NOTICE_TEXT), QLatin1String(NotificationManagerUtil::CHANNEL_ID),
            1};
}

}  // namespace

NotificationManagerUtil::NotificationManagerUtil(notify::IDesktopNotifications& desktop,
                                                 notify::IWakeUpTimer* wakeUp, QStringList wakeUpCommand,
                                                 QString timerUnit, QObject* parent)
    : AppService(parent) {
    // A duplicate keeps desktop_ and wakeUp_ null, which is also what makes its destructor leave
    // the timer alone.
    if (isDuplicate())
        return;
    desktop_ = &desktop;
    wakeUp_ = wakeUp;
    wakeUpCommand_ = std::move(wakeUpCommand);
    timerUnit_ = std::move(timerUnit);
}

NotificationManagerUtil::~NotificationManagerUtil() {
    if (!desktop_ || !wakeUp_)
        return;
    if (const auto fireAt = PendingFireTime(); fireAt && wakeUp_->usable()) {
        // An overdue notice still gets a delay of one second: with fireAt 1000 and the clock at
        // 1005 the difference is -5, and max makes it 1.
        const std::int64_t wait = std::max<std::int64_t>(1, *fireAt - DeviceNowSeconds());
        if (wakeUp_->arm(timerUnit_, wait, wakeUpCommand_))
            qCInfo(lcNotices).noquote() << "the free-spin notice is left to the user timer, in" << wait << "s";
    }
}

void NotificationManagerUtil::start() {
    if (isDuplicate())
        return;
    if (wakeUp_)
        wakeUp_->disarm(timerUnit_);  // while the game runs it shows the notice itself
    // Has to come before ShowDueNotice: it closes the notices with saved ids, which could
    // otherwise include the one just shown.
    CreateNotificationChannel();
    ShowDueNotice();
    // The object is passed as a parameter because a coroutine keeps its parameters in its own
    // frame, whereas captures would live in the lambda, which is gone once start() returns.
    auto watch = [](NotificationManagerUtil* self) -> engine::Task {
        for (;;) {
            co_await engine::WaitRealSeconds{kCheckSeconds};
            self->ShowDueNotice();
        }
    };
    startTask(watch(this));
}

void NotificationManagerUtil::CreateNotificationChannel() {
    CloseShown(*desktop_);
    qCInfo(lcNotices).noquote() << QStringLiteral("channel %1 \"%2\": %3 (importance high)")
                                       .arg(QLatin1String(CHANNEL_ID), QLatin1String(CHANNEL_NAME),
                                            QLatin1String(CHANNEL_DESCRIPTION));
}

void NotificationManagerUtil::CloseShown(notify::IDesktopNotifications& desktop) {
    for (quint32 id : shownIds())
        desktop.close(id);
    setShownIds({});
}

void NotificationManagerUtil::SendNotification(std::int64_t remaningTime) {
    const std::int64_t fireAt = DeviceNowSeconds() + remaningTime;
    // At clock 1000 a wait of 60 gives 1060, which is Scheduled: older notices are cleared and the
    // entry is written again, since CancelAll erased it too. A wait of 0 gives 1000, which is Due,
    // and the entry stays for ShowDueNotice below.
    if (Schedule(fireAt) == Status::Scheduled) {
        // Whatever was pending or shown goes: exactly one notice stays.
        CancelAll(instance() ? instance()->desktop_ : nullptr);
        Schedule(fireAt);
    }
    qCInfo(lcNotices).noquote() << "free-spin notice due in" << remaningTime << "s";
    if (auto* self = instance())
        self->ShowDueNotice();
}

bool NotificationManagerUtil::SendSpinNotification(int freeSpinLimit, std::int64_t remainingMs) {
    if (freeSpinLimit != 1 || remainingMs < kMinSpinNoticeMs)
        return false;
    // Whole seconds, rounded down: 7999 ms becomes 7 s, and 6999 ms was already turned down above.
    SendNotification(remainingMs / 1000);
    return true;
}

NotificationManagerUtil::Status NotificationManagerUtil::Schedule(std::int64_t fireAt) {
    // Counts on from the entry still stored, so the id starts at 1 again after CancelAll or Show
    // has cleared it.
    const std::int64_t id = stored(SHA_PREF::PENDING_NOTICE, nlohmann::json::object()).value("id", 0) + 1;
    SaveLoadData::SetString(SHA_PREF::PENDING_NOTICE,
                            nlohmann::json{{"id", id}, {"channel", CHANNEL_ID}, {"fireAt", fireAt}}.dump());
    return fireAt > DeviceNowSeconds() ? Status::Scheduled : Status::Due;
}

void NotificationManagerUtil::CancelAll(notify::IDesktopNotifications* desktop) {
    SaveLoadData::Clear(SHA_PREF::PENDING_NOTICE);
    if (desktop)
        CloseShown(*desktop);
}

std::optional<std::int64_t> NotificationManagerUtil::PendingFireTime() {
    const auto pending = stored(SHA_PREF::PENDING_NOTICE, nlohmann::json::object());
    const auto fireAt = pending.find("fireAt");
    if (fireAt == pending.end() || !fireAt->is_number_integer())
        return std::nullopt;
    return fireAt->get<std::int64_t>();
}

void NotificationManagerUtil::ShowDueNotice() {
    const auto fireAt = PendingFireTime();
    if (!fireAt || *fireAt > DeviceNowSeconds())
        return;
    Show(*desktop_);
}

void NotificationManagerUtil::Show(notify::IDesktopNotifications& desktop, std::function<void()> done) {
    // Clearing first also keeps the one-second check from showing the notice again while the
    // desktop's answer is outstanding.
    SaveLoadData::Clear(SHA_PREF::PENDING_NOTICE);  // shown once, whatever the answer
    desktop.show(freeSpinNotice(), [done](std::optional<quint32> id) {
        // Without an id there is nothing to close later, so nothing is saved; done runs in either
        // case.
        if (id) {
            auto ids = shownIds();
            ids.push_back(*id);
            setShownIds(ids);
            qCInfo(lcNotices).noquote() << "free-spin notice shown, id" << *id;
        }
        if (done)
            done();
    });
}

void NotificationManagerUtil::ShowDueNoticeNow(notify::IDesktopNotifications& desktop) {
    const auto fireAt = PendingFireTime();
    // Accepts a notice up to one second early, unlike ShowDueNotice: fireAt 1001 passes at clock
    // 1000.
    if (!fireAt || *fireAt > DeviceNowSeconds() + 1)
        return;
    bool answered = false;
    Show(desktop, [&answered] { answered = true; });
    QElapsedTimer clock;
    clock.start();
    // Events are processed here so that an answer delivered through the event loop can arrive;
    // after 5 seconds the wait is given up.
    while (!answered && clock.elapsed() < kAnswerWaitMs)
        QEventLoop().processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
}

void NotificationManagerUtil::setDeviceClock(std::function<std::int64_t()> clock) {
    deviceClock() = std::move(clock);
}

std::int64_t NotificationManagerUtil::DeviceNowSeconds() {
    return deviceClock() ? deviceClock()() : QDateTime::currentSecsSinceEpoch();
}

}  // namespace tavu
