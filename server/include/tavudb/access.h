// The seam for sign-in and security rules: every read, write and stream event
// asks an AccessPolicy. tavu-db uses SecurityPolicy (auth.h): tokens and
// rules; AllowAll serves tools and tests that need no sign-in.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "tavudb/path.h"
#include "tavudb/result.h"
#include "tavudb/value.h"

namespace tavudb {

// Who makes a request, from its auth= parameter.
struct AuthContext {
    std::string token;                      // empty: no token given
    std::optional<std::string> uid;         // the signed-in user, once tokens are verified
    std::optional<std::int64_t> expiresMs;  // when the token stops being valid
    std::string provider;                   // how the user signed in: "guest", "facebook.com"
    bool admin = false;                     // an operator's token: the rules do not apply
};

class AccessPolicy {
public:
    virtual ~AccessPolicy() = default;
    // Turns the auth= token into a context; an error answers 401.
    virtual Result<AuthContext> authenticate(const std::string& token) const = 0;
    virtual bool canRead(const AuthContext& auth, const Path& path) const = 0;
    // `newValue` is what the location would hold after the write (nullptr: removed).
    virtual bool canWrite(const AuthContext& auth, const Path& path, const Value* newValue) const = 0;
    // The time tokens expire against.
    virtual std::int64_t nowMs() const {
        using namespace std::chrono;
        return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    }
};

class AllowAll final : public AccessPolicy {
public:
    Result<AuthContext> authenticate(const std::string& token) const override {
        AuthContext auth;
        auth.token = token;
        return auth;
    }
    bool canRead(const AuthContext&, const Path&) const override { return true; }
    bool canWrite(const AuthContext&, const Path&, const Value*) const override { return true; }
};

}  // namespace tavudb
