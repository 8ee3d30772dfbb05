/*
 * Decides whether the published version is newer than the installed one by turning each dotted
 * name into a single number and comparing the two. start() launches the check as a task, which
 * reads the login flag and cached settings, compares, and shows the alert after a short wait. The
 * installed name is process-wide state, read when the check runs.
 */
#include "UpdateManager.h"

#include "Alerts.h"

#include "shell/settings/Settings.h"
#include "shell/store/SHA_PREF.h"
#include "shell/store/SaveLoadData.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QStringList>

#include <limits>
#include <optional>

Q_LOGGING_CATEGORY(lcUpdate, "tavu.update")

namespace tavu {

namespace {
// Unset and empty differ here: an empty name that was set is used as it is, while an unset one
// falls back to the application version.
std::optional<QString> g_installed;

// A part of a version name as a 32-bit integer: optional white space, an
// optional sign, decimal digits.
std::optional<std::int64_t> parsePart(const QString& text) {
    const QString part = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < part.size() && (part[i] == QLatin1Char('+') || part[i] == QLatin1Char('-')))
        negative = part[i++] == QLatin1Char('-');
    // Nothing is left after the optional sign, so an empty part or a lone "-" is refused. This is
    // how "1..3" ends up as -1.
    if (i == part.size())
        return std::nullopt;
    std::int64_t value = 0;
    for (; i < part.size(); ++i) {
        if (part[i] < QLatin1Char('0') || part[i] > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (part[i].unicode() - '0');
        // Checked after every digit, so a long run of digits cannot overflow the 64-bit value. The
        // limit is one above the 32-bit maximum because the sign is applied later: 2147483648 must
        // pass here to allow -2147483648.
        if (value > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1)
            return std::nullopt;
    }
    value = negative ? -value : value;
    // Refuses the one value the loop lets through too generously, 2147483648 without a minus sign.
    if (value > std::numeric_limits<std::int32_t>::max() || value < std::numeric_limits<std::int32_t>::min())
        return std::nullopt;
    return value;
}
}  // namespace

UpdateManager::UpdateManager(QObject* parent) : Component(parent) {}

void UpdateManager::setInstalledVersion(const QString& name) {
    g_installed = name;
}

QString UpdateManager::installedVersion() {
    return g_installed ? *g_installed : QCoreApplication::applicationVersion();
}

std::int64_t UpdateManager::getCurrentVersion(const QString& name) {
    const QStringList parts = name.split(QLatin1Char('.'));
    std::int64_t value = 0;
    if (parts.size() >= 3) {
        const auto first = parsePart(parts[0]);
        const auto second = parsePart(parts[1]);
        const auto third = parsePart(parts[2]);
        // The products are 64-bit, so even the largest 32-bit parts fit. One unreadable part
        // discards the whole name: "1.2.3b" gives -1, not 1200.
        value = first && second && third ? *first * 1000 + *second * 100 + *third : -1;
    }
    qCInfo(lcUpdate).noquote() << QStringLiteral("getCurrentVersion()>>>%1:%2").arg(value).arg(parts.size());
    return value;
}

bool UpdateManager::versionCompare(const QString& a, const QString& b) {
    // Equal values do not count as newer, so a published 1.2.3 against an installed 1.2.3 gives
    // 1203 - 1203 = 0 and false.
    return getCurrentVersion(a) - getCurrentVersion(b) > 0;
}

void UpdateManager::start() {
    startTask(CheckForUpdate());
}

engine::Task UpdateManager::CheckForUpdate() {
    const auto settings = GetCachedSettings();
    // Tested before the settings are dereferenced below; without a login or cached settings the
    // task ends without logging or showing anything.
    if (SaveLoadData::GetInt(SHA_PREF::IS_USER_LOGGED_IN) != 1 || !settings)
        co_return;
    const QString published = QString::fromStdString(settings->updateData.version_code).trimmed();
    const QString current = installedVersion().trimmed();
    qCInfo(lcUpdate).noquote() << "New Version : " + published;
    qCInfo(lcUpdate).noquote() << "Current Version : " + current;
    if (versionCompare(published, current)) {
        // The comparison is already made at this point and is not repeated after the wait.
        co_await engine::WaitSeconds{0.5};
        qCInfo(lcUpdate).noquote() << "TAVU_ Update Available.";
        Alerts::Show(QString::fromLatin1(Alerts::UPDATE_ALERT));
    } else {
        qCInfo(lcUpdate).noquote() << "TAVU_ No Update Available.";
    }
}

}  // namespace tavu
