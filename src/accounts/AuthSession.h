#pragma once

#include "engine/AppService.h"
#include "engine/Task.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QString>

#include <functional>
#include <string>

namespace tavu::accounts {

// The game's sign-in to its database server: a guest by the device's
// identifier and a secret made once on this device, or a social account by the
// social network's access token. The token it gets is handed to the database
// client of the run and renewed before it expires. An app-wide service.
//
// The device secret and the refresh token are kept in the local store and
// never shown or logged.
class AuthSession : public engine::AppService<AuthSession> {
    Q_OBJECT
public:
    // Local-store keys of the sign-in.
    static constexpr const char* DEVICE_SECRET = "authDeviceSecret";
    static constexpr const char* REFRESH_TOKEN = "authRefreshToken";
    // Renew this many seconds before the token expires (at least half way).
    static constexpr int kRenewAheadSeconds = 120;

    struct Result {
        bool ok = false;
        std::string uid;
        std::string displayName;  // social sign-in only
        std::string error;        // readable, without secrets
    };
    using Done = std::function<void(const Result&)>;

    // `serverUrl` like "http://127.0.0.1:9000"; empty: the database service's.
    explicit AuthSession(QString serverUrl = {}, QObject* parent = nullptr);

    // The running session; a new one for the database service's server when
    // there is none. Needs a current engine.
    static AuthSession* Instance();

    bool signedIn() const { return !idToken_.empty(); }
    const std::string& uid() const { return uid_; }

    // Signs in as the guest of `deviceId` (the device secret is made and
    // stored on the first call).
    void SignInGuest(const std::string& deviceId, Done done);
    // Signs in with the social network's access token.
    void SignInSocial(const std::string& accessToken, Done done);
    // Signs in again as the account of the stored login: the social account
    // through the stored refresh token, otherwise the guest of `deviceId`.
    // Answers at once (on the next event-loop turn) when already signed in.
    void EnsureSignedIn(const std::string& deviceId, Done done);

private:
    void post(const char* endpoint, const QByteArray& body, std::function<void(int, const QByteArray&)> done);
    void accept(const QByteArray& body, const Done& done);
    engine::Task RenewLater(int expiresIn, unsigned generation);
    static std::string deviceSecret();

    QString serverUrl_;
    QNetworkAccessManager network_;
    std::string idToken_;
    std::string uid_;
    unsigned generation_ = 0;
};

}  // namespace tavu::accounts
