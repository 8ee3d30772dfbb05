#pragma once

#include "engine/Component.h"
#include "online/records/Records.h"
#include "platform/rtdb/Database.h"

#include <QObject>
#include <QString>
#include <QVariantList>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace tavu::accounts {

// The social network's profile answer.
struct PictureDetails {
    std::int32_t height = 0;
    bool is_silhouette = false;
    std::string url;
    std::int32_t width = 0;
};
TAVU_RECORD(PictureDetails, height, is_silhouette, url, width)

struct Picture {
    PictureDetails data;
};
TAVU_RECORD(Picture, data)

struct FBUserDetails {
    std::string id;
    std::string name;
    std::string email;
    std::optional<Picture> picture;
};
TAVU_RECORD(FBUserDetails, id, name, email, picture)

// The account records a login makes.
online::User NewGuestUser(const FBUserDetails& profile, int avatarId, const std::string& timestamp);
online::User NewSocialUser(const FBUserDetails& profile, const std::string& timestamp);
// Trusted time in milliseconds as decimal text (the device clock until the
// trusted time is loaded).
std::string TrustedTimestamp();
// The login failure toast's text.
QString LoginFailedText();

// The login page of the dashboard: the guest and the social login, the guest
// name panel, and the account's creation or retrieval. Shown until a login
// succeeds; the local flag IS_USER_LOGGED_IN then skips it on later starts.
class LoginManager : public engine::Component {
    Q_OBJECT
    Q_PROPERTY(bool loginPage MEMBER loginPage NOTIFY changed)
    Q_PROPERTY(bool loginPanel MEMBER loginPanel NOTIFY changed)
    Q_PROPERTY(bool guestNamePanel MEMBER guestNamePanel NOTIFY changed)
    Q_PROPERTY(bool facebookBtn MEMBER facebookBtn NOTIFY changed)
    Q_PROPERTY(bool guestBtn MEMBER guestBtn NOTIFY changed)
    Q_PROPERTY(bool guestLoginBtn MEMBER guestLoginBtn NOTIFY changed)
    Q_PROPERTY(QString usernameText MEMBER usernameText NOTIFY changed)
    Q_PROPERTY(int avatar READ avatarId NOTIFY changed)
    Q_PROPERTY(QVariantList avatars READ avatars CONSTANT)
    Q_PROPERTY(QString guestUsernameUnique READ guestUsernameUniqueText NOTIFY changed)
public:
    explicit LoginManager(QObject* parent = nullptr);

    rtdb::DatabaseReference reference;
    bool loginPage = true;
    bool loginPanel = true;
    bool guestNamePanel = false;
    bool facebookBtn = true;  // interactable
    bool guestBtn = true;
    bool guestLoginBtn = true;
    int avatarIdValue = -1;  // the guest name panel's chosen avatar
    QString usernameText;
    std::string guestUsernameUnique;
    std::string guestUsername;

    void start() override;

    Q_INVOKABLE void SetGuestName(const QString& name);
    Q_INVOKABLE void SelectAvatar(int id);
    Q_INVOKABLE void FBLogin();
    Q_INVOKABLE void FacebookLogin();
    Q_INVOKABLE void ShowGuestNamePanel();
    Q_INVOKABLE void GuestLogin();

    void SetInit();
    void DealWithFbMenus(bool isLoggedIn);
    void SetUserDetailsCallback(std::optional<FBUserDetails> profile);
    void LoginFBUser(FBUserDetails profile);
    void CheckFBUserAlreadyExits(const FBUserDetails& profile);
    void FBLoginSuccess(bool isNewUser);
    void CheckGuestUserAlreadyExits(const std::string& deviceId);
    void SaveGuestUserToDatabase(const FBUserDetails& profile);
    void GuestLoginSuccess(bool isNewUser);
    void LoginFailed();

    int avatarId() const { return avatarIdValue; }
    static QVariantList avatars();
    QString guestUsernameUniqueText() const { return QString::fromStdString(guestUsernameUnique); }

    // The fields of an account only its owner reads: they are kept apart,
    // under "users_private/<id>", since every signed-in player reads "users".
    static constexpr const char* kPrivateUserFields[] = {"gmail", "phoneId", "fcmToken", "phoneDetails"};
    // The writes of an account record: its open fields at "users/<id>/",
    // its private ones at "users_private/<id>/".
    static std::map<std::string, nlohmann::json> UserWrites(const online::User& user);
    // Writes the account record with one multi-path update; `done` gets
    // whether it was stored.
    static void SaveUser(const rtdb::DatabaseReference& root, const online::User& user,
                         std::function<void(bool)> done);
    // Keeps the account as this device's copy (USER_MODEL), without the
    // phone's details.
    static void KeepUser(online::User user);

    // The social login's steps shared by the login page and the settings
    // screen. The permissions the login dialog asks for; the profile of the
    // player logged in at the social network (nothing when it could not be
    // had or read); the game server's sign-in with the social session, which
    // gives the profile the account's id (nothing when it was refused).
    static QStringList SocialPermissions();
    using ProfileDone = std::function<void(std::optional<FBUserDetails> profile)>;
    static void RequestSocialProfile(ProfileDone done);
    static void SignInSocialProfile(FBUserDetails profile, ProfileDone done);

    // The account of a social player signed in as `profile.id`, shared by
    // the login page and the settings screen: an existing account is read
    // (GetFBUserData), a missing one is made from the profile with
    // `timestamp()` and saved (SaveFBUserToDatabase); either is kept as the
    // device's copy. `done` gets whether the account is new, or nothing when
    // it could not be read or saved.
    using SocialUserDone = std::function<void(std::optional<bool> isNewUser)>;
    static void FindOrCreateSocialUser(const rtdb::DatabaseReference& root, const FBUserDetails& profile,
                                       std::function<std::string()> timestamp, SocialUserDone done);
    static void GetFBUserData(const rtdb::DatabaseReference& root, const FBUserDetails& profile,
                              SocialUserDone done);
    static void SaveFBUserToDatabase(const rtdb::DatabaseReference& root, const FBUserDetails& profile,
                                     const std::string& timestamp, SocialUserDone done);
    // "TAVU" + (accounts + 1001), or "TAVU1000" when there is none.
    static std::string DefaultGuestName(std::optional<std::size_t> accounts);

signals:
    void changed();
    // A login succeeded; a new account goes to the tutorial.
    void loggedIn(bool isNewUser);

private:
    void ReadDefaultGuestName();
    void LoginSucceeded(int loginType, bool isNewUser);
    engine::Task FBLoginLater();
};

}  // namespace tavu::accounts
