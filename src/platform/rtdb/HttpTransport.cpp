/*
 * Carries database requests and event streams over Qt's network classes. REST calls share one
 * access manager and end in a single reply each, while a stream has its own manager and feeds
 * arriving bytes through a buffer that is cut into events. Status 0 stands for a server that could
 * not be reached or a stream that ended, and other codes are the server's own answer. Streams are
 * held in a map by id, and signal handlers see them through weak pointers, so closing a stream
 * takes it out of use at once.
 */
#include "platform/rtdb/HttpTransport.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

#include <nlohmann/json.hpp>

namespace tavu::rtdb {
namespace {

// Without an HTTP status, as after a timeout or a refused connection, the status is 0 and the
// error is Qt's text. With a failing status the error is the body the server sent.
Reply replyOf(QNetworkReply* reply) {
    Reply r;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    r.status = status.isValid() ? status.toInt() : 0;
    r.body = reply->readAll().toStdString();
    r.etag = reply->rawHeader("ETag").toStdString();
    if (!r.ok()) {
        r.error = r.status == 0 ? reply->errorString().toStdString() : r.body;
    }
    return r;
}

}  // namespace

// State of one open stream. The map holds the owning pointer; a handler that locks its weak
// pointer keeps the object alive while it runs, even if the entry is erased meanwhile.
struct HttpTransport::Stream {
    // Its own connection pool; deleted later, since a stream may be closed from
    // inside its own reply's signal.
    QNetworkAccessManager* network = new QNetworkAccessManager;
    QNetworkReply* reply = nullptr;
    QByteArray buffer;
    StreamCallbacks callbacks;
    bool closed = false;

