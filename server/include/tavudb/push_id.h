// Keys for pushed children: 20 characters, 8 encoding the time in milliseconds
// and 12 random ones, in an alphabet whose byte order is its value order, so keys
// sort chronologically; keys made in the same millisecond still increase.
#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <string>

namespace tavudb {

class PushIdGenerator {
public:
    PushIdGenerator();
    std::string next(std::int64_t nowMs);

private:
    std::mt19937_64 random_;
    std::int64_t lastMs_ = -1;
    std::array<int, 12> lastRandom_{};
};

}  // namespace tavudb
