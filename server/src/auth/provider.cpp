// Asking a social network's graph service who holds an access token.
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <cctype>
#include <algorithm>

#include "tavudb/auth.h"

namespace tavudb {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// Caps the memory one answer can take; a longer one fails the read and ends as a 502.
constexpr std::size_t kMaxAnswerBytes = 1u << 20;

// Works byte by byte, so a multi-byte character becomes several escapes. "a b&" becomes
// "a%20b%26".
std::string urlEncode(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Writes `req` on a connected `stream` and reads the answer into `parser`.
template <class Stream>
void exchange(Stream& stream, const http::request<http::empty_body>& req, beast::flat_buffer& buffer,
              http::response_parser<http::string_body>& parser, beast::error_code& result) {
    // Only starts the write and returns; the handlers run later inside io.run(). They hold
    // references, so check() must keep the stream, request, buffer, parser and result alive until
    // then. result becomes a success only when the read completes without error.
    http::async_write(stream, req, [&](beast::error_code ec, std::size_t) {
        if (ec) {
            result = ec;
            return;
        }
        http::async_read(stream, buffer, parser, [&](beast::error_code e, std::size_t) { result = e; });
    });
}

}  // namespace

Result<std::unique_ptr<HttpProviderClient>> HttpProviderClient::create(const std::string& baseUrl,
                                                                       std::chrono::milliseconds timeout) {
    const auto bad = [&] {
        return Error{400, "bad provider address " + baseUrl + ": use http(s)://host[:port][/path]"};
    };
    std::string_view rest = baseUrl;
    std::unique_ptr<HttpProviderClient> client(new HttpProviderClient());
    if (rest.rfind("https://", 0) == 0) {
        client->https_ = true;
        rest.remove_prefix(8);
    } else if (rest.rfind("http://", 0) == 0) {
        rest.remove_prefix(7);
    } else {
        return bad();
    }
    const std::size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    client->basePath_ = slash == std::string_view::npos ? "" : std::string(rest.substr(slash));
    // check() appends "/me" and its own query, which would land in the wrong place after a "?" or
    // "#".
    if (client->basePath_.find_first_of("?# ") != std::string::npos)
        return bad();
    std::string_view port;
    // Tells "host" from "host:": the first gets the default port, the second is refused for its
    // empty one.
    bool hasPort = false;
    // The brackets are handled first because the colons inside a v6 address would otherwise be
    // taken for the start of a port.
    if (!authority.empty() && authority.front() == '[') {  // [v6 address]
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos)
            return bad();
        client->host_ = std::string(authority.substr(1, close - 1));
        authority.remove_prefix(close + 1);
        if (!authority.empty() && authority.front() != ':')
            return bad();
        hasPort = !authority.empty();
        if (hasPort)
            port = authority.substr(1);
    } else {
        // A v6 address without brackets is refused further down: "::1" leaves an empty host, and
        // "fe80::1" leaves the port ":1", which is not all digits.
        const std::size_t colon = authority.find(':');
        client->host_ = std::string(authority.substr(0, colon));
        hasPort = colon != std::string_view::npos;
        if (hasPort)
            port = authority.substr(colon + 1);
    }
    // The unsigned parameter matters, since isalnum() and isdigit() are undefined for negative
    // values. The colon is allowed for v6 hosts.
    const auto hostChar = [](unsigned char c) { return std::isalnum(c) || c == '.' || c == '-' || c == ':'; };
    const auto digit = [](unsigned char c) { return std::isdigit(c) != 0; };
    if (client->host_.empty() || !std::all_of(client->host_.begin(), client->host_.end(), hostChar))
        return bad();
    if (hasPort && (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), digit)))
        return bad();
    client->port_ = !port.empty() ? std::string(port) : (client->https_ ? "443" : "80");
    // "/v1/" must become "/v1", or the request would go to "/v1//me".
    while (!client->basePath_.empty() && client->basePath_.back() == '/')
        client->basePath_.pop_back();
    client->timeout_ = timeout;
    return client;
}