    // Ends the stream without telling its owner. The signals are disconnected before abort(),
    // because abort() emits finished and would run the handler again. The manager is the reply's
    // parent, so deleting it later frees both.
    void close() {
        if (closed)
            return;
        closed = true;
        callbacks = {};
        reply->disconnect();
        reply->abort();
        network->deleteLater();
    }
};

HttpTransport::HttpTransport(QString baseUrl, QString authToken)
    : baseUrl_(baseUrl.toUtf8()), authToken_(std::move(authToken)) {
    // urlFor puts a slash before each key, so a trailing one here would double it.
    while (baseUrl_.endsWith('/'))
        baseUrl_.chop(1);
    rest_.setAutoDeleteReplies(true);
}

// Stream has no destructor that frees its manager, so each one still open has to be closed here.
HttpTransport::~HttpTransport() {
    for (auto& [id, stream] : streams_)
        stream->close();
}

// Keys are encoded one by one, so a special character cannot split or end the path: keys a and "b
// c" give /a/b%20c.json. The root needs its own slash. An orderBy of "$key" becomes
// ?orderBy=%22%24key%22, and auth follows as the last parameter.
QByteArray HttpTransport::urlFor(const tavudb::Path& path, const QueryParams& params) const {
    QByteArray url = baseUrl_;
    for (const auto& key : path.keys())
        url += '/' + QUrl::toPercentEncoding(QString::fromStdString(key));
    url += path.isRoot() ? "/.json" : ".json";
    QByteArray query;
    auto add = [&](const std::string& name, const std::string& value) {
        query += query.isEmpty() ? '?' : '&';
        query += QUrl::toPercentEncoding(QString::fromStdString(name)) + '=' +
                 QUrl::toPercentEncoding(QString::fromStdString(value));
    };
    for (const auto& [name, value] : params)
        add(name, value);
    if (!authToken_.isEmpty())
        add("auth", authToken_.toStdString());
    return url + query;
}

void HttpTransport::send(Request request, ReplyHandler done) {
    QNetworkRequest req(QUrl::fromEncoded(urlFor(request.path, request.params), QUrl::StrictMode));
    req.setTransferTimeout(kRequestTimeoutMs);
    req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    // A conditional write asks for the ETag too, so its reply carries the tag for a next attempt.
    if (request.wantEtag || request.ifMatch)
        req.setRawHeader("X-Firebase-ETag", "true");
    if (request.ifMatch)
        req.setRawHeader("if-match", QByteArray::fromStdString(*request.ifMatch));
    const QByteArray body = QByteArray::fromStdString(request.body);
    QNetworkReply* reply = nullptr;
    switch (request.method) {
        case Method::Get:
            reply = rest_.get(req);
            break;
        case Method::Put:
            reply = rest_.put(req, body);
            break;
        case Method::Patch:
            reply = rest_.sendCustomRequest(req, "PATCH", body);
            break;
        case Method::Delete:
            reply = rest_.deleteResource(req);
            break;
    }
    // The manager deletes the reply after finished, so replyOf copies everything out during the
    // signal.
    QObject::connect(reply, &QNetworkReply::finished, reply,
                     [reply, done = std::move(done)] { done(replyOf(reply)); });
}

// The address is built once with the current token; a later setAuthToken affects only streams
// opened after it.
StreamId HttpTransport::openStream(const tavudb::Path& path, StreamCallbacks callbacks) {
    const StreamId id = nextStream_++;
    auto stream = std::make_shared<Stream>();
    stream->callbacks = std::move(callbacks);
    QNetworkRequest req(QUrl::fromEncoded(urlFor(path, {}), QUrl::StrictMode));
    req.setRawHeader("Accept", "text/event-stream");
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply* reply = stream->network->get(req);
    reply->setReadBufferSize(0);
    stream->reply = reply;
    std::weak_ptr<Stream> weak = stream;
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [this, weak] {
        if (auto s = weak.lock())
            onStreamData(s);
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, id, weak] {
        auto s = weak.lock();
        if (!s || s->closed)
            return;
        // Events that arrived with the end of the stream are delivered first, and one of their
        // callbacks may close it.
        onStreamData(s);
        if (s->closed)
            return;
        const QVariant status = s->reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        int code = status.isValid() ? status.toInt() : 0;
        // A stream the server accepted and later ended is a lost connection.
        if (code >= 200 && code < 300)
            code = 0;
        std::string error = code == 0 ? s->reply->errorString().toStdString() : s->buffer.toStdString();
        // A refusal such as 401 with the body {"error":"Permission denied"} is reported as just
        // Permission denied. Parsing does not throw, so text that is not JSON stays as it is.
        if (auto body = nlohmann::json::parse(error, nullptr, false);
            body.is_object() && body.contains("error") && body["error"].is_string())
            error = body["error"].get<std::string>();
        // Taken out before close() clears the callbacks, and called last, when the stream has
        // already left the map.
        auto onClosed = std::move(s->callbacks.onClosed);
        s->close();
        streams_.erase(id);
        if (onClosed)
            onClosed(code, error);
    });
    streams_.emplace(id, std::move(stream));
    return id;
}

// Appends what has arrived and delivers each complete block, which ends at an empty line. An
// unfinished block stays in the buffer for the next call. The block "event: put", "data: 1" calls
// onEvent with put and 1.
void HttpTransport::onStreamData(const std::shared_ptr<Stream>& stream) {
    const QVariant status = stream->reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    stream->buffer += stream->reply->readAll();
    if (status.isValid() && status.toInt() != 200)
        return;  // an error body, reported at the end
    // Runs over the whole buffer, so a carriage return and line feed split between two reads are
    // still matched once the second half is in.
    stream->buffer.replace("\r\n", "\n");
    for (;;) {
        const auto end = stream->buffer.indexOf("\n\n");
        if (end < 0)
            return;
        const QByteArray block = stream->buffer.left(end);
        stream->buffer.remove(0, end + 2);
        std::string event = "message", data;
        for (const QByteArray& line : block.split('\n')) {
            if (line.startsWith("event:")) {
                event = line.mid(6).trimmed().toStdString();
            } else if (line.startsWith("data:")) {
                if (!data.empty())
                    data += '\n';
                data += line.mid(5).trimmed().toStdString();
            }
        }
        // The callback may close this very stream.
        if (stream->closed || !stream->callbacks.onEvent)
            return;
        stream->callbacks.onEvent(event, data);
    }
}

// The owner gets no onClosed for a stream it closes itself, and an unknown id is ignored.
void HttpTransport::closeStream(StreamId id) {
    auto it = streams_.find(id);
    if (it == streams_.end())
        return;
    it->second->close();
    streams_.erase(it);
}

}  // namespace tavu::rtdb
