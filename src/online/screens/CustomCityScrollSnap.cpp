/*
 * Builds the city cards from the cached settings and drives the carousel that picks one of them.
 * GenerateCitiesList fills myCities and items in the same order, plus one dot size per card, and a
 * single index addresses all three, so they have to be rebuilt together. Drags and taps on
 * unselected cards only feed motion_; update() then reads the nearest card back, selects it and
 * moves the card effects and dots. Playing the selected city checks the coins, probes the
 * connection, and only on success hands the city to GameManager and calls onCitySelected.
 */
#include "online/screens/CustomCityScrollSnap.h"

#include "engine/Engine.h"
#include "online/GameManager.h"
#include "services/connectivity/Alerts.h"
#include "services/connectivity/NetworkConnection.h"
#include "shell/catalogue/CosmeticAssets.h"
#include "shell/store/SHA_PREF.h"
#include "shell/store/SaveLoadData.h"

#include <QPointer>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace tavu::online {

// --- CityScript ---

CityScript::CityScript(City city, QString picture, QString address, CustomCityScrollSnap* carousel)
    : QObject(carousel),
      casinoImage(std::move(picture)),
      winAmtText(QString::number(city.winAmt)),
      entryAmtText(QString::number(city.entryAmt)),
      penaltyAmtText(QString::number(city.penaltyAmt)),
      id(city.id),
      myCity(std::move(city)),
      carousel_(carousel),
      pictureAddress_(std::move(address)) {
    setObjectName(QStringLiteral("City_%1").arg(id));
}

void CityScript::click() {
    carousel_->CardClicked(this);
}

void CityScript::setSelected(bool selected) {
    if (selected_ == selected)
        return;
    selected_ = selected;
    emit changed();
}

void CityScript::setDisplacement(double displacement) {
    // update() calls this for each card on each frame. Cards far from the centre keep getting the
    // same clamped -1 or 1, so the exact comparison keeps them from emitting.
    if (displacement_ == displacement)
        return;
    displacement_ = displacement;
    emit changed();
}

// --- CustomCityScrollSnap ---

CustomCityScrollSnap::CustomCityScrollSnap(QObject* parent) : Component(parent) {
    // The list is built when the object wakes.
    GenerateCitiesList();
    // Has to follow the list, because it clamps the stored indices against the cards that now
    // exist.
    SetupItems();
}

void CustomCityScrollSnap::start() {
    lastRealTime_ = engine().clock().realTime();
}

void CustomCityScrollSnap::Setup() {
    GenerateCitiesList();
    SetupItems();
}

void CustomCityScrollSnap::GenerateCitiesList() {
    const std::optional<Settings> settings = GetCachedSettings();
    bool builtIn = false;
    if (settings && !settings->city.empty()) {
        myCities = settings->city;
    } else {
        City fallback;
        fallback.id = kDefaultCityId;
        fallback.name = CITY_ASSETS::GetMyDefaultCity(kDefaultCityId).fileName().toStdString();
        fallback.entryAmt = 600;
        fallback.winAmt = 1200;
        fallback.penaltyAmt = 200;
        fallback.sortOrder = 1;
        myCities = {fallback};
        builtIn = true;
    }
    // The position after this sort is the card index used everywhere else. Being stable, it leaves
    // cities with equal sortOrder in the order the settings gave them.
    std::stable_sort(myCities.begin(), myCities.end(),
                     [](const City& a, const City& b) { return a.sortOrder < b.sortOrder; });

    // The old cards are deleted at once, so a card pointer taken before a rebuild must not be used
    // after it.
    qDeleteAll(items);
    items.clear();
    for (const City& city : myCities) {
        const QString picture = CITY_ASSETS::GetMyDefaultCity(city.id).toString();
        const QString address = builtIn ? QString() : QString::fromStdString(city.url);
        items.append(new CityScript(city, picture, address, this));
    }
    dotSizes_.assign(items.size(), kDotSize);
    emit cardsChanged();
}

void CustomCityScrollSnap::SetupItems() {
    // The inner max keeps the upper bound at 0 for an empty list, as std::clamp needs a range that
    // is not reversed. If the list shrinks from 5 cards to 3, an index of 4 becomes 2.
    nearest_ = std::clamp(nearest_, 0, std::max(0, int(items.size()) - 1));
    select(std::clamp(selectedIndex_, 0, std::max(0, int(items.size()) - 1)));
    JumpToCard(selectedIndex_);
}

QList<QObject*> CustomCityScrollSnap::cardObjects() const {
    QList<QObject*> list;
    for (CityScript* card : items)
        list.append(card);
    return list;
}

QVariantList CustomCityScrollSnap::indicators() const {
    QVariantList dots;
    for (int i = 0; i < items.size(); ++i)
        dots.append(QVariantMap{{QStringLiteral("selected"), i == selectedIndex_},
                                {QStringLiteral("size"), i < int(dotSizes_.size()) ? dotSizes_[i] : kDotSize}});
    return dots;
}

