/*
 * Runs the start-up as one coroutine: a short delay, a wait for the network if no settings are
 * cached, one settings read, picture downloads and then the dashboard. The read's completion and
 * the coroutine meet in a shared record, whose flag ends the wait and whose optional value picks
 * the path that follows. Meanwhile the frame update turns counted time into bar progress, pausing
 * while the coroutine raises the holding flag. A failed read does not block the start-up; it only
 * skips the downloads and the settling delay.
 */
#include "Splash.h"

#include "SCENE_CONSTANTS.h"
#include "engine/Engine.h"
#include "engine/ScreenManager.h"
#include "online/DatabaseService.h"
#include "services/connectivity/Alerts.h"
#include "services/connectivity/NetworkConnection.h"
#include "services/images/ImageManager.h"
#include "shell/settings/Settings.h"
#include "shell/store/SHA_PREF.h"
#include "shell/store/SaveLoadData.h"

#include <QLoggingCategory>

#include <algorithm>
#include <memory>
#include <optional>

Q_LOGGING_CATEGORY(lcSplash, "tavu.splash")

namespace tavu {

namespace {

constexpr const char* kSettingsNode = "settings";
// The time that fills the bar: 0.2 + 3.0 + 0.5 = 3.7 seconds, with the held time left out.
constexpr double kWholeStartUp = Splash::kStartDelay + Splash::kSettleDelay + Splash::kLeaveDelay;

// What the one-shot read of the settings node brought.
struct SettingsRead {
    bool done = false;
    std::optional<Settings> settings;  // none: failed, missing or unreadable
};

template <class Item>
QStringList urlsOf(const std::vector<Item>& items) {
    QStringList urls;
    urls.reserve(qsizetype(items.size()));
    for (const Item& item : items)
        urls << QString::fromStdString(item.url);
    return urls;
}

}  // namespace

Splash::Splash(QObject* parent) : Component(parent) {
    // The offline cache has to be on before anything else uses the database.
    auto* database = online::DatabaseService::Instance();
    database->EnablePersistence();
    reference = database->root();
    reference.keepSynced(true);
}

void Splash::start() {
    startTask(run());
}

void Splash::update(double deltaTime) {
    if (!holding_)
        elapsed_ += deltaTime;
    // With 1.85 seconds counted, 1.85 / 3.7 gives 0.5; the cap keeps a late dashboard from pushing
    // the bar past 1.
    const double p = std::min(1.0, elapsed_ / kWholeStartUp);
    // Notifies only on a change, so a held or full bar causes no further signals.
    if (p != progress_) {
        progress_ = p;
        emit progressChanged();
    }
}

QStringList Splash::BeadUrls(const Settings& settings) {
    return urlsOf(settings.bead);
}
QStringList Splash::BoardUrls(const Settings& settings) {
    return urlsOf(settings.board);
}
QStringList Splash::CityUrls(const Settings& settings) {
    return urlsOf(settings.city);
}

engine::Task Splash::run() {
    co_await engine::WaitSeconds{kStartDelay};

    // Raised before both open-ended waits and lowered once the read is answered, since neither has
    // a length the bar could predict.
    holding_ = true;
    if (!SaveLoadData::GetModel<Settings>(SHA_PREF::SETTINGS_MODEL)) {
        // Nothing to start with: the network has to come first.
        if (!NetworkConnection::IsConnected()) {
            Alerts::Show(QString::fromLatin1(Alerts::NO_CONNECTION_ALERT));
            const engine::WaitUntil online{[] { return NetworkConnection::IsConnected(); }};
            co_await online;
        }
    }

    // The answer is shared with the completion: it may come after this
    // screen is gone, and still caches what it read.
    auto read = std::make_shared<SettingsRead>();
    reference.child(kSettingsNode)
        .get([read](const rtdb::DatabaseError* error, const rtdb::DataSnapshot& snapshot) {
            // Set ahead of the early returns because the coroutine waits on this flag alone: a
            // failure that left it false would hold the start-up here.
            read->done = true;
            if (error) {
                qCWarning(lcSplash).noquote()
                    << "Settings read failed: " + QString::fromStdString(error->message);
                return;
            }
            if (!snapshot.exists()) {
                qCInfo(lcSplash).noquote() << "Settings not exists";
                return;
            }
            qCInfo(lcSplash).noquote() << "Settings Stored";
            std::string problem;
            auto settings = record::fromJsonText<Settings>(snapshot.rawJsonValue(), &problem);
            if (!settings) {
                // Not a record at all: the cached one stays.
                qCWarning(lcSplash).noquote() << "Settings unreadable: " + QString::fromStdString(problem);
                return;
            }
            // Cached before the record is moved into the shared answer, as the move may leave its
            // lists empty.
            SaveLoadData::SetModel(SHA_PREF::SETTINGS_MODEL, *settings);
            read->settings = std::move(settings);
        });
    const engine::WaitUntil answered{[read] { return read->done; }};
    co_await answered;
    holding_ = false;

    // Only a freshly read record starts downloads; a cached one merely lets the start-up continue.
    if (read->settings) {
        PreDownload(*read->settings);
        co_await engine::WaitSeconds{kSettleDelay};
    } else {
        // The settling delay is skipped, so the count jumps to 3.7 - 0.5 = 3.2 seconds, about 86%
        // of the bar, and the last wait fills the rest. The max keeps the bar from moving
        // backwards.
        elapsed_ = std::max(elapsed_, kWholeStartUp - kLeaveDelay);
    }
    co_await engine::WaitSeconds{kLeaveDelay};
    engine().screens().open(QString::fromLatin1(SCENE_CONSTANTS::DASHBOARD_SCENE));
}

void Splash::PreDownload(const Settings& settings) {
    // This order gives the logged numbers their meaning: 1 beads, 2 boards, 3 cities.
    const QStringList lists[] = {BeadUrls(settings), BoardUrls(settings), CityUrls(settings)};
    for (int i = 0; i < 3; ++i)
        qCInfo(lcSplash).noquote()
            << QStringLiteral("Total URL %1 count => %2").arg(i + 1).arg(lists[i].size());
    ImageManager* images = ImageManager::Instance();
    for (const QStringList& urls : lists)
        images->DownloadAllImages(urls);
}

}  // namespace tavu
