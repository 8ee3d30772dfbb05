/*
 * Reads the command line, brings the game up for one profile, drives the engine in fixed frames
 * and ends the process with an exit code. The start goes from the profile and its log through
 * stored preferences, engine, database, platform services and screens to the QML window, and the
 * frame timer starts last, because later stages use what earlier ones set up. Scripts and
 * screenshots run as engine tasks and end through finish(), which gives pending database writes a
 * moment to leave. A separate short path opens a profile just to show a due notice, without engine
 * or window.
 */
#include "TavuApplication.h"

#include "AdServices.h"
#include "AppBridge.h"
#include "ScriptRunner.h"
#include "shell/dashboard/DashboardUIManager.h"
#include "shell/dashboard/ShareScreenShotScript.h"
#include "accounts/PurchaseItemScript.h"
#include "accounts/SocialLogin.h"
#include "engine/Engine.h"
#include "engine/ScreenManager.h"
#include "match/controller/MatchScreen.h"
#include "match/records/MatchRecords.h"
#include "match/review/MatchReview.h"
#include "match/session/MatchNavigation.h"
#include "match/setup/MatchEntry.h"
#include "tutorial/TutorialScreen.h"
#include "online/DatabaseService.h"
#include "online/GameManager.h"
#include "online/screens/OnlineMatchParts.h"
#include "platform/ads/HouseAdNetwork.h"
#include "platform/notify/DesktopNotifications.h"
#include "platform/rtdb/Config.h"
#include "platform/prefs/Profile.h"
#include "services/ads/AdManager.h"
#include "services/ads/AdUnitSettings.h"
#include "services/ads/AdViews.h"
#include "services/analytics/Analytics.h"
#include "services/analytics/CrashReports.h"
#include "services/notifications/NotificationManagerUtil.h"
#include "shell/rewards/SpiningManager.h"
#include "services/push/PushMessaging.h"
#include "accounts/AuthSession.h"
#include "services/connectivity/Alerts.h"
#include "services/connectivity/NetworkConnection.h"
#include "services/connectivity/UpdateManager.h"
#include "services/images/ImageManager.h"
#include "services/images/TavuImageProvider.h"
#include "services/localization/LanguageManager.h"
#include "shell/sound/AudioManager.h"
#include "shell/startup/SCENE_CONSTANTS.h"
#include "shell/startup/SceneManagerScript.h"
#include "shell/startup/Splash.h"
#include "shell/store/SaveLoadData.h"
#include "shell/time/WorldTimeAPI.h"
#include "tournament/DataBank.h"
#include "tournament/TournamentManager.h"

#include <QCommandLineParser>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLoggingCategory>
#include <QMutex>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <cstdio>

Q_LOGGING_CATEGORY(lcApp, "tavu.app")

namespace tavu::app {

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;  // the engine always steps in fixed frames
// 600 frames are ten seconds of game time.
constexpr int kMaxFramesPerTick = 600;        // catch-up limit after a stall
// Slightly shorter than a frame of 16.67 ms, so now and then a tick advances nothing and its time
// is carried over to the next.
constexpr int kTimerIntervalMs = 16;

// Log lines go to stderr and to the profile's log file.
QFile* g_logFile = nullptr;
// Qt may call the message handler from several threads; the lock keeps lines whole and guards the
// file pointer while the destructor takes the file away.
QMutex g_logMutex;

// Installed as Qt's message handler. After a fatal message Qt aborts the program once this
// returns, so the line has to be written out before that.
void logToStderrAndFile(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const char* level = "info";
    switch (type) {
        case QtDebugMsg:
            level = "debug";
            break;
        case QtInfoMsg:
            level = "info";
            break;
        case QtWarningMsg:
            level = "warning";
            break;
        case QtCriticalMsg:
            level = "critical";
            break;
        case QtFatalMsg:
            level = "fatal";
            break;
    }
    // The parts are filled in with one call, so percent signs inside the message stay as they are.
    // The line is built before the lock is taken, which keeps the lock short.
    const QByteArray line = QStringLiteral("%1 %2 %3: %4\n")
                                .arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs),
                                     QString::fromLatin1(context.category ? context.category : "default"),
                                     QString::fromLatin1(level), message)
                                .toUtf8();
    QMutexLocker lock(&g_logMutex);
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    // Null when the log file could not be opened and after the application is destroyed; stderr
    // still gets the line.
    if (g_logFile) {
        g_logFile->write(line);
        // Flushed line by line, so that the last lines before a crash are not left in the buffer.
        g_logFile->flush();
    }
}

