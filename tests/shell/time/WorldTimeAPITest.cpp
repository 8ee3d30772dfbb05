/*
 * Runs the clock service against a loopback HTTP server and compares the time it reports with
 * values worked out by hand. The fixture's startService sets the endpoint, builds the service,
 * advances the engine one frame so that the request leaves, and pumps the Qt event loop until
 * requestFinished. A good answer must become the base to which engine run time is added; a bad one
 * must leave the device clock as the base. Endpoint and device time zone are static state of the
 * service, so the fixture sets them before use and puts them back afterwards. The remaining tests
 * cover parsing, digit counts and the single instance without any server.
 */
#include "shell/store/SaveLoadData.h"
#include "shell/time/WorldTimeAPI.h"
#include "support/LoopbackHttpServer.h"

#include "engine/Engine.h"
#include "platform/prefs/MemoryPreferenceStore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

using tavu::WorldTimeAPI;
using tavu::testing::LoopbackHttpServer;

namespace {

// Runs the Qt event loop until `done` holds (at most five seconds), so HTTP
// answers from the loopback server are delivered.
template <class Pred>
bool pumpUntil(Pred done) {
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    guard.start(5000);
    // The guard becomes inactive only when its timeout is delivered by this same loop, so every
    // pass has to process events.
    while (!done() && guard.isActive())
        loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    // Asked once more, so an answer that arrives in the same pass as the timeout still counts.
    return done();
}

class WorldTimeTest : public ::testing::Test {
protected:
    // A fixed offset of 7200 s makes the expected timestamps the same on every machine, whatever
    // its own zone.
    WorldTimeTest() { WorldTimeAPI::setDeviceTimeZone(QTimeZone(2 * 3600)); }
    // Runs before the members are destroyed. Without it the fixed zone and the loopback endpoint
    // would carry over into later tests of this process.
    ~WorldTimeTest() override {
        WorldTimeAPI::setDeviceTimeZone(QTimeZone::systemTimeZone());
        WorldTimeAPI::setEndpoint(QUrl(QString::fromLatin1(WorldTimeAPI::API_URL)));
    }

    // Creates the service against `path` of the test server and runs its
    // request to the end.
    WorldTimeAPI* startService(const QString& path) {
        WorldTimeAPI::setEndpoint(server.url(path));
        // The service belongs to `owner`, so callers use the returned pointer but do not delete
        // it.
        auto* api = new WorldTimeAPI(&owner);
        bool finished = false;
        QObject::connect(api, &WorldTimeAPI::requestFinished, [&finished] { finished = true; });
        // A step of zero adds no run time, so a test's own runFor is all that moves the clock on.
        engine.advance(0.0);  // starts components: the request goes out
        EXPECT_TRUE(pumpUntil([&] { return finished; })) << "the request never finished";
        return api;
    }

