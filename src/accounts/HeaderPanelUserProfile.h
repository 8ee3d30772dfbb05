#pragma once

#include "engine/Component.h"
#include "online/records/Records.h"
#include "platform/rtdb/Database.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>

namespace tavu::accounts {

// The dashboard's header: the player's picture and balances. While it lives
// it listens on the account's node and keeps the device copy (USER_MODEL)
// equal to it, so every balance change (also this device's own) shows here.
class HeaderPanelUserProfile : public engine::Component {
    Q_OBJECT
    Q_PROPERTY(QString coinsText READ coinsText NOTIFY changed)
    Q_PROPERTY(QString cashText READ cashText NOTIFY changed)
    Q_PROPERTY(QString profileImage READ profileImage NOTIFY changed)
    Q_PROPERTY(QString userName READ userName NOTIFY changed)
    Q_PROPERTY(bool listening READ listening NOTIFY changed)
public:
    // Balances at these values and above are shown capped.
    static constexpr std::int64_t kCashShown = 100000;
    static constexpr std::int64_t kCoinsShown = 100000000;

    explicit HeaderPanelUserProfile(QObject* parent = nullptr);
    ~HeaderPanelUserProfile() override;

    rtdb::DatabaseReference reference;
    rtdb::DatabaseReference mReference;  // the account's node while listening
    std::optional<online::User> loggedUser;

    void start() override;
    // Takes the device copy and, when there is one, shows it and listens.
    void SetUserDetails();
    void IsUserDataChanged();
    void HandleValueChanged(const rtdb::DataSnapshot& snapshot);
    void UpdateUserDetails();

    // "12345", or "99999+" from 100000 on.
    static QString CashText(std::int64_t cash);
    // "12345", or "99999999+" from 100000000 on.
    static QString CoinsText(std::int64_t coins);
    // The picture of an account: its social picture for a social account
    // that has one, else its built-in avatar.
    static QString ProfileImage(const online::User& user);

    QString coinsText() const { return coinsText_; }
    QString cashText() const { return cashText_; }
    QString profileImage() const { return profileImage_; }
    QString userName() const { return userName_; }
    bool listening() const { return listener_.active(); }

signals:
    void changed();

private:
    rtdb::ListenerHandle listener_;
    QString coinsText_, cashText_, profileImage_, userName_;
};

}  // namespace tavu::accounts
