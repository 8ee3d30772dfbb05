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

std::string socialKey(const std::string& providerId, const std::string& subject) {
    return providerId + "\n" + subject;
}

}  // namespace

Result<std::unique_ptr<AccountStore>> AccountStore::open(const std::string& path) {
    if (path.empty())
        return std::unique_ptr<AccountStore>(new AccountStore(-1));
    std::error_code ec;
    const auto dir = std::filesystem::path(path).parent_path();
    if (!dir.empty())
        std::filesystem::create_directories(dir, ec);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return Error{500, "cannot open the accounts file " + path + ": " + std::strerror(errno)};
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

Status AccountStore::load(const std::string& text) {
    std::size_t start = 0, line = 1;
    for (; start < text.size(); ++line) {
        const std::size_t end = text.find('\n', start);
        auto record = parseJson(std::string_view(text).substr(start, end - start));
        start = end + 1;
        const std::string where = "is damaged at line " + std::to_string(line);
        if (!record || !record->is_object() || !record->contains("uid") || !(*record)["uid"].is_string())
            return Error{500, where};
        const std::string uid = (*record)["uid"].get<std::string>();
        Account account;
        account.salt = record->value("salt", "");
        account.hash = record->value("hash", "");
        account.providerId = record->value("provider", "");
        account.subject = record->value("subject", "");
        if (account.providerId.empty() == account.hash.empty())
            return Error{500, where};
        if (!account.providerId.empty())
            socialAccounts_[socialKey(account.providerId, account.subject)] = uid;
        accounts_[uid] = std::move(account);
    }
    return Status::success();
}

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
        ok = n > 0;
        if (ok)
            done += static_cast<std::size_t>(n);
    }
    if (ok && ::fdatasync(fd_) == 0)
        return Status::success();
    // Take back a partial line so that later records stay readable.
    if (before >= 0)
        (void)!::ftruncate(fd_, before);
    return Error{500, "Cannot save the account"};
}

Result<bool> AccountStore::signInGuest(const std::string& deviceId, const std::string& secret) {
    std::lock_guard lock(mutex_);
    if (auto it = accounts_.find(deviceId); it != accounts_.end()) {
        const Account& account = it->second;
        if (account.hash.empty() || !constantTimeEquals(hashSecret(secret, account.salt), account.hash))
            return Error{401, "This device identifier is bound to another device secret"};
        return false;
    }
    Account account;
    account.salt = toHex(randomBytes(kSaltBytes));
    account.hash = hashSecret(secret, account.salt);
    Value record = Value::object();
    record["uid"] = deviceId;
    record["salt"] = account.salt;
    record["hash"] = account.hash;
    if (Status s = append(record); !s)
        return s.error();
    accounts_[deviceId] = std::move(account);
    return true;
}

Result<AccountStore::Social> AccountStore::signInSocial(const std::string& providerId,
                                                        const std::string& subject) {
    std::lock_guard lock(mutex_);
    const std::string key = socialKey(providerId, subject);
    if (auto it = socialAccounts_.find(key); it != socialAccounts_.end())
        return Social{it->second, false};
    std::string uid;
    do
        uid = randomId(kSocialUidLength);
    while (accounts_.count(uid));
    Account account;
    account.providerId = providerId;
    account.subject = subject;
    Value record = Value::object();
    record["uid"] = uid;
    record["provider"] = providerId;
    record["subject"] = subject;
    if (Status s = append(record); !s)
        return s.error();
    accounts_[uid] = std::move(account);
    socialAccounts_[key] = uid;
    return Social{uid, true};
}

bool AccountStore::exists(const std::string& uid) const {
    std::lock_guard lock(mutex_);
    return accounts_.count(uid) > 0;
}

}  // namespace tavudb
