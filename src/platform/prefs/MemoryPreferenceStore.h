#pragma once

#include "platform/prefs/IPreferenceStore.h"

#include <map>
#include <variant>

namespace tavu::prefs {

// A store that lives only as long as the object: for tools and for code
// that runs before a profile is opened. Nothing survives the process.
class MemoryPreferenceStore final : public IPreferenceStore {
public:
    std::int32_t getInt(std::string_view key, std::int32_t defaultValue) const override;
    std::string getString(std::string_view key, std::string_view defaultValue) const override;
    void setInt(std::string_view key, std::int32_t value) override;
    void setString(std::string_view key, std::string_view value) override;
    bool hasKey(std::string_view key) const override;
    void deleteKey(std::string_view key) override;
    void deleteAll() override;
    bool flush() override { return true; }

private:
    std::map<std::string, std::variant<std::int32_t, std::string>, std::less<>> entries_;
};

}  // namespace tavu::prefs