// Adds the three weights and returns the family name of the first file that loads. An empty name
// means none did, and the text falls back to the system font.
QString loadBundledFont() {
    QString family;
    for (const char* file :
         {":/Fonts/Quicksand-Bold.ttf", ":/Fonts/Quicksand-Medium.ttf", ":/Fonts/Quicksand-Regular.ttf"}) {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(file));
        if (id >= 0 && family.isEmpty())
            family = QFontDatabase::applicationFontFamilies(id).value(0);
    }
    if (family.isEmpty())
        qCWarning(lcApp) << "bundled font missing; using the system font";
    return family;
}

// Passed to services as a function, so they ask for the root when they need it and not when they
// are set up.
rtdb::DatabaseReference databaseRoot() {
    return online::DatabaseService::Instance()->root();
}

// Returns an empty string while nobody is signed in or no session exists yet. Asked at the time of
// use, as the user can change during a run.
std::string signedInUid() {
    const auto* session = accounts::AuthSession::Instance();
    return session && session->signedIn() ? session->uid() : std::string();
}

}  // namespace

// Stops at the first bad value, returning nothing with the reason in `error`, which must not be
// null. Help and version print their text and end the process right here.
std::optional<Options> parseOptions(const QStringList& arguments, QString* error) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tavu, a board game for two."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption profile(QStringLiteral("profile"),
                                     QStringLiteral("Use the separate data folder NAME."),
                                     QStringLiteral("NAME"), QStringLiteral("default"));
    const QCommandLineOption profileRoot(
        QStringLiteral("profile-root"),
        QStringLiteral("Keep profiles under DIR instead of the user's data folder."), QStringLiteral("DIR"));
    const QCommandLineOption offscreen(QStringLiteral("offscreen"), QStringLiteral("Run without a window."));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Write a PNG of the window to FILE, then quit."),
                                        QStringLiteral("FILE"));
    // The default is text and passes through the same number check as a typed value.
    const QCommandLineOption after(QStringLiteral("after"),
                                   QStringLiteral("Seconds of game time before the screenshot."),
                                   QStringLiteral("SECONDS"), QStringLiteral("2"));
    const QCommandLineOption timeScale(QStringLiteral("time-scale"),
                                       QStringLiteral("Run the game X times faster."), QStringLiteral("X"),
                                       QStringLiteral("1"));
    const QCommandLineOption script(
        QStringLiteral("script"), QStringLiteral("Play the automation script FILE."), QStringLiteral("FILE"));
    const QCommandLineOption timeUrl(QStringLiteral("time-url"), QStringLiteral("Trusted-time endpoint URL."),
                                     QStringLiteral("URL"));
    const QCommandLineOption noAudio(QStringLiteral("no-audio"),
                                     QStringLiteral("Do not open an audio device."));
    const QCommandLineOption server(QStringLiteral("server"), QStringLiteral("The game's database server."),
                                    QStringLiteral("URL"),
                                    QString::fromLatin1(rtdb::ConnectionConfig::kDefaultServerUrl));
    const QCommandLineOption probeUrl(
        QStringLiteral("probe-url"),
        QStringLiteral("Page the connectivity check fetches (default: the server's /)."),
        QStringLiteral("URL"));
    const QCommandLineOption socialLogin(
        QStringLiteral("social-login-url"),
        QStringLiteral("The social network's login dialog (OAuth authorize) URL."), QStringLiteral("URL"));
    const QCommandLineOption socialProfile(QStringLiteral("social-profile-url"),
                                           QStringLiteral("The social network's profile service URL."),
                                           QStringLiteral("URL"));
    const QCommandLineOption socialAppId(
        QStringLiteral("social-app-id"),
        QStringLiteral("The game's app id at the social network (empty: no social login)."),
        QStringLiteral("ID"));
    parser.addOptions({profile, profileRoot, offscreen, screenshot, after, timeScale, script, timeUrl,
                       noAudio, server, probeUrl, socialLogin, socialProfile, socialAppId});

    // parse() hands errors back, where process() would print them and exit. In return, help and
    // version have to be handled by hand below.
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return std::nullopt;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        std::exit(0);
    }
    if (parser.isSet(QStringLiteral("version"))) {
        std::printf("tavu %s\n", qPrintable(QCoreApplication::applicationVersion()));
        std::exit(0);
    }
    if (!parser.positionalArguments().isEmpty()) {
        *error = QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first());
        return std::nullopt;
    }

    Options o;
    o.profile = parser.value(profile);
    o.profileRoot = parser.value(profileRoot);
    o.offscreen = parser.isSet(offscreen);
    o.screenshot = parser.value(screenshot);
    o.script = parser.value(script);
    o.timeUrl = parser.value(timeUrl);
    // An offscreen run is silent even without --no-audio.
    o.audio = !parser.isSet(noAudio) && !o.offscreen;
    bool ok = false;
    o.after = parser.value(after).toDouble(&ok);
    if (!ok || o.after < 0) {
        *error = QStringLiteral("--after needs a number of seconds, not \"%1\"").arg(parser.value(after));
        return std::nullopt;
    }
    o.timeScale = parser.value(timeScale).toDouble(&ok);
    if (!ok || o.timeScale <= 0 || o.timeScale > 1000) {
        *error = QStringLiteral("--time-scale needs a number above 0 and at most 1000, not \"%1\"")
                     .arg(parser.value(timeScale));
        return std::nullopt;
    }
    // Strict mode refuses a malformed URL where the default mode would try to repair it. An empty
    // value is fine: start() then derives the address from the server.
    if (!o.timeUrl.isEmpty() && !QUrl(o.timeUrl, QUrl::StrictMode).isValid()) {
        *error = QStringLiteral("--time-url is not a URL: \"%1\"").arg(o.timeUrl);
        return std::nullopt;
    }
    // Lets the connection's own rules judge the server address. The empty first string sits where
    // a real argument list has the program name.
    const auto selected =
        rtdb::ConnectionConfig::fromArguments({QString(), QStringLiteral("--server"), parser.value(server)});
    if (!selected.ok()) {
        *error = QString::fromStdString(selected.error);
        return std::nullopt;
    }
    o.server = parser.value(server);
    // start() appends "/time" or "/" to this value, so trailing slashes are cut to avoid doubled
    // ones.
    while (o.server.endsWith(QLatin1Char('/')))
        o.server.chop(1);
    o.probeUrl = parser.value(probeUrl);
    if (!o.probeUrl.isEmpty() && !QUrl(o.probeUrl, QUrl::StrictMode).isValid()) {
        *error = QStringLiteral("--probe-url is not a URL: \"%1\"").arg(o.probeUrl);
        return std::nullopt;
    }
    o.socialLoginUrl = parser.value(socialLogin);
    o.socialProfileUrl = parser.value(socialProfile);
    o.socialAppId = parser.value(socialAppId);
    // Both addresses may stay empty; each is checked only when given, and the message names the
    // flag at fault.
    for (const auto& [flag, value] : {std::pair{"--social-login-url", o.socialLoginUrl},
                                      std::pair{"--social-profile-url", o.socialProfileUrl}}) {
        if (!value.isEmpty() && !QUrl(value, QUrl::StrictMode).isValid()) {
            *error = QStringLiteral("%1 is not a URL: \"%2\"").arg(QLatin1String(flag), value);
            return std::nullopt;
        }
    }
    return o;
}

