/*
 * Maps the ids of beads, boards, avatars and cities to picture addresses, and draws random beads
 * and avatars. Beads, boards and cities share one path: chooseItem finds the id in the catalogue
 * from the cached settings, then cachedPicture gives the downloaded picture or starts its
 * download. Until that is there, each kind has its own substitute, so callers have to ask again
 * later to get the real picture. Avatars come from the bundled tables alone.
 */
#include "shell/catalogue/CosmeticAssets.h"

#include "shell/catalogue/CatalogueRandom.h"
#include "shell/settings/Settings.h"
#include "shell/store/SHA_PREF.h"
#include "shell/store/SaveLoadData.h"

#include "services/images/ImageManager.h"
#include "services/images/TavuImageProvider.h"

#include <algorithm>
#include <optional>

namespace tavu {

namespace {

QUrl resource(const QString& path) {
    return QUrl(QStringLiteral("qrc:/") + path + QStringLiteral(".png"));
}

std::map<int, QUrl> numbered(int firstId, int lastId, const QString& prefix) {
    std::map<int, QUrl> table;
    // Ids start at 101 but file names at 1, so bead 128 becomes Beads/bead28.
    for (int id = firstId; id <= lastId; ++id)
        table.emplace(id, resource(prefix + QString::number(id - 100)));
    return table;
}

QUrl lookup(const std::map<int, QUrl>& table, int id, const QUrl& fallback) {
    const auto it = table.find(id);
    return it == table.end() ? fallback : it->second;
}

// Where a catalogue item's picture comes from (the shared rule of beads,
// boards and cities).
struct ItemChoice {
    bool builtIn = true;  // position 0 or no entry: the catalogue's fallback
    int wantedId = -1;
    std::string url;
};

template <typename Item>
ItemChoice chooseItem(const std::vector<Item>& catalogue, int wanted) {
    // The first entry is the default item. For an empty catalogue the 0 matches nothing, and the
    // choice stays built-in.
    const int defaultId = catalogue.empty() ? 0 : catalogue.front().id;
    // -1 means that nothing has been selected.
    if (wanted == -1)
        wanted = defaultId;
    auto position = [&](int id) -> std::optional<std::size_t> {
        const auto it =
            std::find_if(catalogue.begin(), catalogue.end(), [id](const Item& i) { return i.id == id; });
        if (it == catalogue.end())
            return std::nullopt;
        return static_cast<std::size_t>(it - catalogue.begin());
    };
    auto found = position(wanted);
    // An unknown id falls back to the first entry, which leads to the built-in picture. With ids
    // 101, 105 and 109, wanting 105 finds position 1 and its url, while wanting 200 ends at
    // position 0.
    if (!found)
        found = position(defaultId);
    ItemChoice choice;
    // Keeps the id that was asked for, even when the position found belongs to the default item.
    choice.wantedId = wanted;
    if (!found || *found == 0)
        return choice;
    choice.builtIn = false;
    choice.url = catalogue[*found].url;
    return choice;
}

// The downloaded picture of the address, or none after starting its download.
std::optional<QUrl> cachedPicture(const std::string& url) {
    const QString address = QString::fromStdString(url);
    ImageManager* cache = ImageManager::Instance();
    // Does not wait for the download: this call gives none, and a later one finds the picture once
    // it is cached.
    if (cache->IsCached(address))
        return TavuImageProvider::sourceFor(address);
    cache->DownloadAndSaveImage(address);
    return std::nullopt;
}

}  // namespace

// ---- beads

const QUrl BEAD_ASSETS::BEAD101 = resource(QStringLiteral("Beads/bead1"));

const std::map<int, QUrl>& BEAD_ASSETS::beads() {
    // Built on the first call and then shared. The range has to match the bundled files, since no
    // check is made that a picture exists.
    static const std::map<int, QUrl> table = numbered(101, 128, QStringLiteral("Beads/bead"));
    return table;
}

QUrl BEAD_ASSETS::GetDefaultBead(int id) {
    return lookup(beads(), id, BEAD101);
}

QUrl BEAD_ASSETS::GetMyBeed(int selected) {
    const auto settings = GetCachedSettings();
    const ItemChoice choice = chooseItem(settings ? settings->bead : std::vector<StoreItemModel>{}, selected);
    if (choice.builtIn)
        return BEAD101;
    if (auto picture = cachedPicture(choice.url))
        return *picture;
    // While the download runs, the bundled bead of the same id stands in, or bead 1 for an id
    // outside 101 to 128.
    return GetDefaultBead(choice.wantedId);
}

int BEAD_ASSETS::GetRandomBeed(int avoid) {
    const auto settings = GetCachedSettings();
    int low = 101, high = 102;
    if (settings && !settings->bead.empty()) {
        // Taking the smaller and larger of the two end ids allows for a catalogue sorted in either
        // direction. The draw covers every number between them, so it relies on the ids having no
        // gaps.
        low = std::min(settings->bead.front().id, settings->bead.back().id);
        high = std::max(settings->bead.front().id, settings->bead.back().id);
    }
    // Nothing else to draw (a one-bead catalogue holding `avoid`): the other
    // built-in bead of the pair.
    if (low == high && low == avoid)
        return avoid == 101 ? 102 : 101;
    int id;
    // Draws again until the id differs from avoid. This ends because the case where avoid is the
    // only candidate has returned above; with 101 to 102 and avoid 101, only 102 gets through.
    do {
        id = CatalogueRandom::Range(low, high + 1);
    } while (id == avoid);
    return id;
}

// ---- boards

const QUrl BOARD_ASSETS::BOARD101 = resource(QStringLiteral("Boards/board1"));
const QUrl BOARD_ASSETS::BOARD102 = resource(QStringLiteral("Boards/board2"));

const std::map<int, QUrl>& BOARD_ASSETS::boards() {
    static const std::map<int, QUrl> table = numbered(101, 102, QStringLiteral("Boards/board"));
    return table;
}

QUrl BOARD_ASSETS::GetDefaultBoard(int id) {
    return lookup(boards(), id, BOARD101);
}

QUrl BOARD_ASSETS::GetMyBoard() {
    const auto settings = GetCachedSettings();
    // Unlike beads and cities, the selection is read from the saved data and not passed in.
    const int wanted = SaveLoadData::GetInt(SHA_PREF::BOARD_ID);
    const ItemChoice choice = chooseItem(settings ? settings->board : std::vector<StoreItemModel>{}, wanted);
    if (choice.builtIn)
        return BOARD101;
    if (auto picture = cachedPicture(choice.url))
        return *picture;
    // Board 1 stands in for whichever board is still downloading, even one that has a bundled
    // picture.
    return BOARD101;
}

// ---- avatars

const QUrl AVATAR_ASSETS::AVATAR101 = resource(QStringLiteral("Faces/f1"));
const QUrl AVATAR_ASSETS::AVATAR_COMPUTER = resource(QStringLiteral("Faces/computer"));

const std::map<int, QUrl>& AVATAR_ASSETS::avatars() {
    static const std::map<int, QUrl> table = numbered(101, 113, QStringLiteral("Faces/f"));
    return table;
}

const std::vector<int>& AVATAR_ASSETS::maleAvatars() {
    // Id 101 is in both sets, so either gender can draw it. Each id here needs an entry in
    // avatars(), or GetMyAvatar shows the first face for it.
    static const std::vector<int> set{101, 103, 105, 106, 108, 112, 113};
    return set;
}

const std::vector<int>& AVATAR_ASSETS::femaleAvatars() {
    static const std::vector<int> set{101, 102, 104, 107, 109, 110, 111};
    return set;
}

QUrl AVATAR_ASSETS::GetMyAvatar(int id) {
    return lookup(avatars(), id, AVATAR101);
}

int AVATAR_ASSETS::GetAvatarIDByGender(bool isMale) {
    const std::vector<int>& set = isMale ? maleAvatars() : femaleAvatars();
    return set[static_cast<std::size_t>(CatalogueRandom::Range(0, static_cast<int>(set.size())))];
}

int AVATAR_ASSETS::GetRandomAvatar(int avoid) {
    int id;
    do {
        // The upper bound is exclusive, so this draws 101 to 113, the ids of avatars(); the two
        // ranges have to change together. With 13 candidates, avoiding one cannot make the loop
        // endless.
        id = CatalogueRandom::Range(101, 114);
    } while (id == avoid);
    return id;
}

// ---- cities

const QUrl CITY_ASSETS::CITY101 = resource(QStringLiteral("Citys/goa"));

const std::map<int, QUrl>& CITY_ASSETS::citys() {
    static const std::map<int, QUrl> table{{101, CITY101}};
    return table;
}

QUrl CITY_ASSETS::GetMyDefaultCity(int id) {
    return lookup(citys(), id, CITY101);
}

QUrl CITY_ASSETS::GetMyCity(int selected) {
    const auto settings = GetCachedSettings();
    const ItemChoice choice = chooseItem(settings ? settings->city : std::vector<City>{}, selected);
    if (choice.builtIn)
        return CITY101;
    if (auto picture = cachedPicture(choice.url))
        return *picture;
    // An empty address, not the built-in city, tells the caller that the chosen city's picture is
    // not available yet.
    return {};
}

}  // namespace tavu
