/*
 * Logs a player in as a guest or through the social network and leaves the account's record on the
 * device. The guest path looks for an account under the device id and, when none is found, takes a
 * name and an avatar and saves a new record. The social path goes from the dialog through the
 * profile request and the game server's sign-in to finding or creating the account under the id
 * that sign-in gave. Both end in LoginSucceeded or LoginFailed, which set the page's flags. The
 * steps are asynchronous, so callbacks that use the page hold a QPointer and stop when it is gone.
 */
#include "accounts/LoginManager.h"

#include "accounts/AuthSession.h"
#include "accounts/PlayerName.h"
#include "accounts/SSTools.h"
#include "accounts/SocialLogin.h"
#include "engine/ScreenManager.h"
#include "online/DatabaseService.h"
#include "shell/catalogue/CosmeticAssets.h"
#include "shell/startup/SCENE_CONSTANTS.h"
#include "shell/store/SHA_PREF.h"
#include "shell/store/SaveLoadData.h"
#include "shell/time/WorldTimeAPI.h"
#include "match/session/GameSession.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QPointer>
#include <QSysInfo>

Q_LOGGING_CATEGORY(lcLogin, "tavu.accounts.login")

namespace tavu::accounts {

namespace {

// Starting balances: a social account begins with 1500 coins more than a guest's, while kStartCash
// goes to both through baseUser.
constexpr int kGuestCoins = 1000;
constexpr int kSocialCoins = 2500;
constexpr int kStartCash = 10;
// A guest who picks no other avatar is saved with this one.
constexpr int kFirstAvatar = 101;

online::PhoneDetails phoneDetails() {
    online::PhoneDetails details;
    details.deviceId = SaveLoadData::UNIQUE_ID;
    // Architecture and product type joined by a space, for example "arm64 android".
    details.deviceModel =
        QSysInfo::currentCpuArchitecture().toStdString() + " " + QSysInfo::productType().toStdString();
    details.deviceName = QSysInfo::machineHostName().toStdString();
    details.operatingSystem = QSysInfo::prettyProductName().toStdString();
    return details;
}

// Fills what both kinds of account share; avaterId, coins and loginType are left for the callers
// to set. profile.id becomes the key under "users", so it has to be final by now: the device id
// for a guest, the server's uid for a social player.
online::User baseUser(const FBUserDetails& profile, const std::string& timestamp) {
    online::User user;
    user.id = profile.id;
    user.name = profile.name;
    user.gmail = profile.email;
    user.phoneId = SaveLoadData::UNIQUE_ID;
    user.fcmToken = SaveLoadData::GetString(SHA_PREF::FCM_TOKEN);
    user.timestamp = timestamp;
    user.cash = kStartCash;
    user.phoneDetails = phoneDetails();
    return user;
}

bool isBlank(const QString& text) {
    return text.trimmed().isEmpty();
}

}  // namespace

// Whatever email the profile carries is dropped and profileImage is left empty, so a guest's
// picture comes from avatarId alone.
online::User NewGuestUser(const FBUserDetails& profile, int avatarId, const std::string& timestamp) {
    online::User user = baseUser(profile, timestamp);
    user.gmail = std::string();
    user.profileImage = std::string();
    user.avaterId = avatarId;
    user.coins = kGuestCoins;
    user.loginType = online::L_GUEST;
    return user;
}

// An avaterId of -1 means that no built-in avatar is chosen; the profile editor uses the same
// value while the social picture is kept. A profile without a picture gives an empty profileImage.
online::User NewSocialUser(const FBUserDetails& profile, const std::string& timestamp) {
    online::User user = baseUser(profile, timestamp);
    user.profileImage = profile.picture ? profile.picture->data.url : std::string();
    user.avaterId = -1;
    user.coins = kSocialCoins;
    user.loginType = online::L_FACEBOOK;
    return user;
}

// The device clock also serves when there is no WorldTimeAPI instance at all, so callers need no
// failure case.
std::string TrustedTimestamp() {
    if (auto* time = WorldTimeAPI::Instance(); time && time->IsTimeLodaed)
        return time->GetCurrentTimestamp();
    return std::to_string(QDateTime::currentMSecsSinceEpoch());
}

QString LoginFailedText() {
    return match::Localised("SOMETHING_WRONG_TRY_AGAIN", QStringLiteral("Something went wrong, try again!"));
}

// SetInit comes last: with a social session still open it starts the login chain at once, and that
// chain needs reference to be set. The page can therefore begin a login without a tap.
LoginManager::LoginManager(QObject* parent) : Component(parent) {
    reference = online::DatabaseService::Instance()->root();
    reference.keepSynced(true);
    avatarIdValue = kFirstAvatar;  // the list preselects its first avatar
    SetInit();
}

// The default name costs a sign-in and a database read, so it is fetched only while no login is
// recorded on the device.
void LoginManager::start() {
    loginPanel = true;
    guestNamePanel = false;
    emit changed();
    if (!SaveLoadData::GetBoolean(SHA_PREF::IS_USER_LOGGED_IN))
        ReadDefaultGuestName();
}

QVariantList LoginManager::avatars() {
    QVariantList list;
    for (const auto& [id, url] : AVATAR_ASSETS::avatars())
        list.append(QVariantMap{{QStringLiteral("id"), id}, {QStringLiteral("image"), url.toString()}});
    return list;
}

// Example: 24 accounts give 24 + 1001 = 1025, so "TAVU1025". A count gives 1001 at the lowest, so
// "TAVU1000" shows that no count was to be had.
std::string LoginManager::DefaultGuestName(std::optional<std::size_t> accounts) {
    return "TAVU" + std::to_string(accounts ? *accounts + 1001 : 1000);
}

// Signs in, counts the accounts, then sets the name. The sign-in's result is not looked at: the
// read is tried either way, and a failed one leaves the count empty.
void LoginManager::ReadDefaultGuestName() {
    QPointer<LoginManager> self(this);
    // Counting needs a signed-in reader; only the keys are fetched.
    AuthSession::Instance()->EnsureSignedIn(SaveLoadData::UNIQUE_ID, [self](const AuthSession::Result&) {
        if (!self)
            return;
        self->reference.child("users").shallow().get(
            [self](const rtdb::DatabaseError* error, const rtdb::DataSnapshot& users) {
                if (!self)
                    return;
                std::optional<std::size_t> count;
                if (!error && users.exists())
                    count = users.childrenCount();
                // Both names get the default: guestUsername is what GuestLogin saves when nothing
                // is typed, guestUsernameUnique is what SetGuestName goes back to when the field
                // is blank.
                self->guestUsernameUnique = self->guestUsername = DefaultGuestName(count);
                qCInfo(lcLogin).noquote() << "Count : " << QString::fromStdString(self->guestUsernameUnique);
                self->usernameText = QString::fromStdString(self->guestUsernameUnique).toUpper();
                emit self->changed();
            });
    });
}

// usernameText keeps the text just as typed, while guestUsername holds the name to be saved. "
// Ann " is saved as "Ann", and a field of nothing but spaces brings back the default name.
void LoginManager::SetGuestName(const QString& name) {
    usernameText = name;
    guestUsername = isBlank(name) ? guestUsernameUnique : name.trimmed().toStdString();
    emit changed();
}

void LoginManager::SelectAvatar(int id) {
    avatarIdValue = id;
    emit changed();
}

// --- social login ---

void LoginManager::SetInit() {
    auto* sdk = SocialLogin::Instance();
    qCInfo(lcLogin) << (sdk->IsLoggedIn() ? "Facebook is Login!" : "Facebook is not Logged in!");
    DealWithFbMenus(sdk->IsLoggedIn());
}

// The button is off while the dialog is open, so it cannot start a second request. A closed dialog
// turns it on again here, an error does so through LoginFailed.
void LoginManager::FBLogin() {
    qCInfo(lcLogin) << "FBLogin";
    facebookBtn = false;
    emit changed();
    QPointer<LoginManager> self(this);
    SocialLogin::Instance()->LogInWithReadPermissions(
        SocialPermissions(), [self](const SocialLogin::LoginResult& result) {
            if (!self)
                return;
            // The error is tested before loggedIn, so a failed request shows the toast while a
            // dialog that was merely closed does not.
            if (!result.error.isEmpty()) {
                qCWarning(lcLogin).noquote() << result.error;
                return self->LoginFailed();
            }
            qCInfo(lcLogin) << (result.loggedIn ? "Facebook is Login!" : "Facebook is not Logged in!");
            if (!result.loggedIn) {
                // Closed without logging in: the button is there for another try.
                self->facebookBtn = true;
                emit self->changed();
                return;
            }
            self->DealWithFbMenus(true);
        });
}

// A coroutine: it hands back control at the wait and opens the social login once the three seconds
// have passed.
engine::Task LoginManager::FBLoginLater() {
    co_await engine::WaitSeconds{3.0};
    FBLogin();
}

void LoginManager::FacebookLogin() {
    SetInit();
    startTask(FBLoginLater());
}

// Without a social session there is nothing to do, so SetInit can pass the state as it finds it.
// With one, this starts the chain: profile request, SetUserDetailsCallback, LoginFBUser,
// CheckFBUserAlreadyExits.
void LoginManager::DealWithFbMenus(bool isLoggedIn) {
    if (!isLoggedIn)
        return;
    QPointer<LoginManager> self(this);
    RequestSocialProfile([self](std::optional<FBUserDetails> profile) {
        if (self)
            self->SetUserDetailsCallback(std::move(profile));
    });
}

// An absent profile means that the request or the parsing failed; RequestSocialProfile has logged
// the reason by then.
void LoginManager::SetUserDetailsCallback(std::optional<FBUserDetails> profile) {
    if (!profile)
        return LoginFailed();
    LoginFBUser(*profile);
}

void LoginManager::LoginFBUser(FBUserDetails profile) {
    // The session is tested again because the profile request took time, and SignInSocialProfile
    // reads the access token next.
    if (!SocialLogin::Instance()->IsLoggedIn()) {
        qCInfo(lcLogin) << "Please login to save data.";
        return;
    }
    QPointer<LoginManager> self(this);
    SignInSocialProfile(std::move(profile), [self](std::optional<FBUserDetails> signedIn) {
        if (!self)
            return;
        if (!signedIn)
            return self->LoginFailed();
        self->CheckFBUserAlreadyExits(*signedIn);
    });
}

QStringList LoginManager::SocialPermissions() {
    return {QStringLiteral("public_profile"), QStringLiteral("email")};
}

// Each answer leads to one call of done: with nothing after an error or unreadable JSON, else with
// the profile. Its id is still the social network's, not the account's key.
void LoginManager::RequestSocialProfile(ProfileDone done) {
    SocialLogin::Instance()->API(
        QStringLiteral("/me?fields=id,name,email,picture.height(500).width(500)"),
        [done = std::move(done)](const QString& error, const QByteArray& raw) {
            if (!error.isEmpty()) {
                qCWarning(lcLogin).noquote() << error;
                return done(std::nullopt);
            }
            std::string parseError;
            auto profile = record::fromJsonText<FBUserDetails>(raw.toStdString(), &parseError);
            if (!profile) {
                qCWarning(lcLogin).noquote()
                    << "the profile answer could not be read:" << QString::fromStdString(parseError);
                return done(std::nullopt);
            }
            qCInfo(lcLogin).noquote()
                << "Name :" << QString::fromStdString(profile->name)
                << ", Email :" << QString::fromStdString(profile->email) << ", Image :"
                << QString::fromStdString(profile->picture ? profile->picture->data.url : std::string());
            done(std::move(profile));
        });
}

// The access token is read here, so the social login has to be complete before the call. The
// profile is moved into the callback and changed there, which is why the lambda is mutable.
void LoginManager::SignInSocialProfile(FBUserDetails profile, ProfileDone done) {
    AuthSession::Instance()->SignInSocial(
        SocialLogin::Instance()->AccessToken().toStdString(),
        [profile = std::move(profile), done = std::move(done)](const AuthSession::Result& result) mutable {
            if (!result.ok) {
                qCWarning(lcLogin).noquote() << "SignInWithCredentialAsync encountered an error: "
                                             << QString::fromStdString(result.error);
                return done(std::nullopt);
            }
            qCInfo(lcLogin).noquote()
                << QStringLiteral("User signed in successfully: %1 (%2)")
                       .arg(QString::fromStdString(result.displayName), QString::fromStdString(result.uid));
            // From here on the profile carries the server's uid in place of the social network's
            // id. FindOrCreateSocialUser looks under "users/<id>", so running it before this step
            // would use a different key.
            profile.id = result.uid;
            done(std::move(profile));
        });
}

// The optional has three states, and !isNewUser tests for presence, not for the value. Nothing
// means failure; an existing account arrives as a present false, passes the test and leads to
// FBLoginSuccess(false).
void LoginManager::CheckFBUserAlreadyExits(const FBUserDetails& profile) {
    QPointer<LoginManager> self(this);
    FindOrCreateSocialUser(reference, profile, TrustedTimestamp, [self](std::optional<bool> isNewUser) {
        if (!self)
            return;
        if (!isNewUser)
            return self->LoginFailed();
        self->FBLoginSuccess(*isNewUser);
    });
}

// timestamp is a function so that the time is taken only when an account is made, after the lookup
// has answered. The callback holds copies of root and profile, because the caller's references may
// be gone by then.
void LoginManager::FindOrCreateSocialUser(const rtdb::DatabaseReference& root, const FBUserDetails& profile,
                                          std::function<std::string()> timestamp, SocialUserDone done) {
    root.child("users")
        .child(profile.id)
        .get([root, profile, timestamp = std::move(timestamp), done = std::move(done)](
                 const rtdb::DatabaseError* error, const rtdb::DataSnapshot& snapshot) mutable {
            if (!error && snapshot.exists()) {
                qCInfo(lcLogin) << "FB user exits";
                GetFBUserData(root, profile, std::move(done));
            } else {
                qCInfo(lcLogin) << "FB user not exits";
                SaveFBUserToDatabase(root, profile, timestamp(), std::move(done));
            }
        });
}

// Only the profile's id is used: the name, email and picture of an existing account are not
// refreshed from the social network. An account that is gone by the time of this second read
// counts as a failure.
void LoginManager::GetFBUserData(const rtdb::DatabaseReference& root, const FBUserDetails& profile,
                                 SocialUserDone done) {
    root.child("users")
        .child(profile.id)
        .get([done = std::move(done)](const rtdb::DatabaseError* error, const rtdb::DataSnapshot& snapshot) {
            if (error || !snapshot.exists()) {
                qCWarning(lcLogin) << "Retrieving from users failed";
                return done(std::nullopt);
            }
            qCInfo(lcLogin) << "Retrieved from users";
            KeepUser(online::parseRecord<online::User>(snapshot.rawJsonValue()));
            done(false);
        });
}

// The device copy is made only after the database has stored the record, so a failed save leaves
// USER_MODEL as it was. The callback needs its own copy of user, since it can outlive this method.
void LoginManager::SaveFBUserToDatabase(const rtdb::DatabaseReference& root, const FBUserDetails& profile,
                                        const std::string& timestamp, SocialUserDone done) {
    const online::User user = NewSocialUser(profile, timestamp);
    SaveUser(root, user, [user, done = std::move(done)](bool saved) {
        if (!saved)
            return done(std::nullopt);
        KeepUser(user);
        done(true);
    });
}

// Starts with the whole record in open and moves the private fields over to own. An account "u1"
// gives "users/u1/" with its name, coins and so on, and "users_private/u1/" with gmail, phoneId
// and the other listed fields.
std::map<std::string, nlohmann::json> LoginManager::UserWrites(const online::User& user) {
    nlohmann::json open = online::toDictionary(user);
    nlohmann::json own = nlohmann::json::object();
    for (const char* field : kPrivateUserFields) {
        if (open.contains(field)) {
            own[field] = std::move(open[field]);
            // Moving the value out leaves its key behind with a null, so the key has to be erased
            // too, or it would still be part of the open write.
            open.erase(field);
        }
    }
    const std::string id = user.id.value_or(std::string());
    std::map<std::string, nlohmann::json> writes{{"users/" + id + "/", std::move(open)}};
    // A record with none of the private fields gives a single write.
    if (!own.empty())
        writes.emplace("users_private/" + id + "/", std::move(own));
    return writes;
}

// The error pointer is null when the write went through, so its negation is the success flag for
// done.
void LoginManager::SaveUser(const rtdb::DatabaseReference& root, const online::User& user,
                            std::function<void(bool)> done) {
    root.updateChildren(UserWrites(user),
                        [done = std::move(done)](const rtdb::DatabaseError* error) {
                            if (error)
                                qCWarning(lcLogin).noquote()
                                    << "Adding to users failed" << QString::fromStdString(error->message);
                            else
                                qCInfo(lcLogin) << "Added to users";
                            done(!error);
                        });
}

// user is taken by value, so dropping the phone's details leaves the caller's record alone. Both
// logins call this before LoginSucceeded, so the model is in place when loggedIn is emitted.
void LoginManager::KeepUser(online::User user) {
    user.phoneDetails.reset();
    SaveLoadData::SetModel(SHA_PREF::USER_MODEL, user);
}

void LoginManager::FBLoginSuccess(bool isNewUser) {
    qCInfo(lcLogin) << "Fb login success";
    LoginSucceeded(online::L_FACEBOOK, isNewUser);
}

// --- guest login ---

void LoginManager::ShowGuestNamePanel() {
    // The panel is not opened here: a guest account that already exists logs in without it, and
    // CheckGuestUserAlreadyExits opens it otherwise.
    guestBtn = false;
    emit changed();
    CheckGuestUserAlreadyExits(SaveLoadData::UNIQUE_ID);
}

void LoginManager::CheckGuestUserAlreadyExits(const std::string& deviceId) {
    QPointer<LoginManager> self(this);
    AuthSession::Instance()->EnsureSignedIn(deviceId, [self, deviceId](const AuthSession::Result&) {
        if (!self)
            return;
        self->reference.child("users").child(deviceId).get(
            [self, deviceId](const rtdb::DatabaseError* error, const rtdb::DataSnapshot& snapshot) {
                if (!self)
                    return;
                if (!error && snapshot.exists()) {
                    auto user = online::parseRecord<online::User>(snapshot.rawJsonValue());
                    // The id is optional, so a record without one compares unequal and is not
                    // taken for this guest's account.
                    if (user.id == deviceId) {
                        qCInfo(lcLogin) << "Retrieved from users";
                        KeepUser(std::move(user));
                        self->GuestLoginSuccess(false);
                        return;
                    }
                }
                qCInfo(lcLogin) << "Guest user not exits";
                self->guestNamePanel = true;
                self->loginPanel = false;
                emit self->changed();
            });
    });
}

// Until the default name has arrived, and with nothing typed, both names are empty. Refusal then
// answers NAME_TOO_SHORT, so no account without a name is saved.
void LoginManager::GuestLogin() {
    FBUserDetails profile;
    profile.id = SaveLoadData::UNIQUE_ID;
    profile.name = guestUsername.empty() ? guestUsernameUnique : guestUsername;
    if (auto refusal = PlayerName::Refusal(QString::fromStdString(profile.name))) {
        SSTools::ShowMessage(PlayerName::RefusalText(*refusal), SSTools::Position::bottom,
                             SSTools::Time::twoSecond);
        return;
    }
    SaveGuestUserToDatabase(profile);
}

// The button is off during the save, so a second tap cannot send the record again.
void LoginManager::SaveGuestUserToDatabase(const FBUserDetails& profile) {
    guestLoginBtn = false;
    emit changed();
    const online::User user = NewGuestUser(profile, avatarIdValue, TrustedTimestamp());
    QPointer<LoginManager> self(this);
    SaveUser(reference, user, [self, user](bool saved) {
        if (!self)
            return;
        // No changed() is needed at this point, since LoginFailed and LoginSucceeded both emit it.
        self->guestLoginBtn = true;
        if (!saved)
            return self->LoginFailed();
        KeepUser(user);
        self->GuestLoginSuccess(true);
    });
}

void LoginManager::GuestLoginSuccess(bool isNewUser) {
    qCInfo(lcLogin) << "Guest login success";
    LoginSucceeded(online::L_GUEST, isNewUser);
}

// The common end of both logins. The flag and the login type are stored before loggedIn is
// emitted, so its receivers find them set.
void LoginManager::LoginSucceeded(int loginType, bool isNewUser) {
    SaveLoadData::SetBoolean(SHA_PREF::IS_USER_LOGGED_IN, true);
    SaveLoadData::SetInt(SHA_PREF::USER_LOGIN_TYPE, loginType);
    loginPage = false;
    emit changed();
    if (isNewUser) {
        engine().screens().open(QString::fromLatin1(SCENE_CONSTANTS::TUTORIAL1_SCENE));
        emit loggedIn(true);
        return;
    }
    // Reached only by an existing account, as a new one has returned above. The temporary text
    // lives until the end of the statement, so the view into it holds for the call.
    SaveLoadData::SetLong(SHA_PREF::DAILY_REWARD_LOG, std::string_view(TrustedTimestamp()));
    emit loggedIn(false);
}

// Serves both logins, so it also leads back from the guest name panel to the choice of login. The
// typed name and the chosen avatar are kept for the next try.
void LoginManager::LoginFailed() {
    SSTools::ShowMessage(LoginFailedText(), SSTools::Position::bottom, SSTools::Time::threeSecond);
    qCWarning(lcLogin) << "something wrong, try again later!";
    guestNamePanel = false;
    loginPanel = true;
    // The buttons are usable again for another try.
    guestBtn = facebookBtn = guestLoginBtn = true;
    emit changed();
}

}  // namespace tavu::accounts
