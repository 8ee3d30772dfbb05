/*
 * Accepts TCP connections, feeds each parsed HTTP request to the RequestHandler and writes back
 * the answer, or turns the connection into a server-sent event stream fed by the database tree.
 * Server runs the accept loop and hands each socket to a Connection, which lives only as long as
 * pending callbacks hold a shared_ptr to it. An ordinary request loops through readRequest, onRead
 * and sendResponse; a stream goes from onRead to startStream and from then on sends through
 * enqueue and writeNext. Server and connections share options, counters and the stop flag through
 * one Shared block.
 */
#include "server.h"

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <deque>
#include <iostream>

namespace tavudb {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

// Held by shared_ptr from the server and from each connection, so it can outlive the Server. The
// handler and stats are plain references: their owner must keep them alive until the last
// Connection is destroyed, because its destructor still uses both.
struct Server::Shared {
    RequestHandler& handler;
    ServerStats& stats;
    ServerOptions options;
    bool stopped = false;
};

namespace {

// One client connection: HTTP requests one after the other, or, once it asks
// for one, an event stream until either side closes it.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(tcp::socket socket, std::shared_ptr<Server::Shared> shared)
        : stream_(std::move(socket)), shared_(std::move(shared)), keepAliveTimer_(stream_.get_executor()) {
        ++shared_->stats.connections;
    }
    // The count drops only when the last callback lets go, not when the socket closes. A stream
    // that never went through stopListening is taken off the tree here.
    ~Connection() {
        --shared_->stats.connections;
        if (listening_) {
            --shared_->stats.streams;
            shared_->handler.database().tree().unlisten(listener_);
        }
    }

    void start() { readRequest(); }

    // Answers a connection over the limit and closes it.
    void refuse(int status, const std::string& message) {
        auto res = std::make_shared<http::response<http::string_body>>(static_cast<http::status>(status), 11);
        res->set(http::field::content_type, "application/json; charset=utf-8");
        res->set(http::field::connection, "close");
        res->body() = errorResponse(status, message).body;
        res->prepare_payload();
        // A fixed short limit, so that a client which doesn't read the refusal can't hold the
        // connection for the whole request timeout.
        stream_.expires_after(std::chrono::seconds(5));
        http::async_write(stream_, *res, [self = shared_from_this(), res](beast::error_code, std::size_t) {
            self->shutdown();
        });
    }

private:
    void readRequest() {
        // A Beast parser handles a single message, so each request needs a new one. buffer_ is
        // kept across requests because it may already hold the start of the next one.
        parser_.emplace();
        parser_->body_limit(shared_->options.maxBodyBytes);
        parser_->header_limit(64 * 1024);
        // The deadline also covers the wait for a request to begin, so an idle kept-alive
        // connection is closed after requestTimeout.
        stream_.expires_after(shared_->options.requestTimeout);
        http::async_read(
            stream_, buffer_, *parser_,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onRead(ec); });
    }

    void onRead(beast::error_code ec) {
        // The peer has gone, stayed silent too long or the socket was closed here, so no answer is
        // attempted.
        if (ec == http::error::end_of_stream || ec == asio::error::eof ||
            ec == asio::error::connection_reset || ec == beast::error::timeout ||
            ec == asio::error::operation_aborted) {
            return shutdown();
        }
        if (ec == http::error::body_limit) {
            return sendError(413, "Request body too large: at most " +
                                      std::to_string(shared_->options.maxBodyBytes) + " bytes");
        }
        if (ec == http::error::header_limit)
            return sendError(431, "Request headers too large");
        if (ec)
            return sendError(400, "Bad request: " + ec.message());
        if (shared_->stopped)
            return shutdown();

        auto& req = parser_->get();
        Request request;
        request.method = std::string(req.method_string());
        request.target = std::string(req.target());
        for (const auto& field : req)
            request.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
        request.body = std::move(req.body());
        // Saved now because the answer may be written from a later callback, which decides by this
        // flag whether to read again.
        keepAlive_ = req.keep_alive();

        Response response = shared_->handler.handle(request);
        if (response.stream)
            return startStream(std::move(response));
        if (response.deferred) {
            auto start = std::move(response.deferred);
            start([self = shared_from_this()](Response later) {
                // A stream's answer comes on the database's thread (see Sequencer):
                // it must listen before the tree changes again.
                if (later.stream)
                    return self->startStream(std::move(later));
                asio::post(self->stream_.get_executor(), [self, later = std::move(later)]() mutable {
                    self->sendResponse(std::move(later));
                });
            });
            return;
        }
        // Copied out first: the lambda below moves response, and the order in which call arguments
        // are evaluated is not fixed.
        const std::uint64_t seq = response.afterSeq;
        auto self = shared_from_this();
        // The client hears of success only once the write it depends on is durable; if saving
        // fails, the prepared answer is replaced by a 500.
        shared_->handler.database().whenDurable(seq, [self, response = std::move(response)](bool ok) mutable {
            if (!ok)
                response = errorResponse(500, "Storage failure: the write could not be saved");
            self->sendResponse(std::move(response));
        });
    }

