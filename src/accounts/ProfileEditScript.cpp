/*
 * Lets the player change name and avatar. Show fills the panel from the device copy of the
 * account, SetUsername and the avatar list change the draft, and UpdateUserProfile checks it and
 * writes it to the database. The list's entries act on the one Avatar object that the panel also
 * reads, and its changed signal is passed on as the panel's own. The device copy is not written
 * here; onProfileUpdated and profileSaved report the outcome.
 */
#include "accounts/ProfileEditScript.h"

#include "accounts/AuthSession.h"
#include "accounts/PlayerName.h"
#include "accounts/SSTools.h"
#include "match/session/GameSession.h"
#include "online/DatabaseService.h"
#include "shell/catalogue/CosmeticAssets.h"
#include "shell/store/SHA_PREF.h"
#include "shell/store/SaveLoadData.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcProfile, "tavu.accounts.profile")

namespace tavu::accounts {

// --- Avatar ---

void Avatar::setBuiltIn(int id, QUrl image) {
    // Clearing the address drops the social picture, so a built-in avatar never stands beside one.
    id_ = id;
    profileImage_ = std::move(image);
    profileAddress_.clear();
    emit changed();
}

// Changes the id alone; the image and the social address stay as they were.
void Avatar::setId(int id) {
    id_ = id;
    emit changed();
}

void Avatar::setSocialPicture(QString address) {
    profileAddress_ = std::move(address);
    emit changed();
}

// --- AvatarDetails, AvatarListCreator ---

void AvatarDetails::AvatarClicked() const {
    if (!selectedAvatar)
        return;
    // An entry without an image still selects its id but leaves the shown picture in place.
    if (image.isEmpty())
        selectedAvatar->setId(id);
    else
        selectedAvatar->setBuiltIn(id, image);
}

AvatarListCreator::AvatarListCreator(Avatar* selectedAvatar) {
    for (const auto& [id, image] : AVATAR_ASSETS::avatars()) {
        itemIds.push_back(id);
        itemImages.push_back(image);
        items.push_back(AvatarDetails{selectedAvatar, id, image});
    }
    if (itemImages.empty())
        return;
    // With a stored account SetUI sets the avatar, so the first entry is preselected only on a
    // device without one.
    if (selectedAvatar && !SaveLoadData::HasKeyExits(SHA_PREF::USER_MODEL))
        selectedAvatar->setBuiltIn(itemIds.front(), itemImages.front());
}

QVariantList AvatarListCreator::model() const {
    QVariantList list;
    for (const auto& item : items)
        list.append(QVariantMap{{QStringLiteral("id"), item.id}, {QStringLiteral("image"), item.image.toString()}});
    return list;
}

// An id that is not in the list changes nothing.
void AvatarListCreator::AvatarClicked(int id) const {
    for (const auto& item : items)
        if (item.id == id)
            return item.AvatarClicked();
}

// --- ProfileEditScript ---

ProfileEditScript::ProfileEditScript(QObject* parent)
    : QObject(parent), avatar(new Avatar(this)), list_(avatar) {
    reference = online::DatabaseService::Instance()->root();
    // Connected after list_ is built, so a preselection made by its constructor is not passed on
    // as a change.
    connect(avatar, &Avatar::changed, this, &ProfileEditScript::changed);
}

ProfileEditScript::~ProfileEditScript() = default;

void ProfileEditScript::Show() {
    shown_ = true;
    SetUI();
    emit changed();
}

void ProfileEditScript::SetUI() {
    user = SaveLoadData::GetModel<online::User>(SHA_PREF::USER_MODEL);
    // Without a stored account the draft stays as it was, and UpdateUserProfile returns early for
    // want of an id.
    if (!user)
        return;
    username = user->name.value_or(std::string());
    usernameText_ = QString::fromStdString(username);
    if (user->loginType == online::L_FACEBOOK && user->profileImage && !user->profileImage->empty()) {
        qCInfo(lcProfile) << "Loaded Profile edit image";
        avatar->setId(-1);  // the picture stays until an avatar is chosen
        avatar->setSocialPicture(QString::fromStdString(*user->profileImage));
    } else {
        if (user->loginType == online::L_FACEBOOK)
            qCInfo(lcProfile) << "Loaded Profile edit image avatar";
        avatar->setBuiltIn(user->avaterId, AVATAR_ASSETS::GetMyAvatar(user->avaterId));
    }
    emit changed();
}

void ProfileEditScript::SetUsername(const QString& name) {
    const QString trimmed = name.trimmed();
    // The condition groups as (trimmed.isEmpty() && user): a blank field with the stored name
    // "Ann" gives "Ann" again, and without an account it gives an empty name.
    username = trimmed.isEmpty() && user ? user->name.value_or(std::string()) : trimmed.toStdString();
    usernameText_ = name;
    emit changed();
}

// The id is needed to build the paths, and saving_ keeps a second tap from sending another write
// while one is under way.
void ProfileEditScript::UpdateUserProfile() {
    if (!user || !user->id || user->id->empty() || saving_)
        return;
    const QString name = QString::fromStdString(username);
    // A name kept as it is passes even when older rules allowed it.
    if (username != user->name.value_or(std::string())) {
        if (auto refusal = PlayerName::Refusal(name)) {
            SSTools::ShowMessage(PlayerName::RefusalText(*refusal), SSTools::Position::bottom,
                                 SSTools::Time::twoSecond);
            return;
        }
    }
    const std::string base = "users/" + *user->id + "/";
    const int avatarId = avatar->id();
    std::map<std::string, nlohmann::json> values{{base + "name", username}, {base + "avaterId", avatarId}};
    // With -1 the social picture is kept, so profileImage is left out of the write. Choosing
    // avatar 103 writes avaterId 103 and an empty profileImage, and SetUI then takes its built-in
    // branch once the device copy holds these values.
    if (avatarId != -1)
        values.emplace(base + "profileImage", std::string());
    saving_ = true;
    emit changed();
    QPointer<ProfileEditScript> self(this);
    AuthSession::Instance()->EnsureSignedIn(SaveLoadData::UNIQUE_ID, [self, values, name,
                                                                      avatarId](const AuthSession::Result&) {
        if (!self)
            return;
        self->reference.updateChildren(values, [self, name, avatarId](const rtdb::DatabaseError* error) {
            if (!self)
                return;
            // Reset before Close, whose changed() then announces both the end of the save and the
            // hidden panel. The panel closes after a failure too.
            self->saving_ = false;
            self->Close();
            if (error) {
                qCWarning(lcProfile).noquote() << "Profile update failed" << QString::fromStdString(error->message);
                SSTools::ShowMessage(match::Localised("PROFILE_NOT_SAVED", QStringLiteral("Your profile could not be saved")),
                                     SSTools::Position::bottom, SSTools::Time::twoSecond);
                emit self->profileSaved(false);
                return;
            }
            qCInfo(lcProfile) << "Profile updated";
            if (self->onProfileUpdated)
                self->onProfileUpdated(name, avatarId);
            emit self->profileSaved(true);
        });
    });
}

void ProfileEditScript::CloseProfilePanel() {
    Close();
}

void ProfileEditScript::Close() {
    shown_ = false;
    emit changed();
}

}  // namespace tavu::accounts