// Blocks the calling thread until the exchange ends or times out, which is why AuthService calls
// it from its workers. Each call has its own io_context and only reads the members, so the workers
// do not disturb each other.
Result<ProviderProfile> HttpProviderClient::check(const std::string& accessToken) {
    asio::io_context io;
    tcp::resolver resolver(io);
    beast::error_code ec;
    const auto endpoints = resolver.resolve(host_, port_, ec);
    if (ec)
        return Error{502, "The sign-in provider cannot be reached"};

    // The token comes from the client; encoding it keeps an "&" in it from adding parameters to
    // the query. 11 stands for HTTP/1.1.
    http::request<http::empty_body> req{
        http::verb::get, basePath_ + "/me?fields=id,name&access_token=" + urlEncode(accessToken), 11};
    req.set(http::field::host, host_);
    req.set(http::field::user_agent, "tavu-db");
    http::response_parser<http::string_body> parser;
    parser.body_limit(kMaxAnswerBytes);
    beast::flat_buffer buffer;
    // Starts as a failure, so that an exchange which stops before its last handler is not taken
    // for an answer.
    beast::error_code result = asio::error::timed_out;

    if (!https_) {
        beast::tcp_stream stream(io);
        stream.expires_after(timeout_);  // one deadline for the whole exchange
        stream.async_connect(endpoints, [&](beast::error_code e, const tcp::endpoint&) {
            if (e)
                result = e;
            else
                exchange(stream, req, buffer, parser, result);
        });
        // Returns when no handler is left to run, so stream and the other locals the handlers
        // refer to outlive them.
        io.run();
    } else {
        asio::ssl::context tls(asio::ssl::context::tls_client);
        // Trusts the certificate authorities installed on the system; without them verify_peer
        // would reject the provider.
        tls.set_default_verify_paths();
        tls.set_verify_mode(asio::ssl::verify_peer);
        beast::ssl_stream<beast::tcp_stream> stream(io, tls);
        // Sends the host name in the handshake, so that a server with several sites can choose the
        // right certificate.
        SSL_set_tlsext_host_name(stream.native_handle(), host_.c_str());
        // A valid chain alone is not enough: the certificate must also be issued for this host.
        stream.set_verify_callback(asio::ssl::host_name_verification(host_));
        // Set once on the TCP layer and not renewed, so connecting, the handshake, the write and
        // the read share one deadline.
        beast::get_lowest_layer(stream).expires_after(timeout_);
        beast::get_lowest_layer(stream).async_connect(
            endpoints, [&](beast::error_code e, const tcp::endpoint&) {
                if (e) {
                    result = e;
                    return;
                }
                stream.async_handshake(asio::ssl::stream_base::client, [&](beast::error_code he) {
                    if (he)
                        result = he;
                    else
                        exchange(stream, req, buffer, parser, result);
                });
            });
        io.run();
    }
    if (result)
        return Error{502, "The sign-in provider cannot be reached"};
    const auto& res = parser.get();
    const unsigned status = res.result_int();
    // These three are taken as the token's fault and become 401 for the client; other statuses
    // except 200 become 502, a failure on the provider's side.
    if (status == 400 || status == 401 || status == 403)
        return Error{401, "The sign-in provider did not accept the access token"};
    if (status != 200)
        return Error{502, "The sign-in provider answered " + std::to_string(status)};
    auto profile = parseJson(res.body());
    if (!profile || !profile->is_object() || !profile->contains("id") ||
        !((*profile)["id"].is_string() || (*profile)["id"].is_number_integer()))
        return Error{502, "The sign-in provider's answer has no account id"};
    ProviderProfile out;
    // An integer id is turned into its digits, so 42 and "42" name the same account.
    out.id = (*profile)["id"].is_string() ? (*profile)["id"].get<std::string>() : (*profile)["id"].dump();
    // An empty id would put everyone who got one into a single account.
    if (out.id.empty())
        return Error{502, "The sign-in provider's answer has no account id"};
    // The name is optional and stays empty if it is missing or not a string.
    if (profile->contains("name") && (*profile)["name"].is_string())
        out.name = (*profile)["name"].get<std::string>();
    return out;
}

}  // namespace tavudb