    void sendError(int status, const std::string& message) {
        // After a failed read the position in the byte stream is unknown, for example in the
        // middle of an oversized body, so the connection can't be reused for another request.
        keepAlive_ = false;
        sendResponse(errorResponse(status, message));
    }

    void sendResponse(Response response) {
        auto res = std::make_shared<http::response<http::string_body>>(
            static_cast<http::status>(response.status), 11);
        res->set(http::field::server, "tavu-db");
        res->set(http::field::access_control_allow_origin, "*");
        if (!response.contentType.empty())
            res->set(http::field::content_type, response.contentType);
        // set() replaces a field of the same name, so a handler's header wins over the defaults
        // above.
        for (const auto& [name, value] : response.headers)
            res->set(name, value);
        res->body() = std::move(response.body);
        res->keep_alive(keepAlive_);
        // Derives Content-Length from the body, so it must come after the body is in place.
        res->prepare_payload();
        stream_.expires_after(shared_->options.requestTimeout);
        // async_write keeps only a reference to the message; capturing res keeps it alive until
        // the write ends.
        http::async_write(stream_, *res, [self = shared_from_this(), res](beast::error_code ec, std::size_t) {
            if (ec || !self->keepAlive_)
                return self->shutdown();
            self->readRequest();
        });
    }

    // Errors are ignored, so a repeated call does no more than fail quietly. Closing the socket
    // makes pending reads and writes complete with an error, which releases the references their
    // callbacks hold.
    void shutdown() {
        beast::error_code ec;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
        stream_.socket().close(ec);
        keepAliveTimer_.cancel();
    }

    // --- event streams ---

    void startStream(Response response) {
        // The request deadline must not end a stream, which may stay quiet for long.
        stream_.expires_never();
        StreamStart start = std::move(*response.stream);
        path_ = start.path;
        auth_ = start.auth;
        std::weak_ptr<Connection> weak = weak_from_this();
        // A weak pointer, so that the tree's listener doesn't keep the connection alive; the
        // pending read in watchForClose does that.
        listener_ = shared_->handler.database().tree().listen(path_, [weak](const Event& e) {
            if (auto self = weak.lock())
                self->onEvent(e);
        });
        listening_ = true;
        ++shared_->stats.streams;
        // Written by hand because the body has no known length: it ends when the connection
        // closes. The first put event carries the initial data in the same write.
        auto head = std::make_shared<std::string>(
            "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-cache\r\n"
            "Access-Control-Allow-Origin: *\r\nServer: tavu-db\r\nConnection: close\r\n\r\n"
            "event: put\ndata: " +
            start.initial + "\n\n");
        auto self = shared_from_this();
        shared_->handler.database().whenDurable(response.afterSeq, [self, head](bool ok) {
            if (!ok)
                return self->shutdown();
            self->enqueue(head);
            self->armKeepAlive();
        });
        watchForClose();
    }

