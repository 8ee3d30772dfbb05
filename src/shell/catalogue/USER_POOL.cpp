/*
 * Invents one opponent record per call. A draw of 0, 1 or 2 picks male, female or guest; that
 * choice decides where the name and avatar come from, and further draws fill in the id, coins and
 * cash.
 */
#include "shell/catalogue/USER_POOL.h"

#include "shell/catalogue/CatalogueRandom.h"
#include "shell/catalogue/CosmeticAssets.h"
#include "shell/settings/Settings.h"
#include "shell/time/WorldTimeAPI.h"

#include <string>
#include <vector>

namespace tavu {

namespace {

enum Kind { MALE = 0, FEMALE = 1, GUEST = 2 };

// Falls back to the built-in names when the list is null or empty. Range leaves out its upper
// bound, so passing size() can reach the last entry but never one past it.
std::string randomName(const std::vector<UserName>* list) {
    if (list && !list->empty())
        return (*list)[static_cast<std::size_t>(CatalogueRandom::Range(0, static_cast<int>(list->size())))]
            .name;
    return std::string(USER_POOL::names[static_cast<std::size_t>(
        CatalogueRandom::Range(0, static_cast<int>(USER_POOL::names.size())))]);
}

}  // namespace

online::User USER_POOL::GetRandomOpponent() {
    const auto settings = GetCachedSettings();
    std::string name;
    int avatar = 0;
    switch (CatalogueRandom::Range(0, 3)) {
        case MALE:
            name = randomName(settings ? &settings->playerNames.maleNames : nullptr);
            avatar = AVATAR_ASSETS::GetAvatarIDByGender(true);
            break;
        case FEMALE:
            name = randomName(settings ? &settings->playerNames.femaleNames : nullptr);
            avatar = AVATAR_ASSETS::GetAvatarIDByGender(false);
            break;
        // GUEST lands here. The avatar is drawn from 101 to 113, with no regard to gender.
        default:
            name = "Guest" + std::to_string(CatalogueRandom::Range(339, 7341));
            avatar = CatalogueRandom::Range(101, 114);
            break;
    }
    // Shared by the id and the mail name: Ron with 1200 gets id "1200" and a mail name of
    // "Ron1200".
    const int number = CatalogueRandom::Range(987, 15749);

    online::User user;
    user.id = std::to_string(number);
    user.name = name;
    user.gmail = name + std::to_string(number) + "@" + std::string(MAIL_DOMAIN);
    user.profileImage = "";
    user.avaterId = avatar;
    user.coins = CatalogueRandom::Range(600, 19789);
    user.cash = CatalogueRandom::Range(10, 789);
    user.loginType = online::L_GUEST;
    user.phoneId = "";
    user.fcmToken = "";
    user.timestamp = WorldTimeAPI::GetLocalCurrentTimestamp();
    return user;
}

}  // namespace tavu
