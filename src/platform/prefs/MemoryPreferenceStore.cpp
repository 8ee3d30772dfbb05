/*
 * Keeps preferences in a map whose values are a variant of integer or string. Setters replace the
 * whole entry, so a key changes kind with its last write, and getters treat an entry of the other
 * kind as absent.
 */
#include "platform/prefs/MemoryPreferenceStore.h"

namespace tavu::prefs {

std::int32_t MemoryPreferenceStore::getInt(std::string_view key, std::int32_t defaultValue) const {
    const auto it = entries_.find(key);
    if (it == entries_.end())
        return defaultValue;
    // get_if yields null when the entry holds a string, so the default is returned without any
    // conversion: a stored "5" does not read as 5.
    const auto* value = std::get_if<std::int32_t>(&it->second);
    return value ? *value : defaultValue;
}

std::string MemoryPreferenceStore::getString(std::string_view key, std::string_view defaultValue) const {
    const auto it = entries_.find(key);
    if (it == entries_.end())
        return std::string(defaultValue);
    const auto* value = std::get_if<std::string>(&it->second);
    return value ? *value : std::string(defaultValue);
}

void MemoryPreferenceStore::setInt(std::string_view key, std::int32_t value) {
    entries_.insert_or_assign(std::string(key), value);
}

void MemoryPreferenceStore::setString(std::string_view key, std::string_view value) {
    entries_.insert_or_assign(std::string(key), std::string(value));
}

// True for either kind, so getInt() may still return its default for a key that exists.
bool MemoryPreferenceStore::hasKey(std::string_view key) const {
    return entries_.find(key) != entries_.end();
}

void MemoryPreferenceStore::deleteKey(std::string_view key) {
    if (const auto it = entries_.find(key); it != entries_.end())
        entries_.erase(it);
}

void MemoryPreferenceStore::deleteAll() {
    entries_.clear();
}

}  // namespace tavu::prefs
