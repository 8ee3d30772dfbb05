#pragma once

// The game's own ad network: creatives are records of the database node
// "adCreatives" (id, format, image, click, weight), their pictures files that
// tavu-db serves. A load picks a creative of the format by weight and fetches
// its picture, so an unreachable server or picture is a load failure. The
// views (the banner strip, the rectangle, the full-screen panel) bind to the
// properties below; impressions and clicks are counted under
// "adStats/<creativeId>".

#include "platform/ads/AdNetwork.h"
#include "platform/net/HttpClient.h"
#include "platform/rtdb/Database.h"

#include <QObject>
#include <QUrl>

#include <functional>
#include <map>
#include <random>

namespace tavu::ads {

class HouseAdNetwork final : public QObject, public IAdNetwork {
    Q_OBJECT
    Q_PROPERTY(bool bannerShown READ bannerShown NOTIFY changed)
    Q_PROPERTY(QUrl bannerImage READ bannerImage NOTIFY changed)
    Q_PROPERTY(bool mrecShown READ mrecShown NOTIFY changed)
    Q_PROPERTY(QUrl mrecImage READ mrecImage NOTIFY changed)
    // "", "interstitial" or "rewarded": the full-screen ad on screen.
    Q_PROPERTY(QString fullScreen READ fullScreen NOTIFY changed)
    Q_PROPERTY(QUrl fullScreenImage READ fullScreenImage NOTIFY changed)
    // Seconds until the interstitial may be closed or the reward is earned.
    Q_PROPERTY(int secondsLeft READ secondsLeft NOTIFY changed)
    Q_PROPERTY(bool canClose READ canClose NOTIFY changed)
    Q_PROPERTY(bool rewardEarned READ rewardEarned NOTIFY changed)

public:
    static constexpr int kInterstitialCloseSeconds = 3;
    static constexpr int kRewardedSeconds = 15;
    static constexpr const char* kCreativesNode = "adCreatives";
    static constexpr const char* kStatsNode = "adStats";

    // `root` gives the database of the run (it may change between calls);
    // pictures are kept in `cacheFolder` while their ad is loaded.
    HouseAdNetwork(std::function<rtdb::DatabaseReference()> root, net::IHttpClient& http, QString cacheFolder,
                   QObject* parent = nullptr);
    ~HouseAdNetwork() override;

    void setListener(IAdNetworkListener* listener) override { listener_ = listener; }
    void initialise(const AdNetworkConfig& config) override;
    void createBanner(AdFormat format) override;
    void showBanner(AdFormat format) override;
    void hideBanner(AdFormat format) override;
    void destroyBanner(AdFormat format) override;
    void load(AdFormat format) override;
    bool isReady(AdFormat format) const override;
    void show(AdFormat format) override;

    // The player's input on the views.
    Q_INVOKABLE void closeFullScreen();
    // "banner", "mrec", "interstitial" or "rewarded".
    Q_INVOKABLE void click(const QString& format);

    // Where a click leads (the desktop's browser unless a test says otherwise).
    void setLinkOpener(std::function<void(const QUrl&)> open) { openLink_ = std::move(open); }
    void seedRandom(unsigned seed) { random_.seed(seed); }

    bool bannerShown() const { return shownWithPicture(AdFormat::Banner); }
    QUrl bannerImage() const { return pictureOf(AdFormat::Banner); }
    bool mrecShown() const { return shownWithPicture(AdFormat::MRec); }
    QUrl mrecImage() const { return pictureOf(AdFormat::MRec); }
    QString fullScreen() const;
    QUrl fullScreenImage() const;
    int secondsLeft() const { return secondsLeft_; }
    bool canClose() const { return canClose_; }
    bool rewardEarned() const { return rewardEarned_; }

signals:
    void changed();

private:
    struct Creative {
        std::string id;
        QUrl image;
        QUrl click;
        int rewardAmount = 1;
        QString rewardLabel;
    };
    enum class State { Empty, Loading, Ready, Showing };
    struct Slot {
        State state = State::Empty;
        bool created = false;  // banner formats: exist until destroyed
        bool wanted = false;   // banner formats: shown when loaded
        std::uint64_t generation = 0;
        Creative creative;
        QUrl picture;  // the fetched picture, on disk
    };

    Slot& slot(AdFormat format) { return slots_[format]; }
    const Slot* find(AdFormat format) const;
    bool shownWithPicture(AdFormat format) const;
    QUrl pictureOf(AdFormat format) const;
    QString unitOf(AdFormat format) const;

    void fetchCreative(AdFormat format, std::uint64_t generation, const rtdb::DataSnapshot& creatives);
    void loadFailed(AdFormat format, std::uint64_t generation, const QString& errorCode);
    void bannerAppears(AdFormat format);
    void countOnce(const std::string& creativeId, const char* counter, AdFormat format, bool revenue);
    void finishFullScreen();
    void post(std::function<void(IAdNetworkListener&)> event);

    std::function<rtdb::DatabaseReference()> root_;
    net::IHttpClient* http_;
    QString cacheFolder_;
    IAdNetworkListener* listener_ = nullptr;
    AdNetworkConfig config_;
    bool initialised_ = false;
    std::map<AdFormat, Slot> slots_;
    std::optional<AdFormat> onScreen_;
    int secondsLeft_ = 0;
    bool canClose_ = false;
    bool rewardEarned_ = false;
    std::uint64_t showing_ = 0;  // counts full-screen showings, so old countdowns stop
    std::function<void(const QUrl&)> openLink_;
    std::mt19937 random_{std::random_device{}()};
};

// Whether `key` has the shape of an ad network key (86 letters, digits, "-"
// or "_") and `unit` of an ad unit id (16 lower-case hexadecimal digits).
bool isSdkKeyShape(const QString& key);
bool isAdUnitShape(const QString& unit);

}  // namespace tavu::ads
