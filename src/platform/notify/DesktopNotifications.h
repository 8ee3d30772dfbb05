#pragma once

// The desktop's notification service, as the game uses it: show a notice now,
// take one away. Answers arrive later on the main thread.

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tavu::notify {

struct Notice {
    QString appName;
    QString title;
    QString body;
    QString category;    // the game's channel
    int urgency = 1;     // 0 low, 1 normal, 2 critical
};

class IDesktopNotifications {
public:
    virtual ~IDesktopNotifications() = default;
    // `shown` receives the service's id of the notice, or nothing when no
    // service took it.
    virtual void show(const Notice& notice, std::function<void(std::optional<quint32> id)> shown) = 0;
    virtual void close(quint32 id) = 0;
};

// org.freedesktop.Notifications on a D-Bus connection (the session bus unless
// told otherwise). Without a service there, the first failure is logged and
// every notice is dropped quietly.
class DBusDesktopNotifications final : public QObject, public IDesktopNotifications {
    Q_OBJECT
public:
    static constexpr const char* kService = "org.freedesktop.Notifications";
    static constexpr const char* kPath = "/org/freedesktop/Notifications";

    explicit DBusDesktopNotifications(QDBusConnection bus = QDBusConnection::sessionBus(),
                                      QObject* parent = nullptr);
    void show(const Notice& notice, std::function<void(std::optional<quint32> id)> shown) override;
    void close(quint32 id) override;

private:
    void unavailable(const QString& why);
    QDBusConnection bus_;
    bool reportedMissing_ = false;
};

// Runs a command at a later time even when the game is not running: a
// transient timer of the desktop session's systemd user manager.
class IWakeUpTimer {
public:
    virtual ~IWakeUpTimer() = default;
    virtual bool usable() = 0;
    // Replaces the timer `unit`, if any; true when it is armed.
    virtual bool arm(const QString& unit, qint64 seconds, const QStringList& command) = 0;
    virtual void disarm(const QString& unit) = 0;
};

class SystemdUserTimer final : public IWakeUpTimer {
public:
    bool usable() override;
    bool arm(const QString& unit, qint64 seconds, const QStringList& command) override;
    void disarm(const QString& unit) override;

private:
    std::optional<bool> usable_;
};

}  // namespace tavu::notify
