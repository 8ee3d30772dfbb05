/*
 * Decides which item list a store page starts with and keeps the player's copy of it in the
 * preferences. A stored list wins and is checked against the cached settings' version; without one
 * the settings' catalogue is copied and stored, and failing that a built-in list is used. The mode
 * picks the board or bead side of each key, version and catalogue, so the two pages never share
 * stored data.
 */
#include "shell/shop/StoreCatalogue.h"

#include "shell/store/SHA_PREF.h"
#include "shell/store/SaveLoadData.h"

#include <algorithm>

namespace tavu::shell {

namespace {

bool isBoard(EQUIPMENT_MODE mode) {
    return mode == EQUIPMENT_MODE::BOARD;
}

// Returns a reference into settings, so the caller has to copy the list while that object is
// alive.
const std::vector<StoreItemModel>& catalogueOf(const Settings& settings, EQUIPMENT_MODE mode) {
    return isBoard(mode) ? settings.board : settings.bead;
}

int versionOf(const Settings& settings, EQUIPMENT_MODE mode) {
    return isBoard(mode) ? settings.boardVersion : settings.beadVersion;
}

StoreItemModel builtIn(int id, const char* name, int type, int amount, int sortOrder) {
    StoreItemModel item;
    item.id = id;
    item.name = name;
    item.type = type;
    item.amount = amount;
    item.sortOrder = sortOrder;
    return item;
}

}  // namespace

std::string_view StoreItemsKey(EQUIPMENT_MODE mode) {
    return isBoard(mode) ? SHA_PREF::BOARD : SHA_PREF::BEAD;
}
std::string_view StoreVersionKey(EQUIPMENT_MODE mode) {
    return isBoard(mode) ? SHA_PREF::BOARD_VERSION : SHA_PREF::BEAD_VERSION;
}
std::string_view SelectedItemKey(EQUIPMENT_MODE mode) {
    return isBoard(mode) ? SHA_PREF::BOARD_ID : SHA_PREF::BEAD_ID;
}

// Each list starts with one selected and one owned item, so a page works without settings. Bead
// 103 starts with an ad counter of 20.
std::vector<StoreItemModel> BuiltInStoreItems(EQUIPMENT_MODE mode) {
    using S = STORE_ITEM_STATE;
    if (isBoard(mode))
        return {builtIn(101, "Board 1", S::SELECTED, 0, 1), builtIn(102, "Board 2", S::SELECT, 0, 2)};
    return {builtIn(101, "Bead 1", S::SELECTED, 0, 1), builtIn(102, "Bead 2", S::SELECT, 0, 2),
            builtIn(103, "Bead 3", S::AD_WATCH_ON_BUY, 20, 3)};
}

void SortBySortOrder(std::vector<StoreItemModel>& items) {
    std::stable_sort(items.begin(), items.end(),
                     [](const StoreItemModel& a, const StoreItemModel& b) { return a.sortOrder < b.sortOrder; });
}

void SaveStoreItems(EQUIPMENT_MODE mode, const std::vector<StoreItemModel>& items) {
    SaveLoadData::SetModel(StoreItemsKey(mode), MyStoreItem{items});
}

// A stored but empty list counts as none, so the settings are tried again on the next load.
PageItems GetStoreItems(EQUIPMENT_MODE mode) {
    PageItems page;
    const auto stored = SaveLoadData::GetModel<MyStoreItem>(StoreItemsKey(mode));
    if (stored && !stored->storeItems.empty()) {
        page.items = GetUpdatedStoreItemsAfterVersionChange(mode, stored->storeItems);
        return page;
    }
    if (const auto settings = GetCachedSettings()) {
        page.items = catalogueOf(*settings, mode);
        SaveLoadData::SetInt(StoreVersionKey(mode), versionOf(*settings, mode));
        SaveStoreItems(mode, page.items);
    } else {
        page.items = BuiltInStoreItems(mode);
        page.isLoadedFromHardcoded = true;
    }
    SortBySortOrder(page.items);
    return page;
}

// Compares the stored version with the published one: stored 3 and published 4 replace the list,
// while 4 and 4 keep it. An empty published catalogue also leaves the current list in place.
std::vector<StoreItemModel> GetUpdatedStoreItemsAfterVersionChange(EQUIPMENT_MODE mode,
                                                                   std::vector<StoreItemModel> current) {
    std::vector<StoreItemModel> updated;
    if (const auto settings = GetCachedSettings()) {
        const int published = versionOf(*settings, mode);
        if (SaveLoadData::GetInt(StoreVersionKey(mode)) < published) {
            updated = catalogueOf(*settings, mode);
            SaveLoadData::SetInt(StoreVersionKey(mode), published);
        }
    }
    if (updated.empty()) {
        SortBySortOrder(current);
        return current;
    }
    // Only the state is carried over; price, counter and pictures come from the new catalogue. A
    // new id keeps its published state, and an id no longer published drops out.
    for (StoreItemModel& item : updated) {
        const auto mine = std::find_if(current.begin(), current.end(),
                                       [&](const StoreItemModel& c) { return c.id == item.id; });
        if (mine != current.end())
            item.type = mine->type;
    }
    // Stored in catalogue order; sorting is repeated on each load, so the stored order does not
    // matter.
    SaveStoreItems(mode, updated);
    SortBySortOrder(updated);
    return updated;
}

}  // namespace tavu::shell
