// A small blocking HTTP/1.1 client over POSIX sockets for the server tests.
// Every wait is bounded by a timeout; nothing here sleeps.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavudb::test {

struct HttpReply {
    int status = 0;  // 0: no answer (connection closed or timed out)
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string header(const std::string& name) const;
};

struct SseEvent {
    std::string event;
    std::string data;
};

class Connection {
public:
    explicit Connection(unsigned short port, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool connected() const { return fd_ >= 0; }
    bool sendRaw(const std::string& bytes);
    // Sends one request (keep-alive) and reads its answer.
    HttpReply request(const std::string& method, const std::string& target, const std::string& body = {},
                      const std::vector<std::pair<std::string, std::string>>& headers = {});
    // Reads one answer.
    HttpReply readReply();
    // Reads the next Server-Sent Event; nullopt on timeout or close.
    std::optional<SseEvent> nextEvent(std::chrono::milliseconds timeout);
    // True when the server closes the connection within `timeout`.
    bool waitClosed(std::chrono::milliseconds timeout);
    void close();

private:
    bool fill(std::chrono::milliseconds timeout);  // reads more into buffer_
    int fd_ = -1;
    std::chrono::milliseconds timeout_;
    std::string buffer_;
};

// One request on a new connection.
HttpReply httpRequest(unsigned short port, const std::string& method, const std::string& target,
                      const std::string& body = {},
                      const std::vector<std::pair<std::string, std::string>>& headers = {});

// Opens an event stream at `target`; the caller reads the events.
std::unique_ptr<Connection> openStream(unsigned short port, const std::string& target);

}  // namespace tavudb::test