    // The client sends nothing on a stream; a finished read means it went away.
    void watchForClose() {
        stream_.socket().async_read_some(asio::buffer(scratch_),
                                         [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                             if (ec)
                                                 return self->closeStream();
                                             // Bytes that do arrive are discarded, and reading
                                             // goes on just to notice the close.
                                             self->watchForClose();
                                         });
    }

    void onEvent(const Event& e) {
        if (closing_)
            return;
        // Access is checked again for each event, since it can end while the stream is open.
        if (!checkAccess())
            return;
        const char* name = e.kind == EventKind::Put ? "event: put\ndata: " : "event: patch\ndata: ";
        auto text = std::make_shared<std::string>();
        // The longer prefix, for patch, is 19 characters and the closing blank line adds 2, so 24
        // spare bytes avoid a reallocation.
        text->reserve(e.payload->size() + 24);
        *text += name;
        *text += *e.payload;
        *text += "\n\n";
        enqueue(std::move(text));
    }

    bool checkAccess() {
        switch (shared_->handler.checkStream(auth_, path_)) {
            case StreamVerdict::Continue:
                return true;
            case StreamVerdict::Cancel:
                finishStream("event: cancel\ndata: \"Permission denied\"\n\n");
                return false;
            case StreamVerdict::AuthRevoked:
                finishStream("event: auth_revoked\ndata: \"Token expired\"\n\n");
                return false;
        }
        return false;
    }

    // Ends a stream politely: what is already queued and this last event still go out, and
    // writeNext shuts the socket once the outbox is empty. closeStream, in contrast, drops the
    // queue.
    void finishStream(const char* last) {
        enqueue(std::make_shared<std::string>(last));
        closing_ = true;
        stopListening();
    }

    void armKeepAlive() {
        // Wake up when the token expires too, so a quiet stream is revoked on time.
        auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(shared_->options.keepAliveInterval);
        // The extra millisecond puts the wake-up just past expiry. With a 30 s interval and 4000
        // ms left on the token, the timer fires after 4001 ms and checkAccess then runs on an
        // expired token.
        if (auto left = shared_->handler.authExpiresIn(auth_))
            wait = std::min(wait, *left + std::chrono::milliseconds(1));
        keepAliveTimer_.expires_after(wait);
        keepAliveTimer_.async_wait([weak = weak_from_this()](beast::error_code ec) {
            auto self = weak.lock();
            // A cancelled timer, a destroyed connection or a closing stream ends the keep-alive
            // chain here, because nothing re-arms it.
            if (ec || !self || self->closing_)
                return;
            if (!self->checkAccess())
                return;
            self->enqueue(std::make_shared<std::string>("event: keep-alive\ndata: null\n\n"));
            self->armKeepAlive();
        });
    }

    void enqueue(std::shared_ptr<const std::string> text) {
        // The new text counts before the test. With a limit of 1000 bytes and 900 waiting, a
        // 200-byte event makes 1100 and closes the stream.
        backlog_ += text->size();
        if (backlog_ > shared_->options.maxStreamBacklog)
            return closeStream();  // reader too slow
        outbox_.push_back(std::move(text));
        // Only one write may be under way on the socket, or the events' bytes could interleave.
        // While one is, its completion picks up the new text.
        if (!writing_)
            writeNext();
    }

    void writeNext() {
        if (outbox_.empty()) {
            writing_ = false;
            if (closing_)
                shutdown();
            return;
        }
        writing_ = true;
        // A second reference, since closeStream can clear the outbox while the socket is still
        // reading from this string.
        auto text = outbox_.front();
        asio::async_write(stream_.socket(), asio::buffer(*text),
                          [self = shared_from_this(), text](beast::error_code ec, std::size_t) {
                              if (ec)
                                  return self->closeStream();
                              // A stream dropped while this write was under way
                              // has emptied its outbox already.
                              if (!self->outbox_.empty() && self->outbox_.front() == text) {
                                  self->backlog_ -= text->size();
                                  self->outbox_.pop_front();
                              }
                              self->writeNext();
                          });
    }

