/*
 * Gets an ID token from the server by guest, social or refresh request and keeps it renewed. The
 * three requests go through post, and a 200 answer ends in accept, which stores the tokens, hands
 * the ID token to the database client and starts a RenewLater task. That task posts a refresh
 * whose answer reaches accept again, so renewal runs as a chain. generation_ goes up with each
 * accepted answer, which lets tasks of an earlier sign-in notice that they are outdated.
 */
#include "accounts/AuthSession.h"

#include "online/DatabaseService.h"
#include "online/records/Records.h"
#include "shell/store/SHA_PREF.h"
#include "shell/store/SaveLoadData.h"

#include <QLoggingCategory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRandomGenerator>
#include <QUrl>

#include <nlohmann/json.hpp>

Q_LOGGING_CATEGORY(lcAuth, "tavu.accounts.auth")

namespace tavu::accounts {

namespace {

constexpr int kRequestTimeoutMs = 15000;
// Must be a multiple of 4, as the bytes are filled in 32-bit words. 32 bytes become 64 hex digits.
constexpr int kSecretBytes = 32;

// Prefers the server's own error text. Otherwise status 0, which post reports when no HTTP answer
// came, gets its own wording, and a 503 without JSON gives "status 503".
std::string errorOf(int status, const QByteArray& body) {
    auto json = nlohmann::json::parse(body.toStdString(), nullptr, false);
    if (json.is_object() && json.contains("error") && json["error"].is_string())
        return json["error"].get<std::string>();
    return status == 0 ? std::string("the server could not be reached") : "status " + std::to_string(status);
}

}  // namespace

AuthSession::AuthSession(QString serverUrl, QObject* parent)
    : AppService(parent), serverUrl_(std::move(serverUrl)) {
    if (isDuplicate())
        return;
    if (serverUrl_.isEmpty())
        serverUrl_ =
            QString::fromStdString(online::DatabaseService::Instance()->config().connection.serverUrl);
    // The endpoints start with a slash, so a trailing one here would be doubled.
    while (serverUrl_.endsWith(QLatin1Char('/')))
        serverUrl_.chop(1);
    // post never deletes its replies itself; it relies on this setting.
    network_.setAutoDeleteReplies(true);
}

AuthSession* AuthSession::Instance() {
    if (auto* running = instance())
        return running;
    return new AuthSession();
}

// The server knows the guest by identifier and secret together, so a stored secret is used again
// and again. One shorter than 16 characters is replaced.
std::string AuthSession::deviceSecret() {
    std::string secret = SaveLoadData::GetString(DEVICE_SECRET);
    if (secret.size() >= 16)
        return secret;
    QByteArray bytes(kSecretBytes, Qt::Uninitialized);
    // The count is in words, not bytes: 32 / 4 = 8.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), kSecretBytes / 4);
    secret = bytes.toHex().toStdString();
    SaveLoadData::SetString(DEVICE_SECRET, secret);
    return secret;
}

// Returns at once; `done` runs when the reply finishes, with the HTTP status and body. A timeout
// or refused connection has no status attribute and is reported as 0.
void AuthSession::post(const char* endpoint, const QByteArray& body,
                       std::function<void(int, const QByteArray&)> done) {
    QNetworkRequest request(QUrl(serverUrl_ + QLatin1String(endpoint)));
    request.setTransferTimeout(kRequestTimeoutMs);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply* reply = network_.post(request, body);
    connect(reply, &QNetworkReply::finished, this, [reply, done = std::move(done)] {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        done(status.isValid() ? status.toInt() : 0, reply->readAll());
    });
}

// Common end of the three sign-in requests, called for status 200 only. `done` runs last, so the
// callback already finds signedIn() true and the database client holding the new token.
void AuthSession::accept(const QByteArray& body, const Done& done) {
    auto json = nlohmann::json::parse(body.toStdString(), nullptr, false);
    // value() with a null default lets a missing field and one of the wrong type fail the same
    // check without throwing.
    if (!json.is_object() || !json.value("idToken", nlohmann::json()).is_string() ||
        !json.value("uid", nlohmann::json()).is_string()) {
        qCWarning(lcAuth) << "sign-in answer without a token";
        done(Result{false, {}, {}, "the server's answer has no token"});
        return;
    }
    idToken_ = json["idToken"].get<std::string>();
    uid_ = json["uid"].get<std::string>();
    // An answer without a refresh token leaves the stored one in place.
    if (json.value("refreshToken", nlohmann::json()).is_string())
        SaveLoadData::SetString(REFRESH_TOKEN, json["refreshToken"].get<std::string>());
    online::DatabaseService::Instance()->database().setAuthToken(idToken_);
    const int expiresIn =
        json.value("expiresIn", nlohmann::json()).is_number_integer() ? json["expiresIn"].get<int>() : 3600;
    // Raising the generation here retires a renewal still waiting for the previous token, so one
    // chain stays active.
    startTask(RenewLater(expiresIn, ++generation_));
    qCInfo(lcAuth).noquote() << "signed in as" << QString::fromStdString(uid_);
    Result result{true, uid_, {}, {}};
    if (json.value("displayName", nlohmann::json()).is_string())
        result.displayName = json["displayName"].get<std::string>();
    done(result);
}

void AuthSession::SignInGuest(const std::string& deviceId, Done done) {
    const nlohmann::json body{{"deviceId", deviceId}, {"deviceSecret", deviceSecret()}};
    post("/auth/guest", QByteArray::fromStdString(body.dump()),
         [this, done = std::move(done)](int status, const QByteArray& answer) {
             if (status != 200) {
                 const std::string error = errorOf(status, answer);
                 qCWarning(lcAuth).noquote() << "guest sign-in failed:" << QString::fromStdString(error);
                 done(Result{false, {}, {}, error});
                 return;
             }
             accept(answer, done);
         });
}

void AuthSession::SignInSocial(const std::string& accessToken, Done done) {
    const nlohmann::json body{{"providerId", "facebook.com"}, {"accessToken", accessToken}};
    post("/auth/social", QByteArray::fromStdString(body.dump()),
         [this, done = std::move(done)](int status, const QByteArray& answer) {
             if (status != 200) {
                 const std::string error = errorOf(status, answer);
                 qCWarning(lcAuth).noquote() << "social sign-in failed:" << QString::fromStdString(error);
                 done(Result{false, {}, {}, error});
                 return;
             }
             accept(answer, done);
         });
}

void AuthSession::EnsureSignedIn(const std::string& deviceId, Done done) {
    if (signedIn()) {
        // Queued so that `done` doesn't run inside the caller's own call, the same order as when a
        // request is needed.
        QMetaObject::invokeMethod(
            this,
            [this, done = std::move(done)] {
                done(Result{true, uid_, {}, {}});
            },
            Qt::QueuedConnection);
        return;
    }
    const std::string refresh = SaveLoadData::GetString(REFRESH_TOKEN);
    // The refresh token serves a Facebook login only; a guest signs in again with the device
    // secret. If the refresh is refused, the failure is reported and no guest sign-in is tried in
    // its place.
    if (SaveLoadData::GetInt(SHA_PREF::USER_LOGIN_TYPE) != online::L_FACEBOOK || refresh.empty()) {
        SignInGuest(deviceId, std::move(done));
        return;
    }
    const nlohmann::json body{{"refreshToken", refresh}};
    post("/auth/refresh", QByteArray::fromStdString(body.dump()),
         [this, done = std::move(done)](int status, const QByteArray& answer) {
             if (status != 200) {
                 const std::string error = errorOf(status, answer);
                 qCWarning(lcAuth).noquote() << "sign-in renewal failed:" << QString::fromStdString(error);
                 done(Result{false, {}, {}, error});
                 return;
             }
             accept(answer, done);
         });
}

// Waits until shortly before expiry. 3600 seconds give ahead = 120 and a wait of 3480; 100 give
// ahead = 50 and a wait of 50. The wait is at least one second, even for a lifetime of zero.
engine::Task AuthSession::RenewLater(int expiresIn, unsigned generation) {
    const int ahead = std::min(kRenewAheadSeconds, expiresIn / 2);
    co_await engine::WaitRealSeconds{double(std::max(1, expiresIn - ahead))};
    if (generation != generation_)
        co_return;  // a newer sign-in renews itself
    // Read after the wait, so a refresh token replaced in the meantime is the one sent.
    const std::string refresh = SaveLoadData::GetString(REFRESH_TOKEN);
    if (refresh.empty())
        co_return;
    const nlohmann::json body{{"refreshToken", refresh}};
    post("/auth/refresh", QByteArray::fromStdString(body.dump()),
         [this, generation](int status, const QByteArray& answer) {
             // Checked again because another sign-in may have finished while this request was
             // under way; its newer token must not be overwritten.
             if (generation != generation_)
                 return;
             if (status != 200) {
                 qCWarning(lcAuth).noquote()
                     << "token renewal failed:" << QString::fromStdString(errorOf(status, answer));
                 idToken_.clear();  // the next EnsureSignedIn signs in again
                 return;
             }
             // Nobody waits for a renewal, so the callback is empty. accept starts the next
             // RenewLater.
             accept(answer, [](const Result&) {});
         });
}

}  // namespace tavu::accounts
