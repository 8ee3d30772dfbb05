#pragma once

#include "engine/AppService.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <QUrl>

#include <optional>
#include <string>

namespace tavu::net {
class IHttpClient;
}

namespace tavu {

// What the world-time endpoint answers, as far as the game reads it.
struct TimeData {
    std::string datetime;  // e.g. "2024-05-01T14:03:27.5+02:00"
    std::string unixtime;  // declared by the endpoint; not used
};

// Trusted time: asks a world-time endpoint once per run and then serves
// timestamps from that answer plus the engine's unscaled run time, so moving
// the device clock cannot fool the timed rewards. Until (or unless) the
// endpoint answers, the base is the device time taken when the service was
// created. One object for the run.
class WorldTimeAPI : public engine::AppService<WorldTimeAPI> {
    Q_OBJECT
public:
    // The public endpoint answering with the caller's local time.
    static constexpr const char* API_URL = "http://worldtimeapi.org/api/ip";

    explicit WorldTimeAPI(QObject* parent = nullptr);

    static WorldTimeAPI* Instance() { return instance(); }

    // Where the request goes; set before the service starts (a setting).
    static void setEndpoint(const QUrl& url);
    static QUrl endpoint();
    // The HTTP client used for the request (tests install their own).
    static void setHttpClient(net::IHttpClient* client);
    // The device's time zone; the system zone unless a test sets another.
    static void setDeviceTimeZone(const QTimeZone& zone);

    bool IsTimeLodaed = false;

    // Base time plus the run time since start-up.
    QDateTime GetCurrentDateTime() const;
    // GetCurrentDateTime() read as device-local time, in milliseconds since
    // 1970-01-01 UTC, as decimal text (13 digits today).
    std::string GetCurrentTimestamp() const;
    // The device clock's UTC time in whole seconds since 1970, decimal text.
    static std::string GetLocalCurrentTimestamp();

    // The answer's wall-clock date and time with fraction and offset dropped;
    // empty when the text has no date at its start or no time.
    static std::optional<QDateTime> ParseDateTime(const QString& text);

    void start() override;

signals:
    // The one request of the run has finished; `loaded` is IsTimeLodaed.
    void requestFinished(bool loaded);

private:
    void onAnswer(bool ok, const QString& error, const QByteArray& body);

    QDateTime _currentDateTime;  // naive wall-clock time in the device zone
};

}  // namespace tavu
