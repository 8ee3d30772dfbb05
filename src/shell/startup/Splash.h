#pragma once

#include "engine/Component.h"
#include "platform/rtdb/Database.h"

#include <QObject>
#include <QStringList>

namespace tavu {

struct Settings;

// The start-up screen's behaviour. When it is created it turns on the
// database's offline cache and keeps the whole tree synchronised; when it
// starts it waits for the network if no settings record is cached yet, reads
// the operators' "settings" node once, caches it, queues the downloads of
// every bead, board and city picture it names, and opens the dashboard.
//
// `progress` (0..1) drives the loading bar the screen draws; it holds still
// while the start-up waits for the network or the read.
class Splash : public engine::Component {
    Q_OBJECT
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
public:
    // The waits of the start-up, in seconds of game time.
    static constexpr double kStartDelay = 0.2;   // before anything is checked
    static constexpr double kSettleDelay = 3.0;  // after a successful read (downloads go on)
    static constexpr double kLeaveDelay = 0.5;   // before the dashboard opens

    explicit Splash(QObject* parent = nullptr);

    // The root of the database tree.
    rtdb::DatabaseReference reference;

    double progress() const { return progress_; }
    void start() override;
    void update(double deltaTime) override;

    // The picture addresses the pre-download queues for a settings record, in
    // list order (empty and repeated addresses included): beads, boards, cities.
    static QStringList BeadUrls(const Settings& settings);
    static QStringList BoardUrls(const Settings& settings);
    static QStringList CityUrls(const Settings& settings);

signals:
    void progressChanged();

private:
    engine::Task run();
    void PreDownload(const Settings& settings);

    double progress_ = 0.0;
    double elapsed_ = 0.0;
    bool holding_ = false;  // waiting for the network or the read
};

}  // namespace tavu
