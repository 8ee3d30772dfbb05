// Sign-in tokens: HS256 JSON Web Tokens signed and checked by libjwt with the
// server's secret, and the primitives of the device secrets (random bytes,
// salted hashes, constant-time comparison).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tavudb/result.h"
#include "tavudb/time_source.h"

namespace tavudb {

// Compares in time that depends only on the lengths.
bool constantTimeEquals(std::string_view a, std::string_view b);
// `n` bytes from the operating system's random source.
std::string randomBytes(std::size_t n);
// A random identifier of `n` letters and digits.
std::string randomId(std::size_t n);
std::string toHex(std::string_view bytes);

// A slow salted hash of a password-like secret (PBKDF2-HMAC-SHA256), hex.
std::string hashSecret(std::string_view secret, std::string_view salt);

// What a token says about its holder.
struct TokenClaims {
    std::string uid;
    std::string provider;        // "guest", "facebook.com", "admin"
    std::int64_t issuedAt = 0;   // seconds since 1970
    std::int64_t expiresAt = 0;  // seconds since 1970
    bool admin = false;          // bypasses the rules
    bool refresh = false;        // a refresh token, not accepted on requests
};

class TokenSigner {
public:
    // `secret` is the server's signing key; `clock` must outlive the signer.
    TokenSigner(std::string secret, const TimeSource& clock) : secret_(std::move(secret)), clock_(clock) {}

    // A token for `claims.uid` valid for `lifetimeSeconds` from now (issuedAt and
    // expiresAt are filled in).
    std::string issue(TokenClaims claims, std::int64_t lifetimeSeconds) const;

    // Checks the signature, the algorithm and the times. Errors are 401 with
    // "Could not parse auth token." (forged, malformed) or "Auth token is expired".
    Result<TokenClaims> verify(std::string_view token) const;

    const TimeSource& clock() const { return clock_; }

private:
    std::string secret_;
    const TimeSource& clock_;
};

// Reads the signing secret from `path`, creating it (mode 0600, 32 random
// bytes) when absent. The secret never appears in an error message.
Result<std::string> loadOrCreateSecret(const std::string& path);

}  // namespace tavudb
