#pragma once

// The remote settings record the operators keep under the database node
// "settings". Start-up reads it and caches it whole under
// SHA_PREF::SETTINGS_MODEL; every screen reads the cached copy.

#include "shell/settings/StoreItemModel.h"

#include "platform/prefs/Record.h"

#include <optional>
#include <string>
#include <vector>

namespace tavu {

// The update prompt (read by the update check).
struct UpdateData {
    std::string version_code;  // newest released version name, e.g. "1.2.3"
    std::string update_title;
    std::string update_msg;
    int update_priority = 0;     // carried, not read
    bool isForceUpdate = false;  // the prompt cannot be dismissed
};
TAVU_RECORD(UpdateData, version_code, update_title, update_msg, update_priority, isForceUpdate)

// Advertising settings. The keys are carried only: the app configures its own.
struct AdsData {
    bool isAdKeyEnabled = false;
    std::string appKey;
    std::string bannerAdKey;
    std::string interstitialAdKey;
    std::string rewardedAdKey;
    int adsInterval = 0;  // seconds between two interstitials; negative: none
};
TAVU_RECORD(AdsData, isAdKeyEnabled, appKey, bannerAdKey, interstitialAdKey, rewardedAdKey, adsInterval)

// Links and the share message of the settings screen.
struct AboutUs {
    std::string websiteUrl;
    std::string privacyPolicy;
    std::string playstoreLink;
    std::string ourGamesUrl;
    std::string shareGameMsg;
};
TAVU_RECORD(AboutUs, websiteUrl, privacyPolicy, playstoreLink, ourGamesUrl, shareGameMsg)

struct UserName {
    std::string name;
};
TAVU_RECORD(UserName, name)

// Names given to the computer substitute of online matches.
struct PlayerNames {
    std::vector<UserName> maleNames;
    std::vector<UserName> femaleNames;
};
TAVU_RECORD(PlayerNames, maleNames, femaleNames)

// A stake level of online matches. `id` also names the city's waiting room
// ("waiting_room_<id>"); 101 is the built-in city picture.
struct City {
    int id = 0;
    std::string url;     // address of the city's picture
    std::string name;    // display name
    int entryAmt = 0;    // coins the player must hold and pays to enter
    int winAmt = 0;      // coins for the winner
    int penaltyAmt = 0;  // coins per skipped turn
    int sortOrder = 0;   // ascending display order
};
TAVU_RECORD(City, id, url, name, entryAmt, winAmt, penaltyAmt, sortOrder)

struct Settings {
    bool isOnlineReal = false;  // false: the computer substitute always joins
    int boardVersion = 0;
    int beadVersion = 0;
    AdsData adsData;
    UpdateData updateData;
    std::vector<StoreItemModel> board;
    std::vector<StoreItemModel> bead;
    std::vector<City> city;
    AboutUs aboutUs;
    std::string customData;     // carried, not read
    std::string otherAppsData;  // carried, not read
    PlayerNames playerNames;
};
TAVU_RECORD(Settings, isOnlineReal, boardVersion, beadVersion, adsData, updateData, board, bead, city,
            aboutUs, customData, otherAppsData, playerNames)

// The cached settings record (SHA_PREF::SETTINGS_MODEL); none before the
// first successful start-up read.
std::optional<Settings> GetCachedSettings();

}  // namespace tavu
