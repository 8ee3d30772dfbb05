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

void FBLoginManager::FacebookLogin(std::function<void()> onLoginSuccess,
                                   std::function<void()> onLoginFailed) {
    onFacebookLoginSuccess = std::move(onLoginSuccess);
    onFacebookLoginFailed = std::move(onLoginFailed);
    QPointer<FBLoginManager> self(this);
    SocialLogin::Instance()->LogInWithReadPermissions(
        {QStringLiteral("public_profile"), QStringLiteral("email")},
        [self](const SocialLogin::LoginResult& result) {
            if (!self)
                return;
            if (!result.error.isEmpty()) {
                qCWarning(lcFbLogin).noquote() << result.error;
                return self->Failed();
            }
            self->DealWithFbMenus(result.loggedIn);
        });
}

void FBLoginManager::DealWithFbMenus(bool isLoggedIn) {
    if (!isLoggedIn)
        return Failed();
    QPointer<FBLoginManager> self(this);
    SocialLogin::Instance()->API(
        QStringLiteral("/me?fields=id,name,email,picture.height(500).width(500)"),
        [self](const QString& error, const QByteArray& raw) {
            if (!self)
                return;
            auto profile =
                error.isEmpty() ? record::fromJsonText<FBUserDetails>(raw.toStdString()) : std::nullopt;
            if (!profile) {
                qCWarning(lcFbLogin).noquote() << "the profile could not be read" << error;
                return self->Failed();
            }
            self->LoginFBUser(*profile);
        });
}

void FBLoginManager::LoginFBUser(FBUserDetails profile) {
    QPointer<FBLoginManager> self(this);
    AuthSession::Instance()->SignInSocial(
        SocialLogin::Instance()->AccessToken().toStdString(),
        [self, profile](const AuthSession::Result& result) mutable {
            if (!self)
                return;
            if (!result.ok) {
                qCWarning(lcFbLogin).noquote() << "SignInWithCredentialAsync encountered an error: "
                                               << QString::fromStdString(result.error);
                return self->Failed();
            }
            profile.id = result.uid;
            // Made from the settings screen: the device clock's seconds.
            LoginManager::FindOrCreateSocialUser(self->reference, profile,
                                                 WorldTimeAPI::GetLocalCurrentTimestamp,
                                                 [self](std::optional<bool> isNewUser) {
                                                     if (!self)
                                                         return;
                                                     if (!isNewUser)
                                                         return self->LoginFailed();
                                                     self->FBLoginSuccess();
                                                 });
        });
}

void FBLoginManager::FBLoginSuccess() {
    SaveLoadData::SetBoolean(SHA_PREF::IS_USER_LOGGED_IN, true);
    SaveLoadData::SetInt(SHA_PREF::USER_LOGIN_TYPE, online::L_FACEBOOK);
    if (onFacebookLoginSuccess)
        onFacebookLoginSuccess();
}

void FBLoginManager::LoginFailed() {
    SSTools::ShowMessage(LoginFailedText(), SSTools::Position::bottom, SSTools::Time::threeSecond);
    qCWarning(lcFbLogin) << "something wrong, try again later!";
    Failed();
}

}  // namespace tavu::accounts
