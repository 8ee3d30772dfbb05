/*
 * Answers profile lookups over real HTTP from a background thread. The constructor binds a free
 * loopback port, fills in the table and the counter pointer, queues the first accept and only then
 * starts the thread, so the table needs no lock. Each connection carries one request: serve()
 * reads it, counts it, answers and shuts the socket down, while accept() queues the next. The
 * destructor stops the loop before joining, since a pending accept would keep run() from
 * returning.
 */
#include "fake_provider.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace tavudb::test {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

struct FakeProvider::Impl {
    asio::io_context io;
    tcp::acceptor acceptor{io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)};
    std::map<std::string, std::string> profiles;
    std::atomic<int>* requests = nullptr;

    // 13 is the length of "access_token=". From "/me?fields=id,name&access_token=T&x=1" this
    // returns "T"; the value is not URL-decoded, so table keys must match it as sent.
    std::string tokenOf(const std::string& target) const {
        const std::size_t at = target.find("access_token=");
        if (at == std::string::npos)
            return {};
        std::string token = target.substr(at + 13);
        return token.substr(0, token.find('&'));
    }

    void accept() {
        acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
            if (ec)
                return;
            serve(std::make_shared<beast::tcp_stream>(std::move(socket)));
            accept();
        });
    }

    void serve(std::shared_ptr<beast::tcp_stream> stream) {
        auto buffer = std::make_shared<beast::flat_buffer>();
        auto req = std::make_shared<http::request<http::string_body>>();
        // The captured pointers keep stream, buffer and request alive until the read completes,
        // after serve() has returned.
        http::async_read(
            *stream, *buffer, *req, [this, stream, buffer, req](beast::error_code ec, std::size_t) {
                if (ec)
                    return;
                ++*requests;
                auto res = std::make_shared<http::response<http::string_body>>(http::status::ok, 11);
                res->set(http::field::content_type, "application/json");
                const std::string target(req->target());
                auto known = profiles.find(tokenOf(target));
                // Searching anywhere in the target lets a base path such as /v1 come before /me.
                if (target.find("/me?fields=id,name&") == std::string::npos || known == profiles.end()) {
                    res->result(http::status::unauthorized);
                    res->body() = R"({"error": {"message": "Invalid OAuth access token."}})";
                } else {
                    res->body() = known->second;
                }
                res->keep_alive(false);
                res->prepare_payload();
                http::async_write(*stream, *res, [stream, res](beast::error_code, std::size_t) {
                    beast::error_code ignored;
                    stream->socket().shutdown(tcp::socket::shutdown_both, ignored);
                });
            });
    }
};

FakeProvider::FakeProvider(std::map<std::string, std::string> profiles) : impl_(std::make_unique<Impl>()) {
    impl_->profiles = std::move(profiles);
    impl_->requests = &requests_;
    port_ = impl_->acceptor.local_endpoint().port();
    impl_->accept();
    thread_ = std::thread([this] { impl_->io.run(); });
}

FakeProvider::~FakeProvider() {
    impl_->io.stop();
    thread_.join();
}

}  // namespace tavudb::test
