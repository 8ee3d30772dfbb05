/*
 * Turns calls on references, queries and listener handles into calls on one shared Repository. The
 * Database owns it, and the others reach it through weak pointers. A read, write or transaction
 * first locks that pointer, then checks its path: with the Repository gone it returns without
 * calling back, and without a path it reports the error through raiseError. References and queries
 * work as values, so child(), parent() and the query builders return new objects, and a bad path
 * travels along as an empty path_ until an operation meets it.
 */
#include "platform/rtdb/Database.h"

#include "platform/rtdb/HttpTransport.h"
#include "platform/rtdb/InProcessTransport.h"
#include "platform/rtdb/Repository.h"

#include <nlohmann/json.hpp>

namespace tavu::rtdb {
namespace {

DatabaseError invalidPath() {
    return DatabaseError{DatabaseError::kInvalid, "Invalid path"};
}

}  // namespace

// --- ListenerHandle ---

void ListenerHandle::remove() {
    // Copies of this handle keep their own pointer and id, so unlisten may be called again with an
    // id that is already gone.
    if (auto repo = repo_.lock())
        repo->unlisten(id_);
    // Forgetting the Repository makes active() false on this handle at once and turns a second
    // remove() into a no-op.
    repo_.reset();
}

bool ListenerHandle::active() const {
    auto repo = repo_.lock();
    return repo && repo->listening(id_);
}

// --- Query ---

Query Query::orderByChild(std::string_view childPath) const {
    // Working on a copy leaves the original query unchanged, so one base query can be extended in
    // several ways.
    Query q = *this;
    // Dumping the path as JSON adds the quotes and escapes the parameter needs: score is stored as
    // "score", quotes included, the same form orderByKey() and orderByValue() write by hand.
    q.order_ = nlohmann::json(std::string(childPath)).dump();
    return q;
}
Query Query::orderByKey() const {
    Query q = *this;
    q.order_ = "\"$key\"";
    return q;
}
Query Query::orderByValue() const {
    Query q = *this;
    q.order_ = "\"$value\"";
    return q;
}
Query Query::limitToFirst(std::size_t n) const {
    Query q = *this;
    q.first_ = n;
    return q;
}
Query Query::limitToLast(std::size_t n) const {
    Query q = *this;
    q.last_ = n;
    return q;
}

Query Query::shallow() const {
    Query q = *this;
    q.shallow_ = true;
    return q;
}

// Collects only the parameters that were set. limitToLast(5) alone gives orderBy "$key" and
// limitToLast 5, while shallow() alone gives just shallow true, because it does not bring in an
// order.
void Query::get(ReadCallback done) const {
    auto repo = repo_.lock();
    if (!repo)
        return;
    if (!path_)
        return repo->raiseError(std::move(done), invalidPath());
    QueryParams params;
    // Limits need an order; the key order is the natural one.
    if (!order_.empty() || first_ || last_)
        params.emplace_back("orderBy", order_.empty() ? "\"$key\"" : order_);
    if (first_)
        params.emplace_back("limitToFirst", std::to_string(*first_));
    if (last_)
        params.emplace_back("limitToLast", std::to_string(*last_));
    if (shallow_)
        params.emplace_back("shallow", "true");
    // A query without order, limit or shallow is a plain read of the location and takes the same
    // route as DatabaseReference::get.
    if (params.empty())
        return repo->get(*path_, std::move(done));
    repo->query(*path_, std::move(params), std::move(done));
}

// --- DatabaseReference ---

std::string DatabaseReference::key() const {
    // Empty for an invalid reference as well as for the root; valid() tells the two apart.
    return path_ && !path_->isRoot() ? path_->back() : std::string();
}
std::string DatabaseReference::path() const {
    return path_ ? path_->toKeyString() : std::string();
}

// An invalid reference returns itself, so a chain of child() calls stays invalid after its first
// bad key instead of failing in the middle.
DatabaseReference DatabaseReference::child(std::string_view relativePath) const {
    if (!path_)
        return *this;
    auto rel = tavudb::Path::parse(relativePath);
    // relativePath may hold several keys, so the combined depth counts: from depth 3, a path of
    // two keys needs kMaxDepth to be at least 5.
    if (!rel || path_->depth() + rel->depth() > tavudb::kMaxDepth)
        return DatabaseReference(repo_, std::nullopt);
    return DatabaseReference(repo_, path_->join(*rel));
}

// The root is its own parent, so a loop that walks upwards has to test for the root; it never
// reaches an invalid reference that way.
DatabaseReference DatabaseReference::parent() const {
    if (!path_ || path_->isRoot())
        return *this;
    return DatabaseReference(repo_, path_->parent());
}

// Ignores path_, so it leads back to a valid location even from an invalid reference.
DatabaseReference DatabaseReference::root() const {
    return DatabaseReference(repo_, tavudb::Path());
}

// The key comes from the Repository, so once that is gone there is no key to give and the result
// is invalid.
DatabaseReference DatabaseReference::push() const {
    auto repo = repo_.lock();
    if (!repo || !path_)
        return DatabaseReference(repo_, std::nullopt);
    return DatabaseReference(repo_, path_->child(repo->pushKey()));
}

// Copies path_ even when it is empty; Query::get then reports the bad path.
Query DatabaseReference::query() const {
    Query q;
    q.repo_ = repo_;
    q.path_ = path_;
    return q;
}

void DatabaseReference::get(ReadCallback done) const {
    auto repo = repo_.lock();
    if (!repo)
        return;
    if (!path_)
        return repo->raiseError(std::move(done), invalidPath());
    repo->get(*path_, std::move(done));
}

void DatabaseReference::setValue(const nlohmann::json& value, CompletionCallback done) const {
    auto repo = repo_.lock();
    if (!repo)
        return;
    if (!path_)
        return repo->raiseError(std::move(done), invalidPath());
    repo->set(*path_, tavudb::Value(value), std::move(done));
}

void DatabaseReference::setRawJsonValue(std::string_view jsonText, CompletionCallback done) const {
    auto repo = repo_.lock();
    if (!repo)
        return;
    if (!path_)
        return repo->raiseError(std::move(done), invalidPath());
    auto parsed = tavudb::parseJson(jsonText);
    if (!parsed)
        return repo->raiseError(std::move(done), DatabaseError{DatabaseError::kInvalid,
                                                               "Not valid JSON: " + parsed.error().message});
    // From here on the text is handled exactly like a value given to setValue.
    repo->set(*path_, *parsed, std::move(done));
}

// Removal is a write of JSON null, so it shares the checks and the write path of setValue.
void DatabaseReference::removeValue(CompletionCallback done) const {
    setValue(nullptr, std::move(done));
}

void DatabaseReference::updateChildren(const std::map<std::string, nlohmann::json>& values,
                                       CompletionCallback done) const {
    auto repo = repo_.lock();
    if (!repo)
        return;
    if (!path_)
        return repo->raiseError(std::move(done), invalidPath());
    // The children are collected first and handed over in one call, so a single bad key, named in
    // the error, stops the whole update before the Repository sees any of it.
    std::vector<std::pair<tavudb::Path, tavudb::Value>> children;
    for (const auto& [key, value] : values) {
        auto rel = tavudb::Path::parse(key);
        if (!rel)
            return repo->raiseError(std::move(done),
                                    DatabaseError{DatabaseError::kInvalid, rel.error().message + ": " + key});
        children.emplace_back(std::move(rel).value(), tavudb::Value(value));
    }
    repo->update(*path_, children, std::move(done));
}

void DatabaseReference::runTransaction(TransactionHandler handler, TransactionCallback done) const {
    auto repo = repo_.lock();
    if (!repo)
        return;
    if (!path_)
        return repo->raiseError(std::move(done), invalidPath());
    repo->transaction(*path_, std::move(handler), std::move(done));
}

ListenerHandle DatabaseReference::addValueListener(ValueListener listener, CancelListener cancelled) const {
    auto repo = repo_.lock();
    if (!repo || !path_)
        return {};
    // The flag tells the Repository which of the two listener arguments is filled: false for the
    // value listener, true for the child listener. The other one is passed empty.
    return ListenerHandle(repo_, repo->listen(*path_, false, std::move(listener), {}, std::move(cancelled)));
}

ListenerHandle DatabaseReference::addChildListener(ChildListener listener, CancelListener cancelled) const {
    auto repo = repo_.lock();
    if (!repo || !path_)
        return {};
    return ListenerHandle(repo_, repo->listen(*path_, true, {}, std::move(listener), std::move(cancelled)));
}

void DatabaseReference::keepSynced(bool keep) const {
    if (auto repo = repo_.lock(); repo && path_)
        repo->keepSynced(*path_, keep);
}

// --- Database ---

std::unique_ptr<Database> Database::connect(const ConnectionConfig& config, DatabaseOptions options) {
    // The token goes in with the constructor, so the first requests already carry it; setAuthToken
    // replaces it later.
    return std::make_unique<Database>(
        std::make_unique<HttpTransport>(QString::fromStdString(config.serverUrl),
                                        QString::fromStdString(config.authToken)),
        options);
}

std::unique_ptr<Database> Database::inProcess(InProcessServer& server, DatabaseOptions options) {
    return std::make_unique<Database>(std::make_unique<InProcessTransport>(server), options);
}

Database::Database(std::unique_ptr<Transport> transport, DatabaseOptions options)
    : repo_(std::make_shared<Repository>(std::move(transport), options)) {}

// Gives up the owning pointer. References, queries and handles that outlive the Database then fail
// to lock theirs and do nothing.
Database::~Database() = default;

DatabaseReference Database::root() const {
    return DatabaseReference(repo_, tavudb::Path());
}

// Goes through child(), so the path gets the same parsing and depth check, and a bad one gives an
// invalid reference.
DatabaseReference Database::reference(std::string_view path) const {
    return root().child(path);
}

bool Database::setPersistenceEnabled(const std::string& file, std::string* error) {
    return repo_->enablePersistence(file, error);
}

void Database::goOffline() {
    repo_->goOffline();
}
void Database::goOnline() {
    repo_->goOnline();
}
void Database::setAuthToken(const std::string& token) {
    repo_->setAuthToken(token);
}
bool Database::connected() const {
    return repo_->connected();
}
std::size_t Database::pendingWriteCount() const {
    return repo_->pendingWriteCount();
}

}  // namespace tavu::rtdb