    void stopListening() {
        if (!listening_)
            return;
        // Cleared so that a later call, or the destructor, doesn't lower the stream count or
        // unlisten a second time.
        listening_ = false;
        --shared_->stats.streams;
        shared_->handler.database().tree().unlisten(listener_);
    }

    void closeStream() {
        closing_ = true;
        stopListening();
        outbox_.clear();
        backlog_ = 0;
        shutdown();
    }

    beast::tcp_stream stream_;
    std::shared_ptr<Server::Shared> shared_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    bool keepAlive_ = true;

    Path path_;
    AuthContext auth_;
    // Meaningful only while listening_ is true.
    ListenerId listener_ = 0;
    bool listening_ = false;
    bool closing_ = false;
    bool writing_ = false;
    // Bytes in outbox_, including the text now being written, which is subtracted when its write
    // completes.
    std::size_t backlog_ = 0;
    std::deque<std::shared_ptr<const std::string>> outbox_;
    asio::steady_timer keepAliveTimer_;
    char scratch_[512];
};

}  // namespace

Server::Server(asio::io_context& io, RequestHandler& handler, ServerStats& stats, ServerOptions options)
    : io_(io),
      acceptor_(io),
      retryTimer_(io),
      shared_(std::make_shared<Shared>(Shared{handler, stats, std::move(options)})) {}

Server::~Server() {
    stop();
}

// Each step runs only if the ones before it succeeded, so the error reported is that of the first
// failure. Accepting begins once the io_context runs.
Result<unsigned short> Server::start() {
    beast::error_code ec;
    // Takes a literal IP address; a host name is an error here.
    const auto address = asio::ip::make_address(shared_->options.bind, ec);
    if (ec)
        return Error{500, "bad bind address " + shared_->options.bind};
    const tcp::endpoint endpoint(address, shared_->options.port);
    acceptor_.open(endpoint.protocol(), ec);
    if (!ec)
        acceptor_.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec)
        acceptor_.bind(endpoint, ec);
    if (!ec)
        acceptor_.listen(asio::socket_base::max_listen_connections, ec);
    if (ec)
        return Error{500, "cannot listen on " + shared_->options.bind + ":" +
                              std::to_string(shared_->options.port) + ": " + ec.message()};
    accept();
    // Read back from the socket, so that with port 0 the caller learns which port the system
    // chose.
    return acceptor_.local_endpoint().port();
}

// Ends accepting but leaves open connections alone: an answer in progress is still sent, while a
// request read afterwards is dropped in onRead. May be called repeatedly, as the destructor does
// after an explicit stop.
void Server::stop() {
    shared_->stopped = true;
    beast::error_code ec;
    acceptor_.close(ec);
    retryTimer_.cancel();
}

void Server::accept() {
    acceptor_.async_accept([this](beast::error_code ec, tcp::socket socket) {
        // The error code is tested first: after an abort caused by the destructor, this object may
        // be gone and shared_ must not be touched.
        if (ec == asio::error::operation_aborted || shared_->stopped)
            return;
        if (ec) {
            // Out of file descriptors, most likely: try again shortly instead of spinning.
            retryTimer_.expires_after(std::chrono::milliseconds(50));
            retryTimer_.async_wait([this](beast::error_code e) {
                if (!e && !shared_->stopped)
                    accept();
            });
            return;
        }
        {
            beast::error_code ignored;
            // Turns off Nagle's algorithm, so small events leave at once instead of waiting to be
            // merged.
            socket.set_option(tcp::no_delay(true), ignored);
            // Taken before the Connection is built, because its constructor raises the count. With
            // a limit of 2, the third client finds 2 and is refused. Refused connections count too
            // until they are destroyed.
            const bool full = shared_->stats.connections >= shared_->options.maxConnections;
            auto connection = std::make_shared<Connection>(std::move(socket), shared_);
            if (full)
                connection->refuse(
                    503, "Too many connections: at most " + std::to_string(shared_->options.maxConnections));
            else
                connection->start();
        }
        accept();
    });
}

}  // namespace tavudb
