#pragma once
// The city selection panel: one card per city of the settings (a stake level
// with its entry fee, prize and skip penalty) on a horizontal carousel that
// snaps to the nearest card, with page dots and previous/next buttons.

#include "engine/Component.h"
#include "engine/SnapMotion.h"
#include "shell/settings/Settings.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>
#include <vector>

namespace tavu::online {

class CustomCityScrollSnap;

// One city card, named "City_<id>".
class CityScript : public QObject {
    Q_OBJECT
    Q_PROPERTY(int id READ cityId CONSTANT)
    Q_PROPERTY(QString casinoImage MEMBER casinoImage CONSTANT)
    Q_PROPERTY(QString pictureAddress READ pictureAddress CONSTANT)
    Q_PROPERTY(QString cityName READ cityName CONSTANT)
    Q_PROPERTY(QString winAmtText MEMBER winAmtText CONSTANT)
    Q_PROPERTY(QString entryAmtText MEMBER entryAmtText CONSTANT)
    Q_PROPERTY(QString penaltyAmtText MEMBER penaltyAmtText CONSTANT)
    Q_PROPERTY(bool selected READ selected NOTIFY changed)
    Q_PROPERTY(double displacement READ displacement NOTIFY changed)
public:
    CityScript(City city, QString picture, QString address, CustomCityScrollSnap* carousel);

    QString casinoImage;
    QString winAmtText, entryAmtText, penaltyAmtText;
    int id = 0;
    City myCity;

    int cityId() const { return id; }
    QString cityName() const { return QString::fromStdString(myCity.name); }
    // The web address of the picture (loaded through the picture cache);
    // empty for the built-in pictures of the default list.
    QString pictureAddress() const { return pictureAddress_; }
    bool selected() const { return selected_; }
    // Where the card stands against the scroll value, in -1..1 (0: centred).
    double displacement() const { return displacement_; }

    // A tap on the card: the selected card chooses its city, another card
    // scrolls into the middle.
    Q_INVOKABLE void click();

    void setSelected(bool selected);
    void setDisplacement(double displacement);

signals:
    void changed();

private:
    CustomCityScrollSnap* carousel_;
    QString pictureAddress_;
    bool selected_ = false;
    double displacement_ = 0.0;
};

class CustomCityScrollSnap : public engine::Component {
    Q_OBJECT
    Q_PROPERTY(QList<QObject*> cards READ cardObjects NOTIFY cardsChanged)
    Q_PROPERTY(double scrollValue READ scrollValue NOTIFY scrolled)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectionChanged)
    Q_PROPERTY(bool prevButton READ prevButton NOTIFY selectionChanged)
    Q_PROPERTY(bool nextButton READ nextButton NOTIFY selectionChanged)
    // One entry per page dot: {selected, size}.
    Q_PROPERTY(QVariantList indicators READ indicators NOTIFY scrolled)
public:
    static constexpr int kDefaultCityId = 101;
    static constexpr double kDotSize = 28.0;
    static constexpr double kSelectedDotSize = 46.0;

    explicit CustomCityScrollSnap(QObject* parent = nullptr);

    // Scrolling settings.
    double smoothScrollDuration = 0.35;
    double smoothSnapDuration = 0.25;
    double snapDelay = 0.15;
    double snapDistanceThreshold = 0.001;
    bool scrollToClickedCard = true;
    bool unscaledTime = true;
    // How far (in cards) the card effects reach.
    double effectDistanceFactor = 1.0;

    std::vector<City> myCities;
    QList<CityScript*> items;
    // Called once a city is chosen (the dashboard opens the matchmaking panel).
    std::function<void()> onCitySelected;

    void start() override;
    void update(double deltaTime) override;

    void GenerateCitiesList();
    void SetupItems();
    Q_INVOKABLE void Setup();
    // Preselects the last city whose entry fee is below the held coins.
    Q_INVOKABLE void SetCityBasedOnCoins();
    // The play action on the selected card.
    Q_INVOKABLE void OnItemClick();
    Q_INVOKABLE void PrevClick() { ScrollToCard(selectedIndex_ - 1, smoothScrollDuration); }
    Q_INVOKABLE void NextClick() { ScrollToCard(selectedIndex_ + 1, smoothScrollDuration); }

    // Pointer input of the QML view: held, dragged to a scroll value, released.
    Q_INVOKABLE void pointerDown();
    Q_INVOKABLE void dragTo(double value);
    Q_INVOKABLE void pointerUp();

    void ScrollToCard(int index, double duration);
    // Jumps without animation.
    void JumpToCard(int index);
    void CardClicked(CityScript* card);

    double scrollValue() const { return motion_.value(); }
    int selectedIndex() const { return selectedIndex_; }
    bool prevButton() const { return !items.isEmpty() && selectedIndex_ > 0; }
    bool nextButton() const { return !items.isEmpty() && selectedIndex_ < items.size() - 1; }
    QVariantList indicators() const;
    // The scroll position of card i.
    double cardPosition(int index) const { return motion_.positionOf(index); }
    bool moving() const { return motion_.scrolling(); }

signals:
    void cardsChanged();
    void scrolled();
    void selectionChanged();

private:
    int NearestCard() const { return motion_.nearest(nearest_); }
    void select(int index);
    // The motion follows the settings above and the list's length.
    void syncMotion();
    QList<QObject*> cardObjects() const;

    engine::SnapMotion motion_;
    int selectedIndex_ = 0;
    int nearest_ = 0;
    double lastRealTime_ = -1.0;
    std::vector<double> dotSizes_;
    bool choosing_ = false;  // a connection probe of OnItemClick is out
};

}  // namespace tavu::online
