#pragma once

#include "engine/Task.h"

#include <QObject>
#include <QUrl>

#include <functional>

namespace tavu::net {
class IHttpClient;
}

namespace tavu {

// Whether online features can be offered. IsConnected is the device's own
// report (fast); HasConnection really fetches a page (slow). A failed check
// is shown to the player with the no-connection alert by the caller.
class NetworkConnection {
public:
    NetworkConnection() = delete;

    // The page the probe fetches: the game's own server by default.
    static constexpr const char* DEFAULT_PROBE_ADDRESS = "http://127.0.0.1:9000/";

    // True when the device reports any network reachability (also when it
    // cannot tell); otherwise gives false and logs "Error. Check internet
    // connection!" (once for each stretch of checks that find no network).
    static bool IsConnected();
    // Replaces the device's report (tests, tools); empty restores it.
    static void setReachability(std::function<bool()> reachable);

    // Fetches the probe page without holding up the frame loop; `done` gets
    // true when it answered with a success status, false on any error. It
    // runs on the main thread after this returns, and not at all once
    // `context` (when given) is destroyed.
    static void HasConnection(QObject* context, std::function<void(bool)> done);
    // The same inside a timed task:
    //   bool online = false;
    //   co_await NetworkConnection::HasConnection(online);
    // `connected` must outlive the wait (a local of the awaiting task does).
    static engine::Task HasConnection(bool& connected);

    static void setProbeAddress(const QUrl& address);
    static QUrl probeAddress();
    // The HTTP client of the probe; nullptr: the default client.
    static void setHttpClient(net::IHttpClient* client);
};

}  // namespace tavu
