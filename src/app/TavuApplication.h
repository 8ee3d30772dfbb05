#pragma once

#include "platform/ads/AdNetwork.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <optional>

class QQmlApplicationEngine;
class QQuickWindow;

namespace tavu::engine {
class Engine;
}
namespace tavu::ads {
class HouseAdNetwork;
}
namespace tavu::notify {
class IDesktopNotifications;
class IWakeUpTimer;
}
namespace tavu::prefs {
class Profile;
}

namespace tavu::app {

// The user timer's command (--show-due-notice): shows the profile's free-spin
// notice if it is due, then ends. Needs only a core application.
int showDueNotice(const QStringList& arguments);

class AppBridge;

struct Options {
    QString profile = QStringLiteral("default");
    QString profileRoot;  // empty: the user's data folder
    bool offscreen = false;
    QString screenshot;      // write a PNG of the window ...
    double after = 2.0;      // ... after this much game time, then quit
    double timeScale = 1.0;  // the whole game runs this many times faster
    QString script;          // automation script to play
    QString timeUrl;         // trusted-time endpoint; empty: the server's /time
    QString server = QStringLiteral("http://127.0.0.1:9000");  // the game's database server
    QString probeUrl;          // connectivity probe page; empty: the server's /
    QString socialLoginUrl;    // the social network's login dialog
    QString socialProfileUrl;  // its profile service
    QString socialAppId;       // empty: social login is off
    bool audio = true;
};

// Parses the command line. Returns the options, or nullopt with `error` set.
std::optional<Options> parseOptions(const QStringList& arguments, QString* error);

// The running game: profile and store, logging, the engine and its frame
// driver, the screens, the QML window, and the screenshot/script drivers.
class TavuApplication : public QObject {
    Q_OBJECT
public:
    explicit TavuApplication(Options options, QObject* parent = nullptr);
    ~TavuApplication() override;

    // Opens the profile, loads the window and opens the start-up screen.
    // Returns false (after printing why) when the game cannot start.
    bool start();

private:
    void registerScreens();
    void startPlatformServices();
    QStringList wakeUpCommand() const;
    QString wakeUpTimerUnit() const;
    void onFrameTimer();
    void finish(int exitCode, const QString& message = {});
    void exitAfterWrites(int exitCode);
    void startScreenshot();
    bool startScript();

    Options options_;
    std::unique_ptr<prefs::Profile> profile_;
    ads::HouseAdNetwork* adNetwork_ = nullptr;
    ads::AdNetworkConfig adUnits_;
    notify::IDesktopNotifications* desktopNotices_ = nullptr;
    std::unique_ptr<notify::IWakeUpTimer> wakeUpTimer_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<QQmlApplicationEngine> qml_;
    AppBridge* bridge_ = nullptr;
    QQuickWindow* window_ = nullptr;
    QTimer frameTimer_;
    QElapsedTimer sinceLastFrame_;
    double pending_ = 0.0;
    bool finishing_ = false;
    QElapsedTimer exitWait_;
};

}  // namespace tavu::app
