#pragma once

#include "platform/prefs/IPreferenceStore.h"
#include "platform/prefs/Record.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tavu {

// The one facade over the preference store. Static operations only; keys come
// from SHA_PREF. Conventions on top of the store: booleans are the integers 1
// and 0, 64-bit values ("long") are decimal strings, records are their JSON
// text. Missing keys never fail: integer -1, boolean false, long 0, string "",
// record none. Every setter flushes at once; Clear and ClearAll do not.
//
// The store is installed once at start (Install) from the profile; until then
// a temporary in-memory store is used and a warning is logged.
class SaveLoadData {
public:
    SaveLoadData() = delete;

    // The device identifier of this installation (the profile's), set by Install.
    static inline std::string UNIQUE_ID;

    static void Install(std::shared_ptr<prefs::IPreferenceStore> store, std::string uniqueId);
    // Drops the installed store (tests, shutdown); later calls get a fresh in-memory store.
    static void Uninstall();
    static prefs::IPreferenceStore& Store();

    template <record::Record T>
    static void SetModel(std::string_view key, const T& model) {
        SetString(key, record::toJsonText(model));
    }
    // None when the key is absent, empty or does not hold a JSON object.
    template <record::Record T>
    static std::optional<T> GetModel(std::string_view key) {
        const std::string text = GetString(key);
        if (text.empty())
            return std::nullopt;
        std::string error;
        auto model = record::fromJsonText<T>(text, &error);
        if (!model && !error.empty())
            warnUnreadableModel(key, error);
        return model;
    }

    static void SetString(std::string_view key, std::string_view value);
    static std::string GetString(std::string_view key);

    static void SetInt(std::string_view key, std::int32_t value);
    static std::int32_t GetInt(std::string_view key);

    // Stores the digits as given (the caller formats the number).
    static void SetLong(std::string_view key, std::string_view digits);
    static void SetLong(std::string_view key, std::int64_t value);
    // The stored decimal string as a signed 64-bit number; 0 when absent. A
    // stored text that is not a decimal number also reads 0, with a warning.
    static std::int64_t GetLong(std::string_view key);

    static void SetBoolean(std::string_view key, bool value);
    // True only when the stored integer is 1.
    static bool GetBoolean(std::string_view key);

    static bool HasKeyExits(std::string_view key);
    static void Clear(std::string_view key);
    static void ClearAll();

private:
    static void warnUnreadableModel(std::string_view key, const std::string& error);
};

// Installs a store for the life of the object and restores the previous one
// afterwards (tests, tools).
class ScopedPreferenceStore {
public:
    ScopedPreferenceStore(std::shared_ptr<prefs::IPreferenceStore> store, std::string uniqueId);
    ~ScopedPreferenceStore();
    ScopedPreferenceStore(const ScopedPreferenceStore&) = delete;
    ScopedPreferenceStore& operator=(const ScopedPreferenceStore&) = delete;

private:
    std::shared_ptr<prefs::IPreferenceStore> previous_;
    std::string previousId_;
};

}  // namespace tavu
