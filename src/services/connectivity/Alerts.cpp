/*
 * Creates alerts by template name and keeps the list of those on screen. Show picks the controller
 * type and passes it to add, which lists it, plays the sound and listens for its closed signal.
 * That signal is the single way out of the list, whether a button, a touch or a screen change
 * caused it.
 */
#include "Alerts.h"

#include "UI_UpdateController.h"

#include "engine/ScreenManager.h"
#include "shell/settings/Settings.h"
#include "shell/sound/AudioManager.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcAlerts, "tavu.alerts")

namespace tavu {

AlertController::AlertController(QString templateName, QObject* parent)
    : QObject(parent), templateName_(std::move(templateName)) {}

// Repeated calls do nothing, so closed() is emitted once per alert and the host removes and
// deletes it once.
void AlertController::close() {
    if (closed_)
        return;
    closed_ = true;
    emit closed();
}

NoConnectionAlert::NoConnectionAlert(QObject* parent)
    : AlertController(QString::fromLatin1(Alerts::NO_CONNECTION_ALERT), parent) {}

Alerts::Alerts(QObject* parent) : AppService(parent) {
    // A duplicate host stops before connecting, so it does not react to screen changes.
    if (isDuplicate())
        return;
    setObjectName(QStringLiteral("Alerts"));
    connect(&engine().screens(), &engine::ScreenManager::screenChanged, this, [this] { closeAll(); });
}

Alerts* Alerts::Instance() {
    if (!instance())
        new Alerts;
    return instance();
}

AlertController* Alerts::Show(const QString& templateName) {
    Alerts* host = Instance();
    if (templateName == QLatin1String(NO_CONNECTION_ALERT))
        return host->add(new NoConnectionAlert(host));
    if (templateName == QLatin1String(NO_ENOUGH_COINS) || templateName == QLatin1String(NO_ENOUGH_CASH))
        return host->add(new AlertController(templateName, host));
    if (templateName == QLatin1String(UPDATE_ALERT))
        return host->add(new UI_UpdateController(GetCachedSettings(), host));
    qCWarning(lcAlerts).noquote() << "No alert template named " + templateName;
    return nullptr;
}

AlertController* Alerts::add(AlertController* alert) {
    alerts_.append(alert);
    if (auto* audio = AudioManager::Instance())
        audio->PlayAlertSound();  // it zooms in with a chime
    // Deletion is deferred because this runs inside the alert's own close(), which is still on the
    // call stack.
    connect(alert, &AlertController::closed, this, [this, alert] {
        alerts_.removeOne(alert);
        alert->deleteLater();
        emit shownChanged();
    });
    emit shownChanged();
    return alert;
}

QList<QObject*> Alerts::shown() const {
    QList<QObject*> list;
    for (AlertController* a : alerts_)
        list.append(a);
    return list;
}

int Alerts::count(const QString& templateName) const {
    return int(std::count_if(alerts_.begin(), alerts_.end(),
                             [&](const AlertController* a) { return a->templateName() == templateName; }));
}

void Alerts::closeAll() {
    // Each close() removes its alert from alerts_ during the loop, so the loop walks a copy.
    const auto open = alerts_;
    for (AlertController* a : open)
        a->close();
}

}  // namespace tavu
