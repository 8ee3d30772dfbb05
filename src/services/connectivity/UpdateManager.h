#pragma once

#include "engine/Component.h"

#include <QString>

#include <cstdint>

namespace tavu {

// The update check of the dashboard: when the player is logged in and the
// cached settings publish a newer version than the installed one, the update
// alert is shown half a second after the screen starts.
class UpdateManager : public engine::Component {
    Q_OBJECT
public:
    explicit UpdateManager(QObject* parent = nullptr);

    // The version value of a name split at '.': with three or more parts
    // first * 1000 + second * 100 + third (further parts ignored), with fewer
    // parts 0, and -1 when one of the parts used is not a 32-bit integer.
    // So 1.2.3 -> 1203, 1.10.0 -> 2000 (like 2.0.0), 1.2 -> 0.
    static std::int64_t getCurrentVersion(const QString& name);
    // value(a) - value(b) > 0.
    static bool versionCompare(const QString& a, const QString& b);

    // The installed version name; the application's version unless set.
    static void setInstalledVersion(const QString& name);
    static QString installedVersion();

    void start() override;

private:
    engine::Task CheckForUpdate();
};

}  // namespace tavu
