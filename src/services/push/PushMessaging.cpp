/*
 * Obtains a push token for this device and listens for the messages of the signed-in user. The
 * task begun by start() repeats every five seconds: it registers while no token is stored, and
 * opens a listener when the user has changed or the present one is inactive. Failures are
 * therefore only logged, and the next round tries again. Database callbacks hold a QPointer,
 * because they may run after this object is gone.
 */
#include "services/push/PushMessaging.h"

#include "shell/store/SHA_PREF.h"
#include "shell/store/SaveLoadData.h"

#include "engine/Task.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcPush, "tavu.push")

namespace tavu {

namespace {
constexpr double kRetrySeconds = 5.0;
}

PushMessaging::PushMessaging(std::function<rtdb::DatabaseReference()> root, std::function<std::string()> uid,
                             QObject* parent)
    : AppService(parent), root_(std::move(root)), uid_(std::move(uid)) {}

PushMessaging::~PushMessaging() {
    listener_.remove();
}

// Once someone is signed in: a token for the device, and his messages.
void PushMessaging::start() {
    if (isDuplicate())
        return;
    // The object is a parameter, not a capture, so that it lives in the coroutine's frame after
    // the lambda itself has ended.
    auto follow = [](PushMessaging* self) -> engine::Task {
        for (;;) {
            co_await engine::WaitUntil{[self] { return !self->uid_().empty(); }};
            if (SaveLoadData::GetString(SHA_PREF::FCM_TOKEN).empty())
                self->RegisterDevice();
            const std::string uid = self->uid_();
            // Both tests are needed: the first catches a change of user, the second a listener
            // that was dropped after an error.
            if (uid != self->listening_ || !self->listener_.active())
                self->Listen(uid);
            co_await engine::WaitRealSeconds{kRetrySeconds};
        }
    };
    startTask(follow(this));
}

void PushMessaging::RegisterDevice() {
    // push() makes a new child whose key becomes the token, but it is stored only after the write
    // has succeeded.
    const rtdb::DatabaseReference device = root_().child(kDevicesNode).push();
    QPointer<PushMessaging> self(this);
    device.setValue({{"deviceId", SaveLoadData::UNIQUE_ID}, {"time", QDateTime::currentSecsSinceEpoch()}},
                    [self, token = device.key()](const rtdb::DatabaseError* error) {
                        if (error) {
                            qCInfo(lcPush).noquote() << "no push token yet:" << QString::fromStdString(error->message);
                            return;
                        }
                        // Saving the token does not need the object, so it happens even if that
                        // has been destroyed; only the signal depends on it.
                        OnTokenReceived(QLatin1String(kSender), QString::fromStdString(token));
                        if (self)
                            emit self->tokenReceived(QString::fromStdString(token));
                    });
}

void PushMessaging::Listen(const std::string& uid) {
    // Ends the previous subscription first, so that messages for the former user no longer arrive.
    listener_.remove();
    listening_ = uid;
    rtdb::ChildListener events;
    QPointer<PushMessaging> self(this);
    events.added = [self](const rtdb::DataSnapshot& child, const std::string&) {
        const std::string last = SaveLoadData::GetString(LAST_PUSH_KEY);
        // Keys are compared as text, which relies on later messages having greater keys. With no
        // saved key, every child reported is delivered.
        if (!last.empty() && child.key() <= last)
            return;  // delivered in an earlier run
        // Saved before delivery, so a message is not repeated after a restart even if its handling
        // was interrupted.
        SaveLoadData::SetString(LAST_PUSH_KEY, child.key());
        const nlohmann::json message = child.value();
        // A message that is no object, or whose "from" is absent or not a string, is attributed to
        // kSender.
        const auto from = message.is_object() ? message.find("from") : message.end();
        const QString sender = from != message.end() && from->is_string()
                                   ? QString::fromStdString(from->get<std::string>())
                                   : QLatin1String(kSender);
        OnMessageReceived(sender, message);
        if (self)
            emit self->messageReceived(sender);
    };
    listener_ = root_().child(std::string(kMessagesNode) + "/" + uid).addChildListener(
        events, [self](const rtdb::DatabaseError& error) {
            qCInfo(lcPush).noquote() << "push messages refused:" << QString::fromStdString(error.message);
            // Leaves the listener inactive, which the loop in start() takes as its cue to call
            // Listen again.
            if (self)
                self->listener_.remove();  // tried again shortly
        });
}

void PushMessaging::OnTokenReceived(const QString&, const QString& token) {
    SaveLoadData::SetString(SHA_PREF::FCM_TOKEN, token.toStdString());
}

void PushMessaging::OnMessageReceived(const QString& sender, const nlohmann::json&) {
    qCInfo(lcPush).noquote() << "TAVU_LOG_Received a new message from: " + sender;
}

}  // namespace tavu
