// Asking a social network's graph service who holds an access token.
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <cctype>
#include <regex>

#include "tavudb/auth.h"

namespace tavudb {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

constexpr std::size_t kMaxAnswerBytes = 1u << 20;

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
  static const std::regex url(R"(^(https?)://([A-Za-z0-9.\-]+|\[[0-9A-Fa-f:.]+\])(?::([0-9]{1,5}))?(/[^?#]*)?$)");
  std::smatch m;
  if (!std::regex_match(baseUrl, m, url))
    return Error{400, "bad provider address " + baseUrl + ": use http(s)://host[:port][/path]"};
  std::unique_ptr<HttpProviderClient> client(new HttpProviderClient());
  client->https_ = m[1] == "https";
  client->host_ = m[2];
  if (client->host_.front() == '[') client->host_ = client->host_.substr(1, client->host_.size() - 2);
  client->port_ = m[3].matched ? m[3].str() : (client->https_ ? "443" : "80");
  client->basePath_ = m[4].matched ? m[4].str() : "";
  while (!client->basePath_.empty() && client->basePath_.back() == '/') client->basePath_.pop_back();
  client->timeout_ = timeout;
  return client;
}

Result<ProviderProfile> HttpProviderClient::check(const std::string& accessToken) {
  asio::io_context io;
  tcp::resolver resolver(io);
  beast::error_code ec;
  const auto endpoints = resolver.resolve(host_, port_, ec);
  if (ec) return Error{502, "The sign-in provider cannot be reached"};

  http::request<http::empty_body> req{http::verb::get,
                                      basePath_ + "/me?fields=id,name&access_token=" + urlEncode(accessToken), 11};
  req.set(http::field::host, host_);
  req.set(http::field::user_agent, "tavu-db");
  http::response_parser<http::string_body> parser;
  parser.body_limit(kMaxAnswerBytes);
  beast::flat_buffer buffer;
  beast::error_code result = asio::error::timed_out;

  if (!https_) {
    beast::tcp_stream stream(io);
    stream.expires_after(timeout_);  // one deadline for the whole exchange
    stream.async_connect(endpoints, [&](beast::error_code e, const tcp::endpoint&) {
      if (e) result = e;
      else exchange(stream, req, buffer, parser, result);
    });
    io.run();
  } else {
    asio::ssl::context tls(asio::ssl::context::tls_client);
    tls.set_default_verify_paths();
    tls.set_verify_mode(asio::ssl::verify_peer);
    beast::ssl_stream<beast::tcp_stream> stream(io, tls);
    SSL_set_tlsext_host_name(stream.native_handle(), host_.c_str());
    stream.set_verify_callback(asio::ssl::host_name_verification(host_));
    beast::get_lowest_layer(stream).expires_after(timeout_);
    beast::get_lowest_layer(stream).async_connect(endpoints, [&](beast::error_code e, const tcp::endpoint&) {
      if (e) {
        result = e;
        return;
      }
      stream.async_handshake(asio::ssl::stream_base::client, [&](beast::error_code he) {
        if (he) result = he;
        else exchange(stream, req, buffer, parser, result);
      });
    });
    io.run();
  }
  if (result) return Error{502, "The sign-in provider cannot be reached"};
  const auto& res = parser.get();
  const unsigned status = res.result_int();
  if (status == 400 || status == 401 || status == 403)
    return Error{401, "The sign-in provider did not accept the access token"};
  if (status != 200) return Error{502, "The sign-in provider answered " + std::to_string(status)};
  auto profile = parseJson(res.body());
  if (!profile || !profile->is_object() || !profile->contains("id") ||
      !((*profile)["id"].is_string() || (*profile)["id"].is_number_integer()))
    return Error{502, "The sign-in provider's answer has no account id"};
  ProviderProfile out;
  out.id = (*profile)["id"].is_string() ? (*profile)["id"].get<std::string>() : (*profile)["id"].dump();
  if (out.id.empty()) return Error{502, "The sign-in provider's answer has no account id"};
  if (profile->contains("name") && (*profile)["name"].is_string()) out.name = (*profile)["name"].get<std::string>();
  return out;
}

}  // namespace tavudb
