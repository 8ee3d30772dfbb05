/*
 * Keeps one slot per ad format and moves it from empty through loading to ready, and for
 * full-screen ads on to showing and back to empty. A load reads the creatives from the database,
 * draws one by weight, fetches its picture and saves it to disk before the slot becomes ready.
 * Nothing loads until initialise has accepted a key, and a banner has to be created before it can
 * be shown. Answers and countdowns that arrive late are recognised by the number they were started
 * with and dropped. Listener events go through one queue, while the views follow the changed
 * signal.
 */
#include "platform/ads/HouseAdNetwork.h"

#include "engine/Engine.h"
#include "engine/Task.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcHouseAds, "tavu.ads.network")

namespace tavu::ads {

// These names are used in three places: matching the "format" member of a creative, the views'
// click calls, and the start of the picture file names. Changing one breaks the match with stored
// records.
const char* formatName(AdFormat format) {
    switch (format) {
        case AdFormat::Banner:
            return "banner";
        case AdFormat::MRec:
            return "mrec";
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Rewarded:
            return "rewarded";
    }
    return "";
}

bool isSdkKeyShape(const QString& key) {
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9_-]{86}$"));
    return shape.match(key).hasMatch();
}

bool isAdUnitShape(const QString& unit) {
    static const QRegularExpression shape(QStringLiteral("^[0-9a-f]{16}$"));
    return shape.match(unit).hasMatch();
}

