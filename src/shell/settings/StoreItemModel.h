#pragma once

#include "platform/prefs/Record.h"

#include <string>
#include <vector>

namespace tavu {

// One item of a store catalogue (boards or beads), as the operators publish
// it in the remote settings and as the player's copy keeps it locally.
struct StoreItemModel {
    int id = 0;             // beads 101..128 and boards 101, 102 have built-in pictures
    std::string name;       // carried; not shown by the catalogue pages
    std::string thumbnail;  // address of the small picture of the catalogue grid
    std::string url;        // address of the full picture (preview, matches)
    int type = 0;           // the item's state for this player (SELECTED 1 .. AD_WATCH_ON_BUY 5)
    int amount = 0;         // price, or the ad counter; 0 otherwise
    int sortOrder = 0;      // ascending display order
};
TAVU_RECORD(StoreItemModel, id, name, thumbnail, url, type, amount, sortOrder)

// The player's copy of one catalogue, stored under SHA_PREF::BOARD or
// SHA_PREF::BEAD.
struct MyStoreItem {
    std::vector<StoreItemModel> storeItems;
};
TAVU_RECORD(MyStoreItem, storeItems)

}  // namespace tavu
