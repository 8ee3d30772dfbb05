/*
 * Talks to the Linux desktop in two ways: notices go over D-Bus without blocking, while wake-up
 * timers are set by running systemd commands and waiting for them. A notice's outcome comes back
 * through its callback, as an id that close() accepts or as nothing. Each timer operation first
 * checks usable(), which probes the user manager and remembers the answer.
 */
#include "platform/notify/DesktopNotifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>
#include <QVariantMap>

Q_LOGGING_CATEGORY(lcNotify, "tavu.notifications")

namespace tavu::notify {

namespace {
constexpr int kCommandMs = 5000;

// Runs a short command to its end; true on exit code 0.
bool run(const QString& program, const QStringList& arguments) {
    // Blocks the calling thread for up to kCommandMs, and for up to as long again after a kill. A
    // program that cannot be started also ends up in the failing branch.
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(kCommandMs)) {
        process.kill();
        process.waitForFinished(kCommandMs);
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
}  // namespace

DBusDesktopNotifications::DBusDesktopNotifications(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {}

// Logs only the first failure of this object; later ones are silent.
void DBusDesktopNotifications::unavailable(const QString& why) {
    if (reportedMissing_)
        return;
    reportedMissing_ = true;
    qCWarning(lcNotify).noquote() << "no desktop notification service:" << why;
}

void DBusDesktopNotifications::show(const Notice& notice, std::function<void(std::optional<quint32>)> shown) {
    if (!bus_.isConnected()) {
        unavailable(QStringLiteral("no session bus"));
        // Queued so that the callback runs after show() has returned, as it does when the bus
        // answers.
        QMetaObject::invokeMethod(this, [shown] { shown(std::nullopt); }, Qt::QueuedConnection);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                                       QLatin1String(kService), QStringLiteral("Notify"));
    QVariantMap hints;
    // The notification specification wants urgency as a byte, hence uchar; a plain int would go
    // out as another D-Bus type.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(uchar(notice.urgency)));
    hints.insert(QStringLiteral("category"), notice.category);
    // The order and the integer widths form the D-Bus signature of Notify. The 0 means no earlier
    // notice is replaced, the empty string is the icon, the empty list holds the actions, and -1
    // leaves the display time to the service.
    call << notice.appName << quint32(0) << QString() << notice.title << notice.body << QStringList() << hints
         << qint32(-1);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    // With `this` as parent and context, destroying this object drops pending answers, and their
    // callbacks never run.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, shown](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<quint32> reply = *w;
        if (reply.isError()) {
            unavailable(reply.error().message());
            shown(std::nullopt);
            return;
        }
        shown(reply.value());
    });
}

void DBusDesktopNotifications::close(quint32 id) {
    if (!bus_.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                                       QLatin1String(kService), QStringLiteral("CloseNotification"));
    call << id;
    bus_.asyncCall(call);
}

bool SystemdUserTimer::usable() {
    // Probed once per object; a negative answer is kept as well, so a manager that comes up later
    // is not noticed.
    if (!usable_) {
        usable_ = !QStandardPaths::findExecutable(QStringLiteral("systemd-run")).isEmpty() &&
                  run(QStringLiteral("systemctl"), {QStringLiteral("--user"), QStringLiteral("is-system-running")});
        // "degraded" answers non-zero but the manager works: ask it once more plainly.
        if (!*usable_ && !QStandardPaths::findExecutable(QStringLiteral("systemd-run")).isEmpty())
            usable_ = run(QStringLiteral("systemctl"), {QStringLiteral("--user"), QStringLiteral("show-environment")});
    }
    return *usable_;
}

bool SystemdUserTimer::arm(const QString& unit, qint64 seconds, const QStringList& command) {
    if (!usable())
        return false;
    // Clears an earlier timer first, as systemd-run refuses a unit name that is still loaded.
    disarm(unit);
    // The delay is at least one second, so a due time already past (say -20) fires after 1s. With
    // --collect the unit is unloaded even if its command failed, which frees the name.
    QStringList arguments{QStringLiteral("--user"),
                          QStringLiteral("--unit=%1").arg(unit),
                          QStringLiteral("--on-active=%1s").arg(std::max<qint64>(1, seconds)),
                          QStringLiteral("--timer-property=AccuracySec=1s"),
                          QStringLiteral("--collect"),
                          QStringLiteral("--quiet")};
    arguments += command;
    const bool armed = run(QStringLiteral("systemd-run"), arguments);
    if (!armed)
        qCWarning(lcNotify).noquote() << "the user timer" << unit << "could not be armed";
    return armed;
}

void SystemdUserTimer::disarm(const QString& unit) {
    if (!usable())
        return;
    run(QStringLiteral("systemctl"), {QStringLiteral("--user"), QStringLiteral("stop"), unit + QStringLiteral(".timer")});
    // Stopping the timer does not clear a failed run of its service, which could keep the unit
    // name occupied. Both results are ignored, since the units may well not exist.
    run(QStringLiteral("systemctl"), {QStringLiteral("--user"), QStringLiteral("reset-failed"), unit + QStringLiteral(".service")});
}

}  // namespace tavu::notify
