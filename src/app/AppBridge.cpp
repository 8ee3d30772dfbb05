/*
 * Gives QML a single C++ object for the screens, alerts, app version, back key and click sound.
 * The application constructs it, the constructor records it in a global, and create() hands that
 * same object to the QML engine.
 */
#include "AppBridge.h"

#include "engine/ScreenManager.h"
#include "services/connectivity/Alerts.h"
#include "shell/sound/AudioManager.h"

#include <QCoreApplication>

namespace tavu::app {

namespace {
AppBridge* g_bridge = nullptr;
}

AppBridge::AppBridge(engine::ScreenManager* screens, QString profile, QString fontFamily, QObject* parent)
    : QObject(parent), screens_(screens), profile_(std::move(profile)), fontFamily_(std::move(fontFamily)) {
    g_bridge = this;
}

AppBridge::~AppBridge() {
    // Clears the global only if a later bridge hasn't taken it over.
    if (g_bridge == this)
        g_bridge = nullptr;
}

AppBridge* AppBridge::create(QQmlEngine*, QJSEngine*) {
    Q_ASSERT(g_bridge && "the application creates the bridge before loading QML");
    // Keeps the QML engine from deleting an object that belongs to the application.
    QJSEngine::setObjectOwnership(g_bridge, QJSEngine::CppOwnership);
    return g_bridge;
}

QObject* AppBridge::screens() const {
    return screens_;
}

QObject* AppBridge::alerts() const {
    return Alerts::Instance();
}

QString AppBridge::version() const {
    return QCoreApplication::applicationVersion();
}

void AppBridge::backPressed() {
    emit backRequested();
}

void AppBridge::playClick() {
    // With no audio manager the click is just silent.
    if (auto* audio = AudioManager::Instance())
        audio->PlayClickSound();
}

}  // namespace tavu::app
