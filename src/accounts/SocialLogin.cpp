/*
 * Runs a browser login whose answer arrives as an HTTP request on a local port, then uses the
 * token for profile requests. A login stores its callback, opens a listener, and sends the browser
 * to the dialog with the listener's address and a random state value. The request that carries
 * this state back ends the login through finishLogin, as do failures and a newer login. The
 * callback, listener, state and token are shared members, so one login can be open at a time.
 */
#include "accounts/SocialLogin.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

Q_LOGGING_CATEGORY(lcSocial, "tavu.accounts.social")

namespace tavu::accounts {

namespace {

// A function-local static is built on first use, so settings can be set from any start-up code.
SocialLoginSettings& settingsStore() {
    static SocialLoginSettings settings;
    return settings;
}

SocialLogin::OpenUrl& openUrlHook() {
    static SocialLogin::OpenUrl open;
    return open;
}

constexpr int kRequestTimeoutMs = 15000;

}  // namespace

const SocialLoginSettings& SocialLoginSettings::current() {
    return settingsStore();
}
void SocialLoginSettings::set(SocialLoginSettings settings) {
    settingsStore() = std::move(settings);
}

SocialLogin::SocialLogin(QObject* parent) : QObject(parent) {
    // Finished replies delete themselves, so API reads the body inside the finished handler and
    // never deletes the reply.
    network_.setAutoDeleteReplies(true);
}

SocialLogin::~SocialLogin() = default;

SocialLogin* SocialLogin::Instance() {
    // Created on the first call, so the application object must exist by then to become its
    // parent.
    static SocialLogin* login = new SocialLogin(QCoreApplication::instance());
    return login;
}

void SocialLogin::setOpenUrl(OpenUrl open) {
    openUrlHook() = std::move(open);
}

void SocialLogin::LogInWithReadPermissions(const QStringList& permissions,
                                           std::function<void(const LoginResult&)> done) {
    const auto& settings = SocialLoginSettings::current();
    if (settings.appId.isEmpty() || !settings.authorizeUrl.isValid()) {
        done(LoginResult{QStringLiteral("social login is not set up"), false});
        return;
    }
    // The earlier caller gets its answer before its callback is replaced, and its listener is
    // closed with it.
    if (pending_)
        finishLogin(LoginResult{QStringLiteral("cancelled by a new login"), false});
    // Stored before listening, because finishLogin reports a failed listen through it.
    pending_ = std::move(done);
    listener_ = std::make_unique<QTcpServer>();
    // Port 0 lets the system pick a free port, so the redirect address can be built only after
    // this succeeds.
    if (!listener_->listen(QHostAddress::LocalHost, 0)) {
        finishLogin(LoginResult{QStringLiteral("no loopback port for the login answer"), false});
        return;
    }
    state_ = QString::number(QRandomGenerator::system()->generate64(), 36);
    const QString redirect = QStringLiteral("http://127.0.0.1:%1/").arg(listener_->serverPort());
    connect(listener_.get(), &QTcpServer::newConnection, this, [this, redirect] {
        // listener_ is tested on each round because finishLogin empties it.
        while (QTcpSocket* socket = listener_ ? listener_->nextPendingConnection() : nullptr) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                // Peeking leaves the bytes in the socket, so if the first line is still
                // incomplete, the next readyRead sees it from its start.
                const QByteArray head = socket->peek(8192);
                if (!head.contains("\r\n"))
                    return;
                // "GET /?state=k3&access_token=abc HTTP/1.1" splits into three words, and the
                // second holds the path and query.
                const QList<QByteArray> words = head.left(head.indexOf("\r\n")).split(' ');
                socket->write(
                    "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n\r\n"
                    "<html><body><h2>Tavu</h2><p>You can go back to the game now.</p></body></html>");
                socket->disconnectFromHost();
                if (words.size() < 2 || words[0] != "GET")
                    return;
                const QUrlQuery query(QUrl::fromEncoded(words[1]).query());
                // Browsers also ask for things like an icon; such a request gets the page above
                // but doesn't end the login.
                if (state_.isEmpty() || query.queryItemValue(QStringLiteral("state")) != state_)
                    return;  // not the answer to the login that is open
                const QString token =
                    query.queryItemValue(QStringLiteral("access_token"), QUrl::FullyDecoded);
                const QString error = query.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded);
                if (!token.isEmpty())
                    accessToken_ = token;
                // A token means success even if an error came along; with neither, the result is
                // "cancelled".
                finishLogin(LoginResult{
                    token.isEmpty() ? (error.isEmpty() ? QStringLiteral("cancelled") : error) : QString(),
                    !token.isEmpty()});
            });
        }
    });
    QUrl url = settings.authorizeUrl;
    // Starts from the query already in authorizeUrl, so parameters set there are kept.
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("client_id"), settings.appId);
    query.addQueryItem(QStringLiteral("redirect_uri"), redirect);
    query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("token"));
    query.addQueryItem(QStringLiteral("scope"), permissions.join(QLatin1Char(',')));
    query.addQueryItem(QStringLiteral("state"), state_);
    url.setQuery(query);
    const bool opened = openUrlHook() ? openUrlHook()(url) : QDesktopServices::openUrl(url);
    if (!opened)
        finishLogin(LoginResult{QStringLiteral("the browser could not be opened"), false});
}

void SocialLogin::LogOut() {
    // Dropped first, so finishLogin closes the listener without calling the abandoned login's
    // callback.
    pending_ = nullptr;
    finishLogin(LoginResult{});
    accessToken_.clear();
}

void SocialLogin::finishLogin(const LoginResult& result) {
    if (listener_) {
        listener_->close();
        // Deleted later, since this can run inside a readyRead handler of a socket that the
        // listener owns.
        listener_.release()->deleteLater();
    }
    // Moved out before the call, so the callback can start a new login without its own pending_
    // being lost.
    auto done = std::move(pending_);
    pending_ = nullptr;
    if (done)
        done(result);
}

void SocialLogin::API(const QString& query, std::function<void(const QString&, const QByteArray&)> done) {
    const auto& settings = SocialLoginSettings::current();
    QUrl url(settings.graphUrl.toString() + query);
    QUrlQuery q(url);
    // Joins the caller's parameters: "/me?fields=id" becomes "/me?fields=id&access_token=...".
    q.addQueryItem(QStringLiteral("access_token"), accessToken_);
    url.setQuery(q);
    QNetworkRequest request(url);
    request.setTransferTimeout(kRequestTimeoutMs);
    QNetworkReply* reply = network_.get(request);
    connect(reply, &QNetworkReply::finished, this, [reply, done = std::move(done)] {
        if (reply->error() != QNetworkReply::NoError) {
            done(reply->errorString(), {});
            return;
        }
        done(QString(), reply->readAll());
    });
}

}  // namespace tavu::accounts
