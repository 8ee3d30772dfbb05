#pragma once

// The game's records in the shared database tree. Each declares its fields
// once (TAVU_RECORD); the field names are the stored keys.
//
// Strings may be null (std::nullopt), as in the tree: a null field is left out
// of the written map, and a key absent when reading leaves the field at its
// default. Reading never throws: unknown keys are ignored, and a value of the
// wrong type leaves the field at its default.
//
//   ref.setValue(online::toDictionary(player));
//   Player p = online::parseRecord<Player>(snapshot.rawJsonValue());

#include "platform/prefs/Record.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavu::online {

using NullableString = std::optional<std::string>;

// Server codes of the message types.
inline constexpr int SERVER_CODE_TURN_MSG = 1;
inline constexpr int SERVER_CODE_MOVE_MSG = 2;
inline constexpr int SERVER_CODE_TIMER = 3;
inline constexpr int SERVER_CODE_ACK = 400;
inline constexpr int SERVER_CODE_ERROR = 401;

// Login types.
inline constexpr int L_FACEBOOK = 0;
inline constexpr int L_GUEST = 1;

// The device's details, stored inside the account record at its creation.
struct PhoneDetails {
    NullableString deviceId;
    NullableString deviceModel;
    NullableString deviceName;
    NullableString operatingSystem;
};
TAVU_RECORD(PhoneDetails, deviceId, deviceModel, deviceName, operatingSystem)

// An account: users/<id>.
struct User {
    NullableString id;
    NullableString name;
    NullableString gmail;
    NullableString profileImage;
    std::int32_t avaterId = 0;
    std::int64_t coins = 0;
    std::int64_t cash = 0;
    std::int32_t loginType = 0;
    NullableString phoneId;
    NullableString fcmToken;
    NullableString timestamp;
    // Written when the account is made; never read back into the device's copy.
    std::optional<PhoneDetails> phoneDetails;
};
TAVU_RECORD(User, id, name, gmail, profileImage, avaterId, coins, cash, loginType, phoneId, fcmToken,
            timestamp, phoneDetails)

// A player online: an entry of waiting_room_<cityId> or a member of a room.
struct Player {
    NullableString playerId;
    NullableString playerName;
    std::int64_t coins = 0;
    std::int32_t beedID = 0;
    std::int32_t boardID = 0;
    std::int32_t flag = 0;
    NullableString entryTime;
    NullableString messageId;
    NullableString roomId;
    NullableString opponentId;
    std::int32_t opponentBeedID = -1;
    bool playAgain = false;
    NullableString isDummyPlayer = std::string("0");
};
TAVU_RECORD(Player, playerId, playerName, coins, beedID, boardID, flag, entryTime, messageId, roomId,
            opponentId, opponentBeedID, playAgain, isDummyPlayer)

// A message channel's header: game_messages/<roomId>/<playerId>.
struct MessageModel {
    NullableString messageId;
    NullableString roomId;
    NullableString playerId;
    NullableString timestamp;
    // Null when the header is written; the channel's array grows here later.
    std::optional<nlohmann::json> messageData;
};
TAVU_RECORD(MessageModel, messageId, roomId, playerId, timestamp, messageData)

// One message of a channel's messageData array.
struct MessageData {
    std::int32_t messageType = 0;
    std::int32_t from = 0;
    std::int32_t to = 0;
    std::int32_t message = 0;
    NullableString turnMsg;
    NullableString customData;
    NullableString timestamp;
    NullableString desc;
};
TAVU_RECORD(MessageData, messageType, from, to, message, turnMsg, customData, timestamp, desc)

// A name suggestion: quiz/suggested_names/<userId>, written as raw JSON text.
struct QuizData {
    NullableString id;
    NullableString username;
    NullableString suggestedName;
};
TAVU_RECORD(QuizData, id, username, suggestedName)

// A leaderboard row, read from a child of users.
struct HighScore {
    NullableString id;
    NullableString name;
    NullableString profileImage;
    std::int32_t avaterId = 0;
    std::int64_t coins = 0;
    std::int32_t loginType = 0;
};
TAVU_RECORD(HighScore, id, name, profileImage, avaterId, coins, loginType)

// Removes null members of objects, at every depth.
template <tavu::record::JsonValue J>
J withoutNulls(J value) {
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end();) {
            if (it->is_null()) {
                it = value.erase(it);
            } else {
                *it = withoutNulls(std::move(*it));
                ++it;
            }
        }
    } else if (value.is_array()) {
        for (auto& element : value)
            element = withoutNulls(std::move(element));
    }
    return value;
}

// The record's map for writing: its fields by name, null ones left out.
template <tavu::record::Record T>
nlohmann::json toDictionary(const T& record) {
    return withoutNulls(nlohmann::json(record));
}

// What a read keeps of a record: the device's copy of an account has no phone details.
inline void afterRead(User& user) {
    user.phoneDetails.reset();
}
template <typename T>
void afterRead(T&) {}

// The record read from a node's value; a value that is not an object (absent,
// a number, a list) gives the default record.
template <tavu::record::Record T>
T parseRecord(const nlohmann::json& value) {
    T record{};
    if (value.is_object())
        from_json(value, record);
    afterRead(record);
    return record;
}

// The same from the node's JSON text; text that is not JSON gives the default record.
template <tavu::record::Record T>
T parseRecord(std::string_view jsonText) {
    const auto j =
        nlohmann::json::parse(jsonText.begin(), jsonText.end(), nullptr, /*allow_exceptions=*/false);
    return j.is_discarded() ? T{} : parseRecord<T>(j);
}
template <tavu::record::Record T>
T parseRecord(const std::string& jsonText) {
    return parseRecord<T>(std::string_view(jsonText));
}
template <tavu::record::Record T>
T parseRecord(const char* jsonText) {
    return parseRecord<T>(std::string_view(jsonText));
}

// The JSON text of a record, fields in declaration order, null ones left out
// (QuizData is written this way, as raw JSON).
template <tavu::record::Record T>
std::string toJsonText(const T& record) {
    return withoutNulls(nlohmann::ordered_json(record))
        .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace tavu::online
