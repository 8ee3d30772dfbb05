// The /auth endpoints: guest and social sign-in, and token refresh.
#include "tavudb/auth.h"

namespace tavudb {
namespace {

// guest() repeats the limits 16, 1024 and 128 in its error texts, so change both together.
constexpr std::size_t kMinSecretBytes = 16;
constexpr std::size_t kMaxSecretBytes = 1024;
constexpr std::size_t kMaxDeviceIdBytes = 128;
constexpr std::size_t kMaxAccessTokenBytes = 4096;
// Each worker waits for the provider during a check, so this is also the number of checks that run
// at once.
constexpr int kWorkers = 2;

// Bytes that are not valid UTF-8, say in a display name, are replaced; by default dump() would
// throw on them.
Response json(int status, const Value& body) {
    Response r;
    r.status = status;
    r.body = body.dump(-1, ' ', false, Value::error_handler_t::replace);
    return r;
}

// The string member `name` of `body`, or nullptr.
const std::string* stringMember(const Value& body, const char* name) {
    if (!body.is_object())
        return nullptr;
    auto it = body.find(name);
    // A member of another type counts as missing, so callers need just one null check.
    return it != body.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

}  // namespace

AuthService::AuthService(const TokenSigner& signer, AccountStore& accounts, ProviderClient* provider,
                         AuthOptions options)
    : signer_(signer), accounts_(accounts), provider_(provider), options_(std::move(options)) {
    // Without a provider no threads start, and social() answers 501 before it could queue a job
    // that nobody would run.
    if (provider_)
        for (int i = 0; i < kWorkers; ++i)
            workers_.emplace_back([this] { work(); });
}

AuthService::~AuthService() {
    stop();
}

// Jobs already queued are still run and answered before the threads end. A second call, such as
// the destructor's after an explicit stop, finds nothing left to join.
void AuthService::stop() {
    {
        // Setting the flag under the mutex keeps a worker from missing the wake-up between testing
        // the condition and going to sleep.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& w : workers_)
        if (w.joinable())
            w.join();
}

void AuthService::work() {
    while (true) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty())
                return;  // stopping, and nothing left to answer
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Runs without the lock, so that the other worker and social() can use the queue during a
        // slow check.
        job();
    }
}

// Returns nullopt for a path outside /auth/, which leaves the request to the caller. An unknown
// endpoint gives 404 before the method is looked at, and a wrong method gives 405 before the body
// is parsed.
std::optional<Response> AuthService::handle(const Request& request, std::string_view path) {
    if (path.rfind("/auth/", 0) != 0)
        return std::nullopt;
    const std::string_view endpoint = path.substr(6);
    if (endpoint != "guest" && endpoint != "refresh" && endpoint != "social")
        return errorResponse(404, "Not found");
    if (request.method != "POST")
        return errorResponse(405, "Method not allowed: use POST");
    auto body = parseJson(request.body);
    if (!body || !body->is_object())
        return errorResponse(400, "The body must be a JSON object");
    if (endpoint == "guest")
        return guest(*body);
    if (endpoint == "refresh")
        return refresh(*body);
    return social(*body);
}

// Issues both tokens from the same claims, switching on the refresh mark in between. The members
// set here replace members of the same name in extra.
Response AuthService::tokens(const std::string& uid, const std::string& provider, Value extra) {
    TokenClaims claims;
    claims.uid = uid;
    claims.provider = provider;
    Value body = std::move(extra);
    body["idToken"] = signer_.issue(claims, options_.tokenLifetimeSeconds);
    claims.refresh = true;
    body["refreshToken"] = signer_.issue(claims, options_.refreshLifetimeSeconds);
    // Seconds, and for the id token only; the refresh token has its own lifetime.
    body["expiresIn"] = options_.tokenLifetimeSeconds;
    body["uid"] = uid;
    return json(200, body);
}

// The device id itself becomes the user id, so it must pass validateKey(), which verify() also
// demands of the uid in a token.
Response AuthService::guest(const Value& body) {
    const std::string* deviceId = stringMember(body, "deviceId");
    const std::string* secret = stringMember(body, "deviceSecret");
    if (!deviceId || !secret)
        return errorResponse(400, "Guest sign-in needs \"deviceId\" and \"deviceSecret\" strings");
    if (deviceId->size() > kMaxDeviceIdBytes || !validateKey(*deviceId))
        return errorResponse(400, "\"deviceId\" must be a valid key of at most 128 bytes");
    if (secret->size() < kMinSecretBytes || secret->size() > kMaxSecretBytes)
        return errorResponse(400, "\"deviceSecret\" must hold 16 to 1024 bytes");
    auto isNew = accounts_.signInGuest(*deviceId, *secret);
    if (!isNew)
        return errorResponse(isNew.error().status, isNew.error().message);
    Value extra = Value::object();
    extra["isNewUser"] = *isNew;
    return tokens(*deviceId, "guest", std::move(extra));
}

Response AuthService::refresh(const Value& body) {
    const std::string* token = stringMember(body, "refreshToken");
    if (!token)
        return errorResponse(400, "Refresh needs a \"refreshToken\" string");
    auto claims = signer_.verify(*token);
    if (!claims)
        return errorResponse(401, claims.error().message);
    // Id tokens, admin tokens and tokens of users the store does not know get the same answer. The
    // lookup matters because a token can outlive its account, for example when accounts are kept
    // in memory alone.
    if (!claims->refresh || claims->admin || !accounts_.exists(claims->uid))
        return errorResponse(401, "Not a refresh token");
    // The answer holds a new refresh token as well, so a client that refreshes in time stays
    // signed in.
    return tokens(claims->uid, claims->provider, Value::object());
}

// Does only the checks that need no network and leaves the provider's check to a worker.
Response AuthService::social(const Value& body) {
    if (!provider_)
        return errorResponse(501, "Social sign-in is not configured on this server");
    const std::string* providerId = stringMember(body, "providerId");
    const std::string* accessToken = stringMember(body, "accessToken");
    if (!providerId || !accessToken || accessToken->empty())
        return errorResponse(400, "Social sign-in needs \"providerId\" and \"accessToken\" strings");
    if (*providerId != options_.socialProviderId)
        return errorResponse(400, "Unknown provider \"" + *providerId + "\": this server accepts \"" +
                                      options_.socialProviderId + "\"");
    if (accessToken->size() > kMaxAccessTokenBytes)
        return errorResponse(400, "\"accessToken\" is too long");
    Response later;
    // The token is copied because body is gone once handle() returns, while the job runs later on
    // another thread.
    later.deferred = [this, token = *accessToken](std::function<void(Response)> send) {
        {
            std::lock_guard lock(mutex_);
            // The limit counts waiting jobs, not those being run: with a limit of 10 and both
            // workers busy, 12 checks can be under way.
            if (!stopping_ && jobs_.size() < options_.maxPendingChecks) {
                jobs_.push_back([this, token, send] { send(socialChecked(token)); });
                wake_.notify_one();
                return;
            }
        }
        // Reached when the queue is full and also while stopping. The lock is released by now, so
        // send does not run under it.
        send(errorResponse(503, "Too many sign-ins under way: try again shortly"));
    };
    return later;
}

// Runs on a worker thread. The account is chosen by the id the provider reports for the token, not
// by anything else the client sent.
Response AuthService::socialChecked(const std::string& accessToken) {
    auto profile = provider_->check(accessToken);
    if (!profile)
        return errorResponse(profile.error().status, profile.error().message);
    auto account = accounts_.signInSocial(options_.socialProviderId, profile->id);
    if (!account)
        return errorResponse(account.error().status, account.error().message);
    Value extra = Value::object();
    extra["providerId"] = options_.socialProviderId;
    extra["displayName"] = profile->name;
    extra["isNewUser"] = account->isNew;
    return tokens(account->uid, options_.socialProviderId, std::move(extra));
}

}  // namespace tavudb
