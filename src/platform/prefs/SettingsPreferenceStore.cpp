/*
 * Keeps typed preferences in an INI file through QSettings, filing each key under a section that
 * records its kind. Setters remove the key from the other section before writing, so a key has one
 * kind at a time, and changes end in a flush that reports failure in the log. Getters look only in
 * their own section and fall back to the caller's default.
 */
#include "platform/prefs/SettingsPreferenceStore.h"

#include <QLoggingCategory>

namespace tavu::prefs {
namespace {

Q_LOGGING_CATEGORY(lcPrefs, "tavu.prefs")

const QString kIntSection = QStringLiteral("int/");
// The slash makes QSettings treat the prefix as a group: key "volume" set as an integer is stored
// as "int/volume".
const QString kStringSection = QStringLiteral("string/");

QString fromView(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString intKey(std::string_view key) {
    return kIntSection + fromView(key);
}
QString stringKey(std::string_view key) {
    return kStringSection + fromView(key);
}

}  // namespace

SettingsPreferenceStore::SettingsPreferenceStore(const QString& iniPath)
    : settings_(iniPath, QSettings::IniFormat) {
    // An unreadable file only causes a warning, so construction still completes. A file that
    // doesn't exist yet is not an error to QSettings.
    if (settings_.status() != QSettings::NoError) {
        qCWarning(lcPrefs, "Preference file %s could not be read; starting from an empty store",
                  qUtf8Printable(iniPath));
    }
}

std::int32_t SettingsPreferenceStore::getInt(std::string_view key, std::int32_t defaultValue) const {
    const QVariant value = settings_.value(intKey(key));
    if (!value.isValid())
        return defaultValue;
    // Values loaded from an INI file come back as text, so the conversion can fail, for example
    // after a hand edit; the default is then returned.
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok ? number : defaultValue;
}

std::string SettingsPreferenceStore::getString(std::string_view key, std::string_view defaultValue) const {
    const QVariant value = settings_.value(stringKey(key));
    if (!value.isValid())
        return std::string(defaultValue);
    return value.toString().toStdString();
}

void SettingsPreferenceStore::setInt(std::string_view key, std::int32_t value) {
    // Without this, a key that was a string before would answer both getInt and getString.
    settings_.remove(stringKey(key));
    settings_.setValue(intKey(key), value);
    flush();
}

void SettingsPreferenceStore::setString(std::string_view key, std::string_view value) {
    settings_.remove(intKey(key));
    settings_.setValue(stringKey(key), fromView(value));
    flush();
}

bool SettingsPreferenceStore::hasKey(std::string_view key) const {
    return settings_.contains(intKey(key)) || settings_.contains(stringKey(key));
}

void SettingsPreferenceStore::deleteKey(std::string_view key) {
    // An absent key needs no change, so the file sync is skipped.
    if (!hasKey(key))
        return;
    settings_.remove(intKey(key));
    settings_.remove(stringKey(key));
    flush();
}

void SettingsPreferenceStore::deleteAll() {
    settings_.clear();
    flush();
}

bool SettingsPreferenceStore::flush() {
    settings_.sync();
    if (settings_.status() == QSettings::NoError)
        return true;
    qCWarning(lcPrefs, "Preference file %s could not be written", qUtf8Printable(settings_.fileName()));
    return false;
}

}  // namespace tavu::prefs
