// The network side of tavu-db: accepts connections, reads HTTP requests, passes
// them to the RequestHandler and writes the answers; turns stream requests into
// Server-Sent Event streams. Everything runs on one io_context thread.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "tavudb/handler.h"

namespace tavudb {

struct ServerOptions {
    std::string bind = "127.0.0.1";
    unsigned short port = 9000;
    std::size_t maxConnections = 10000;
    std::size_t maxBodyBytes = 16u << 20;
    std::chrono::milliseconds requestTimeout{30000};     // to read one request
    std::chrono::milliseconds keepAliveInterval{30000};  // between stream keep-alives
    std::size_t maxStreamBacklog = 8u << 20;  // unsent stream bytes before a slow reader is dropped
};

class Server {
public:
    Server(boost::asio::io_context& io, RequestHandler& handler, ServerStats& stats, ServerOptions options);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds and starts accepting; returns the bound port (useful with port 0).
    Result<unsigned short> start();
    void stop();

    // Internal state shared with the connections.
    struct Shared;

private:
    void accept();

    boost::asio::io_context& io_;
    boost::asio::ip::tcp::acceptor acceptor_;
    boost::asio::steady_timer retryTimer_;
    std::shared_ptr<Shared> shared_;
};

}  // namespace tavudb
