#pragma once

#include "online/records/Records.h"

#include <array>
#include <string_view>

namespace tavu {

// Invents the account of the computer substitute that plays an online match
// when no real opponent is found.
struct USER_POOL {
    USER_POOL() = delete;

    // Built-in names for computer opponents, used when the cached settings
    // carry no name list of the drawn kind.
    static constexpr std::array<std::string_view, 15> names{"Peter",  "Ron",   "Alex",  "Billie", "Frankie",
                                                            "Angel",  "Rory",  "Tracy", "Dayana", "Lioyona",
                                                            "Mathew", "Ashly", "Mehya", "Diya",   "Thomas"};
    // The mail provider of the invented address.
    static constexpr std::string_view MAIL_DOMAIN = "gmail.com";

    // A new record: a male, female or guest player (one chance in three each)
    // with a name, an avatar of the matching set, an id from 987 to 15748,
    // coins 600..19788, cash 10..788, the guest login type and the device
    // timestamp in seconds; no profile picture, phone id, push token or phone
    // details.
    static online::User GetRandomOpponent();
};

}  // namespace tavu
