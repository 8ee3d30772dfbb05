#pragma once

#include "platform/prefs/IPreferenceStore.h"

#include <QSettings>
#include <QString>

namespace tavu::prefs {

// The preference store on disk: an INI file (normally "preferences.ini" in
// the profile folder). Integers live in the [int] section and strings in the
// [string] section, so each entry keeps its kind across runs. Every write and
// every deletion is synced to the file at once, so a crash loses nothing.
class SettingsPreferenceStore final : public IPreferenceStore {
public:
    explicit SettingsPreferenceStore(const QString& iniPath);

    SettingsPreferenceStore(const SettingsPreferenceStore&) = delete;
    SettingsPreferenceStore& operator=(const SettingsPreferenceStore&) = delete;

    QString fileName() const { return settings_.fileName(); }

    std::int32_t getInt(std::string_view key, std::int32_t defaultValue) const override;
    std::string getString(std::string_view key, std::string_view defaultValue) const override;
    void setInt(std::string_view key, std::int32_t value) override;
    void setString(std::string_view key, std::string_view value) override;
    bool hasKey(std::string_view key) const override;
    void deleteKey(std::string_view key) override;
    void deleteAll() override;
    bool flush() override;

private:
    QSettings settings_;
};

}  // namespace tavu::prefs
