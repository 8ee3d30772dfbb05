#pragma once

// The store's catalogues on the device: the player's copy of each catalogue
// (MyStoreItem under SHA_PREF::BOARD / SHA_PREF::BEAD) with the state of every
// item, taken from the cached settings the first time, rebuilt from them when
// the operators raise boardVersion / beadVersion (the states carry over by
// id), and a small built-in list when there is neither.

#include "shell/settings/Settings.h"
#include "shell/settings/StoreItemModel.h"

#include <string_view>
#include <vector>

namespace tavu::shell {

// The catalogue of a store page.
enum class EQUIPMENT_MODE { BOARD = 0, BEAD = 1 };

// An item's state for this player (StoreItemModel::type).
struct STORE_ITEM_STATE {
    STORE_ITEM_STATE() = delete;
    static constexpr int SELECTED = 1;         // owned and in use (one per catalogue)
    static constexpr int SELECT = 2;           // owned, not in use
    static constexpr int COIN_ON_BUY = 3;      // for `amount` coins
    static constexpr int CASH_ON_BUY = 4;      // for `amount` cash
    static constexpr int AD_WATCH_ON_BUY = 5;  // unlocked after `amount` + 1 rewarded ads
};

// The preference keys of a page: its MyStoreItem ("board" / "bead"), the
// settings version it reflects, and the selected item's id.
std::string_view StoreItemsKey(EQUIPMENT_MODE mode);
std::string_view StoreVersionKey(EQUIPMENT_MODE mode);
std::string_view SelectedItemKey(EQUIPMENT_MODE mode);

// The list shown when there is neither a local list nor cached settings.
std::vector<StoreItemModel> BuiltInStoreItems(EQUIPMENT_MODE mode);

// Ordered by sortOrder, ascending; equal sortOrders keep their order.
void SortBySortOrder(std::vector<StoreItemModel>& items);

struct PageItems {
    std::vector<StoreItemModel> items;
    bool isLoadedFromHardcoded = false;  // the built-in list, with built-in pictures
};

// The page's list: the local list (updated after a version change), else
// the cached settings' catalogue (stored as the local list with its
// version), else the built-in list (not stored).
PageItems GetStoreItems(EQUIPMENT_MODE mode);

// When the cached settings carry a newer version for the page, their
// catalogue replaces `current` (states carried over by id) and is stored
// with its version; otherwise `current` stays. Sorted either way.
std::vector<StoreItemModel> GetUpdatedStoreItemsAfterVersionChange(EQUIPMENT_MODE mode,
                                                                   std::vector<StoreItemModel> current);

// Stores the page's list.
void SaveStoreItems(EQUIPMENT_MODE mode, const std::vector<StoreItemModel>& items);

}  // namespace tavu::shell
