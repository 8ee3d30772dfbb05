#include "tavudb/jwt.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "tavudb/value.h"

namespace tavudb {
namespace {

constexpr const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
// The only header this server writes and accepts.
constexpr const char* kHeader = R"({"alg":"HS256","typ":"JWT"})";
// Tokens "issued" a little in the future are accepted: clocks drift.
constexpr std::int64_t kClockSkewSeconds = 60;
constexpr int kHashIterations = 10000;
constexpr std::size_t kSecretBytes = 32;

int decodeChar(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '-')
        return 62;
    if (c == '_')
        return 63;
    return -1;
}

Error unparsable() {
    return Error{401, "Could not parse auth token."};
}

}  // namespace

std::string base64UrlEncode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n; i += 3) {
        std::uint32_t chunk = static_cast<std::uint32_t>(data[i]) << 16;
        if (i + 1 < n)
            chunk |= static_cast<std::uint32_t>(data[i + 1]) << 8;
        if (i + 2 < n)
            chunk |= data[i + 2];
        out += kAlphabet[(chunk >> 18) & 63];
        out += kAlphabet[(chunk >> 12) & 63];
        if (i + 1 < n)
            out += kAlphabet[(chunk >> 6) & 63];
        if (i + 2 < n)
            out += kAlphabet[chunk & 63];
    }
    return out;
}

std::optional<std::string> base64UrlDecode(std::string_view text) {
    if (text.size() % 4 == 1)
        return std::nullopt;
    std::string out;
    out.reserve(text.size() * 3 / 4);
    std::uint32_t chunk = 0;
    int bits = 0;
    for (char c : text) {
        const int v = decodeChar(c);
        if (v < 0)
            return std::nullopt;
        chunk = (chunk << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((chunk >> bits) & 0xff);
        }
    }
    // Leftover bits must be zero, so every token has exactly one spelling.
    if ((chunk & ((1u << bits) - 1)) != 0)
        return std::nullopt;
    return out;
}

std::string hmacSha256(std::string_view key, std::string_view message) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest, &length);
    return std::string(reinterpret_cast<const char*>(digest), length);
}

bool constantTimeEquals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string randomBytes(std::size_t n) {
    std::string out(n, '\0');
    // Without randomness no secret or identifier can be made safely: stop.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(n)) != 1)
        std::abort();
    return out;
}

std::string randomId(std::size_t n) {
    static const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string out;
    while (out.size() < n) {
        for (unsigned char c : randomBytes(n)) {
            if (c >= 248)
                continue;  // 248 = 4 * 62: keeps the letters uniform
            out += letters[c % 62];
            if (out.size() == n)
                break;
        }
    }
    return out;
}

std::string toHex(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string hashSecret(std::string_view secret, std::string_view salt) {
    unsigned char out[32];
    PKCS5_PBKDF2_HMAC(secret.data(), static_cast<int>(secret.size()),
                      reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                      kHashIterations, EVP_sha256(), sizeof out, out);
    return toHex(std::string_view(reinterpret_cast<const char*>(out), sizeof out));
}

std::string TokenSigner::issue(TokenClaims claims, std::int64_t lifetimeSeconds) const {
    claims.issuedAt = clock_.nowMs() / 1000;
    claims.expiresAt = claims.issuedAt + lifetimeSeconds;
    Value payload = Value::object();
    payload["uid"] = claims.uid;
    payload["provider"] = claims.provider;
    payload["iat"] = claims.issuedAt;
    payload["exp"] = claims.expiresAt;
    if (claims.admin)
        payload["admin"] = true;
    payload["use"] = claims.refresh ? "refresh" : "id";
    const std::string signedPart = base64UrlEncode(kHeader) + "." + base64UrlEncode(payload.dump());
    return signedPart + "." + base64UrlEncode(hmacSha256(secret_, signedPart));
}

Result<TokenClaims> TokenSigner::verify(std::string_view token) const {
    const std::size_t first = token.find('.');
    const std::size_t second = first == std::string_view::npos ? first : token.find('.', first + 1);
    if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos)
        return unparsable();
    const std::string_view signedPart = token.substr(0, second);
    const auto signature = base64UrlDecode(token.substr(second + 1));
    if (!signature || !constantTimeEquals(*signature, hmacSha256(secret_, signedPart)))
        return unparsable();

    // The signature is ours, so the rest was written by issue(); still check it all.
    const auto header = base64UrlDecode(token.substr(0, first));
    const auto payloadText = base64UrlDecode(token.substr(first + 1, second - first - 1));
    if (!header || !payloadText)
        return unparsable();
    auto headerJson = parseJson(*header);
    if (!headerJson || !headerJson->is_object() || headerJson->value("alg", "") != "HS256")
        return unparsable();
    auto payload = parseJson(*payloadText);
    if (!payload || !payload->is_object())
        return unparsable();
    const Value& p = *payload;
    if (!p.contains("uid") || !p["uid"].is_string() || !p.contains("iat") || !p["iat"].is_number_integer() ||
        !p.contains("exp") || !p["exp"].is_number_integer())
        return unparsable();
    TokenClaims claims;
    claims.uid = p["uid"].get<std::string>();
    claims.provider = p.value("provider", "");
    claims.issuedAt = p["iat"].get<std::int64_t>();
    claims.expiresAt = p["exp"].get<std::int64_t>();
    claims.admin = p.value("admin", false);
    claims.refresh = p.value("use", "") == "refresh";
    if (claims.uid.empty() || !validateKey(claims.uid))
        return unparsable();
    const std::int64_t nowMs = clock_.nowMs();
    if (claims.issuedAt > nowMs / 1000 + kClockSkewSeconds)
        return unparsable();
    if (nowMs >= claims.expiresAt * 1000)
        return Error{401, "Auth token is expired"};
    return claims;
}

Result<std::string> loadOrCreateSecret(const std::string& path) {
    std::error_code ec;
    const auto dir = std::filesystem::path(path).parent_path();
    if (!dir.empty())
        std::filesystem::create_directories(dir, ec);
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            const std::string secret = toHex(randomBytes(kSecretBytes));
            const bool written =
                ::write(fd, secret.data(), secret.size()) == static_cast<ssize_t>(secret.size()) &&
                ::fsync(fd) == 0;
            ::close(fd);
            if (!written) {
                ::unlink(path.c_str());
                return Error{500, "cannot write the signing secret " + path};
            }
            return secret;
        }
        if (errno == EEXIST)
            fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);  // another process just made it
    }
    if (fd < 0)
        return Error{500, "cannot open the signing secret " + path + ": " + std::strerror(errno)};
    std::string secret(256, '\0');
    const ssize_t n = ::read(fd, secret.data(), secret.size());
    ::close(fd);
    if (n < static_cast<ssize_t>(kSecretBytes))
        return Error{500, "the signing secret " + path + " is too short"};
    secret.resize(static_cast<std::size_t>(n));
    while (!secret.empty() && (secret.back() == '\n' || secret.back() == '\r'))
        secret.pop_back();
    return secret;
}

}  // namespace tavudb
