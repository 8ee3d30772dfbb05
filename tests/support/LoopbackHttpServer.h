#pragma once

#include <QByteArray>
#include <QHash>
#include <QTcpServer>
#include <QUrl>

namespace tavu::testing {

// A tiny HTTP/1.1 server on 127.0.0.1 for tests: answers GET requests for
// the paths it was given, 404 for the rest, and closes each connection.
class LoopbackHttpServer : public QObject {
    Q_OBJECT
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
    };

    LoopbackHttpServer();
    void serve(const QString& path, Reply reply) { replies_.insert(path, std::move(reply)); }
    QUrl url(const QString& path) const;
    // An address on a loopback port nobody listens on (a refused connection).
    static QUrl closedUrl();
    int requestCount() const { return requests_; }

private:
    void answer(QTcpSocket* socket);

    QTcpServer server_;
    QHash<QString, Reply> replies_;
    int requests_ = 0;
};

}  // namespace tavu::testing