    // Members are destroyed in reverse order: `owner` deletes the service first, while the engine
    // and the server still exist.
    LoopbackHttpServer server;
    tavu::engine::Engine engine;
    QObject owner;
};

TEST_F(WorldTimeTest, AnswerSetsTheBaseAndRunTimeIsAdded) {
    server.serve("/api/ip", {200, R"({"datetime":"2024-05-01T14:03:27.5+02:00","unixtime":"1714565007"})"});
    WorldTimeAPI* api = startService("/api/ip");
    ASSERT_TRUE(api->IsTimeLodaed);
    engine.runFor(10.0, 0.5);
    // 14:03:27 read in a UTC+2 device zone, plus ten seconds of run time.
    const qint64 expected =
        QDateTime(QDate(2024, 5, 1), QTime(12, 3, 37), QTimeZone::utc()).toMSecsSinceEpoch();
    // Equality to the millisecond also proves that the fraction is dropped: with the .5 s of the
    // answer kept, the value would be 500 higher.
    EXPECT_EQ(api->GetCurrentTimestamp(), std::to_string(expected));
}

struct FailureCase {
    const char* name;
    // 0 is no HTTP status here: it sends the request to a path that was not served, which the
    // server answers with 404.
    int status;
    const char* body;
};

// GoogleTest finds this by argument type and prints the case name instead of the raw bytes of the
// struct.
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class WorldTimeFailures : public WorldTimeTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(WorldTimeFailures, KeepTheDeviceBase) {
    server.serve("/t", {GetParam().status, GetParam().body});
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    WorldTimeAPI* api = startService(GetParam().status == 0 ? "/missing" : "/t");
    EXPECT_FALSE(api->IsTimeLodaed);
    const qint64 trusted = std::stoll(api->GetCurrentTimestamp());
    // The tolerance covers the wait for the request. Had the 2024 date of the http_error body been
    // taken over, the difference would be far larger.
    EXPECT_NEAR(double(trusted), double(before), 5000.0) << "close to the device clock";
}

// The http_error body holds a perfectly readable datetime, so that case passes only if the status
// alone is enough to reject the answer.
INSTANTIATE_TEST_SUITE_P(
    WorldTime, WorldTimeFailures,
    ::testing::Values(FailureCase{"http_error", 500, R"({"datetime":"2024-05-01T14:03:27+02:00"})"},
                      FailureCase{"not_found", 0, ""}, FailureCase{"not_json", 200, "<html>busy</html>"},
                      FailureCase{"no_datetime", 200, R"({"unixtime":"1714565007"})"},
                      FailureCase{"datetime_not_text", 200, R"({"datetime":17})"},
                      FailureCase{"no_time_part", 200, R"({"datetime":"2024-05-01"})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WorldTimeParse, DateAtStartAndFirstTimeAnywhere) {
    struct Case {
        const char* text;
        const char* expected;  // yyyy-MM-dd HH:mm:ss, or "" for none
    } cases[] = {
        {"2024-05-01T14:03:27.5+02:00", "2024-05-01 14:03:27"},
        {"2024-12-31T23:59:59-11:00", "2024-12-31 23:59:59"},
        {"2024-05-01 junk 07:08:09 and 10:11:12", "2024-05-01 07:08:09"},
        {" 2024-05-01T14:03:27", ""},  // the date must stand at the very start
        {"2024-05-01T14:03", ""},
        {"2024-13-45T14:03:27", ""},  // matches the pattern but is no date
        {"", ""},
    };
    for (const auto& c : cases) {
        const auto parsed = WorldTimeAPI::ParseDateTime(QString::fromLatin1(c.text));
        // A failed parse gives a null QString, which converts to "" and so matches the table's
        // mark for none. The offset in the text plays no part: 23:59:59-11:00 stays 23:59:59.
        const QString got = parsed ? parsed->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
        EXPECT_EQ(got.toStdString(), c.expected) << c.text;
    }
}

// Seconds since 1970 have ten digits from 2001 until 2286, and milliseconds have thirteen over the
// same span. The engine is never advanced here, so the second value comes from the device clock.
TEST(WorldTimeStamps, SecondsAndMillisecondsHaveTheirDigitCounts) {
    tavu::engine::Engine engine;
    QObject owner;
    auto* api = new WorldTimeAPI(&owner);
    EXPECT_EQ(WorldTimeAPI::GetLocalCurrentTimestamp().size(), 10u);
    EXPECT_EQ(api->GetCurrentTimestamp().size(), 13u);
}

TEST(WorldTimeService, ASecondCopyDestroysItselfAndTheFirstSurvives) {
    tavu::engine::Engine engine;
    QObject screenA, screenB;
    auto* first = new WorldTimeAPI(&screenA);
    auto* second = new WorldTimeAPI(&screenB);
    QPointer<WorldTimeAPI> secondAlive(second);
    // deleteLater only takes effect once deferred deletes are delivered. No event loop runs in
    // this test, so they are sent by hand before the QPointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(secondAlive.isNull());
    EXPECT_EQ(WorldTimeAPI::Instance(), first);
}

}  // namespace