// Just stores the options; the work that can fail is in start(), which can report it.
TavuApplication::TavuApplication(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {}

// Takes things down in reverse order of use. No frame may run any more, then the QML goes while
// the engine its bridge points to still exists, then the engine, then the preference store. The
// log handler goes last, so messages from the steps before still reach the file.
TavuApplication::~TavuApplication() {
    frameTimer_.stop();
    shell::ShareScreenShotScript::setScreenGrabber({});
    qml_.reset();
    engine_.reset();
    SaveLoadData::Uninstall();
    // Held while the handler and the file are removed, so no other thread is writing to the file
    // as it is deleted.
    QMutexLocker lock(&g_logMutex);
    qInstallMessageHandler(nullptr);
    delete g_logFile;
    g_logFile = nullptr;
}

// Returns false after printing the reason to stderr when the profile, the window or the script
// cannot be used. A failed log file does not stop the start.
bool TavuApplication::start() {
    const QString root =
        options_.profileRoot.isEmpty() ? prefs::Profile::defaultRoot() : options_.profileRoot;
    auto opened = prefs::Profile::open(root, options_.profile.toStdString());
    if (!opened.ok()) {
        std::fprintf(stderr, "tavu: %s\n", opened.error.c_str());
        return false;
    }
    profile_ = std::make_unique<prefs::Profile>(std::move(*opened.profile));

    g_logFile = new QFile(QDir(profile_->folder()).filePath(QStringLiteral("tavu.log")));
    // Appends, so the log keeps the lines of earlier runs of this profile.
    if (!g_logFile->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        delete g_logFile;
        g_logFile = nullptr;
    }
    // Installed after the attempt to open the file, so the profile line below is the first of this
    // run to reach it.
    qInstallMessageHandler(logToStderrAndFile);
    qCInfo(lcApp).noquote() << "profile" << QString::fromStdString(profile_->name()) << "in"
                            << profile_->folder();

    // Installed before the services and screens are created, and uninstalled by the destructor
    // after the engine is gone.
    SaveLoadData::Install(std::shared_ptr<prefs::IPreferenceStore>(profile_->openPreferenceStore()),
                          profile_->deviceId());
    AudioManager::setOutputEnabled(options_.audio);
    // With the game's own server, trusted time and the connectivity probe ask it too.
    WorldTimeAPI::setEndpoint(
        QUrl(options_.timeUrl.isEmpty() ? options_.server + QStringLiteral("/time") : options_.timeUrl));
    // The server address has lost its trailing slashes in parseOptions(), so this adds exactly
    // one.
    NetworkConnection::setProbeAddress(
        QUrl(options_.probeUrl.isEmpty() ? options_.server + QStringLiteral("/") : options_.probeUrl));

    // Without an app id the two social addresses have no effect, even when they were given.
    if (!options_.socialAppId.isEmpty())
        accounts::SocialLoginSettings::set(
            {QUrl(options_.socialLoginUrl), QUrl(options_.socialProfileUrl), options_.socialAppId});

    // The image cache lies in the profile's folder, so profiles do not share it.
    ImageManager::SetBasePath(
        QDir(profile_->folder()).filePath(QString::fromLatin1(ImageManager::CACHE_FOLDER_NAME)));

    DataBank::SqliteHelper::SetFolder(profile_->folder().toStdString());  // the tournament progress file

    engine_ = std::make_unique<engine::Engine>();
    online::DatabaseConfig database;
    database.connection.serverUrl = options_.server.toStdString();
    database.persistenceFile =
        QDir(profile_->folder())
            .filePath(QString::fromLatin1(online::DatabaseService::PERSISTENCE_FILE_NAME))
            .toStdString();
    // No pointer is kept here: databaseRoot() and exitAfterWrites() reach the service through its
    // static accessors.
    new online::DatabaseService(std::move(database));  // the database of the run
    match::MatchRecords::SetFile(  // the finished matches, for their review
        QDir(profile_->folder()).filePath(QString::fromLatin1(match::MatchRecords::FILE_NAME)).toStdString());
    accounts::UserWallet::Instance();                  // the account's balances, also in the matches
    // Has to come before the start-up screen opens, as that screen's factory dereferences the ad
    // network and the notice objects made here.
    startPlatformServices();
    registerScreens();
    // Connected before the first screen is opened, so that one can be logged as well.
    connect(&engine_->screens(), &engine::ScreenManager::screenChanged, this, [](const QString& name) {
        Analytics::LogEvent("screen_shown", {{"screen", name.toStdString()}});
        Analytics::Flush();  // what the last screen collected
    });
    Alerts::Instance();  // the host of the alert templates, for the run

    // Made before the QML is loaded, as the window's QML reaches the C++ side through it.
    bridge_ =
        new AppBridge(&engine_->screens(), QString::fromStdString(profile_->name()), loadBundledFont(), this);
    qml_ = std::make_unique<QQmlApplicationEngine>();
    // Added before loading, so images requested by the first QML find their provider. The QML
    // engine takes ownership of it.
    qml_->addImageProvider(QString::fromLatin1(TavuImageProvider::ID), new TavuImageProvider);
    qml_->load(QUrl(QStringLiteral("qrc:/qt/qml/Tavu/qml/Main.qml")));
    // load() returns nothing; a failure shows as an empty list of root objects.
    if (qml_->rootObjects().isEmpty()) {
        std::fprintf(stderr, "tavu: the window could not be loaded\n");
        return false;
    }
    window_ = qobject_cast<QQuickWindow*>(qml_->rootObjects().first());
    if (!window_) {
        std::fprintf(stderr, "tavu: the main QML object is not a window\n");
        return false;
    }
    // The share panel's picture of the screen.
    shell::ShareScreenShotScript::setScreenGrabber([window = QPointer<QQuickWindow>(window_)] {
        // The guarded pointer turns null when the window is destroyed, and the caller then gets a
        // null image.
        return window ? window->grabWindow() : QImage();
    });
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // Losing the focus alone, the inactive state, does not pause the game.
        engine_->setApplicationPaused(state == Qt::ApplicationSuspended || state == Qt::ApplicationHidden);
    });

    // The screen opens with the first advance() at the end of this method, when the window and the
    // tasks are in place.
    engine_->screens().open(QString::fromLatin1(SCENE_CONSTANTS::SPLASH_SCENE));

    // Script and screenshot can be asked for together; whichever finishes first sets the exit
    // code, since finish() ignores later calls.
    if (!options_.script.isEmpty() && !startScript())
        return false;
    if (!options_.screenshot.isEmpty())
        startScreenshot();

    // Qt's default coarse timer may be about 5% off, which is uneven for frames.
    frameTimer_.setTimerType(Qt::PreciseTimer);
    frameTimer_.setInterval(kTimerIntervalMs);
    connect(&frameTimer_, &QTimer::timeout, this, &TavuApplication::onFrameTimer);
    // Started just before the timer, so the time spent loading does not count as game time to
    // catch up on.
    sinceLastFrame_.start();
    frameTimer_.start();
    engine_->advance(0.0);  // opens the start-up screen at once
    return true;
}

