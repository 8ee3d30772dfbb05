#pragma once

#include "online/records/Records.h"
#include "platform/rtdb/Database.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavu::accounts {

// The selected-avatar holder of a picker: the chosen built-in avatar's id
// (-1 until one is chosen) and the picture shown for it, which may also be a
// social picture (`profileAddress`).
class Avatar : public QObject {
    Q_OBJECT
    Q_PROPERTY(int id READ id NOTIFY changed)
    Q_PROPERTY(QString profileImage READ profileImage NOTIFY changed)
    Q_PROPERTY(QString profileAddress READ profileAddress NOTIFY changed)
public:
    using QObject::QObject;
    int id() const { return id_; }
    QString profileImage() const { return profileImage_.toString(); }
    QString profileAddress() const { return profileAddress_; }

    void setBuiltIn(int id, QUrl image);
    void setId(int id);
    void setSocialPicture(QString address);

signals:
    void changed();

private:
    int id_ = -1;
    QUrl profileImage_;
    QString profileAddress_;
};

// One avatar of a picker: a tap makes it the holder's choice.
struct AvatarDetails {
    Avatar* selectedAvatar = nullptr;
    int id = -1;
    QUrl image;
    void AvatarClicked() const;
};

// Builds a picker of the built-in avatars for a holder; with no account on
// the device yet, the first avatar is preselected.
class AvatarListCreator {
public:
    explicit AvatarListCreator(Avatar* selectedAvatar);
    std::vector<int> itemIds;
    std::vector<QUrl> itemImages;
    std::vector<AvatarDetails> items;

    // The picker's items for QML: {id, image}.
    QVariantList model() const;
    // The item with `id` was tapped; nothing for an unknown id.
    void AvatarClicked(int id) const;
};

// The profile panel of the settings screen: the player's name and avatar,
// saved to his account on continue.
class ProfileEditScript : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool profileEditPanel READ profileEditPanel NOTIFY changed)
    Q_PROPERTY(QString usernameText READ usernameText NOTIFY changed)
    Q_PROPERTY(QObject* avatar READ avatarObject CONSTANT)
    Q_PROPERTY(QVariantList avatars READ avatars CONSTANT)
    Q_PROPERTY(bool continueButton READ continueButton NOTIFY changed)
public:
    explicit ProfileEditScript(QObject* parent = nullptr);
    ~ProfileEditScript() override;

    rtdb::DatabaseReference reference;
    Avatar* avatar;
    std::string username;
    std::optional<online::User> user;
    // The settings screen's name and picture, refreshed after a saved change.
    std::function<void(const QString& name, int avatarId)> onProfileUpdated;

    Q_INVOKABLE void Show();
    Q_INVOKABLE void SetUsername(const QString& name);
    Q_INVOKABLE void UpdateUserProfile();
    Q_INVOKABLE void CloseProfilePanel();
    Q_INVOKABLE void AvatarClicked(int id) { list_.AvatarClicked(id); }
    void SetUI();

    bool profileEditPanel() const { return shown_; }
    QString usernameText() const { return usernameText_; }
    bool continueButton() const { return !saving_; }
    QObject* avatarObject() const { return avatar; }
    QVariantList avatars() const { return list_.model(); }

signals:
    void changed();
    // The save finished: stored or refused.
    void profileSaved(bool ok);

private:
    void Close();

    AvatarListCreator list_;
    QString usernameText_;
    bool shown_ = false;
    bool saving_ = false;
};

}  // namespace tavu::accounts
