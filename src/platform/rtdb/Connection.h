#pragma once

// The connection to the server: REST requests, one event stream per
// synchronised location, and what happens when the server goes away: every
// stream is dropped, nothing more is sent, and after a wait that grows from
// the minimum to the maximum delay the streams are opened again and the
// waiting requests resume.

#include "platform/rtdb/Database.h"
#include "platform/rtdb/Transport.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tavu::rtdb {

class Connection {
public:
    struct Delegate {
        virtual ~Delegate() = default;
        // A stream at `root` is being opened (again).
        virtual void streamOpening(const tavudb::Path& root) = 0;
        virtual void streamEvent(const tavudb::Path& root, const std::string& event,
                                 const std::string& data) = 0;
        // The stream's data is no longer kept current.
        virtual void streamLost(const tavudb::Path& root) = 0;
        // The server refused to stream `root`; it is not opened again.
        virtual void streamRefused(const tavudb::Path& root, const DatabaseError& error) = 0;
        // Requests may be sent (again): the server answered, or a retry is due.
        virtual void connectionResumed() = 0;
    };

    enum class State { Connecting, Connected, Disconnected };

    Connection(std::unique_ptr<Transport> transport, Delegate& delegate, const DatabaseOptions& options);
    ~Connection();

    // Sends now unless the connection is down (then answers status 0 at once,
    // through the event loop). A reply of status 0 takes the connection down.
    void send(Request request, ReplyHandler done);
    bool canSend() const { return state_ != State::Disconnected; }
    State state() const { return state_; }

    // The locations that should have streams; opens and closes to match.
    void setStreams(const std::vector<tavudb::Path>& roots);

    void goOffline();
    void goOnline();

    // Later requests carry `token`; open streams are opened again with it
    // (their locations count as lost until the new stream's first value).
    void setAuthToken(const std::string& token);

private:
    struct StreamEntry {
        tavudb::Path path;
        StreamId id = 0;
        bool open = false;
    };
    void open(StreamEntry& entry);
    void lost();
    void succeeded();
    void reconnect();

    std::unique_ptr<Transport> transport_;
    Delegate& delegate_;
    DatabaseOptions options_;
    State state_ = State::Connecting;
    bool manualOffline_ = false;
    std::chrono::milliseconds delay_;
    QObject context_;
    QTimer retry_;
    std::map<std::string, StreamEntry> streams_;  // by "a/b"
};

}  // namespace tavu::rtdb
