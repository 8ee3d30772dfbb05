// The city carousel: the list from the settings (sorted, or the default
// city), the snapping on real time, the preselection by coins, and the
// choice with its two alerts.
#include "OnlineScreensFixture.h"
#include "online/screens/CustomCityScrollSnap.h"
#include "support/LoopbackHttpServer.h"

#include <memory>

using namespace tavu;
using tavu::online::CityScript;
using tavu::online::CustomCityScrollSnap;
using tavu::testing::OnlineScreensTest;

namespace {

// Gives the ids in card order, so one comparison checks both the order and the number of cards.
std::vector<int> CardIds(const CustomCityScrollSnap& carousel) {
    std::vector<int> ids;
    for (CityScript* card : carousel.items)
        ids.push_back(card->id);
    return ids;
}

TEST_F(OnlineScreensTest, AnEmptyCityListShowsExactlyTheDefaultCity) {
    SetCities({});
    CustomCityScrollSnap carousel;
    // The test stops here on a wrong count, since reading items[0] from an empty list would be
    // invalid.
    ASSERT_EQ(carousel.items.size(), 1);
    const CityScript* card = carousel.items[0];
    EXPECT_EQ(card->objectName(), "City_101");
    EXPECT_EQ(card->entryAmtText, "600");
    EXPECT_EQ(card->winAmtText, "1200");
    EXPECT_EQ(card->penaltyAmtText, "200");
    EXPECT_EQ(card->myCity.sortOrder, 1);
    // The default city has no picture address, so its image has to come from the built-in ones.
    EXPECT_FALSE(card->casinoImage.isEmpty()) << "the built-in picture of city 101";
    EXPECT_TRUE(card->pictureAddress().isEmpty());
    EXPECT_EQ(carousel.indicators().size(), 1);
    EXPECT_FALSE(carousel.prevButton());
    EXPECT_FALSE(carousel.nextButton());
}

// The settings list 103, 101, 102 with sort orders 3, 1, 2, so the cards must come out as 101,
// 102, 103. Card 1 is then city 102 with its fee of 1000.
TEST_F(OnlineScreensTest, CitiesAreOrderedBySortOrderWhateverTheirOrderInTheSettings) {
    SetCities({MakeCity(103, 5000, 10000, 500, 3), MakeCity(101, 600, 1200, 200, 1),
               MakeCity(102, 1000, 2000, 300, 2)});
    CustomCityScrollSnap carousel;
    EXPECT_EQ(CardIds(carousel), (std::vector<int>{101, 102, 103}));
    EXPECT_EQ(carousel.items[2]->pictureAddress(), "http://127.0.0.1:1/city103.png");
    EXPECT_EQ(carousel.items[1]->entryAmtText, "1000");
    EXPECT_EQ(carousel.indicators().size(), 3);
}

struct PreselectCase {
    const char* name;
    std::int64_t coins;
    // Differs from the expected card wherever a move is due, so a preselection that does nothing
    // fails. Only the last case starts on its expected card, because there staying put is the
    // result.
    int before;    // the card selected before
    int expected;  // the card selected after
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PreselectCase. Without it a failure prints the raw bytes of the struct.
void PrintTo(const PreselectCase& c, std::ostream* os) {
    *os << c.name;
}
// The fixture base is already a GoogleTest test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class Preselection : public OnlineScreensTest, public ::testing::WithParamInterface<PreselectCase> {};

// The fee must be strictly below the coins. Choosing a city is looser: there a fee equal to the
// balance is accepted.
TEST_P(Preselection, PicksTheLastCityWhoseFeeIsBelowTheCoins) {
    const PreselectCase& c = GetParam();
    SetCities({MakeCity(101, 600, 1200, 200, 1), MakeCity(102, 1000, 2000, 300, 2),
               MakeCity(103, 5000, 10000, 500, 3)});
    SetUser(c.coins);
    CustomCityScrollSnap carousel;
    carousel.JumpToCard(c.before);
    carousel.SetCityBasedOnCoins();
    EXPECT_EQ(carousel.selectedIndex(), c.expected);
    // No engine time has passed since the call, so only an immediate jump can already be at the
    // card's position.
    EXPECT_DOUBLE_EQ(carousel.scrollValue(), carousel.cardPosition(c.expected)) << "a jump, no animation";
    EXPECT_FALSE(carousel.moving());
}

// The fees are 600, 1000 and 5000. With 1000 coins only 600 is below, giving card 0; 1001 also
// passes 1000, giving card 1; 6000 passes all three, giving card 2. With 600 coins no fee is
// below, so card 2 stays selected.
INSTANTIATE_TEST_SUITE_P(Coins, Preselection,
                         ::testing::Values(PreselectCase{"equal_fee_is_not_below", 1000, 2, 0},
                                           PreselectCase{"just_above", 1001, 0, 1},
                                           PreselectCase{"rich", 6000, 0, 2},
                                           PreselectCase{"none_affordable_stays", 600, 2, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

class Snapping : public OnlineScreensTest {
protected:
    Snapping() {
        SetCities({MakeCity(101, 600, 1200, 200, 1), MakeCity(102, 1000, 2000, 300, 2),
                   MakeCity(103, 5000, 10000, 500, 3)});
        // The carousel builds its cards on construction, so the cities must be set first. A plain
        // member would be built before this constructor's body runs, hence the pointer. The three
        // cards sit at scroll values 0, 0.5 and 1.
        carousel = std::make_unique<CustomCityScrollSnap>();
        engine_.advance(1.0 / 60.0);  // starts it
    }
    std::unique_ptr<CustomCityScrollSnap> carousel;
};

TEST_F(Snapping, AReleasedDragSnapsToTheNearestCardAfterTheDelayOnRealTime) {
    engine_.clock().setTimeScale(0.0);  // a paused game: the carousel runs on real time
    carousel->pointerDown();
    carousel->dragTo(0.3);  // nearer card 1 (0.5) than card 0
    run(1.0);
    EXPECT_DOUBLE_EQ(carousel->scrollValue(), 0.3) << "nothing moves while the pointer is held";
    // The selection follows the drag at once, while the scroll value waits for the release.
    EXPECT_EQ(carousel->selectedIndex(), 1);

    carousel->pointerUp();
    run(0.1);
    EXPECT_DOUBLE_EQ(carousel->scrollValue(), 0.3) << "the snap waits 0.15 s";
    // In total 0.5 s have passed since the release, enough for the 0.15 s wait and the scroll to
    // the card.
    run(0.4);
    EXPECT_NEAR(carousel->scrollValue(), 0.5, 1e-9);
    EXPECT_FALSE(carousel->moving());
    EXPECT_TRUE(carousel->items[1]->selected());
    EXPECT_FALSE(carousel->items[0]->selected());
    EXPECT_TRUE(carousel->prevButton());
    EXPECT_TRUE(carousel->nextButton());
}

TEST_F(Snapping, AValueWithinTheThresholdDoesNotSnap) {
    carousel->pointerDown();
    // Only 0.0005 away from card 1 at 0.5. The exact comparison below shows that the value is left
    // alone and not rounded to the card, even long after the snap delay.
    carousel->dragTo(0.5005);
    carousel->pointerUp();
    run(1.0);
    EXPECT_DOUBLE_EQ(carousel->scrollValue(), 0.5005);
}

TEST_F(Snapping, TheButtonsAndAClickOnAnotherCardScrollInAThirdOfASecond) {
    EXPECT_FALSE(carousel->prevButton());
    carousel->NextClick();
    // The two runs of 0.2 s bracket the third of a second: still on the way at 0.2 s, arrived at
    // 0.4 s. The wait after a released drag cannot apply here, as 0.15 + 0.33 s would exceed 0.4
    // s.
    run(0.2);
    EXPECT_GT(carousel->scrollValue(), 0.0);
    EXPECT_LT(carousel->scrollValue(), 0.5);
    run(0.2);
    EXPECT_NEAR(carousel->scrollValue(), 0.5, 1e-9);

    carousel->items[2]->click();  // not the selected card: it comes to the middle
    run(0.4);
    EXPECT_NEAR(carousel->scrollValue(), 1.0, 1e-9);
    EXPECT_EQ(carousel->selectedIndex(), 2);
    EXPECT_FALSE(carousel->nextButton());
    EXPECT_TRUE(carousel->prevButton());
    EXPECT_DOUBLE_EQ(carousel->items[2]->displacement(), 0.0);
    // Displacement is signed: zero for the card in the middle, negative for a card on the side of
    // lower scroll values.
    EXPECT_DOUBLE_EQ(carousel->items[0]->displacement(), -1.0);

    // The dot sizes get another second to settle and are compared with a tolerance, unlike the
    // selected flag.
    run(1.0);
    const QVariantList dots = carousel->indicators();
    // The keys are plain strings, and a missing one reads as false or 0 instead of failing to
    // compile.
    EXPECT_TRUE(dots[2].toMap().value("selected").toBool());
    EXPECT_NEAR(dots[2].toMap().value("size").toDouble(), CustomCityScrollSnap::kSelectedDotSize, 0.01);
    EXPECT_NEAR(dots[0].toMap().value("size").toDouble(), CustomCityScrollSnap::kDotSize, 0.01);
}

// ---- choosing a city

struct ChoiceCase {
    const char* name;
    std::int64_t coins;
    bool network;
    const char* alert;  // the alert shown; "" when the city is chosen
};
void PrintTo(const ChoiceCase& c, std::ostream* os) {
    *os << c.name;
}

class Choosing : public OnlineScreensTest, public ::testing::WithParamInterface<ChoiceCase> {
protected:
    // Must be called before the click that starts the probe. The server is a member of the fixture
    // so that it still answers while the test waits for the outcome.
    QUrl probe(bool up) {
        if (up) {
            server_.serve("/", {200, "<html>tavu-db</html>", "text/html"});
            return server_.url("/");
        }
        return tavu::testing::LoopbackHttpServer::closedUrl();
    }
    tavu::testing::LoopbackHttpServer server_;
};

TEST_P(Choosing, TheSelectedCityIsChosenOnlyWithTheCoinsAndAConnection) {
    const ChoiceCase& c = GetParam();
    SetCities({MakeCity(101, 600, 1200, 200, 1), MakeCity(102, 1000, 2000, 300, 2)});
    SetUser(c.coins);
    NetworkConnection::setProbeAddress(probe(c.network));
    // A leftover opponent makes the clearing visible: it must be gone after a choice and still
    // there after a refusal.
    manager_->opponentUser = Opponent(500);  // left from an earlier search

    CustomCityScrollSnap carousel;
    int chosen = 0;
    carousel.onCitySelected = [&] { ++chosen; };
    // Card 1 has to be selected first, because a click on any other card only scrolls to it. Its
    // fee of 1000 is what the cases are measured against.
    carousel.JumpToCard(1);
    carousel.items[1]->click();  // the selected card: its play action
    const QString noCoins = QString::fromLatin1(Alerts::NO_ENOUGH_COINS);
    const QString noNetwork = QString::fromLatin1(Alerts::NO_CONNECTION_ALERT);
    // The connection check finishes later, so the test waits for either outcome: a choice or one
    // of the two alerts.
    pumpUntil([&] { return chosen > 0 || Alerts::Instance()->count(noCoins) + Alerts::Instance()->count(noNetwork) > 0; });

    // A std::string makes the comparisons below go by content; two char pointers would be compared
    // by address.
    const std::string alert = c.alert;
    EXPECT_EQ(Alerts::Instance()->count(noCoins), alert == Alerts::NO_ENOUGH_COINS ? 1 : 0);
    EXPECT_EQ(Alerts::Instance()->count(noNetwork), alert == Alerts::NO_CONNECTION_ALERT ? 1 : 0);
    if (alert.empty()) {
        EXPECT_EQ(chosen, 1);
        ASSERT_TRUE(manager_->selectedCity);
        EXPECT_EQ(manager_->selectedCity->id, 102);
        EXPECT_FALSE(manager_->opponentUser) << "a new search starts with no opponent";
    } else {
        EXPECT_EQ(chosen, 0);
        EXPECT_FALSE(manager_->selectedCity);
        EXPECT_TRUE(manager_->opponentUser);
    }
    if (alert == Alerts::NO_ENOUGH_COINS) {
        // Coins are checked before the connection, so a player who cannot pay causes no request.
        EXPECT_EQ(server_.requestCount(), 0) << "no probe without the coins";
    }
}

// The balance 999 is one below the fee of 1000 and is refused although the network is up. A
// balance of exactly 1000 passes the coin check, so only the connection decides the other two
// cases.
INSTANTIATE_TEST_SUITE_P(
    Cases, Choosing,
    ::testing::Values(ChoiceCase{"too_few_coins", 999, true, Alerts::NO_ENOUGH_COINS},
                      ChoiceCase{"fee_equal_to_balance_and_online", 1000, true, ""},
                      ChoiceCase{"enough_coins_no_connection", 1000, false, Alerts::NO_CONNECTION_ALERT}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
