#pragma once

// The database protocol over HTTP: REST requests on <server>/<path>.json and
// Server-Sent-Events streams (Accept: text/event-stream), each stream on a
// connection of its own so that streams never hold up requests.

#include "platform/rtdb/Transport.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QString>

#include <map>
#include <memory>

class QNetworkReply;

namespace tavu::rtdb {

class HttpTransport final : public Transport {
public:
    // Longest wait for one REST reply before it counts as unreachable.
    static constexpr int kRequestTimeoutMs = 15000;

    // `baseUrl` like "http://127.0.0.1:9000"; `authToken` is sent as auth=
    // when not empty.
    HttpTransport(QString baseUrl, QString authToken);
    ~HttpTransport() override;

    void send(Request request, ReplyHandler done) override;
    StreamId openStream(const tavudb::Path& path, StreamCallbacks callbacks) override;
    void closeStream(StreamId id) override;
    void setAuthToken(const std::string& token) override { authToken_ = QString::fromStdString(token); }

    // The request address for `path` with `params` (exposed for tests).
    QByteArray urlFor(const tavudb::Path& path, const QueryParams& params) const;

private:
    struct Stream;
    void onStreamData(const std::shared_ptr<Stream>& stream);

    QByteArray baseUrl_;
    QString authToken_;
    QNetworkAccessManager rest_;
    std::map<StreamId, std::shared_ptr<Stream>> streams_;
    StreamId nextStream_ = 1;
};

}  // namespace tavu::rtdb
