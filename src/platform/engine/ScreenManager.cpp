/*
 * Switches between named screens in two steps. open(), openInBackground() and reload() only record
 * a request, so a controller can ask for another screen from its own code without being deleted
 * under it; applyPending() later tears down the old screen and builds the new one.
 */
#include "ScreenManager.h"

#include "Engine.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcScreens, "tavu.engine.screens")

namespace tavu::engine {

ScreenManager::ScreenManager(Engine& engine, QObject* parent) : QObject(parent), engine_(engine) {}

ScreenManager::~ScreenManager() {
    delete controller_.data();
}

void ScreenManager::registerScreen(const QString& name, const QUrl& qml, Factory factory) {
    screens_.insert(name, Screen{qml, std::move(factory)});
}

void ScreenManager::open(const QString& name) {
    request(name, false);
}

void ScreenManager::openInBackground(const QString& name) {
    request(name, true);
}

void ScreenManager::reload() {
    // Before the first screen has opened there is nothing to reload.
    if (!currentName_.isEmpty())
        request(currentName_, false);
}

void ScreenManager::request(const QString& name, bool background) {
    if (!screens_.contains(name)) {
        qCWarning(lcScreens) << "no screen named" << name;
        return;
    }
    // A later request in the same frame replaces this one: opening A and then B loads only B.
    pending_ = name;
    pendingBackground_ = background;
}

void ScreenManager::applyPending() {
    if (pending_.isEmpty())
        return;
    // Taken out first, so that a request made while this change is under way stays pending for the
    // next call.
    const QString name = std::exchange(pending_, {});
    const Screen& screen = screens_[name];

    // The old screen's items go before their controller, so that none of
    // their bindings sees it vanish.
    if (!source_.isEmpty()) {
        source_ = QUrl();
        emit sourceChanged();
    }
    if (QObject* old = controller_.data()) {
        // Cleared before the delete, so controller() returns null while the old object is being
        // destroyed.
        controller_ = nullptr;
        delete old;  // its components stop their tasks as they go
    }
    qCInfo(lcScreens) << "opening" << name;
    currentName_ = name;
    source_ = screen.qml;
    background_ = pendingBackground_;
    if (screen.factory) {
        controller_ = screen.factory(this);
        if (controller_)
            controller_->setObjectName(name);
    }
    // Sent after the factory has run, so a view that reacts to the new source can already read its
    // controller.
    emit sourceChanged();
    emit screenChanged(name);
}

}  // namespace tavu::engine
