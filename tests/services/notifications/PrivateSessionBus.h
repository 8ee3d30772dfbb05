#pragma once

// A D-Bus session bus of the test's own (dbus-daemon --session), with a small
// notification service on it that records what it is asked: the desktop's
// real service is not there in CI.

#include <QDBusConnection>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QVariantMap>

#include <string>
#include <vector>

namespace tavu::testing {

class RecordingNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown {
        quint32 id;
        QString appName, summary, body, category;
    };
    std::vector<Shown> shown;
    std::vector<std::string> events;  // "notify 1", "close 1" in order

public slots:
    quint32 Notify(const QString& appName, quint32, const QString&, const QString& summary, const QString& body,
                   const QStringList&, const QVariantMap& hints, int) {
        const quint32 id = nextId_++;
        shown.push_back({id, appName, summary, body, hints.value(QStringLiteral("category")).toString()});
        events.push_back("notify " + std::to_string(id));
        return id;
    }
    void CloseNotification(quint32 id) { events.push_back("close " + std::to_string(id)); }
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }

private:
    quint32 nextId_ = 101;
};

class PrivateSessionBus {
public:
    PrivateSessionBus() {
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (daemon_.waitForStarted(5000) && daemon_.waitForReadyRead(5000))
            address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateSessionBus() {
        for (const QString& name : names_)
            QDBusConnection::disconnectFromBus(name);
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }
    bool running() const { return !address_.isEmpty(); }
    QDBusConnection connect(const QString& name) {
        names_ << name;
        return QDBusConnection::connectToBus(address_, name);
    }
    // Puts `service` on the bus as the desktop's notification service.
    bool serve(RecordingNotificationService& service) {
        QDBusConnection bus = connect(QStringLiteral("notification-service"));
        return bus.registerService(QStringLiteral("org.freedesktop.Notifications")) &&
               bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                                  QDBusConnection::ExportAllSlots);
    }

private:
    QProcess daemon_;
    QString address_;
    QStringList names_;
};

}  // namespace tavu::testing
