#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tavu::prefs {

// The persistent key-value store of one installation (one profile).
// Each key holds either a 32-bit integer or a string; writing one kind
// replaces an entry of the other kind under the same key.
// Used from the main thread only; implementations need no locking.
class IPreferenceStore {
public:
    virtual ~IPreferenceStore() = default;

    // The stored integer, or `defaultValue` when the key is absent or holds a string.
    virtual std::int32_t getInt(std::string_view key, std::int32_t defaultValue) const = 0;
    // The stored string, or `defaultValue` when the key is absent or holds an integer.
    virtual std::string getString(std::string_view key, std::string_view defaultValue) const = 0;

    virtual void setInt(std::string_view key, std::int32_t value) = 0;
    virtual void setString(std::string_view key, std::string_view value) = 0;

    virtual bool hasKey(std::string_view key) const = 0;
    // Removes the key; nothing happens when it is absent.
    virtual void deleteKey(std::string_view key) = 0;
    virtual void deleteAll() = 0;

    // Writes everything to permanent storage. False when the storage refused it.
    virtual bool flush() = 0;
};

}  // namespace tavu::prefs
