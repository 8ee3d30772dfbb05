/*
 * Maps typed reads and writes onto one process-wide preference store, reducing booleans to
 * integers and 64-bit numbers to text. Calls reach the store through a single accessor, which
 * creates an in-memory one if none is installed. Typed setters end in the string or integer
 * setter, which is where the flush happens. A scoped object can swap the store and identifier and
 * put the earlier pair back.
 */
#include "shell/store/SaveLoadData.h"

#include "platform/prefs/MemoryPreferenceStore.h"

#include <QLoggingCategory>

#include <cctype>
#include <charconv>

namespace tavu {
namespace {

Q_LOGGING_CATEGORY(lcStore, "tavu.store")

std::shared_ptr<prefs::IPreferenceStore>& installed() {
    // A function-local static is built on first use, so code running during static initialisation
    // can already reach it.
    static std::shared_ptr<prefs::IPreferenceStore> store;
    return store;
}

std::string_view trimmed(std::string_view text) {
    // The cast matters: isspace is undefined for the negative values a plain char can hold.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

std::optional<std::int64_t> parseLong(std::string_view text) {
    text = trimmed(text);
    // from_chars accepts a minus sign but not a plus, so the plus is removed first: " +42 " reads
    // as 42.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    std::int64_t value = 0;
    // The number must use up the whole text and fit 64 bits: "42x" stops before the end and gives
    // none, as does an overflow.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// A stored -1 therefore reads the same as a missing key; HasKeyExits tells them apart.
constexpr std::int32_t kAbsentInt = -1;

}  // namespace

void SaveLoadData::Install(std::shared_ptr<prefs::IPreferenceStore> store, std::string uniqueId) {
    installed() = std::move(store);
    UNIQUE_ID = std::move(uniqueId);
}

void SaveLoadData::Uninstall() {
    installed().reset();
    UNIQUE_ID.clear();
}

prefs::IPreferenceStore& SaveLoadData::Store() {
    auto& store = installed();
    if (!store) {
        qCWarning(lcStore, "No preference store installed; using a temporary in-memory store");
        // The temporary store is kept as the installed one, so later calls share its values and
        // the warning is not repeated for it.
        store = std::make_shared<prefs::MemoryPreferenceStore>();
    }
    return *store;
}

void SaveLoadData::SetString(std::string_view key, std::string_view value) {
    Store().setString(key, value);
    Store().flush();
}

std::string SaveLoadData::GetString(std::string_view key) {
    return Store().getString(key, "");
}

void SaveLoadData::SetInt(std::string_view key, std::int32_t value) {
    Store().setInt(key, value);
    Store().flush();
}

std::int32_t SaveLoadData::GetInt(std::string_view key) {
    return Store().getInt(key, kAbsentInt);
}

void SaveLoadData::SetLong(std::string_view key, std::string_view digits) {
    SetString(key, digits);
}

void SaveLoadData::SetLong(std::string_view key, std::int64_t value) {
    SetString(key, std::to_string(value));
}

std::int64_t SaveLoadData::GetLong(std::string_view key) {
    // The "0" default lets a missing key parse to 0 without the warning that a stored empty text
    // causes.
    const std::string text = Store().getString(key, "0");
    if (const auto value = parseLong(text))
        return *value;
    qCWarning(lcStore, "Stored value of \"%.*s\" is not a decimal number (\"%s\"); reading 0",
              static_cast<int>(key.size()), key.data(), text.c_str());
    return 0;
}

void SaveLoadData::SetBoolean(std::string_view key, bool value) {
    SetInt(key, value ? 1 : 0);
}

bool SaveLoadData::GetBoolean(std::string_view key) {
    // A missing key reads as -1 and so counts as false.
    return GetInt(key) == 1;
}

bool SaveLoadData::HasKeyExits(std::string_view key) {
    return Store().hasKey(key);
}

void SaveLoadData::Clear(std::string_view key) {
    if (Store().hasKey(key))
        Store().deleteKey(key);
}

void SaveLoadData::ClearAll() {
    Store().deleteAll();
}

void SaveLoadData::warnUnreadableModel(std::string_view key, const std::string& error) {
    // A string_view need not end in a null character, so its length is passed along with its data.
    qCWarning(lcStore, "Stored record under \"%.*s\" is unreadable (%s); reading none",
              static_cast<int>(key.size()), key.data(), error.c_str());
}

// The earlier pair is saved before Install overwrites it. Nested scopes must end in reverse order,
// or an outer store is restored too early.
ScopedPreferenceStore::ScopedPreferenceStore(std::shared_ptr<prefs::IPreferenceStore> store,
                                             std::string uniqueId)
    : previous_(installed()), previousId_(SaveLoadData::UNIQUE_ID) {
    SaveLoadData::Install(std::move(store), std::move(uniqueId));
}

ScopedPreferenceStore::~ScopedPreferenceStore() {
    SaveLoadData::Install(std::move(previous_), std::move(previousId_));
}

}  // namespace tavu
