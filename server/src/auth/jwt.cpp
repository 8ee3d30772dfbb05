/*
 * Issues and checks signed tokens, and holds the random, hex and hashing helpers that the accounts
 * use too. TokenSigner::issue() stamps the claims with times from clock_ and signs them with
 * secret_; verify() checks the signature with the same secret, then the form of the claims, then
 * their times. Changing the secret therefore voids the tokens issued before. loadOrCreateSecret()
 * keeps such a secret in a file, so that tokens can outlive a restart.
 */
#include "tavudb/jwt.h"

#include <fcntl.h>
#include <jwt.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>

#include "tavudb/value.h"

namespace tavudb {
namespace {

// Tokens "issued" a little in the future are accepted: clocks drift.
constexpr std::int64_t kClockSkewSeconds = 60;
// Account records do not store this count, so changing it makes the secrets of existing guests
// fail to match.
constexpr int kHashIterations = 10000;
// A new secret is this many random bytes written as 64 hex characters; the same number is the
// least length accepted from an existing file.
constexpr std::size_t kSecretBytes = 32;

struct JwtDeleter {
    void operator()(jwt_t* token) const { jwt_free(token); }
};
using JwtPtr = std::unique_ptr<jwt_t, JwtDeleter>;

// Strings libjwt hands over are the caller's to free().
struct FreeDeleter {
    void operator()(char* text) const { std::free(text); }
};
using OwnedText = std::unique_ptr<char, FreeDeleter>;

// Shared by the checks in verify(), so that a bad signature and a malformed claim look alike to
// the client.
Error unparsable() {
    return Error{401, "Could not parse auth token."};
}

}  // namespace

// The sizes must match first, since the comparison reads a.size() bytes from both. Its time does
// not depend on where the contents differ, unlike that of ==.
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

// Draws n bytes a round and goes round again if some were skipped. Taking 248 to 255 as well would
// map them to 0 to 7 and make A to H more frequent.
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
    // Unsigned matters: a negative char would index before the start of digits.
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// The same secret and salt give the same 64 hex characters, which is what lets signInGuest()
// compare hashes. The iterations make each guess at a secret slow.
std::string hashSecret(std::string_view secret, std::string_view salt) {
    unsigned char out[32];
    PKCS5_PBKDF2_HMAC(secret.data(), static_cast<int>(secret.size()),
                      reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                      kHashIterations, EVP_sha256(), sizeof out, out);
    return toHex(std::string_view(reinterpret_cast<const char*>(out), sizeof out));
}

// Takes the claims by value, so the times set here do not reach the caller's copy. Issued at
// 1700000000 with a lifetime of 3600, a token expires at 1700003600, in seconds.
std::string TokenSigner::issue(TokenClaims claims, std::int64_t lifetimeSeconds) const {
    claims.issuedAt = clock_.nowMs() / 1000;
    claims.expiresAt = claims.issuedAt + lifetimeSeconds;
    jwt_t* raw = nullptr;
    if (jwt_new(&raw) != 0)
        throw std::bad_alloc();
    const JwtPtr token(raw);
    jwt_t* t = token.get();
    bool built = jwt_add_grant(t, "uid", claims.uid.c_str()) == 0 &&
                 jwt_add_grant(t, "provider", claims.provider.c_str()) == 0 &&
                 jwt_add_grant_int(t, "iat", static_cast<long>(claims.issuedAt)) == 0 &&
                 jwt_add_grant_int(t, "exp", static_cast<long>(claims.expiresAt)) == 0 &&
                 jwt_add_grant(t, "use", claims.refresh ? "refresh" : "id") == 0;
    // Written only for admins; verify() reads a missing grant as false.
    if (claims.admin)
        built = built && jwt_add_grant_bool(t, "admin", 1) == 0;
    built = built && jwt_set_alg(t, JWT_ALG_HS256, reinterpret_cast<const unsigned char*>(secret_.data()),
                                 static_cast<int>(secret_.size())) == 0;
    // With fresh grant names and a key, libjwt fails only when memory runs out.
    const OwnedText text(built ? jwt_encode_str(t) : nullptr);
    if (!text)
        throw std::bad_alloc();
    return text.get();
}

Result<TokenClaims> TokenSigner::verify(std::string_view token) const {
    // libjwt reads a C string: a NUL would end the token early and hide what follows.
    if (token.find('\0') != std::string_view::npos)
        return unparsable();
    jwt_t* raw = nullptr;
    // The copy supplies the terminating NUL that a string_view does not promise.
    const int failed = jwt_decode(&raw, std::string(token).c_str(),
                                  reinterpret_cast<const unsigned char*>(secret_.data()),
                                  static_cast<int>(secret_.size()));
    const JwtPtr decoded(raw);
    // The header picks the algorithm the signature is checked with; ours is the only one taken.
    if (failed != 0 || !decoded || jwt_get_alg(decoded.get()) != JWT_ALG_HS256)
        return unparsable();

    // The signature is ours, so the claims were written by issue(); still check them all.
    const OwnedText grants(jwt_get_grants_json(decoded.get(), nullptr));
    if (!grants)
        return unparsable();
    auto payload = parseJson(grants.get());
    if (!payload || !payload->is_object())
        return unparsable();
    const Value& p = *payload;
    // The types are tested before get(), which would throw on a mismatch, and contains() comes
    // first because [] on a const object cannot add a missing member.
    if (!p.contains("uid") || !p["uid"].is_string() || !p.contains("iat") || !p["iat"].is_number_integer() ||
        !p.contains("exp") || !p["exp"].is_number_integer())
        return unparsable();
    TokenClaims claims;
    claims.uid = p["uid"].get<std::string>();
    claims.provider = p.value("provider", "");
    claims.issuedAt = p["iat"].get<std::int64_t>();
    claims.expiresAt = p["exp"].get<std::int64_t>();
    claims.admin = p.value("admin", false);
    // A token without "use" counts as an id token, not as a refresh token.
    claims.refresh = p.value("use", "") == "refresh";
    if (claims.uid.empty() || !validateKey(claims.uid))
        return unparsable();
    const std::int64_t nowMs = clock_.nowMs();
    // At 1000 seconds a token issued at 1060 still passes and one issued at 1061 does not.
    if (claims.issuedAt > nowMs / 1000 + kClockSkewSeconds)
        return unparsable();
    // Compared in milliseconds, so a token expiring at second 1000 is good up to 999999 ms and
    // refused from 1000000 ms on.
    if (nowMs >= claims.expiresAt * 1000)
        return Error{401, "Auth token is expired"};
    return claims;
}

// Returns the file's secret, or makes the file on first use. Errors are returned rather than
// replaced by a temporary secret, which would void the tokens at the next start.
Result<std::string> loadOrCreateSecret(const std::string& path) {
    std::error_code ec;
    const auto dir = std::filesystem::path(path).parent_path();
    if (!dir.empty())
        std::filesystem::create_directories(dir, ec);
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        // O_EXCL lets just one of several starting processes create the file; the others get
        // EEXIST and read it below. Mode 0600 keeps other users from reading it.
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            const std::string secret = toHex(randomBytes(kSecretBytes));
            const bool written =
                ::write(fd, secret.data(), secret.size()) == static_cast<ssize_t>(secret.size()) &&
                ::fsync(fd) == 0;
            ::close(fd);
            // A partly written file must go, or the next start would find it and not make a new
            // one.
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
    // At most 256 bytes are read; the rest of a longer file plays no part in the key.
    std::string secret(256, '\0');
    const ssize_t n = ::read(fd, secret.data(), secret.size());
    ::close(fd);
    if (n < static_cast<ssize_t>(kSecretBytes))
        return Error{500, "the signing secret " + path + " is too short"};
    secret.resize(static_cast<std::size_t>(n));
    // An editor often ends a file with a newline, which must not become part of the key.
    while (!secret.empty() && (secret.back() == '\n' || secret.back() == '\r'))
        secret.pop_back();
    return secret;
}

}  // namespace tavudb
