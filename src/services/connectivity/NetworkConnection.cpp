/*
 * Answers whether the network is usable in two ways. IsConnected asks the device, or a replacement
 * function if one is set, and returns at once. HasConnection fetches the probe address and reports
 * through a callback; its coroutine form wraps that callback and waits for the answer.
 */
#include "NetworkConnection.h"

#include "net/HttpClient.h"

#include <QLoggingCategory>
#include <QNetworkInformation>
#include <QPointer>

#include <memory>
#include <optional>

Q_LOGGING_CATEGORY(lcConnectivity, "tavu.connectivity")

namespace tavu {

namespace {
std::function<bool()> g_reachable;
QUrl g_probe{QString::fromLatin1(NetworkConnection::DEFAULT_PROBE_ADDRESS)};
net::IHttpClient* g_client = nullptr;
bool g_offlineLogged = false;  // the current outage is logged once, not on every check

bool deviceReachable() {
    // The backend is loaded on the first call only, and the result is kept for the run.
    static const bool loaded = QNetworkInformation::loadDefaultBackend();
    QNetworkInformation* info = loaded ? QNetworkInformation::instance() : nullptr;
    if (!info || !info->supports(QNetworkInformation::Feature::Reachability))
        return true;  // no report on this device: assume it is reachable
    const auto reach = info->reachability();
    return reach != QNetworkInformation::Reachability::Disconnected;
}
}  // namespace

void NetworkConnection::setReachability(std::function<bool()> reachable) {
    g_reachable = std::move(reachable);
}

bool NetworkConnection::IsConnected() {
    const bool connected = g_reachable ? g_reachable() : deviceReachable();
    if (!connected && !g_offlineLogged)
        qCWarning(lcConnectivity).noquote() << "Error. Check internet connection!";
    // Any successful check re-arms the warning: the results false, false, true, false log it
    // twice.
    g_offlineLogged = !connected;
    return connected;
}

void NetworkConnection::setProbeAddress(const QUrl& address) {
    g_probe = address;
}
QUrl NetworkConnection::probeAddress() {
    return g_probe;
}
void NetworkConnection::setHttpClient(net::IHttpClient* client) {
    g_client = client;
}

void NetworkConnection::HasConnection(QObject* context, std::function<void(bool)> done) {
    net::IHttpClient& http = g_client ? *g_client : net::defaultHttpClient();
    QPointer<QObject> guard(context);
    // A null guard alone cannot tell "no context given" from "context destroyed", so this flag
    // records which it was. Only the second case suppresses `done`.
    const bool guarded = context != nullptr;
    http.get(g_probe, [guard, guarded, done = std::move(done)](const net::HttpResult& r) {
        if (!r.ok)
            qCDebug(lcConnectivity).noquote() << "Connection probe failed: " + r.error;
        if (guarded && !guard)
            return;
        if (done)
            done(r.ok);
    });
}

engine::Task NetworkConnection::HasConnection(bool& connected) {
    // The optional separates "no answer yet" from an answer of false. The callback shares
    // ownership of it, so a reply arriving after the task has been dropped still has somewhere to
    // write.
    auto answer = std::make_shared<std::optional<bool>>();
    HasConnection(nullptr, [answer](bool ok) { *answer = ok; });
    const engine::WaitUntil answered{[answer] { return answer->has_value(); }};
    co_await answered;
    connected = **answer;
}

}  // namespace tavu
