// The store's pages: the catalogues on the device (built-in list, cached
// settings, version bumps) and the cards' actions, with purchases written to
// an account on a real tavu-db.
#include "shell/rewards/DashboardFixture.h"

#include "services/connectivity/Alerts.h"
#include "shell/shop/EquipmentsScript.h"
#include "shell/shop/StoreCatalogue.h"
#include "shell/shop/StorePanelScript.h"

namespace tavu::shell {
namespace {

using S = STORE_ITEM_STATE;

StoreItemModel item(int id, int type, int amount, int sortOrder) {
    StoreItemModel i;
    i.id = id;
    i.name = "Item " + std::to_string(id);
    i.thumbnail = "http://pictures.example/thumb_" + std::to_string(id) + ".png";
    i.url = "http://pictures.example/full_" + std::to_string(id) + ".png";
    i.type = type;
    i.amount = amount;
    i.sortOrder = sortOrder;
    return i;
}

// Both version numbers get the same value, so one argument moves boards and beads together. The
// beads are listed out of display order on purpose: 102 has sortOrder 1 and 101 has 2. The prices
// sit around the guest's 1000 coins and 10 cash: board 102 costs exactly 1000 coins, bead 105
// exactly 10 cash, and bead 106 costs 15, which is 5 too many.
Settings catalogue(int version) {
    Settings s;
    s.boardVersion = version;
    s.beadVersion = version;
    s.board = {item(101, S::SELECTED, 0, 1), item(102, S::COIN_ON_BUY, 1000, 2)};
    s.bead = {item(101, S::SELECTED, 0, 2),     item(102, S::SELECT, 0, 1),       item(103, S::AD_WATCH_ON_BUY, 2, 3),
              item(104, S::COIN_ON_BUY, 500, 4), item(105, S::CASH_ON_BUY, 10, 5), item(106, S::CASH_ON_BUY, 15, 6)};
    return s;
}

class StoreTest : public DashboardFixture {
protected:
    // Takes the place of the start-up's settings read. Call it before openPage, because an open
    // page keeps the list it was built with.
    void cacheSettings(const Settings& settings) { SaveLoadData::SetModel(SHA_PREF::SETTINGS_MODEL, settings); }

