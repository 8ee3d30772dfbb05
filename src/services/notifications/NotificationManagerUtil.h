#pragma once

// The game's notices on the desktop: the one "free spin is ready" notice that
// the spin wheel schedules. The pending notice and the ids of the notices on
// the desktop are kept in the profile, so that a notice shows at its time
// while the game runs, at its time by the session's user timer while the
// game is closed (where there is one), or at the next start when overdue.
//
//   NotificationManagerUtil::SendNotification(3 * 3600);   // from the wheel

#include "engine/AppService.h"
#include "platform/notify/DesktopNotifications.h"

#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace tavu {

class NotificationManagerUtil final : public engine::AppService<NotificationManagerUtil> {
    Q_OBJECT
public:
    static constexpr const char* CHANNEL_ID = "daily_spin_noti";
    static constexpr const char* CHANNEL_NAME = "Check Your Luck";
    static constexpr const char* CHANNEL_DESCRIPTION = "Notifications for your free spin is ready";
    static constexpr const char* NOTICE_TITLE = "Check Your Luck";
    static constexpr const char* NOTICE_TEXT = "Your free spin is ready";
    // The wheel sends a notice only for a wait at least this long.
    static constexpr std::int64_t kMinSpinNoticeMs = 7000;

    // `desktop` (and `wakeUp`, when given) must outlive the component.
    // `wakeUpCommand` shows a due notice of this profile from outside the game.
    NotificationManagerUtil(notify::IDesktopNotifications& desktop, notify::IWakeUpTimer* wakeUp,
                            QStringList wakeUpCommand, QString timerUnit, QObject* parent = nullptr);
    // Hands a pending notice to the user timer: the game is closing.
    ~NotificationManagerUtil() override;

    void start() override;

    // Removes the game's notices on the desktop and registers the channel.
    void CreateNotificationChannel();
    // Schedules the free-spin notice `remaningTime` seconds from now; after
    // it exactly one is pending.
    static void SendNotification(std::int64_t remaningTime);
    // The wheel's rule: a notice after the first free spin of a cycle only
    // (`freeSpinLimit` 1) and for a wait of at least 7 s. True when sent.
    static bool SendSpinNotification(int freeSpinLimit, std::int64_t remainingMs);

    // Shows the pending notice when its time has come.
    void ShowDueNotice();

    // The pending notice, if any: its fire time in device seconds.
    static std::optional<std::int64_t> PendingFireTime();

    static void setDeviceClock(std::function<std::int64_t()> clock);
    static std::int64_t DeviceNowSeconds();

    // Shows a due notice of the installed profile through `desktop` and
    // waits for the answer (the user timer's command).
    static void ShowDueNoticeNow(notify::IDesktopNotifications& desktop);

private:
    enum class Status { Scheduled, Due };
    static Status Schedule(std::int64_t fireAt);
    static void CancelAll(notify::IDesktopNotifications* desktop);
    static void CloseShown(notify::IDesktopNotifications& desktop);
    static void Show(notify::IDesktopNotifications& desktop, std::function<void()> done = {});

    notify::IDesktopNotifications* desktop_ = nullptr;
    notify::IWakeUpTimer* wakeUp_ = nullptr;
    QStringList wakeUpCommand_;
    QString timerUnit_;
};

}  // namespace tavu
