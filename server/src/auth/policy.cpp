// Tokens and rules applied to every request and stream event.
#include "tavudb/auth.h"

namespace tavudb {

SecurityPolicy::SecurityPolicy(const TokenSigner& signer, const RuleSet& rules, const Tree& tree)
    : signer_(signer), rules_(rules), tree_(tree) {}

// No token is not an error: it gives a context without a uid, and the rules decide what such a
// caller may do. A token that is present but bad is refused.
Result<AuthContext> SecurityPolicy::authenticate(const std::string& token) const {
    AuthContext auth;
    auth.token = token;
    if (token.empty())
        return auth;
    auto claims = signer_.verify(token);
    if (!claims)
        return claims.error();
    if (claims->refresh)
        return Error{401, "Could not parse auth token."};  // refresh tokens only buy id tokens
    auth.uid = claims->uid;
    auth.provider = claims->provider;
    auth.admin = claims->admin;
    // Claims count in seconds, this field in milliseconds: 1700000000 becomes 1700000000000.
    auth.expiresMs = claims->expiresAt * 1000;
    return auth;
}

// Null, not an empty object, stands for a caller who is not signed in.
Value SecurityPolicy::authValue(const AuthContext& auth) {
    if (!auth.uid)
        return Value();
    Value v = Value::object();
    v["uid"] = *auth.uid;
    v["provider"] = auth.provider;
    return v;
}

bool SecurityPolicy::canRead(const AuthContext& auth, const Path& path) const {
    if (auth.admin)
        return true;
    return rules_.canRead(tree_.root(), path, authValue(auth), nowMs());
}

// The rules judge the value as normalize() turns it out, not as the client sent it. A null
// newValue means removal, and so does a value that normalizes to null.
bool SecurityPolicy::canWrite(const AuthContext& auth, const Path& path, const Value* newValue) const {
    if (auth.admin)
        return true;
    // Read once, so that normalization and the rules work with the same moment.
    const std::int64_t now = nowMs();
    Value stored;  // null: removed
    if (newValue) {
        auto normalized = normalize(*newValue, path.depth(), tree_.find(path), WriteContext{now});
        // A malformed value is refused by the write itself, with its reason.
        if (!normalized)
            return true;
        stored = std::move(normalized).value();
    }
    return rules_.canWrite(tree_.root(), path, stored.is_null() ? nullptr : &stored, authValue(auth), now);
}

// Uses the signer's clock, so rules and token expiry agree on the time.
std::int64_t SecurityPolicy::nowMs() const {
    return signer_.clock().nowMs();
}

}  // namespace tavudb
