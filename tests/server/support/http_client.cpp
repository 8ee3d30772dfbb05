/*
 * Speaks HTTP/1.1 and server-sent events to a port on this machine over blocking sockets, with
 * poll() supplying the timeouts. Received bytes collect in one buffer per connection; replies and
 * events are cut off its front, and what is left over stays for the next call. Replies are matched
 * to requests by order alone, so each reply must be read before the next request is sent. On a
 * stream the reply head has to be read before the first event, which openStream() takes care of.
 * Failures come back as a false, an empty result or a reply without a success status, not as
 * exceptions.
 */
#include "http_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace tavudb::test {
namespace {

// The size check comes first because std::equal would otherwise read past a shorter b. The casts
// are needed as tolower() is undefined for negative char values.
bool iequals(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

// The first match wins when a header is repeated. A missing header and an empty one both give an
// empty string.
std::string HttpReply::header(const std::string& name) const {
    for (const auto& [k, v] : headers)
        if (iequals(k, name))
            return v;
    return {};
}

// A failed connection isn't reported here: fd_ stays at -1, and later sends and reads fail.
Connection::Connection(unsigned short port, std::chrono::milliseconds timeout) : timeout_(timeout) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        return;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    // Sends small requests at once instead of letting the kernel hold them back to merge with
    // later data.
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

Connection::~Connection() {
    close();
}

void Connection::close() {
    if (fd_ >= 0)
        ::close(fd_);
    // Resetting fd_ makes a second close harmless. The destructor would otherwise close a number
    // that may by then belong to another socket.
    fd_ = -1;
}

bool Connection::sendRaw(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // send() may take just part of the data, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed peer into an error; the default signal would end the whole test program.
        ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Waits for one batch of input and appends it to the buffer. False covers timeout, close by the
// peer and errors alike, so callers can't tell them apart.
bool Connection::fill(std::chrono::milliseconds timeout) {
    if (fd_ < 0)
        return false;
    pollfd p{fd_, POLLIN, 0};
    int r = 0;
    do {
        r = ::poll(&p, 1, static_cast<int>(timeout.count()));
    } while (r < 0 && errno == EINTR);
    if (r <= 0)
        return false;
    char buf[65536];
    ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    if (n <= 0)
        return false;
    buffer_.append(buf, static_cast<std::size_t>(n));
    return true;
}

HttpReply Connection::readReply() {
    HttpReply reply;
    std::size_t end;
    // The timeout applies to each wait and not to the whole reply, so a server that keeps
    // trickling bytes can take longer.
    while ((end = buffer_.find("\r\n\r\n")) == std::string::npos)
        if (!fill(timeout_))
            return reply;
    const std::string head = buffer_.substr(0, end);
    buffer_.erase(0, end + 4);
    std::size_t lineEnd = head.find("\r\n");
    const std::string statusLine = head.substr(0, lineEnd);
    // "HTTP/1.1 200" is 12 characters long, with the status code starting at offset 9.
    if (statusLine.size() < 12)
        return reply;
    reply.status = std::atoi(statusLine.c_str() + 9);
    std::size_t at = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (at < head.size()) {
        std::size_t e = head.find("\r\n", at);
        if (e == std::string::npos)
            e = head.size();
        const std::string line = head.substr(at, e - at);
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos) {
            std::string value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            reply.headers.emplace_back(line.substr(0, colon), value);
        }
        at = e + 2;
    }
    // A stream's body has no end to wait for. Events that arrived along with the head stay in the
    // buffer for nextEvent().
    if (reply.header("Content-Type").find("text/event-stream") != std::string::npos)
        return reply;
    if (reply.header("Transfer-Encoding") == "chunked") {  // other servers' pages (nats-server's)
        for (;;) {
            std::size_t lineEnd;
            while ((lineEnd = buffer_.find("\r\n")) == std::string::npos)
                if (!fill(timeout_))
                    return HttpReply{};
            const std::size_t size = std::strtoul(buffer_.c_str(), nullptr, 16);
            // For the chunk "5\r\nhello\r\n", lineEnd is 1 and size is 5, so 1 + 2 + 5 + 2 = 10
            // bytes are needed and the data starts at offset 3. The last chunk has size 0 and ends
            // the body.
            while (buffer_.size() < lineEnd + 2 + size + 2)
                if (!fill(timeout_))
                    return HttpReply{};
            reply.body += buffer_.substr(lineEnd + 2, size);
            buffer_.erase(0, lineEnd + 2 + size + 2);
            if (size == 0)
                return reply;
        }
    }
    // A missing Content-Length converts to 0 and gives an empty body.
    const std::size_t length = std::strtoul(reply.header("Content-Length").c_str(), nullptr, 10);
    while (buffer_.size() < length)
        if (!fill(timeout_)) {
            // The head may already have said 200; clearing it keeps a reply with a cut-off body
            // from passing as a success.
            reply.status = 0;
            return reply;
        }
    reply.body = buffer_.substr(0, length);
    buffer_.erase(0, length);
    return reply;
}

HttpReply Connection::request(const std::string& method, const std::string& target, const std::string& body,
                              const std::vector<std::pair<std::string, std::string>>& headers) {
    std::string text = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (const auto& [k, v] : headers)
        text += k + ": " + v + "\r\n";
    // Writing methods send a length even for an empty body, so the server knows that nothing
    // follows.
    if (!body.empty() || method == "PUT" || method == "POST" || method == "PATCH")
        text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    text += "\r\n" + body;
    if (!sendRaw(text))
        return HttpReply{};
    return readReply();
}

std::optional<SseEvent> Connection::nextEvent(std::chrono::milliseconds timeout) {
    // One deadline covers all the waits, so partial data arriving in between doesn't extend it. An
    // event that is already buffered is returned without looking at the clock.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::size_t end;
    while ((end = buffer_.find("\n\n")) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !fill(left))
            return std::nullopt;
    }
    const std::string block = buffer_.substr(0, end);
    buffer_.erase(0, end + 2);
    SseEvent e;
    std::size_t at = 0;
    // Splits the block into lines and keeps the text after "event: " and "data: "; other lines are
    // ignored. Several data lines are joined without a separator.
    while (at <= block.size()) {
        std::size_t e2 = block.find('\n', at);
        if (e2 == std::string::npos)
            e2 = block.size();
        const std::string line = block.substr(at, e2 - at);
        if (line.rfind("event: ", 0) == 0)
            e.event = line.substr(7);
        else if (line.rfind("data: ", 0) == 0)
            e.data += line.substr(6);
        at = e2 + 1;
    }
    return e;
}

// Bytes that arrive before the close are kept in the buffer. An error such as a reset counts as
// closed, and so does a connection that was not open in the first place.
bool Connection::waitClosed(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (fd_ >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            return false;
        char buf[4096];
        ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n <= 0)
            return true;
        buffer_.append(buf, static_cast<std::size_t>(n));
    }
    return true;
}

HttpReply httpRequest(unsigned short port, const std::string& method, const std::string& target,
                      const std::string& body,
                      const std::vector<std::pair<std::string, std::string>>& headers) {
    // The connection lasts for this one request and is closed on return.
    Connection c(port);
    return c.request(method, target, body, headers);
}

// The pointer is not null even on failure: a refused stream comes back closed, so callers check
// connected() or wait for the first event.
std::unique_ptr<Connection> openStream(unsigned short port, const std::string& target) {
    auto c = std::make_unique<Connection>(port);
    if (!c->sendRaw("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/event-stream\r\n\r\n"))
        return c;
    HttpReply head = c->readReply();
    if (head.status != 200)
        c->close();
    return c;
}

}  // namespace tavudb::test
