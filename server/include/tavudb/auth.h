// Sign-in for tavu-db: the accounts (guest devices bound to their secret,
// social accounts found by their provider's user id), the /auth endpoints that
// hand out tokens, and the access policy that checks every request's token and
// applies the security rules.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tavudb/access.h"
#include "tavudb/handler.h"
#include "tavudb/jwt.h"
#include "tavudb/rules_eval.h"
#include "tavudb/tree.h"

namespace tavudb {

// Where the front-ends of a cluster keep their accounts in common: text values
// by key, where only the first to create a key wins. Blocking; any thread.
class AccountLedger {
public:
    virtual ~AccountLedger() = default;
    // The value of `key`, or nullopt when it has none.
    virtual Result<std::optional<std::string>> get(const std::string& key) = 0;
    // Stores `value` unless `key` has a value already (then false, nothing changed).
    virtual Result<bool> create(const std::string& key, const std::string& value) = 0;
};

// The accounts, kept in an append-only file of JSON lines (mode 0600), or in
// a ledger shared by every front-end of a cluster. Device secrets are kept only
// as salted slow hashes. Safe to call from any thread.
class AccountStore {
public:
    // `path` empty: kept in memory only (tests).
    static Result<std::unique_ptr<AccountStore>> open(const std::string& path);
    // Accounts kept in `ledger` (which must outlive the store); remembered here
    // once seen.
    static std::unique_ptr<AccountStore> shared(AccountLedger& ledger);
    ~AccountStore();
    AccountStore(const AccountStore&) = delete;
    AccountStore& operator=(const AccountStore&) = delete;

    // The first call for `deviceId` binds it to `secret` (and returns true:
    // a new account); later calls must bring the same secret (401 otherwise).
    Result<bool> signInGuest(const std::string& deviceId, const std::string& secret);
    // The user id of the provider's account `subject`, made on first use.
    struct Social {
        std::string uid;
        bool isNew = false;
    };
    Result<Social> signInSocial(const std::string& providerId, const std::string& subject);
    bool exists(const std::string& uid) const;

private:
    struct Account {
        std::string salt, hash;           // guests
        std::string providerId, subject;  // social accounts
    };
    explicit AccountStore(int fd) : fd_(fd) {}
    Status append(const Value& record);
    Status load(const std::string& text);
    Status remember(const Value& record) const;
    // With a ledger: looks `uid` up there when it is not known here yet.
    Status fetch(const std::string& uid) const;
    // Keeps the record of a new account; false when a ledger had `uid` taken.
    Result<bool> save(const std::string& uid, const Value& record);

    mutable std::mutex mutex_;
    int fd_ = -1;
    AccountLedger* ledger_ = nullptr;
    // What is known here (with a ledger: what was seen of it so far).
    mutable std::map<std::string, Account> accounts_;            // by uid
    mutable std::map<std::string, std::string> socialAccounts_;  // providerId + "\n" + subject -> uid
};

// What a social provider says about the holder of an access token.
struct ProviderProfile {
    std::string id;
    std::string name;
};

class ProviderClient {
public:
    virtual ~ProviderClient() = default;
    // 401 when the provider refuses the token, 502 when it cannot be asked.
    virtual Result<ProviderProfile> check(const std::string& accessToken) = 0;
};

// Asks GET <base>/me?fields=id,name&access_token=... over http or https (the
// certificate and host name are verified) and reads {"id", "name"}.
class HttpProviderClient final : public ProviderClient {
public:
    static Result<std::unique_ptr<HttpProviderClient>> create(const std::string& baseUrl,
                                                              std::chrono::milliseconds timeout);
    Result<ProviderProfile> check(const std::string& accessToken) override;

private:
    HttpProviderClient() = default;
    bool https_ = false;
    std::string host_, port_, basePath_;
    std::chrono::milliseconds timeout_{5000};
};

struct AuthOptions {
    std::int64_t tokenLifetimeSeconds = 3600;
    std::int64_t refreshLifetimeSeconds = 90 * 24 * 3600;
    std::string socialProviderId = "facebook.com";
    std::size_t maxPendingChecks = 64;  // social sign-ins waiting for their provider
};

// The /auth endpoints. `signer`, `accounts` and `provider` (which may be null:
// no social sign-in) must outlive the service.
class AuthService {
public:
    AuthService(const TokenSigner& signer, AccountStore& accounts, ProviderClient* provider,
                AuthOptions options);
    ~AuthService();
    AuthService(const AuthService&) = delete;
    AuthService& operator=(const AuthService&) = delete;

    // Answers requests below /auth/; nullopt for every other path. A social
    // sign-in answers later (Response::deferred), from a worker thread.
    std::optional<Response> handle(const Request& request, std::string_view path);
    // Finishes the social sign-ins under way and stops the workers.
    void stop();

private:
    Response guest(const Value& body);
    Response refresh(const Value& body);
    Response social(const Value& body);
    Response socialChecked(const std::string& accessToken);
    Response tokens(const std::string& uid, const std::string& provider, Value extra);
    void work();

    const TokenSigner& signer_;
    AccountStore& accounts_;
    ProviderClient* provider_;
    AuthOptions options_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

// Checks the auth= token of every request and applies the rules to what it
// reads and writes. An admin token bypasses the rules. `signer`, `rules`,
// `tree` and the signer's clock must outlive the policy.
class SecurityPolicy final : public AccessPolicy {
public:
    SecurityPolicy(const TokenSigner& signer, const RuleSet& rules, const Tree& tree);

    Result<AuthContext> authenticate(const std::string& token) const override;
    bool canRead(const AuthContext& auth, const Path& path) const override;
    bool canWrite(const AuthContext& auth, const Path& path, const Value* newValue) const override;
    std::int64_t nowMs() const override;

private:
    static Value authValue(const AuthContext& auth);

    const TokenSigner& signer_;
    const RuleSet& rules_;
    const Tree& tree_;
};

}  // namespace tavudb