namespace {

// Goes through formatName, so the two directions can't drift apart. An empty or unknown name gives
// nullopt, which equals no format, so fetchCreative skips such a record and click ignores such a
// call.
std::optional<AdFormat> formatFromName(const QString& name) {
    for (AdFormat f : {AdFormat::Banner, AdFormat::MRec, AdFormat::Interstitial, AdFormat::Rewarded})
        if (name == QLatin1String(formatName(f)))
            return f;
    return std::nullopt;
}

// A member that is missing or not a string reads as an empty string, so a malformed record can't
// throw here.
QString text(const nlohmann::json& record, const char* member) {
    const auto it = record.find(member);
    return it != record.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// A link of a creative: http(s) only, nothing a click could run.
QUrl webAddress(const QString& address) {
    // QUrl lower-cases the scheme, so an address written with "HTTPS" passes too. Anything refused
    // becomes an empty URL, which callers test with isEmpty.
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
               ? url
               : QUrl();
}

}  // namespace

HouseAdNetwork::HouseAdNetwork(std::function<rtdb::DatabaseReference()> root, net::IHttpClient& http,
                               QString cacheFolder, QObject* parent)
    : QObject(parent), root_(std::move(root)), http_(&http), cacheFolder_(std::move(cacheFolder)) {
    openLink_ = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    // QImage::save doesn't create folders, so the folder has to exist before the first picture is
    // stored.
    QDir().mkpath(cacheFolder_);
}

HouseAdNetwork::~HouseAdNetwork() = default;

// Queues the event on this object's thread, so the listener runs after the calling method has
// returned and may call back into the network. The listener is looked up on delivery: one that was
// cleared in the meantime gets nothing, and a replacement gets the event. Qt drops the call if
// this object is destroyed first.
void HouseAdNetwork::post(std::function<void(IAdNetworkListener&)> event) {
    QMetaObject::invokeMethod(
        this,
        [this, event = std::move(event)] {
            if (listener_)
                event(*listener_);
        },
        Qt::QueuedConnection);
}

void HouseAdNetwork::initialise(const AdNetworkConfig& config) {
    if (initialised_)
        return;
    // A refused key leaves initialised_ false and reports nothing to the listener; load and
    // createBanner then return without effect.
    if (!isSdkKeyShape(config.sdkKey)) {
        qCWarning(lcHouseAds) << "the ad key is not a key of the network; no ads this run";
        return;
    }
    config_ = config;
    initialised_ = true;
    qCInfo(lcHouseAds).noquote() << "house ads for user" << config.userId
                                 << (config.ageRestricted ? "(age-restricted)" : "");
    post([](IAdNetworkListener& l) { l.onInitialised(); });
}

QString HouseAdNetwork::unitOf(AdFormat format) const {
    switch (format) {
        case AdFormat::Banner:
            return config_.bannerAdUnitId;
        case AdFormat::MRec:
            return config_.mrecAdUnitId;
        case AdFormat::Interstitial:
            return config_.interstitialAdUnitId;
        case AdFormat::Rewarded:
            return config_.rewardedAdUnitId;
    }
    return {};
}

// Unlike slot(), this never adds an entry, so the const getters can ask about a format that was
// never loaded and get nullptr.
const HouseAdNetwork::Slot* HouseAdNetwork::find(AdFormat format) const {
    const auto it = slots_.find(format);
    return it == slots_.end() ? nullptr : &it->second;
}

bool HouseAdNetwork::isReady(AdFormat format) const {
    const Slot* s = find(format);
    return s && s->state == State::Ready;
}

// A banner counts as visible only when it was created, is wanted and has its picture. click relies
// on this too, so a hidden or still loading banner takes no clicks.
bool HouseAdNetwork::shownWithPicture(AdFormat format) const {
    const Slot* s = find(format);
    return s && s->created && s->wanted && s->state == State::Ready;
}

QUrl HouseAdNetwork::pictureOf(AdFormat format) const {
    const Slot* s = find(format);
    return s ? s->picture : QUrl();
}

QString HouseAdNetwork::fullScreen() const {
    return onScreen_ ? QString::fromLatin1(formatName(*onScreen_)) : QString();
}

QUrl HouseAdNetwork::fullScreenImage() const {
    return onScreen_ ? pictureOf(*onScreen_) : QUrl();
}

void HouseAdNetwork::load(AdFormat format) {
    if (!initialised_)
        return;
    Slot& s = slot(format);
    if (s.state != State::Empty)
        return;  // one load at a time; a loaded ad stays until shown
    if (!isAdUnitShape(unitOf(format))) {
        // loadFailed ignores a slot that isn't loading, so the state is set first; otherwise the
        // listener would never hear of the bad unit id.
        s.state = State::Loading;
        loadFailed(format, s.generation, QStringLiteral("INVALID_AD_UNIT_ID"));
        return;
    }
    s.state = State::Loading;
    // Numbers this load. If it gets 1 and destroyBanner then moves the slot to 2, the next load
    // gets 3, and the late answer carrying 1 no longer matches.
    const std::uint64_t generation = ++s.generation;
    // The answer can arrive after this object is gone; the QPointer is then null and the callback
    // stops.
    QPointer<HouseAdNetwork> self(this);
    root_().child(kCreativesNode).get([self, format, generation](const rtdb::DatabaseError* error,
                                                                 const rtdb::DataSnapshot& creatives) {
        if (!self)
            return;
        if (error) {
            qCInfo(lcHouseAds).noquote() << "creatives unreadable:" << QString::fromStdString(error->message);
            self->loadFailed(format, generation, QStringLiteral("NETWORK_ERROR"));
            return;
        }
        self->fetchCreative(format, generation, creatives);
    });
}

void HouseAdNetwork::fetchCreative(AdFormat format, std::uint64_t generation,
                                   const rtdb::DataSnapshot& creatives) {
    std::vector<Creative> candidates;
    std::vector<double> weights;
    for (const auto& child : creatives.children()) {
        const nlohmann::json record = child.value();
        if (!record.is_object() || formatFromName(text(record, "format")) != format)
            continue;
        const auto weight = record.find("weight");
        const double w = weight != record.end() && weight->is_number() ? weight->get<double>() : 0.0;
        const QUrl image = webAddress(text(record, "image"));
        // Written as a negation so that NaN is refused along with zero and negative weights. A
        // missing weight reads as 0, so such a creative is never drawn.
        if (!(w > 0) || image.isEmpty())
            continue;
        Creative c;
        c.id = child.key();
        c.image = image;
        // A missing or refused link doesn't exclude the creative; its clicks are still counted but
        // open nothing.
        c.click = webAddress(text(record, "click"));
        const auto amount = record.find("rewardAmount");
        if (amount != record.end() && amount->is_number_integer())
            c.rewardAmount = amount->get<int>();
        c.rewardLabel = text(record, "rewardLabel");
        if (c.rewardLabel.isEmpty())
            c.rewardLabel = QStringLiteral("reward");
        candidates.push_back(std::move(c));
        weights.push_back(w);
    }
    if (candidates.empty()) {
        loadFailed(format, generation, QStringLiteral("NO_FILL"));
        return;
    }
    // Weights are relative: with 1 and 3 the second creative is drawn three times out of four. The
    // index fits candidates because both vectors grow together.
    std::discrete_distribution<std::size_t> pick(weights.begin(), weights.end());
    Creative chosen = candidates[pick(random_)];
    QPointer<HouseAdNetwork> self(this);
    http_->get(chosen.image, [self, format, generation, chosen](const net::HttpResult& result) {
        if (!self)
            return;
        if (!result.ok) {
            qCInfo(lcHouseAds).noquote() << "picture" << chosen.image.toString() << "not fetched:" << result.error;
            self->loadFailed(format, generation, QStringLiteral("NETWORK_ERROR"));
            return;
        }
        QImage picture;
        // The generation is part of the name, for example "banner-1.png", so a newer load of the
        // same format in this run doesn't write over the older picture.
        const QString file = QDir(self->cacheFolder_)
                                 .filePath(QStringLiteral("%1-%2.png")
                                               .arg(QLatin1String(formatName(format)))
                                               .arg(generation));
        // Decoding the body is the test that it really is an image; whatever format arrived, it is
        // stored as PNG.
        if (!picture.loadFromData(result.body) || !picture.save(file, "PNG")) {
            qCInfo(lcHouseAds).noquote() << "picture" << chosen.image.toString() << "is not a picture";
            self->loadFailed(format, generation, QStringLiteral("INVALID_CREATIVE"));
            return;
        }
        Slot& s = self->slot(format);
        if (s.generation != generation || s.state != State::Loading)
            return;  // destroyed or replaced meanwhile
        // A picture can still be set here when show found its file missing and emptied only the
        // state. The new file has another name, so removing the old one doesn't touch it.
        const QUrl old = s.picture;
        s.creative = chosen;
        s.picture = QUrl::fromLocalFile(file);
        s.state = State::Ready;
        if (old.isLocalFile())
            QFile::remove(old.toLocalFile());
        self->post([format](IAdNetworkListener& l) { l.onAdLoaded(format); });
        // showBanner was called while the picture was loading, so the impression is counted now
        // that there is something to see.
        if (s.created && s.wanted)
            self->bannerAppears(format);
        emit self->changed();
    });
}

// Puts the slot back to empty so a later load can try again. Nothing is retried from here, and a
// failure of an outdated load is dropped without a report.
void HouseAdNetwork::loadFailed(AdFormat format, std::uint64_t generation, const QString& errorCode) {
    Slot& s = slot(format);
    if (s.generation != generation || s.state != State::Loading)
        return;
    s.state = State::Empty;
    post([format, errorCode](IAdNetworkListener& l) { l.onAdLoadFailed(format, errorCode); });
}

// ---- banner and rectangle -------------------------------------------------

void HouseAdNetwork::createBanner(AdFormat format) {
    if (!initialised_)
        return;
    Slot& s = slot(format);
    s.created = true;
    s.wanted = false;
    load(format);
}

void HouseAdNetwork::showBanner(AdFormat format) {
    Slot& s = slot(format);
    // A second call while the banner is already wanted does nothing, so one appearance isn't
    // counted twice.
    if (!s.created || s.wanted)
        return;
    s.wanted = true;
    if (s.state == State::Ready)
        bannerAppears(format);
    else
        load(format);  // a banner that failed earlier tries again when asked for
    emit changed();
}

void HouseAdNetwork::hideBanner(AdFormat format) {
    Slot& s = slot(format);
    if (!s.wanted)
        return;
    // The loaded ad stays in its slot: showing it again needs no fetch, but counts as a new
    // impression.
    s.wanted = false;
    emit changed();
}

void HouseAdNetwork::destroyBanner(AdFormat format) {
    Slot& s = slot(format);
    if (!s.created)
        return;
    if (s.picture.isLocalFile())
        QFile::remove(s.picture.toLocalFile());
    // Resets everything except the generation, which goes up so that an answer still on its way
    // can't fill the new slot.
    s = Slot{.generation = s.generation + 1};
    emit changed();
}

void HouseAdNetwork::bannerAppears(AdFormat format) {
    countOnce(slot(format).creative.id, "impressions", format, true);
}

// ---- full-screen ads ------------------------------------------------------

void HouseAdNetwork::show(AdFormat format) {
    Slot& s = slot(format);
    if (!onScreen_ && s.state == State::Ready && !QFile::exists(s.picture.toLocalFile()))
        s.state = State::Empty;  // its picture is gone: the next load fetches another
    // Only one full-screen ad can be up at a time, and that reason takes precedence in the
    // reported code.
    if (onScreen_ || s.state != State::Ready) {
        const QString code = onScreen_ ? QStringLiteral("AD_ALREADY_SHOWING") : QStringLiteral("AD_NOT_READY");
        post([format, code](IAdNetworkListener& l) { l.onAdDisplayFailed(format, code); });
        return;
    }
    s.state = State::Showing;
    onScreen_ = format;
    const bool rewarded = format == AdFormat::Rewarded;
    secondsLeft_ = rewarded ? kRewardedSeconds : kInterstitialCloseSeconds;
    canClose_ = rewarded;  // a rewarded ad may be given up at any time, for nothing
    rewardEarned_ = false;
    // Identifies this showing for its countdown. finishFullScreen raises the number again, so a
    // countdown from a closed ad stops at its next check.
    const std::uint64_t showing = ++showing_;
    emit changed();
    post([format](IAdNetworkListener& l) { l.onAdDisplayed(format); });
    countOnce(s.creative.id, "impressions", format, rewarded);

    // The lambda captures nothing and takes its values as parameters, because those are copied
    // into the coroutine. Captures would live in the lambda object, which is gone once show
    // returns.
    auto countdown = [](HouseAdNetwork* self, std::uint64_t showing) -> engine::Task {
        while (self->showing_ == showing && self->secondsLeft_ > 0) {
            co_await engine::WaitRealSeconds{1.0};
            // The ad may have been closed during the wait, and another opened; without this check
            // the old countdown would take seconds from the new one.
            if (self->showing_ != showing)
                co_return;
            --self->secondsLeft_;
            emit self->changed();
        }
        if (self->showing_ != showing)
            co_return;
        // For an interstitial the count runs 3, 2, 1, 0 and only then may it be closed. A rewarded
        // ad reaches this point after 15 steps and earns its reward once; closing it earlier means
        // no reward.
        self->canClose_ = true;
        if (self->onScreen_ == AdFormat::Rewarded && !self->rewardEarned_) {
            self->rewardEarned_ = true;
            // Copied because the event is delivered later, when the slot may already hold another
            // creative.
            const Creative creative = self->slot(AdFormat::Rewarded).creative;
            self->post([creative](IAdNetworkListener& l) {
                l.onRewardReceived(creative.rewardAmount, creative.rewardLabel);
            });
        }
        emit self->changed();
    };
    if (auto* engine = engine::Engine::current())
        engine->tasks().start(this, countdown(this, showing));
}

void HouseAdNetwork::closeFullScreen() {
    if (!onScreen_ || !canClose_)
        return;
    finishFullScreen();
}

void HouseAdNetwork::finishFullScreen() {
    // Needs an ad on screen, which closeFullScreen has checked. The format is copied first because
    // onScreen_ is reset before the event is posted.
    const AdFormat format = *onScreen_;
    Slot& s = slot(format);
    if (s.picture.isLocalFile())
        QFile::remove(s.picture.toLocalFile());
    s.state = State::Empty;
    s.picture = QUrl();
    onScreen_.reset();
    ++showing_;
    secondsLeft_ = 0;
    canClose_ = false;
    emit changed();
    post([format](IAdNetworkListener& l) { l.onAdHidden(format); });
}

void HouseAdNetwork::click(const QString& formatText) {
    const auto format = formatFromName(formatText);
    if (!format)
        return;
    const Slot* s = find(*format);
    const bool visible = (*format == AdFormat::Banner || *format == AdFormat::MRec) ? shownWithPicture(*format)
                                                                                   : onScreen_ == *format;
    if (!s || !visible)
        return;
    countOnce(s->creative.id, "clicks", *format, false);
    const AdFormat f = *format;
    post([f](IAdNetworkListener& l) { l.onAdClicked(f); });
    if (!s->creative.click.isEmpty() && openLink_)
        openLink_(s->creative.click);
}

// A counter of a creative goes up by exactly one; the server refuses anything
// else, and a refused or lost count is only logged.
void HouseAdNetwork::countOnce(const std::string& creativeId, const char* counter, AdFormat format,
                               bool revenue) {
    // Without an id the path would lose its middle part and point at a different node.
    if (creativeId.empty())
        return;
    QPointer<HouseAdNetwork> self(this);
    const std::string path = std::string(kStatsNode) + "/" + creativeId + "/" + counter;
    root_().child(path).runTransaction(
        [](rtdb::MutableData& data) {
            const nlohmann::json now = data.value();
            // A counter of 41 becomes 42; one that is missing or not an integer starts at 1.
            data.setValue(now.is_number_integer() ? now.get<std::int64_t>() + 1 : std::int64_t{1});
            return rtdb::TransactionDecision::Commit;
        },
        [self, format, revenue, path](rtdb::TransactionOutcome outcome, const rtdb::DatabaseError* error,
                                      const rtdb::DataSnapshot&) {
            if (outcome != rtdb::TransactionOutcome::Committed) {
                qCInfo(lcHouseAds).noquote() << "not counted:" << QString::fromStdString(path)
                                             << (error ? QString::fromStdString(error->message) : QString());
                return;
            }
            // Revenue is reported only after the count was committed, so a refused impression pays
            // nothing.
            if (self && revenue)
                self->post([format](IAdNetworkListener& l) { l.onAdRevenuePaid(format); });
        });
}

}  // namespace tavu::ads
