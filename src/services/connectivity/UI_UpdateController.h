#pragma once

#include "Alerts.h"

#include "shell/settings/Settings.h"

#include <QUrl>

#include <functional>
#include <optional>

namespace tavu {

// The update alert: title and message from the cached settings' update
// prompt (or the built-in ones when none is cached), a close button unless
// the update is forced, and the update button that opens the game's store
// page (the alert stays).
class UI_UpdateController : public AlertController {
    Q_OBJECT
    Q_PROPERTY(QString titleText READ titleText CONSTANT)
    Q_PROPERTY(QString messageText READ messageText CONSTANT)
    Q_PROPERTY(bool closeButtonVisible READ closeButtonVisible CONSTANT)
public:
    static constexpr const char* DEFAULT_TITLE = "Time To Update!";
    static constexpr const char* DEFAULT_MESSAGE =
        "We have added new features to make your gaming experience as smooth as possible";

    explicit UI_UpdateController(std::optional<Settings> settings, QObject* parent = nullptr);

    QString titleText() const { return titleText_; }
    QString messageText() const { return messageText_; }
    bool closeButtonVisible() const { return closeButtonVisible_; }

    // The update button.
    Q_INVOKABLE void openStorePage();

    // The app's package identifier on the store.
    static void setPackageId(const QString& id);
    static QUrl storePage();  // "market://details?id=" + package id
    // How addresses are opened (the system by default; tests record them).
    static void setUrlOpener(std::function<void(const QUrl&)> opener);

private:
    std::optional<Settings> _settings;
    QString titleText_;
    QString messageText_;
    bool closeButtonVisible_ = false;
};

}  // namespace tavu
