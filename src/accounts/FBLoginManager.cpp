/*
 * Runs a social login as a chain of asynchronous steps: the network's login, its profile, the
 * sign-in with that profile, then the user record in the database. Each step starts the next from
 * its callback, and a failure at any of them ends in Failed. The two callbacks given to
 * FacebookLogin wait in members until the chain ends. Success is written to the local store before
 * it is reported.
 */
#include "accounts/FBLoginManager.h"

#include "accounts/AuthSession.h"
#include "accounts/SSTools.h"
#include "accounts/SocialLogin.h"
#include "online/DatabaseService.h"
#include "shell/store/SHA_PREF.h"
#include "shell/store/SaveLoadData.h"
#include "shell/time/WorldTimeAPI.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcFbLogin, "tavu.accounts.sociallogin")

namespace tavu::accounts {

FBLoginManager::FBLoginManager(QObject* parent) : QObject(parent) {
    reference = online::DatabaseService::Instance()->root();
    reference.keepSynced(true);
}

void FBLoginManager::Failed() {
    if (onFacebookLoginFailed)
        onFacebookLoginFailed();
}

// The callbacks live in members, so a second call made while a login is running replaces the pair
// that the first one would have reported to.
void FBLoginManager::FacebookLogin(std::function<void()> onLoginSuccess,
                                   std::function<void()> onLoginFailed) {
    onFacebookLoginSuccess = std::move(onLoginSuccess);
    onFacebookLoginFailed = std::move(onLoginFailed);
    // The answer may come after this object is gone; the QPointer is then null and the chain stops
    // without calling back. The later steps guard themselves the same way.
    QPointer<FBLoginManager> self(this);
    SocialLogin::Instance()->LogInWithReadPermissions(LoginManager::SocialPermissions(),
                                                      [self](const SocialLogin::LoginResult& result) {
                                                          if (!self)
                                                              return;
                                                          if (!result.error.isEmpty()) {
                                                              qCWarning(lcFbLogin).noquote() << result.error;
                                                              return self->Failed();
                                                          }
                                                          // No error doesn't mean logged in: a login that
                                                          // ended without either still arrives here with false
                                                          // and fails in the next step, with no warning
                                                          // logged.
                                                          self->DealWithFbMenus(result.loggedIn);
                                                      });
}

void FBLoginManager::DealWithFbMenus(bool isLoggedIn) {
    if (!isLoggedIn)
        return Failed();
    QPointer<FBLoginManager> self(this);
    LoginManager::RequestSocialProfile([self](std::optional<FBUserDetails> profile) {
        if (!self)
            return;
        if (!profile)
            return self->Failed();
        self->LoginFBUser(*profile);
    });
}

void FBLoginManager::LoginFBUser(FBUserDetails profile) {
    QPointer<FBLoginManager> self(this);
    LoginManager::SignInSocialProfile(std::move(profile), [self](std::optional<FBUserDetails> signedIn) {
        if (!self)
            return;
        if (!signedIn)
            return self->Failed();
        // Made from the settings screen: the device clock's seconds.
        LoginManager::FindOrCreateSocialUser(self->reference, *signedIn,
                                             WorldTimeAPI::GetLocalCurrentTimestamp,
                                             [self](std::optional<bool> isNewUser) {
                                                 if (!self)
                                                     return;
                                                 // Tests whether there is an answer at all, not its
                                                 // value. An existing user comes back as an optional
                                                 // holding false and still counts as success.
                                                 if (!isNewUser)
                                                     return self->LoginFailed();
                                                 self->FBLoginSuccess();
                                             });
    });
}

// Both settings are stored before the callback so that it can rely on them.
// AuthSession::EnsureSignedIn also reads the login type, to choose between the refresh token and
// the guest sign-in.
void FBLoginManager::FBLoginSuccess() {
    SaveLoadData::SetBoolean(SHA_PREF::IS_USER_LOGGED_IN, true);
    SaveLoadData::SetInt(SHA_PREF::USER_LOGIN_TYPE, online::L_FACEBOOK);
    if (onFacebookLoginSuccess)
        onFacebookLoginSuccess();
}

// Used when the user record could not be found or made. Unlike the earlier failures, this one also
// shows the player a message.
void FBLoginManager::LoginFailed() {
    SSTools::ShowMessage(LoginFailedText(), SSTools::Position::bottom, SSTools::Time::threeSecond);
    qCWarning(lcFbLogin) << "something wrong, try again later!";
    Failed();
}

}  // namespace tavu::accounts
