#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;

namespace tavu::net {

struct HttpResult {
    bool ok = false;  // transport worked and the status was 2xx
    int status = 0;   // 0 when no answer arrived
    QByteArray body;
    QString error;  // why it failed, for the log
};

// The game's one way to fetch a URL. Completions run on the main thread,
// always after get() has returned.
class IHttpClient {
public:
    virtual ~IHttpClient() = default;
    virtual void get(const QUrl& url, std::function<void(const HttpResult&)> done) = 0;
};

// IHttpClient over QNetworkAccessManager.
class QtHttpClient final : public QObject, public IHttpClient {
    Q_OBJECT
public:
    explicit QtHttpClient(QObject* parent = nullptr);
    void get(const QUrl& url, std::function<void(const HttpResult&)> done) override;

    // Requests that take longer than this fail (milliseconds; 0 = never).
    void setTimeout(int ms) { timeoutMs_ = ms; }

private:
    QNetworkAccessManager* manager_;
    int timeoutMs_ = 15000;
};

// The client the app uses unless a test installs another.
IHttpClient& defaultHttpClient();
void setDefaultHttpClient(IHttpClient* client);  // nullptr restores the built-in one

}  // namespace tavu::net
