#include "tavudb/push_id.h"

namespace tavudb {
namespace {
// Ascending in byte order, so that keys compare like the numbers they encode.
constexpr char kAlphabet[] = "-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";
}  // namespace

PushIdGenerator::PushIdGenerator() : random_(std::random_device{}()) {}

std::string PushIdGenerator::next(std::int64_t nowMs) {
    // Never go back in time, so keys keep increasing when the clock is set back.
    if (nowMs < lastMs_)
        nowMs = lastMs_;
    const bool sameMs = nowMs == lastMs_;
    lastMs_ = nowMs;
    std::string id(20, ' ');
    std::int64_t t = nowMs;
    for (int i = 7; i >= 0; --i) {
        id[static_cast<std::size_t>(i)] = kAlphabet[t % 64];
        t /= 64;
    }
    if (!sameMs) {
        for (auto& r : lastRandom_)
            r = static_cast<int>(random_() % 64);
    } else {
        int i = 11;
        while (i >= 0 && lastRandom_[static_cast<std::size_t>(i)] == 63)
            lastRandom_[static_cast<std::size_t>(i--)] = 0;
        if (i >= 0)
            ++lastRandom_[static_cast<std::size_t>(i)];
    }
    for (std::size_t i = 0; i < 12; ++i)
        id[8 + i] = kAlphabet[lastRandom_[i]];
    return id;
}

}  // namespace tavudb