    // The purchase script is made once and belongs to the engine, not to the page, so it is still
    // there when a test deletes a page with a purchase under way. The two frames let the new page
    // start before a test looks at its items.
    EquipmentsScript* openPage(EQUIPMENT_MODE mode) {
        if (!accounts::PurchaseItemScript::Instance())
            new accounts::PurchaseItemScript(engine.get());
        auto* page = new EquipmentsScript(mode, engine.get());
        run(2 * kFrame);
        return page;
    }
    // Rows are positions in display order, so they differ from catalogue positions and can shift
    // when the list changes. Gives -1 for an id that is not on the page.
    static int rowOf(const EquipmentsScript* page, int id) {
        for (int i = 0; i < page->count(); ++i)
            if (page->storeItems[std::size_t(i)].id == id)
                return i;
        return -1;
    }
    // The id must be on the page, since the -1 of rowOf is no index. The reference points into the
    // page's own list, so it must not be kept across a delete of the page.
    static const StoreItemModel& itemOf(const EquipmentsScript* page, int id) {
        return page->storeItems[std::size_t(rowOf(page, id))];
    }
    static std::vector<int> ids(const std::vector<StoreItemModel>& items) {
        std::vector<int> list;
        for (const auto& i : items)
            list.push_back(i.id);
        return list;
    }
    // Empty when nothing is stored under the bead key, so a test asserts it once before reading
    // through it.
    std::optional<MyStoreItem> storedBeads() const { return SaveLoadData::GetModel<MyStoreItem>(SHA_PREF::BEAD); }
    int shownAlerts(const char* name) const { return Alerts::Instance()->count(QString::fromLatin1(name)); }
};

TEST_F(StoreTest, WithoutSettingsThePagesShowTheBuiltInListAndStoreNothing) {
    const PageItems beads = GetStoreItems(EQUIPMENT_MODE::BEAD);
    EXPECT_TRUE(beads.isLoadedFromHardcoded);
    EXPECT_EQ(ids(beads.items), (std::vector<int>{101, 102, 103}));
    EXPECT_EQ(ids(GetStoreItems(EQUIPMENT_MODE::BOARD).items), (std::vector<int>{101, 102}));
    // The fallback list must leave no trace: neither a bead list nor a version is stored by merely
    // reading it.
    EXPECT_FALSE(SaveLoadData::HasKeyExits(SHA_PREF::BEAD));
    EXPECT_FALSE(SaveLoadData::HasKeyExits(SHA_PREF::BEAD_VERSION));

    auto* page = openPage(EQUIPMENT_MODE::BEAD);
    EXPECT_EQ(page->PictureOf(itemOf(page, 103)), QUrl(QStringLiteral("qrc:/Beads/bead3.png")));
}

TEST_F(StoreTest, BuiltInBeadThreeUnlocksOnTheTwentyFirstAd) {
    auto* page = openPage(EQUIPMENT_MODE::BEAD);
    const int row = rowOf(page, 103);
    ASSERT_EQ(itemOf(page, 103).amount, 20);
    // The amount counts ads still to watch and runs 19, 18, ... down to 0. At 0 the bead is still
    // locked, so it takes one more ad to unlock it.
    for (int watched = 1; watched <= 20; ++watched) {
        page->BuyItemClicked(row);
        ads.complete();
        EXPECT_EQ(itemOf(page, 103).amount, 20 - watched);
        EXPECT_EQ(itemOf(page, 103).type, S::AD_WATCH_ON_BUY);
    }
    page->BuyItemClicked(row);
    ads.complete();
    EXPECT_EQ(itemOf(page, 103).type, S::SELECT) << "the 21st ad";
    ASSERT_TRUE(storedBeads());
    // The stored list keeps the order of the page, so the page's row is also the index here.
    EXPECT_EQ(storedBeads()->storeItems[std::size_t(row)].type, S::SELECT) << "kept on the device";

    // An ad closed early or not ready: the counter does not move.
    cacheSettings(catalogue(1));
    // The unlocked bead is on the device by now. Clearing the list makes the next page start from
    // the settings, where 103 needs amount 2.
    SaveLoadData::Clear(SHA_PREF::BEAD);
    page = openPage(EQUIPMENT_MODE::BEAD);
    page->BuyItemClicked(rowOf(page, 103));
    // The second tap drops the first card's claim on the running ad: its completion finds 103 no
    // longer waiting, and the amount stays at 2.
    page->BuyItemClicked(rowOf(page, 102));  // another card before the ad ended
    ads.complete();
    EXPECT_EQ(itemOf(page, 103).amount, 2);
    ads.ready = false;
    page->BuyItemClicked(rowOf(page, 103));
    ads.complete();
    EXPECT_EQ(itemOf(page, 103).amount, 2);
    EXPECT_EQ(accounts::SSTools::Instance()->message(), QStringLiteral("Ads not available right now, try again later!"));
}

TEST_F(StoreTest, FirstVisitStoresTheSettingsCatalogueInDisplayOrder) {
    cacheSettings(catalogue(4));
    auto* page = openPage(EQUIPMENT_MODE::BEAD);
    EXPECT_FALSE(page->isLoadedFromHardcoded);
    EXPECT_EQ(ids(page->storeItems), (std::vector<int>{102, 101, 103, 104, 105, 106})) << "by sortOrder";
    // The version is kept beside the list; later visits compare it with the settings to decide
    // whether to merge.
    EXPECT_EQ(SaveLoadData::GetInt(SHA_PREF::BEAD_VERSION), 4);
    ASSERT_TRUE(storedBeads());
    EXPECT_EQ(storedBeads()->storeItems.size(), 6u);
    EXPECT_EQ(page->CardName(itemOf(page, 104)), QStringLiteral("StoreBead_104"));
    // The whole address is percent-encoded into one path segment, and the thumbnails/ prefix sets
    // it apart from the full picture.
    EXPECT_EQ(page->PictureOf(itemOf(page, 104)).toString(),
              QStringLiteral("image://tavucache/thumbnails/http%3A%2F%2Fpictures.example%2Fthumb_104.png"));
}

TEST_F(StoreTest, AVersionBumpAddsItemsAndOwnedItemsStayOwned) {
    cacheSettings(catalogue(1));
    auto* page = openPage(EQUIPMENT_MODE::BEAD);
    // Leaves 102 SELECTED and 101 SELECT on the device, the reverse of what the catalogue
    // publishes, so the merge below shows which side wins.
    page->BuyItemClicked(rowOf(page, 102));  // select the owned bead 102
    delete page;

    Settings next = catalogue(1);
    // Index 3 is bead 104, because the catalogue is still in its listed order here, not sorted.
    next.bead[3].amount = 650;                             // a new price for 104
    // sortOrder 0 puts 120 ahead of 102, which has 1.
    next.bead.push_back(item(120, S::CASH_ON_BUY, 5, 0));  // and a new bead first
    cacheSettings(next);
    page = openPage(EQUIPMENT_MODE::BEAD);
    EXPECT_EQ(rowOf(page, 120), -1) << "same version: the local list stays";
    delete page;

    // Only the version changes now; the price and the new bead were already in the settings that
    // the page ignored.
    next.beadVersion = 2;
    cacheSettings(next);
    page = openPage(EQUIPMENT_MODE::BEAD);
    EXPECT_EQ(ids(page->storeItems), (std::vector<int>{120, 102, 101, 103, 104, 105, 106}));
    EXPECT_EQ(itemOf(page, 120).type, S::CASH_ON_BUY) << "published state";
    // Owned beads keep the device's state although the settings say 102 SELECT and 101 SELECTED.
    // Bead 104 is not owned, so it takes the new price.
    EXPECT_EQ(itemOf(page, 102).type, S::SELECTED);
    EXPECT_EQ(itemOf(page, 101).type, S::SELECT);
    EXPECT_EQ(itemOf(page, 104).amount, 650);
    EXPECT_EQ(SaveLoadData::GetInt(SHA_PREF::BEAD_VERSION), 2);
    EXPECT_EQ(storedBeads()->storeItems.size(), 7u);
}

TEST_F(StoreTest, PricesAreChargedOnTheServerWithExactlyEnoughAndRefusedWithLess) {
    guestLogin();  // 1000 coins, 10 cash
    cacheSettings(catalogue(1));
    auto* boards = openPage(EQUIPMENT_MODE::BOARD);
    auto* beads = openPage(EQUIPMENT_MODE::BEAD);

    boards->BuyItemClicked(rowOf(boards, 102));  // 1000 coins: exactly enough
    EXPECT_TRUE(boards->ui_LoadingPanel);
    EXPECT_EQ(itemOf(boards, 102).type, S::COIN_ON_BUY) << "owned once the server holds the balance";
    ASSERT_TRUE(runUntil([&] { return itemOf(boards, 102).type == S::SELECT; }));
    EXPECT_FALSE(boards->ui_LoadingPanel);
    // 1000 - 1000 leaves 0 coins, and the 10 cash are untouched by a coin purchase.
    ASSERT_TRUE(serverHolds(0, 10));

    beads->BuyItemClicked(rowOf(beads, 104));  // 500 coins with 0
    EXPECT_EQ(shownAlerts(Alerts::NO_ENOUGH_COINS), 1);
    EXPECT_EQ(itemOf(beads, 104).type, S::COIN_ON_BUY);

    beads->BuyItemClicked(rowOf(beads, 106));  // 15 cash with 10
    EXPECT_EQ(shownAlerts(Alerts::NO_ENOUGH_CASH), 1) << "the not-enough alert in cash words";
    EXPECT_EQ(itemOf(beads, 106).type, S::CASH_ON_BUY);

    beads->BuyItemClicked(rowOf(beads, 105));  // 10 cash: exactly enough
    ASSERT_TRUE(runUntil([&] { return itemOf(beads, 105).type == S::SELECT; }));
    EXPECT_TRUE(serverHolds(0, 0));
    EXPECT_EQ(storedBeads()->storeItems[std::size_t(rowOf(beads, 105))].type, S::SELECT);
}

TEST_F(StoreTest, TappingAnOwnedItemEquipsItWithoutCharging) {
    guestLogin();
    cacheSettings(catalogue(1));
    auto* beads = openPage(EQUIPMENT_MODE::BEAD);
    beads->BuyItemClicked(rowOf(beads, 102));
    EXPECT_EQ(itemOf(beads, 102).type, S::SELECTED);
    EXPECT_EQ(itemOf(beads, 101).type, S::SELECT) << "one selected per catalogue";
    EXPECT_EQ(SaveLoadData::GetInt(SHA_PREF::BEAD_ID), 102);
    EXPECT_FALSE(SaveLoadData::HasKeyExits(SHA_PREF::BOARD_ID));

    // With the key gone, a write caused by the next tap would bring it back and be seen.
    SaveLoadData::Clear(SHA_PREF::BEAD);
    beads->BuyItemClicked(rowOf(beads, 102));  // the selected item
    EXPECT_FALSE(SaveLoadData::HasKeyExits(SHA_PREF::BEAD)) << "nothing stored";
    // Half a second gives a wrongly sent charge time to reach the server before its balance is
    // read.
    run(0.5);
    EXPECT_EQ(serverUser().value("coins", 0), 1000);
}

TEST_F(StoreTest, ADoubleTapBuysOnce) {
    guestLogin();
    cacheSettings(catalogue(1));
    auto* beads = openPage(EQUIPMENT_MODE::BEAD);
    beads->BuyItemClicked(rowOf(beads, 104));
    beads->BuyItemClicked(rowOf(beads, 104));  // before the server answered
    ASSERT_TRUE(runUntil([&] { return itemOf(beads, 104).type == S::SELECT; }));
    // Waits on after the first success so that a second charge would show: 1000 - 500 is 500,
    // while two charges would leave 0.
    run(0.5);
    EXPECT_EQ(serverUser().value("coins", 0), 500);
    EXPECT_EQ(copy()->coins, 500);
}

TEST_F(StoreTest, ARefusedPurchaseLeavesTheBalanceAndTheItemAndSaysSo) {
    guestLogin();
    cacheSettings(catalogue(1));
    // The device's copy names an account this sign-in may not write.
    auto user = *copy();
    // The copy still holds 1000 coins, so the price of 500 passes on the device and the refusal
    // has to come from the server.
    user.id = std::string("someone-else");
    SaveLoadData::SetModel(SHA_PREF::USER_MODEL, user);
    auto* beads = openPage(EQUIPMENT_MODE::BEAD);
    beads->BuyItemClicked(rowOf(beads, 104));
    // The item's type does not change on a refusal, so the end of the loading panel is what tells
    // that the answer came.
    ASSERT_TRUE(runUntil([&] { return !beads->ui_LoadingPanel; }));
    EXPECT_EQ(itemOf(beads, 104).type, S::COIN_ON_BUY);
    EXPECT_EQ(storedBeads()->storeItems[std::size_t(rowOf(beads, 104))].type, S::COIN_ON_BUY);
    EXPECT_TRUE(accounts::SSTools::Instance()->message().startsWith(QStringLiteral("The purchase did not go through")));
    EXPECT_EQ(serverUser().value("coins", 0), 1000);
}

TEST_F(StoreTest, APurchaseAnsweredAfterThePageClosedIsStillOwned) {
    guestLogin();
    cacheSettings(catalogue(1));
    auto* beads = openPage(EQUIPMENT_MODE::BEAD);
    beads->BuyItemClicked(rowOf(beads, 104));
    // Taken while the page exists; the stored list has the same order, so the row stays valid
    // after the delete.
    const int row = rowOf(beads, 104);
    delete beads;
    ASSERT_TRUE(runUntil([&] { return storedBeads()->storeItems[std::size_t(row)].type == S::SELECT; }));
    EXPECT_TRUE(serverHolds(500));
    beads = openPage(EQUIPMENT_MODE::BEAD);
    EXPECT_EQ(itemOf(beads, 104).type, S::SELECT);
}

TEST_F(StoreTest, PreviewsAndTabs) {
    cacheSettings(catalogue(1));
    StorePanelScript panel;
    run(2 * kFrame);
    auto* boards = panel.tabPages[0];
    // Moves away from tab 0 first, so that Show has something to reset. The chosen tab has the
    // larger height and font.
    panel.TabItemClick(1);
    EXPECT_EQ(panel.tabHeights(), (QVariantList{120, 150}));
    EXPECT_EQ(panel.tabFontSizes(), (QVariantList{46, 60}));
    panel.Show();
    EXPECT_EQ(panel.selectedTab(), 0) << "tab 0 when the store is shown";

    boards->BoardPreviewClicked(rowOf(boards, 102));
    EXPECT_TRUE(boards->previewShown());
    EXPECT_EQ(boards->previewPicture().toString(),
              QStringLiteral("image://tavucache/http%3A%2F%2Fpictures.example%2Ffull_102.png"));
    boards->ClosePreview();
    EXPECT_TRUE(boards->previewShown()) << "closes once the picture has loaded or failed";
    // Stands for the picture's load ending; until then ClosePreview has no effect.
    boards->PreviewLoadEnded();
    boards->ClosePreview();
    EXPECT_FALSE(boards->previewShown());
}

}  // namespace
}  // namespace tavu::shell
