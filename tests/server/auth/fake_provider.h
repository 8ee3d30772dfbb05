// A stand-in for a social network's graph service on loopback: answers
// GET /me?fields=id,name&access_token=T from a table of known tokens.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>

namespace tavudb::test {

class FakeProvider {
public:
    // `profiles`: access token -> the JSON answered for it; other tokens get 401.
    explicit FakeProvider(std::map<std::string, std::string> profiles);
    ~FakeProvider();
    FakeProvider(const FakeProvider&) = delete;
    FakeProvider& operator=(const FakeProvider&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int requests() const { return requests_.load(); }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    unsigned short port_ = 0;
    std::atomic<int> requests_{0};
    std::thread thread_;
};

}  // namespace tavudb::test
