#pragma once

// The social network for tests: a loopback profile service and a browser
// that approves the login dialog.
#include "accounts/SocialLogin.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include <map>
#include <string>

namespace tavu::accounts {

// The social network on loopback: its profile service answers the known
// access tokens (for the game's profile request and the server's check).
class FakeSocialNetwork {
public:
    explicit FakeSocialNetwork(std::map<std::string, std::string> profiles) : profiles_(std::move(profiles)) {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray head = socket->peek(8192);
                    if (!head.contains("\r\n\r\n"))
                        return;
                    const QByteArray target = head.split(' ').value(1);
                    const QUrlQuery query(QUrl::fromEncoded(target).query());
                    auto known =
                        profiles_.find(query.queryItemValue(QStringLiteral("access_token")).toStdString());
                    const bool ok = target.startsWith("/me?") && known != profiles_.end();
                    const QByteArray body =
                        ok ? QByteArray::fromStdString(known->second)
                           : QByteArray(R"({"error":{"message":"Invalid OAuth access token."}})");
                    socket->write(
                        (ok ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 401 Unauthorized\r\n") +
                        QByteArray(
                            "Content-Type: application/json\r\nConnection: close\r\nContent-Length: ") +
                        QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(server_.serverPort()); }

private:
    std::map<std::string, std::string> profiles_;
    QTcpServer server_;
};

// The player in the browser: approves the login dialog, whose answer goes
// to the game's loopback address with `token`.
inline SocialLogin::OpenUrl approvingBrowser(QNetworkAccessManager& network, std::string token) {
    return [&network, token](const QUrl& dialog) {
        const QUrlQuery asked(dialog);
        QUrl answer(asked.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
        QUrlQuery q;
        q.addQueryItem(QStringLiteral("access_token"), QString::fromStdString(token));
        q.addQueryItem(QStringLiteral("state"), asked.queryItemValue(QStringLiteral("state")));
        answer.setQuery(q);
        QNetworkReply* reply = network.get(QNetworkRequest(answer));
        QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
        return true;
    };
}

}  // namespace tavu::accounts