void CustomCityScrollSnap::select(int index) {
    if (items.isEmpty())
        return;
    // Only the signal depends on this. The loop below runs even for the same index, since cards
    // fresh from a rebuild start unselected.
    const bool changed = index != selectedIndex_;
    selectedIndex_ = index;
    for (int i = 0; i < items.size(); ++i)
        items[i]->setSelected(i == index);
    if (changed)
        emit selectionChanged();
}

void CustomCityScrollSnap::syncMotion() {
    motion_.settings = {snapDelay, smoothSnapDuration, snapDistanceThreshold, engine::Ease::OutCubic, false};
    if (motion_.count() != int(items.size()))
        motion_.setCount(int(items.size()));
}

// Leaves the selection alone: update() selects cards as the motion brings them nearest.
void CustomCityScrollSnap::ScrollToCard(int index, double duration) {
    syncMotion();
    motion_.scrollTo(index, duration);
}

void CustomCityScrollSnap::JumpToCard(int index) {
    if (index < 0 || index >= items.size())
        return;
    syncMotion();
    motion_.jumpTo(index);
    emit scrolled();
    nearest_ = index;
    select(index);
}

void CustomCityScrollSnap::CardClicked(CityScript* card) {
    const int index = int(items.indexOf(card));
    if (index < 0)
        return;
    if (index == selectedIndex_) {
        OnItemClick();
        return;
    }
    if (scrollToClickedCard)
        ScrollToCard(index, smoothScrollDuration);
}

void CustomCityScrollSnap::pointerDown() {
    motion_.hold();
}

void CustomCityScrollSnap::dragTo(double value) {
    syncMotion();
    motion_.dragTo(value);
    emit scrolled();
}

void CustomCityScrollSnap::pointerUp() {
    motion_.release();
}

void CustomCityScrollSnap::update(double deltaTime) {
    const double now = engine().clock().realTime();
    double dt = unscaledTime ? (lastRealTime_ < 0 ? 0.0 : now - lastRealTime_) : deltaTime;
    // Stored before the empty-list return, so the time spent without cards does not arrive later
    // as one huge step.
    lastRealTime_ = now;
    if (items.isEmpty())
        return;

    syncMotion();
    nearest_ = NearestCard();
    if (motion_.advance(dt, nearest_))
        emit scrolled();
    select(nearest_);

    // The card effects and the dots.
    const double d = motion_.step();
    bool dotsMoved = false;
    for (int i = 0; i < items.size(); ++i) {
        // With a step of 0.25 and a factor of 1, a card 0.125 past the scroll value gets 0.5, and
        // one 0.25 or more away is held at 1.
        items[i]->setDisplacement(
            std::clamp((cardPosition(i) - scrollValue()) / (d * effectDistanceFactor), -1.0, 1.0));
        const double target = i == selectedIndex_ ? kSelectedDotSize : kDotSize;
        double& size = dotSizes_[i];
        if (std::abs(size - target) > 0.01) {
            // Covers a share of the remaining gap: at dt 0.02 that is 24 percent, so a dot growing
            // from 28 to 46 reaches 32.32. The min stops a long frame from overshooting the
            // target.
            size += (target - size) * std::min(1.0, dt * 12.0);
            dotsMoved = true;
        } else if (size != target) {
            size = target;
            dotsMoved = true;
        }
    }
    // The indicators property is notified through scrolled, so resizing dots must emit it even
    // when the carousel stands still.
    if (dotsMoved)
        emit scrolled();
}

void CustomCityScrollSnap::SetCityBasedOnCoins() {
    const auto user = SaveLoadData::GetModel<User>(SHA_PREF::USER_MODEL);
    const std::int64_t coins = user ? user->coins : 0;
    // The last match in sort order wins, not the highest fee, and a fee equal to the coins does
    // not count: fees of 500, 1000 and 5000 with 1000 coins give index 0. If nothing matches, the
    // selection stays as it was.
    int choice = -1;
    for (int i = 0; i < int(myCities.size()); ++i)
        if (myCities[i].entryAmt < coins)
            choice = i;
    if (choice >= 0)
        JumpToCard(choice);
}

void CustomCityScrollSnap::OnItemClick() {
    if (selectedIndex_ < 0 || selectedIndex_ >= int(myCities.size()) || choosing_)
        return;
    // Copied by value, because the list can be rebuilt before the probe answers.
    const City city = myCities[selectedIndex_];
    GameManager* manager = GameManager::Instance();
    const auto user = manager->loggedUser();
    if (!user || user->coins < city.entryAmt) {
        Alerts::Show(QString::fromLatin1(Alerts::NO_ENOUGH_COINS));
        return;
    }
    choosing_ = true;
    QPointer<CustomCityScrollSnap> self(this);
    NetworkConnection::HasConnection(this, [self, city](bool connected) {
        if (!self)
            return;
        self->choosing_ = false;
        if (!connected) {
            Alerts::Show(QString::fromLatin1(Alerts::NO_CONNECTION_ALERT));
            return;
        }
        GameManager* manager = GameManager::Instance();
        manager->selectedCity = city;
        manager->opponentUser.reset();
        if (self->onCitySelected)
            self->onCitySelected();
    });
}

}  // namespace tavu::online