// Only registers factories: each lambda runs when its screen is opened, with the parent for the
// objects it makes. The lambdas use members of this object, so it must outlive the screens.
void TavuApplication::registerScreens() {
    auto& screens = engine_->screens();
    online::InstallOnlineMatchParts();  // the online match screens' header and rematch offer
    const auto qml = [](const char* path) {
        return QUrl(QStringLiteral("qrc:/qt/qml/Tavu/qml/%1").arg(QLatin1String(path)));
    };

    // The start-up screen holds the app-wide services; each lives for the run.
    screens.registerScreen(QString::fromLatin1(SCENE_CONSTANTS::SPLASH_SCENE), qml("splash/SplashScreen.qml"),
                           [this](QObject* parent) {
                               auto* splash = new Splash(parent);
                               new online::GameManager(splash);
                               new tournament::TournamentManager(splash);
                               new WorldTimeAPI(splash);
                               // Placed under the engine's services root and not under the
                               // start-up screen, and made only when none exists, so opening this
                               // screen again does not add a second one.
                               if (!MLS::LanguageManager::instance())
                                   new MLS::LanguageManager(engine::Engine::current()->servicesRoot());
                               new AudioManager(splash);
                               auto* ads = new AdManager(*adNetwork_, adUnits_, splash);
                               // Just the instance that is not a duplicate reports, so a second
                               // start-up screen does not connect another reporter.
                               if (!ads->isDuplicate())
                                   connect(ads, &AdManager::adShown, ads, [](const QString& format) {
                                       Analytics::LogEvent("ad_shown", {{"format", format.toStdString()}});
                                   });
                               // The timer is passed as a bare pointer and stays owned by this
                               // application object.
                               new NotificationManagerUtil(*desktopNotices_, wakeUpTimer_.get(), wakeUpCommand(),
                                                           wakeUpTimerUnit(), splash);
                               // The wheel decides when a notice is due; the desktop shows it.
                               shell::SpiningManager::setNotificationSender([](std::int64_t seconds) {
                                   NotificationManagerUtil::SendNotification(seconds);
                               });
                               new PushMessaging(&databaseRoot, &signedInUid, splash);
                               return splash;
                           });
    screens.registerScreen(QString::fromLatin1(SCENE_CONSTANTS::DASHBOARD_SCENE),
                           qml("dashboard/DashboardScreen.qml"), [this](QObject* parent) {
                               // The update check and the analytics object are children of the
                               // dashboard, so they are made anew with each dashboard and go away
                               // with it.
                               auto* dashboard = new shell::DashboardUIManager(parent);
                               new UpdateManager(dashboard);  // the update check, once per dashboard start
                               new AnalyticsInit(profile_->folder(), QCoreApplication::applicationVersion(),
                                                 dashboard);
                               return dashboard;
                           });
    // The four lessons; a new account sees the first after its login.
    tutorial::registerTutorialScreens(screens, qml("tutorial/TutorialScreen.qml"));
    match::registerMatchScreens(screens, qml("match/MatchScreen.qml"));
    match::registerReviewScreen(screens, qml("review/ReviewScreen.qml"));
}

