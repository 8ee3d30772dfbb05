#pragma once

#include "platform/prefs/IPreferenceStore.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tavu::prefs {

struct ProfileOpenResult;

// One player's data folder. `--profile NAME` on the command line selects a
// separate folder, with its own preference store and device identifier, so two
// copies of the game on one machine behave like two phones.
//
// Layout: <root>/<name>/preferences.ini and <root>/<name>/device-id, where
// <root> is defaultRoot() unless a caller (a test) passes its own.
class Profile {
public:
    static constexpr std::string_view kDefaultName = "default";
    static constexpr std::size_t kMaxNameLength = 32;

    // Empty when `name` is a valid profile name (1..32 ASCII letters, digits,
    // '-' or '_'); otherwise the message to show the user.
    static std::string validateName(std::string_view name);

    // The profile name chosen by the arguments ("--profile NAME" or
    // "--profile=NAME"; the first entry is the program and is skipped), or
    // kDefaultName when none is given. `error` is set when the option has no
    // value or the name is invalid.
    struct Selection {
        std::string name;
        std::string error;
        bool ok() const { return error.empty(); }
    };
    static Selection selectFromArguments(const QStringList& arguments);

    // The folder that holds all profiles: the user's XDG data folder + "/tavu/profiles".
    static QString defaultRoot();

    using OpenResult = ProfileOpenResult;
    // Opens (creating on first use) the profile `name` under `root`. The device
    // identifier is a random UUID made the first time and read back afterwards.
    // Fails with a message on an invalid name, a folder that cannot be created,
    // or an identifier file that cannot be written or does not hold a UUID
    // (it is then left untouched, so no identity is silently replaced).
    static OpenResult open(const QString& root, std::string_view name);

    const std::string& name() const { return name_; }
    const QString& folder() const { return folder_; }
    const std::string& deviceId() const { return deviceId_; }
    QString preferencesPath() const;

    // The profile's preference store on disk.
    std::unique_ptr<IPreferenceStore> openPreferenceStore() const;

private:
    Profile(std::string name, QString folder, std::string deviceId)
        : name_(std::move(name)), folder_(std::move(folder)), deviceId_(std::move(deviceId)) {}

    std::string name_;
    QString folder_;
    std::string deviceId_;
};

struct ProfileOpenResult {
    std::optional<Profile> profile;
    std::string error;
    bool ok() const { return profile.has_value(); }
};

}  // namespace tavu::prefs
