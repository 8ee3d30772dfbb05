/*
 * Turns a profile name into a folder that holds one player's data. Command-line arguments yield a
 * checked name, and opening a profile checks the name again, creates the folder, then reads or
 * creates the identifier file inside it. Failures travel as message strings in which empty means
 * success, so each step tests the message before the next one runs. The preference file is only
 * named here; its store is built on request from the stored folder.
 */
#include "platform/prefs/Profile.h"

#include "platform/prefs/SettingsPreferenceStore.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUuid>

namespace tavu::prefs {
namespace {

const QString kDeviceIdFile = QStringLiteral("device-id");
const QString kPreferencesFile = QStringLiteral("preferences.ini");
const QString kProfileOption = QStringLiteral("--profile");

bool isNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// An empty result always comes with `error` set, which is what the caller tests.
std::string readDeviceId(const QString& path, std::string& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = "Cannot read the device identifier file " + path.toStdString();
        return {};
    }
    // The read is capped because an identifier is short, and trimming drops the newline that
    // createDeviceId appends.
    const QByteArray text = file.read(256).trimmed();
    const QUuid uuid = QUuid::fromString(QLatin1String(text));
    if (uuid.isNull()) {
        error = "The device identifier file " + path.toStdString() +
                " does not hold an identifier; remove it to give this profile a new identity";
        return {};
    }
    // Formatting the parsed value again gives one spelling, so a file holding braces or capital
    // letters yields the same identifier as the plain lower-case form.
    return uuid.toString(QUuid::WithoutBraces).toStdString();
}

std::string createDeviceId(const QString& path, std::string& error) {
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves no half-written identifier to be rejected on the next start.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(id.toLatin1() + '\n') < 0 || !file.commit()) {
        error = "Cannot write the device identifier file " + path.toStdString();
        return {};
    }
    return id.toStdString();
}

}  // namespace

std::string Profile::validateName(std::string_view name) {
    // The length test also rejects the empty name, which the character loop below would accept.
    const bool validLength = !name.empty() && name.size() <= kMaxNameLength;
    bool validCharacters = true;
    for (const char c : name)
        validCharacters = validCharacters && isNameCharacter(c);
    if (validLength && validCharacters)
        return {};
    return "Invalid profile name \"" + std::string(name) + "\": use 1 to " + std::to_string(kMaxNameLength) +
           " letters, digits, '-' or '_'";
}

// Later options override earlier ones, but the first invalid name ends the scan with its error.
Profile::Selection Profile::selectFromArguments(const QStringList& arguments) {
    Selection selection{std::string(kDefaultName), {}};
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        QString value;
        if (argument == kProfileOption) {
            if (i + 1 >= arguments.size()) {
                selection.error = "--profile needs a profile name";
                return selection;
            }
            // Advancing `i` consumes the name, so the loop doesn't examine it as an option of its
            // own.
            value = arguments[++i];
        } else if (argument.startsWith(kProfileOption + QLatin1Char('='))) {
            // The extra 1 skips the equals sign: "--profile=ann" is cut at 9 + 1 = 10, leaving
            // "ann".
            value = argument.mid(kProfileOption.size() + 1);
        } else {
            continue;
        }
        selection.name = value.toStdString();
        selection.error = validateName(selection.name);
        if (!selection.ok())
            return selection;
    }
    return selection;
}

QString Profile::defaultRoot() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return {};
    return base + QStringLiteral("/tavu/profiles");
}

Profile::OpenResult Profile::open(const QString& root, std::string_view name) {
    OpenResult result;
    // Callers may pass a name that never went through selectFromArguments. A valid name has no
    // slash or dot, so the folder is a direct child of `root`.
    result.error = validateName(name);
    if (!result.error.empty())
        return result;
    if (root.isEmpty()) {
        result.error = "No folder for player data is available on this system";
        return result;
    }

    const QString folder =
        QDir(root).filePath(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    // mkpath also succeeds when the folder already exists, so first and later openings share this
    // path.
    if (!QDir().mkpath(folder)) {
        result.error = "Cannot create the profile folder " + folder.toStdString();
        return result;
    }

    const QString idPath = QDir(folder).filePath(kDeviceIdFile);
    // An existing file is only ever read. Falling back to createDeviceId after a failed read would
    // replace the player's identity.
    const std::string deviceId =
        QFile::exists(idPath) ? readDeviceId(idPath, result.error) : createDeviceId(idPath, result.error);
    if (!result.error.empty())
        return result;

    result.profile = Profile(std::string(name), folder, deviceId);
    return result;
}

QString Profile::preferencesPath() const {
    return QDir(folder_).filePath(kPreferencesFile);
}

std::unique_ptr<IPreferenceStore> Profile::openPreferenceStore() const {
    return std::make_unique<SettingsPreferenceStore>(preferencesPath());
}

}  // namespace tavu::prefs