// Runs the command that wakeUpCommand() builds, in a process of its own. It needs just the
// profile's preferences and the desktop's notices, and its result is the process's exit code.
int showDueNotice(const QStringList& arguments) {
    QString root = prefs::Profile::defaultRoot();
    QString name = QStringLiteral("default");
    // Skips the program name and stops one short of the end, so a flag always has a value after
    // it. In the six-part wake-up command i runs from 1 to 4; the last part, --show-due-notice, is
    // not looked at as a flag.
    for (int i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--profile"))
            name = arguments[i + 1];
        else if (arguments[i] == QLatin1String("--profile-root"))
            root = arguments[i + 1];
    }
    auto opened = prefs::Profile::open(root, name.toStdString());
    if (!opened.ok()) {
        std::fprintf(stderr, "tavu: %s\n", opened.error.c_str());
        return 1;
    }
    SaveLoadData::Install(std::shared_ptr<prefs::IPreferenceStore>(opened.profile->openPreferenceStore()),
                          opened.profile->deviceId());
    notify::DBusDesktopNotifications desktop;
    NotificationManagerUtil::ShowDueNoticeNow(desktop);
    // Uninstalled before `opened` goes out of scope, as the store came from that profile.
    SaveLoadData::Uninstall();
    return 0;
}

// What shows the free-spin notice of this profile when the game is closed.
QStringList TavuApplication::wakeUpCommand() const {
    // The parent of the profile's folder is passed as the root: for /data/tavu/default that is
    // /data/tavu. Paths are absolute because the timer may start the command from another working
    // directory.
    return {QCoreApplication::applicationFilePath(), QStringLiteral("--profile"),
            QString::fromStdString(profile_->name()), QStringLiteral("--profile-root"),
            QFileInfo(profile_->folder()).absolutePath(), QStringLiteral("--show-due-notice")};
}

