#pragma once

// Push messages through tavu-db. A device registers under "pushDevices" and
// the registration's key is its push token; operators write messages to
// "push/<userId>" (only the admin may write there, only the owner read), and
// each new one reaches OnMessageReceived while the game runs.

#include "engine/AppService.h"
#include "platform/rtdb/Database.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <functional>
#include <string>

namespace tavu {

class PushMessaging final : public engine::AppService<PushMessaging> {
    Q_OBJECT
public:
    static constexpr const char* kDevicesNode = "pushDevices";
    static constexpr const char* kMessagesNode = "push";
    static constexpr const char* kSender = "tavu-db";
    // The newest message key seen, so a restart does not deliver old ones again.
    static constexpr const char* LAST_PUSH_KEY = "lastPushKey";

    // `root` is the database of the run; `signedInUid` names who is signed in
    // ("" when nobody is).
    PushMessaging(std::function<rtdb::DatabaseReference()> root, std::function<std::string()> signedInUid,
                  QObject* parent = nullptr);
    ~PushMessaging() override;

    void start() override;

    // The push-messaging service's events.
    static void OnTokenReceived(const QString& sender, const QString& token);
    static void OnMessageReceived(const QString& sender, const nlohmann::json& message);

signals:
    void tokenReceived(const QString& token);
    void messageReceived(const QString& sender);

private:
    void RegisterDevice();
    void Listen(const std::string& uid);

    std::function<rtdb::DatabaseReference()> root_;
    std::function<std::string()> uid_;
    rtdb::ListenerHandle listener_;
    std::string listening_;
};

}  // namespace tavu
