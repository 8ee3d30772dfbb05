#pragma once

// Where the game's database lives and how to sign in to it.

#include <QStringList>

#include <string>

namespace tavu::rtdb {

struct ConnectionConfig {
    // The local tavu-db that `make run` starts.
    static constexpr const char* kDefaultServerUrl = "http://127.0.0.1:9000";

    std::string serverUrl = kDefaultServerUrl;
    // Sent as auth= with every request when not empty.
    std::string authToken;

    // The configuration chosen by the arguments: "--server URL" (or
    // "--server=URL") replaces the server address; the first entry is the
    // program and is skipped. `error` is set when the option has no value or
    // the address is not an http(s) URL.
    struct Selection;
    static Selection fromArguments(const QStringList& arguments);
};

struct ConnectionConfig::Selection {
    ConnectionConfig config;
    std::string error;
    bool ok() const { return error.empty(); }
};

}  // namespace tavu::rtdb