// The name depends on the full folder, so equally named profiles under different roots get
// separate timers, while the same profile finds its own again in each run. The hash serves to make
// a short name; 12 hex digits of it are kept.
QString TavuApplication::wakeUpTimerUnit() const {
    const QByteArray folder = QCryptographicHash::hash(profile_->folder().toUtf8(), QCryptographicHash::Md5);
    return QStringLiteral("tavu-free-spin-") + QString::fromLatin1(folder.toHex().left(12));
}

// The platform-facing services of the run: the house-ad network on the
// game's server and the screens' ad requests routed to the ad service, the
// desktop's notices, analytics and crash reports. The start-up screen
// creates the services themselves.
void TavuApplication::startPlatformServices() {
    CrashReports::Install(profile_->folder());
    Analytics::Configure(&databaseRoot, &signedInUid);
    desktopNotices_ = new notify::DBusDesktopNotifications(QDBusConnection::sessionBus(), this);
    wakeUpTimer_ = std::make_unique<notify::SystemdUserTimer>();

    // As a child of this object the network is deleted after the destructor has reset the engine,
    // and so after the screens that hold a reference to it.
    adNetwork_ = new ads::HouseAdNetwork(&databaseRoot, net::defaultHttpClient(),
                                         QDir(profile_->folder()).filePath(QStringLiteral("ads")), this);
    adUnits_ = AdUnitSettings::Load(profile_->folder());
    AdViews::setNetwork(adNetwork_);
    // Static, because the two places below keep its address beyond this call.
    static AdServices requests;
    accounts::IAdService::setInstance(&requests);
    SceneManagerScript::setInterstitialAds(&requests);
    // The match code leaves a match through these hooks, so they are set before any screen can
    // open.
    match::MatchNavigation::toDashboard = &SceneManagerScript::LoadDashboardScene;
    match::MatchNavigation::reload = &SceneManagerScript::ReloadSceneAfterAd;
}

