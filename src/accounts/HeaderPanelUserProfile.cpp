/*
 * Keeps the header's name, picture and balances in step with the account. It first shows the user
 * model stored on the device, then signs in and listens to the user's database node. Each snapshot
 * replaces the stored model and refreshes the texts, and changed() tells the view to read them
 * again.
 */
#include "accounts/HeaderPanelUserProfile.h"

#include "accounts/AuthSession.h"
#include "online/DatabaseService.h"
#include "shell/catalogue/CosmeticAssets.h"
#include "shell/store/SHA_PREF.h"
#include "shell/store/SaveLoadData.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcHeader, "tavu.accounts.header")

namespace tavu::accounts {

HeaderPanelUserProfile::HeaderPanelUserProfile(QObject* parent) : Component(parent) {
    reference = online::DatabaseService::Instance()->root();
}

HeaderPanelUserProfile::~HeaderPanelUserProfile() {
    listener_.remove();
}

void HeaderPanelUserProfile::start() {
    if (SaveLoadData::GetBoolean(SHA_PREF::IS_USER_LOGGED_IN))
        SetUserDetails();
}

// Shows the stored copy first, so the header is filled before the server has answered.
void HeaderPanelUserProfile::SetUserDetails() {
    loggedUser = SaveLoadData::GetModel<online::User>(SHA_PREF::USER_MODEL);
    if (!loggedUser)
        return;
    UpdateUserDetails();
    IsUserDataChanged();
}

void HeaderPanelUserProfile::IsUserDataChanged() {
    // Without an id there is no node to listen to, and the stored copy stays on show.
    if (!loggedUser || !loggedUser->id || loggedUser->id->empty())
        return;
    // Drops the listener of an earlier call, so that a repeated SetUserDetails doesn't leave the
    // old node reporting as well.
    listener_.remove();
    mReference = reference.child("users").child(*loggedUser->id);
    // The node can only be read signed in.
    QPointer<HeaderPanelUserProfile> self(this);
    AuthSession::Instance()->EnsureSignedIn(
        SaveLoadData::UNIQUE_ID, [self](const AuthSession::Result& result) {
            if (!self || !self->mReference.valid())
                return;
            // A failed sign-in is only logged. The listener is still added, and a refusal reaches
            // its error callback.
            if (!result.ok)
                qCWarning(lcHeader) << "not signed in; the balances shown are the device's copy";
            self->listener_ = self->mReference.addValueListener(
                [self](const rtdb::DataSnapshot& snapshot) {
                    if (self)
                        self->HandleValueChanged(snapshot);
                },
                [](const rtdb::DatabaseError& error) {
                    qCWarning(lcHeader).noquote()
                        << "the account listener was refused:" << QString::fromStdString(error.message);
                });
            emit self->changed();
        });
}

void HeaderPanelUserProfile::HandleValueChanged(const rtdb::DataSnapshot& snapshot) {
    // A missing node leaves the last known user on show and in the store.
    if (!snapshot.exists())
        return;
    loggedUser = online::parseRecord<online::User>(snapshot.rawJsonValue());
    // Cleared before saving, so the phone details from the server don't reach the device's copy.
    loggedUser->phoneDetails.reset();
    SaveLoadData::SetModel(SHA_PREF::USER_MODEL, *loggedUser);
    UpdateUserDetails();
}

void HeaderPanelUserProfile::UpdateUserDetails() {
    if (!loggedUser)
        return;
    profileImage_ = ProfileImage(*loggedUser);
    cashText_ = CashText(loggedUser->cash);
    coinsText_ = CoinsText(loggedUser->coins);
    userName_ = QString::fromStdString(loggedUser->name.value_or(std::string()));
    emit changed();
}

// The limit itself already gets the capped text, as the comparison is strict; CoinsText works the
// same way.
QString HeaderPanelUserProfile::CashText(std::int64_t cash) {
    return cash < kCashShown ? QString::number(cash) : QStringLiteral("99999+");
}

QString HeaderPanelUserProfile::CoinsText(std::int64_t coins) {
    return coins < kCoinsShown ? QString::number(coins) : QStringLiteral("99999999+");
}

// The account's own picture is used only for a Facebook login that has one; otherwise the chosen
// avatar is shown.
QString HeaderPanelUserProfile::ProfileImage(const online::User& user) {
    if (user.loginType != online::L_FACEBOOK || !user.profileImage || user.profileImage->empty())
        return AVATAR_ASSETS::GetMyAvatar(user.avaterId).toString();
    return QString::fromStdString(*user.profileImage);
}

}  // namespace tavu::accounts
