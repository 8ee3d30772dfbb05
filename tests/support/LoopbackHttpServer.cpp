/*
 * Listens on a loopback port and answers each request from a table of prepared replies. A new
 * connection hooks its readyRead to answer(), which waits for the whole header, looks up the path,
 * writes one reply and closes. It runs entirely on Qt signals, so a test must keep the event loop
 * going.
 */
#include "LoopbackHttpServer.h"

#include <QTcpSocket>

namespace tavu::testing {

LoopbackHttpServer::LoopbackHttpServer() {
    // Port 0 lets the system choose a free port, so tests running side by side do not collide;
    // url() reads the chosen one back.
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QUrl LoopbackHttpServer::url(const QString& path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path));
}

QUrl LoopbackHttpServer::closedUrl() {
    QTcpServer closed;  // a port that was free a moment ago
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 port = closed.serverPort();
    closed.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port));
}

void LoopbackHttpServer::answer(QTcpSocket* socket) {
    // Peeking leaves the bytes in the socket, so a header that comes in pieces is seen from its
    // start again at the next readyRead.
    const QByteArray request = socket->peek(64 * 1024);
    if (!request.contains("\r\n\r\n"))
        return;  // wait for the whole header
    socket->readAll();
    ++requests_;
    const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
    const QString path = words.size() > 1 ? QString::fromLatin1(words[1]) : QString();
    const Reply reply = replies_.value(path, Reply{404, "{\"error\":\"not found\"}"});
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\n";
    out += "Content-Type: " + reply.contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    out += reply.body;
    socket->write(out);
    // Closes only after the pending reply has been written out.
    socket->disconnectFromHost();
}

}  // namespace tavu::testing
