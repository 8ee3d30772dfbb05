/*
 * Copies the alert's texts and close-button state out of the given settings once, at construction,
 * so the getters serve fixed values. The package id and the opener are process-wide: they apply to
 * all controllers, and each press reads their current values.
 */
#include "UI_UpdateController.h"

#include <QDesktopServices>

namespace tavu {

namespace {
QString g_packageId = QStringLiteral("org.tavu.game");
std::function<void(const QUrl&)> g_opener;
}  // namespace

void UI_UpdateController::setPackageId(const QString& id) {
    g_packageId = id;
}
QUrl UI_UpdateController::storePage() {
    return QUrl(QStringLiteral("market://details?id=") + g_packageId);
}
void UI_UpdateController::setUrlOpener(std::function<void(const QUrl&)> opener) {
    g_opener = std::move(opener);
}

UI_UpdateController::UI_UpdateController(std::optional<Settings> settings, QObject* parent)
    : AlertController(QString::fromLatin1(Alerts::UPDATE_ALERT), parent), _settings(std::move(settings)) {
    if (_settings) {
        closeButtonVisible_ = !_settings->updateData.isForceUpdate;
        titleText_ = QString::fromStdString(_settings->updateData.update_title);
        messageText_ = QString::fromStdString(_settings->updateData.update_msg);
    } else {
        // Without cached settings there is no force flag to read, so the alert has no close
        // button, as with a forced update.
        closeButtonVisible_ = false;
        titleText_ = QString::fromLatin1(DEFAULT_TITLE);
        messageText_ = QString::fromLatin1(DEFAULT_MESSAGE);
    }
}

void UI_UpdateController::openStorePage() {
    // An empty std::function tests false, which leaves the address to the system handler.
    if (g_opener)
        g_opener(storePage());
    else
        QDesktopServices::openUrl(storePage());
}

}  // namespace tavu
