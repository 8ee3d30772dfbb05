#pragma once

// Analytics and crash reporting on tavu-db. AnalyticsInit checks, when its
// screen starts, that the player may append to "analytics/<uid>"; when he may,
// the crash-report user id is set (the stored user's id, or the device's
// before any login) and collection is switched on. Events are then batched
// and appended to "analytics/<uid>"; a crash report left by the last run is
// appended to "crashReports/<uid>".
//
//   Analytics::LogEvent("match_started", {{"mode", "cpu"}});

#include "engine/Component.h"
#include "platform/rtdb/Database.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace tavu {

class Analytics {
public:
    Analytics() = delete;
    // Events wait for a batch of this many, or for the next flush.
    static constexpr std::size_t kBatchSize = 20;
    static constexpr const char* kAnalyticsNode = "analytics";

    // How the collector reaches the database and who is signed in ("" when
    // nobody is); set once by the app, replaced by tests.
    static void Configure(std::function<rtdb::DatabaseReference()> root, std::function<std::string()> signedInUid);
    static rtdb::DatabaseReference Root();
    static std::string SignedInUid();

    static void SetAnalyticsCollectionEnabled(bool enabled);
    static bool AnalyticsCollectionEnabled();
    static void SetCrashReportUserId(const std::string& userId);
    static const std::string& CrashReportUserId();

    // Dropped while collection is off.
    static void LogEvent(const std::string& name, nlohmann::json parameters = nlohmann::json::object());
    // Appends the waiting events; `done` gets whether they reached the server.
    static void Flush(std::function<void(bool)> done = {});
    static std::size_t Waiting();
};

// Starts analytics and crash reporting when its screen starts; flushes the
// events now and then and when the screen goes.
class AnalyticsInit final : public engine::Component {
    Q_OBJECT
public:
    static constexpr double kFlushSeconds = 30.0;
    // `profileFolder` holds the last run's crash dump; `version` names this build.
    AnalyticsInit(QString profileFolder, QString version, QObject* parent = nullptr);
    ~AnalyticsInit() override;
    void start() override;

signals:
    // The check's answer: "available", or why not.
    void checked(const QString& status);

private:
    void Available();
    QString profileFolder_;
    QString version_;
};

}  // namespace tavu
