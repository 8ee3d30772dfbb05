/*
 * Collects analytics events in memory and appends them to the signed-in player's database node in
 * batches. Configure must supply the database and uid sources before anything can be sent.
 * AnalyticsInit then waits for a sign-in and writes one probe record; only if that write succeeds
 * does it switch collection on and hand over a pending crash report. From there LogEvent fills the
 * queue, and Flush empties it when a batch is full, on a timer and on destruction.
 */
#include "services/analytics/Analytics.h"

#include "services/analytics/CrashReports.h"

#include "online/records/Records.h"
#include "shell/store/SHA_PREF.h"
#include "shell/store/SaveLoadData.h"

#include "engine/Task.h"

#include <QDateTime>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAnalytics, "tavu.analytics")

namespace tavu {

namespace {

struct State {
    std::function<rtdb::DatabaseReference()> root;
    std::function<std::string()> uid;
    bool collecting = false;
    std::string crashUserId;
    std::vector<nlohmann::json> waiting;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

void Analytics::Configure(std::function<rtdb::DatabaseReference()> root, std::function<std::string()> uid) {
    state().root = std::move(root);
    state().uid = std::move(uid);
}

rtdb::DatabaseReference Analytics::Root() {
    return state().root ? state().root() : rtdb::DatabaseReference();
}

std::string Analytics::SignedInUid() {
    return state().uid ? state().uid() : std::string();
}

// Switching off also discards the queue, so events collected earlier are not sent by a later
// Flush.
void Analytics::SetAnalyticsCollectionEnabled(bool enabled) {
    state().collecting = enabled;
    if (!enabled)
        state().waiting.clear();
}

bool Analytics::AnalyticsCollectionEnabled() {
    return state().collecting;
}

void Analytics::SetCrashReportUserId(const std::string& userId) {
    state().crashUserId = userId;
}

const std::string& Analytics::CrashReportUserId() {
    return state().crashUserId;
}

// The time is taken when the event is logged, not when it is sent. The 20th waiting event triggers
// a flush; if that cannot send yet, the queue is kept and the next event tries again.
void Analytics::LogEvent(const std::string& name, nlohmann::json parameters) {
    if (!state().collecting)
        return;
    state().waiting.push_back(
        {{"name", name}, {"time", QDateTime::currentMSecsSinceEpoch()}, {"params", std::move(parameters)}});
    if (state().waiting.size() >= kBatchSize)
        Flush();
}

std::size_t Analytics::Waiting() {
    return state().waiting.size();
}

// With an empty queue `done` gets true, as nothing is left to send. Without a uid or a valid root
// it gets false and the events stay queued for a later call.
void Analytics::Flush(std::function<void(bool)> done) {
    const std::string uid = SignedInUid();
    const rtdb::DatabaseReference root = Root();
    if (state().waiting.empty() || uid.empty() || !root.valid()) {
        if (done)
            done(state().waiting.empty());
        return;
    }
    const rtdb::DatabaseReference events = root.child(std::string(kAnalyticsNode) + "/" + uid);
    std::map<std::string, nlohmann::json> batch;
    // Each push() supplies a new child key, so the whole batch goes out as one update that adds
    // records beside the existing ones.
    for (auto& event : state().waiting)
        batch.emplace(events.push().key(), std::move(event));
    // The queue is emptied before the reply arrives, so events logged meanwhile start a new batch.
    // A failed update does not put its events back.
    state().waiting.clear();
    events.updateChildren(batch, [done, count = batch.size()](const rtdb::DatabaseError* error) {
        if (error)
            qCInfo(lcAnalytics).noquote() << count << "events lost:" << QString::fromStdString(error->message);
        if (done)
            done(!error);
    });
}

AnalyticsInit::AnalyticsInit(QString profileFolder, QString version, QObject* parent)
    : Component(parent), profileFolder_(std::move(profileFolder)), version_(std::move(version)) {}

AnalyticsInit::~AnalyticsInit() {
    Analytics::Flush();
}

// The platform's check: may this player append to his analytics node?
void AnalyticsInit::start() {
    // `self` is a parameter, not a capture: a coroutine copies its parameters into its own frame,
    // while captures would vanish with this local lambda when start() returns.
    auto check = [](AnalyticsInit* self) -> engine::Task {
        co_await engine::WaitUntil{[] { return !Analytics::SignedInUid().empty(); }};
        const std::string uid = Analytics::SignedInUid();
        const rtdb::DatabaseReference root = Analytics::Root();
        if (!root.valid()) {
            qCWarning(lcAnalytics) << "Analytics dependency status: no database";
            emit self->checked(QStringLiteral("no database"));
            co_return;
        }
        // The reply can arrive after the component is gone, so the callback checks this guard
        // before touching it.
        QPointer<AnalyticsInit> guard(self);
        const rtdb::DatabaseReference probe = root.child(std::string(Analytics::kAnalyticsNode) + "/" + uid).push();
        probe.setValue({{"name", "session_start"}, {"time", QDateTime::currentMSecsSinceEpoch()}},
                       [guard](const rtdb::DatabaseError* error) {
                           if (!guard)
                               return;
                           if (error) {
                               const QString status = QString::fromStdString(error->message);
                               qCWarning(lcAnalytics).noquote() << "Analytics dependency status:" << status;
                               emit guard->checked(status);
                               return;
                           }
                           guard->Available();
                       });
        // The loop runs whatever the probe answers. While collection is off the queue is empty,
        // and Flush returns at once.
        for (;;) {
            co_await engine::WaitRealSeconds{kFlushSeconds};
            Analytics::Flush();
        }
    };
    startTask(check(this));
}

void AnalyticsInit::Available() {
    const auto user = SaveLoadData::GetModel<online::User>(SHA_PREF::USER_MODEL);
    // A missing user, a missing id and an empty id all fall back to the device's UNIQUE_ID.
    const std::string id = user && user->id && !user->id->empty() ? *user->id : SaveLoadData::UNIQUE_ID;
    Analytics::SetCrashReportUserId(id);
    Analytics::SetAnalyticsCollectionEnabled(true);
    qCInfo(lcAnalytics).noquote() << "analytics on; crash reports for" << QString::fromStdString(id);
    CrashReports::UploadPending(profileFolder_, Analytics::Root(), Analytics::SignedInUid(), id, version_);
    emit checked(QStringLiteral("available"));
}

}  // namespace tavu
