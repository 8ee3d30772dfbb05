/*
 * Keeps sign-in accounts as JSON records in a local file with one record per line, in memory
 * alone, or in a ledger used by several front-ends. Two maps answer lookups, one by user id and
 * one by provider account. open() replays the file into them through load() and remember(), while
 * fetch() fills them on demand from the ledger. A new account goes through save() before it enters
 * the maps, so a failed save leaves no trace there. signInGuest(), signInSocial() and exists()
 * take mutex_; the helpers they call rely on that lock.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "tavudb/auth.h"

namespace tavudb {
namespace {

constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kSocialUidLength = 28;

// The newline keeps pairs apart: "a" with "bc" and "ab" with "c" would both give "abc" without it.
std::string socialKey(const std::string& providerId, const std::string& subject) {
    return providerId + "\n" + subject;
}

}  // namespace

// An empty path gives a store with descriptor -1, for which append() reports success without
// writing, so accounts last as long as the object.
Result<std::unique_ptr<AccountStore>> AccountStore::open(const std::string& path) {
    if (path.empty())
        return std::unique_ptr<AccountStore>(new AccountStore(-1));
    std::error_code ec;
    const auto dir = std::filesystem::path(path).parent_path();
    // The error code is not read: if the directory could not be made, the open below fails and
    // reports why.
    if (!dir.empty())
        std::filesystem::create_directories(dir, ec);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return Error{500, "cannot open the accounts file " + path + ": " + std::strerror(errno)};
    // From here the store owns the descriptor, so each early return below closes it through the
    // destructor.
    std::unique_ptr<AccountStore> store(new AccountStore(fd));
    std::string text;
    char buf[65536];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0)
        text.append(buf, static_cast<std::size_t>(n));
    if (n < 0)
        return Error{500, "cannot read the accounts file " + path + ": " + std::strerror(errno)};
    // A line cut short by a crash never finished its sign-in: drop it.
    const std::size_t complete = text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1;
    // With the last newline at offset 40 and 45 bytes read, complete is 41 and four bytes are cut.
    // The file must shrink too, or the next record would be glued to the fragment and load() would
    // refuse that line.
    if (complete < text.size()) {
        text.resize(complete);
        if (::ftruncate(fd, static_cast<off_t>(complete)) != 0)
            return Error{500, "cannot repair the accounts file " + path + ": " + std::strerror(errno)};
    }
    if (::lseek(fd, 0, SEEK_END) < 0)
        return Error{500, "cannot seek in the accounts file " + path};
    if (Status s = store->load(text); !s)
        return Error{500, "the accounts file " + path + " " + s.error().message};
    return store;
}

AccountStore::~AccountStore() {
    if (fd_ >= 0)
        ::close(fd_);
}

// Needs text that is empty or ends in a newline, which open() ensures, so find() succeeds for each
// line. One bad record fails the whole load; if a user id occurs twice, the later record wins.
Status AccountStore::load(const std::string& text) {
    std::size_t start = 0, line = 1;
    for (; start < text.size(); ++line) {
        const std::size_t end = text.find('\n', start);
        auto record = parseJson(std::string_view(text).substr(start, end - start));
        start = end + 1;
        if (!record || !remember(*record))
            return Error{500, "is damaged at line " + std::to_string(line)};
    }
    return Status::success();
}

// Const because fetch() and exists() are: the maps act as a cache that lookups may fill.
Status AccountStore::remember(const Value& record) const {
    if (!record.is_object() || !record.contains("uid") || !record["uid"].is_string())
        return Error{500, "an account record has no user id"};
    const std::string uid = record["uid"].get<std::string>();
    Account account;
    account.salt = record.value("salt", "");
    account.hash = record.value("hash", "");
    account.providerId = record.value("provider", "");
    account.subject = record.value("subject", "");
    // Equal means both empty or both set. A record must have exactly one of them: a secret's hash
    // for a guest, a provider for a social account.
    if (account.providerId.empty() == account.hash.empty())
        return Error{500, "an account record is neither a guest's nor a social account's"};
    if (!account.providerId.empty())
        socialAccounts_[socialKey(account.providerId, account.subject)] = uid;
    accounts_[uid] = std::move(account);
    return Status::success();
}

std::unique_ptr<AccountStore> AccountStore::shared(AccountLedger& ledger) {
    std::unique_ptr<AccountStore> store(new AccountStore(-1));
    store->ledger_ = &ledger;
    return store;
}

// Success does not mean that the account exists: an unknown id also succeeds and leaves the maps
// as they were, so callers look in accounts_ afterwards. An id already in memory is not read
// again.
Status AccountStore::fetch(const std::string& uid) const {
    if (!ledger_ || accounts_.count(uid))
        return Status::success();
    // Hex keeps ledger keys to plain digits and letters whatever the id holds: "a/b" becomes
    // "uid.612f62".
    auto text = ledger_->get("uid." + toHex(uid));
    if (!text)
        return text.error();
    if (!*text)
        return Status::success();
    auto record = parseJson(**text);
    if (!record)
        return Error{500, "a shared account record is not understood"};
    return remember(*record);
}

// True means the record was stored, false that another front-end already holds this user id.
// Without a ledger there is no such rival, so false cannot occur.
Result<bool> AccountStore::save(const std::string& uid, const Value& record) {
    if (!ledger_) {
        if (Status s = append(record); !s)
            return s.error();
        return true;
    }
    return ledger_->create("uid." + toHex(uid), record.dump());
}

// Writes the whole line or takes it back, so that a failed save cannot spoil the line after it.
Status AccountStore::append(const Value& record) {
    if (fd_ < 0)
        return Status::success();
    const std::string line = record.dump() + "\n";
    const off_t before = ::lseek(fd_, 0, SEEK_END);
    std::size_t done = 0;
    bool ok = before >= 0;
    while (ok && done < line.size()) {
        const ssize_t n = ::write(fd_, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes counts as failure; otherwise the loop could spin without progress.
        ok = n > 0;
        if (ok)
            done += static_cast<std::size_t>(n);
    }
    // Success waits for the data to reach the disk, because the caller then tells the client that
    // the account exists.
    if (ok && ::fdatasync(fd_) == 0)
        return Status::success();
    // Take back a partial line so that later records stay readable.
    if (before >= 0)
        (void)!::ftruncate(fd_, before);
    return Error{500, "Cannot save the account"};
}

// Returns true for a newly bound device, false for a known one with the right secret, and 401 for
// a wrong secret.
Result<bool> AccountStore::signInGuest(const std::string& deviceId, const std::string& secret) {
    std::lock_guard lock(mutex_);
    if (Status s = fetch(deviceId); !s)
        return s.error();
    // Takes at most two passes: if create() loses to another front-end, the winner's record is
    // fetched and the second pass checks the secret against it.
    for (;;) {
        if (auto it = accounts_.find(deviceId); it != accounts_.end()) {
            const Account& account = it->second;
            // An empty hash marks a social account, which no device secret may open.
            if (account.hash.empty() || !constantTimeEquals(hashSecret(secret, account.salt), account.hash))
                return Error{401, "This device identifier is bound to another device secret"};
            return false;
        }
        Account account;
        // The salt is hashed as its 32 hex characters, not as the 16 raw bytes, so the stored text
        // can be used directly when checking.
        account.salt = toHex(randomBytes(kSaltBytes));
        account.hash = hashSecret(secret, account.salt);
        Value record = Value::object();
        record["uid"] = deviceId;
        record["salt"] = account.salt;
        record["hash"] = account.hash;
        auto saved = save(deviceId, record);
        if (!saved)
            return saved.error();
        if (*saved) {
            accounts_[deviceId] = std::move(account);
            return true;
        }
        // Another front-end bound it first: check the secret against its record.
        if (Status s = fetch(deviceId); !s)
            return s.error();
        if (!accounts_.count(deviceId))
            return Error{503, "Cannot read the shared account"};
    }
}

Result<AccountStore::Social> AccountStore::signInSocial(const std::string& providerId,
                                                        const std::string& subject) {
    std::lock_guard lock(mutex_);
    const std::string key = socialKey(providerId, subject);
    const std::string sharedKey = "social." + toHex(key);
    // Looks in memory first, then in the ledger. An empty optional means that neither knows the
    // provider's account; an error means that the ledger could not tell.
    auto known = [&]() -> Result<std::optional<std::string>> {
        if (auto it = socialAccounts_.find(key); it != socialAccounts_.end())
            return std::optional<std::string>(it->second);
        if (!ledger_)
            return std::optional<std::string>();
        return ledger_->get(sharedKey);
    };
    auto uid = known();
    if (!uid)
        return uid.error();
    if (*uid) {
        // Saves a ledger read next time. The account record itself is not loaded here; exists()
        // fetches it when asked.
        socialAccounts_[key] = **uid;
        return Social{**uid, false};
    }
    std::string fresh;
    Value record = Value::object();
    // Repeats only if the ledger already holds the drawn id; the inner loop skips ids known in
    // memory.
    for (bool saved = false; !saved;) {
        do
            fresh = randomId(kSocialUidLength);
        while (accounts_.count(fresh));
        record["uid"] = fresh;
        record["provider"] = providerId;
        record["subject"] = subject;
        auto done = save(fresh, record);
        if (!done)
            return done.error();
        saved = *done;
    }
    // The account record is saved before the name that points to it, so a front-end that finds the
    // name can also find the account.
    if (ledger_) {
        // Only the first front-end to name the provider's account gives it its user id.
        auto named = ledger_->create(sharedKey, fresh);
        if (!named)
            return named.error();
        if (!*named) {
            auto winner = ledger_->get(sharedKey);
            if (!winner || !*winner)
                return Error{503, "Cannot read the shared account"};
            socialAccounts_[key] = **winner;
            return Social{**winner, false};
        }
    }
    if (Status s = remember(record); !s)
        return s.error();
    return Social{fresh, true};
}

// A failed ledger read gives false here, the same as an unknown user.
bool AccountStore::exists(const std::string& uid) const {
    std::lock_guard lock(mutex_);
    return fetch(uid) && accounts_.count(uid) > 0;
}

}  // namespace tavudb
