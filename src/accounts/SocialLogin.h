#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class QTcpServer;

namespace tavu::accounts {

// Where the social network lives and the game's registration with it.
struct SocialLoginSettings {
    QUrl authorizeUrl;  // the login dialog, opened in the system browser
    QUrl graphUrl;      // the profile service ("/me?fields=..." is asked of it)
    QString appId;      // the game's app id; empty: social login is off

    static const SocialLoginSettings& current();
    static void set(SocialLoginSettings settings);
};

// The social network's login: its dialog in the system browser, whose answer
// comes back to a listener on the loopback interface, then requests to its
// profile service with the access token. The token lives in memory only.
class SocialLogin : public QObject {
    Q_OBJECT
public:
    struct LoginResult {
        QString error;  // empty: the dialog answered
        bool loggedIn = false;
    };
    using OpenUrl = std::function<bool(const QUrl&)>;

    explicit SocialLogin(QObject* parent = nullptr);
    ~SocialLogin() override;

    // The one login of the run (the network's session is shared).
    static SocialLogin* Instance();

    // How the dialog is shown: the system browser unless replaced (tests).
    static void setOpenUrl(OpenUrl open);

    bool IsLoggedIn() const { return !accessToken_.isEmpty(); }
    QString AccessToken() const { return accessToken_; }
    // Forgets the access token (the network's session ends); a login dialog
    // still open is given up.
    void LogOut();

    // Opens the login dialog asking for `permissions`; `done` gets its answer.
    void LogInWithReadPermissions(const QStringList& permissions,
                                  std::function<void(const LoginResult&)> done);
    // GET on the profile service, e.g. "/me?fields=id,name"; `done` gets an
    // error text (empty on success) and the answer's text.
    void API(const QString& query, std::function<void(const QString& error, const QByteArray& raw)> done);

private:
    void finishLogin(const LoginResult& result);

    QNetworkAccessManager network_;
    std::unique_ptr<QTcpServer> listener_;
    std::function<void(const LoginResult&)> pending_;
    QString state_;
    QString accessToken_;
};

}  // namespace tavu::accounts