// Turns real time into a whole number of fixed frames and keeps the remainder for the next tick.
// At scale 100 a tick of 16 ms adds 1.6 seconds of game time, about 96 frames.
void TavuApplication::onFrameTimer() {
    const double real = sinceLastFrame_.nsecsElapsed() / 1e9;
    sinceLastFrame_.restart();
    pending_ += real * options_.timeScale;
    int frames = 0;
    // The flag is tested for each frame, because a task run inside advance() may call finish(); no
    // further frame follows then.
    while (pending_ >= kFrameSeconds && frames < kMaxFramesPerTick && !finishing_) {
        engine_->advance(kFrameSeconds);
        pending_ -= kFrameSeconds;
        ++frames;
    }
    // After a stall of 30 seconds at scale 1, 600 frames run and the remaining 20 seconds are
    // dropped. Otherwise each following tick would be long again.
    if (frames == kMaxFramesPerTick)
        pending_ = 0.0;  // a long stall is not replayed
}

void TavuApplication::startScreenshot() {
    // The coroutine gets the application as a parameter and captures nothing: parameters are kept
    // in the coroutine's own frame, while captures would vanish with the lambda when this method
    // returns.
    auto shoot = [](TavuApplication* self) -> engine::Task {
        co_await engine::WaitRealSeconds{self->options_.after};
        // Grabs after the frame's work is done, so the picture shows a finished frame.
        co_await engine::WaitEndOfFrame{};
        const QImage image = self->window_->grabWindow();
        if (image.isNull() || !image.save(self->options_.screenshot, "PNG")) {
            self->finish(1,
                         QStringLiteral("could not write the screenshot %1").arg(self->options_.screenshot));
            co_return;
        }
        qCInfo(lcApp).noquote() << "screenshot written to" << self->options_.screenshot;
        self->finish(0);
    };
    engine_->tasks().start(this, shoot(this));
}

// Reads and parses the whole file before anything is played, so an unreadable or malformed script
// makes start() fail and no step runs.
bool TavuApplication::startScript() {
    QFile file(options_.script);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "tavu: cannot read the script %s\n", qPrintable(options_.script));
        return false;
    }
    QString error;
    auto steps = parseScript(QString::fromUtf8(file.readAll()), &error);
    // The error text decides, not the number of steps: an empty script is valid and ends at once
    // with code 0.
    if (!error.isEmpty()) {
        std::fprintf(stderr, "tavu: script %s: %s\n", qPrintable(options_.script), qPrintable(error));
        return false;
    }
    auto* runner = new ScriptRunner(window_, std::move(steps), options_.script, this);
    // Connected before the task starts, so the result cannot be missed however soon the script
    // ends.
    connect(runner, &ScriptRunner::finished, this, [this](int code, const QString& failure) {
        if (code != 0)
            finish(code, QStringLiteral("script failed at %1").arg(failure));
        else
            finish(0);
    });
    engine_->tasks().start(runner, runner->run());
    return true;
}

// The first call wins: its code and message count, and later calls do nothing. Setting the flag
// also stops the frame loop.
void TavuApplication::finish(int exitCode, const QString& message) {
    if (finishing_)
        return;
    finishing_ = true;
    // Started once, so the repeated polls below share a single time limit.
    exitWait_.start();
    if (!message.isEmpty())
        std::fprintf(stderr, "tavu: %s\n", qPrintable(message));
    exitAfterWrites(exitCode);
}

// What the run changed (the last reward, the last match's coins) goes to the
// server before the game ends, for a short while at most: what is still not
// sent then stays in the offline cache and goes at the next start. Polled on
// the event loop, as a script run stops driving the game's frames here.
void TavuApplication::exitAfterWrites(int exitCode) {
    constexpr qint64 kLongestWaitMs = 3000;
    auto* database = online::DatabaseService::instance();
    if (!database || !database->hasPendingWrites() || exitWait_.elapsed() >= kLongestWaitMs) {
        // Queued, because finish() can be reached from the advance() inside start(), before the
        // event loop runs, and exit() has no effect then. The queued call waits for the loop.
        QMetaObject::invokeMethod(
            qGuiApp, [exitCode] { QCoreApplication::exit(exitCode); }, Qt::QueuedConnection);
        return;
    }
    // Asks again every 20 ms, at most about 150 times within the limit. With this object as
    // context, the poll is dropped if the application is destroyed first.
    QTimer::singleShot(20, this, [this, exitCode] { exitAfterWrites(exitCode); });
}

}  // namespace tavu::app
