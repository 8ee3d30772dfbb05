/*
 * Fetches URLs through Qt's network stack and hands each outcome to a callback as one HttpResult.
 * Code elsewhere reaches a client through a replaceable global pointer, with a lazily created
 * built-in client behind it.
 */
#include "HttpClient.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace tavu::net {

QtHttpClient::QtHttpClient(QObject* parent) : QObject(parent), manager_(new QNetworkAccessManager(this)) {}

void QtHttpClient::get(const QUrl& url, std::function<void(const HttpResult&)> done) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // Qt counts this limit as time without any bytes transferred.
    if (timeoutMs_ > 0)
        request.setTransferTimeout(timeoutMs_);
    QNetworkReply* reply = manager_->get(request);
    connect(reply, &QNetworkReply::finished, this, [reply, done = std::move(done)] {
        // Without an HTTP answer the attribute is empty and the status becomes 0. The body is read
        // before the checks, so failures carry it too.
        HttpResult result;
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.body = reply->readAll();
        if (reply->error() != QNetworkReply::NoError) {
            result.error = reply->errorString();
        } else if (result.status < 200 || result.status > 299) {
            result.error = QStringLiteral("HTTP status %1").arg(result.status);
        } else {
            result.ok = true;
        }
        // Deferred, because the reply is still emitting the signal that runs this lambda.
        reply->deleteLater();
        if (done)
            done(result);
    });
}

namespace {
IHttpClient* g_client = nullptr;
}

IHttpClient& defaultHttpClient() {
    if (g_client)
        return *g_client;
    static QtHttpClient* builtIn = new QtHttpClient;  // lives for the run
    return *builtIn;
}

// Takes no ownership: the client must outlive its use here.
void setDefaultHttpClient(IHttpClient* client) {
    g_client = client;
}

}  // namespace tavu::net
