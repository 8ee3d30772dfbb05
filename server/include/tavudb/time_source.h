// Where the sign-in code and the rules read the time, so tests can move it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace tavudb {

class TimeSource {
public:
    virtual ~TimeSource() = default;
    // Milliseconds since 1970 UTC.
    virtual std::int64_t nowMs() const = 0;
};

class SystemTime final : public TimeSource {
public:
    std::int64_t nowMs() const override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    }
};

// A clock that moves only when told to; safe to read from any thread.
class ManualTime final : public TimeSource {
public:
    explicit ManualTime(std::int64_t startMs = 1'700'000'000'000) : now_(startMs) {}
    std::int64_t nowMs() const override { return now_.load(); }
    void advance(std::chrono::milliseconds by) { now_ += by.count(); }

private:
    std::atomic<std::int64_t> now_;
};

}  // namespace tavudb
