/*
 * Keeps a base date and time and adds the engine's run time to it whenever the current time is
 * asked for. The base starts as the device's own time and is replaced if the single HTTP request,
 * sent when the service starts, brings a readable date. A failed answer leaves the base untouched
 * and is still announced through the finished signal. The endpoint, client and zone are shared
 * statics, so they must be set before the service that uses them is created and started.
 */
#include "WorldTimeAPI.h"

#include "net/HttpClient.h"

#include <QLoggingCategory>
#include <QRegularExpression>

#include <nlohmann/json.hpp>

Q_LOGGING_CATEGORY(lcTime, "tavu.time")

namespace tavu {

namespace {
QUrl g_endpoint{QString::fromLatin1(WorldTimeAPI::API_URL)};
net::IHttpClient* g_client = nullptr;
// Unset means the system zone, which is then looked up at each use.
std::optional<QTimeZone> g_zone;

QTimeZone deviceZone() {
    return g_zone ? *g_zone : QTimeZone::systemTimeZone();
}
}  // namespace

void WorldTimeAPI::setEndpoint(const QUrl& url) {
    g_endpoint = url;
}
QUrl WorldTimeAPI::endpoint() {
    return g_endpoint;
}
void WorldTimeAPI::setHttpClient(net::IHttpClient* client) {
    g_client = client;
}
void WorldTimeAPI::setDeviceTimeZone(const QTimeZone& zone) {
    g_zone = zone;
}

WorldTimeAPI::WorldTimeAPI(QObject* parent) : AppService(parent) {
    // A duplicate gets no base time here and sends no request in start().
    if (isDuplicate())
        return;
    const QDateTime now = QDateTime::currentDateTime().toTimeZone(deviceZone());
    _currentDateTime = QDateTime(now.date(), now.time(), deviceZone());
}

void WorldTimeAPI::start() {
    if (isDuplicate())
        return;
    qCInfo(lcTime).noquote() << "getting real datetime...";
    net::IHttpClient& http = g_client ? *g_client : net::defaultHttpClient();
    // The pointer clears itself when the service is destroyed, so an answer that comes later is
    // dropped.
    QPointer<WorldTimeAPI> self(this);
    http.get(g_endpoint, [self](const net::HttpResult& r) {
        if (self)
            self->onAnswer(r.ok, r.error, r.body);
    });
}

void WorldTimeAPI::onAnswer(bool ok, const QString& error, const QByteArray& body) {
    if (!ok) {
        qCWarning(lcTime).noquote() << "Error: " + error;
        emit requestFinished(false);
        return;
    }
    TimeData data;
    try {
        // Malformed JSON, a missing field and a field that is not text all leave the date empty,
        // and so end in the same failure branch below.
        const auto json = nlohmann::json::parse(body.constData(), body.constData() + body.size());
        if (json.is_object() && json.contains("datetime") && json["datetime"].is_string())
            data.datetime = json["datetime"].get<std::string>();
    } catch (const nlohmann::json::exception&) {
        // handled below as an answer without a date
    }
    const auto parsed = ParseDateTime(QString::fromStdString(data.datetime));
    if (!parsed) {
        qCWarning(lcTime).noquote() << "Error: the answer holds no readable datetime";
        emit requestFinished(false);
        return;
    }
    // Only the wall-clock fields are carried over: 14:03:27 stays 14:03:27 in the device zone,
    // whatever offset the answer named.
    _currentDateTime = QDateTime(parsed->date(), parsed->time(), deviceZone());
    // Set before the signal, so a listener that reads the flag sees the new state.
    IsTimeLodaed = true;
    qCInfo(lcTime).noquote() << "Success.";
    emit requestFinished(true);
}

std::optional<QDateTime> WorldTimeAPI::ParseDateTime(const QString& text) {
    static const QRegularExpression datePart(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}"));
    // Unlike the date, the time may stand anywhere and its first match counts:
    // "2024-05-01T14:03:27.5+02:00" is joined as "2024-05-01 14:03:27".
    static const QRegularExpression timePart(QStringLiteral("\\d{2}:\\d{2}:\\d{2}"));
    const auto date = datePart.match(text);
    const auto time = timePart.match(text);
    if (!date.hasMatch() || !time.hasMatch())
        return std::nullopt;
    const QString joined = QStringLiteral("%1 %2").arg(date.captured(), time.captured());
    // The patterns check digits only; this conversion is what rejects a month 13 or an hour 25.
    QDateTime result = QDateTime::fromString(joined, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!result.isValid())
        return std::nullopt;
    return result;
}

QDateTime WorldTimeAPI::GetCurrentDateTime() const {
    // The whole run time since start-up is added to the base, whenever the
    // base was taken: the trusted time runs a little ahead, never behind.
    const double runTime = engine().clock().realTime();
    // Seconds become whole milliseconds with the rest cut off: 12.3456 adds 12345.
    return _currentDateTime.addMSecs(static_cast<qint64>(runTime * 1000.0));
}

std::string WorldTimeAPI::GetCurrentTimestamp() const {
    return std::to_string(GetCurrentDateTime().toMSecsSinceEpoch());
}

std::string WorldTimeAPI::GetLocalCurrentTimestamp() {
    // Seconds, not milliseconds, and from the device clock: the result must not be compared with
    // GetCurrentTimestamp().
    return std::to_string(QDateTime::currentSecsSinceEpoch());
}

}  // namespace tavu
