/*
 * Checks which picture a catalogue item shows and which ids the random choices can give. The
 * picture tests store settings in the preferences, ask for an item by id and compare the answer
 * with a built-in resource or a downloaded picture, using a test server and the picture cache
 * between them. The random tests seed the generator, draw many times and compare the set of
 * results with the expected one. In both groups the settings have to be stored before the lookup,
 * since the lookups take no catalogue as an argument.
 */
#include "shell/catalogue/CatalogueRandom.h"
#include "shell/catalogue/CosmeticAssets.h"
#include "shell/settings/Settings.h"
#include "shell/store/SHA_PREF.h"

#include "services/images/PictureCacheFixture.h"
#include "services/images/TavuImageProvider.h"

#include <functional>
#include <set>

using namespace tavu;
using tavu::testing::pictureBytes;

namespace {

// Turns "Beads/bead1" into qrc:/Beads/bead1.png, the form in which the lookups return a built-in
// picture.
QUrl builtIn(const char* path) {
    return QUrl(QStringLiteral("qrc:/%1.png").arg(QLatin1String(path)));
}

// ---- built-in pictures by id

struct IdCase {
    const char* name;
    // A std::function lets the static lookups of four different classes share one table of cases.
    std::function<QUrl(int)> lookup;
    int id;
    const char* picture;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure
// instead of the raw bytes of the struct.
void PrintTo(const IdCase& c, std::ostream* os) {
    *os << c.name;
}

class BuiltInPictures : public ::testing::TestWithParam<IdCase> {};

// A known id is 100 plus the picture's number, so bead 115 gives bead15. Ids on either side of the
// range, such as 100 and 129 for beads, give picture 1 and not an empty address.
TEST_P(BuiltInPictures, UnknownIdsFallBackToTheFirstPicture) {
    EXPECT_EQ(GetParam().lookup(GetParam().id), builtIn(GetParam().picture));
}

// The cases sit on the edges of each range: last known id, first unknown one, and values below the
// start. The closing lambda makes the case name part of the test name, where GoogleTest accepts
// only letters, digits and underscores, hence "minus_1".
INSTANTIATE_TEST_SUITE_P(
    Ids, BuiltInPictures,
    ::testing::Values(IdCase{"bead_101", BEAD_ASSETS::GetDefaultBead, 101, "Beads/bead1"},
                      IdCase{"bead_115", BEAD_ASSETS::GetDefaultBead, 115, "Beads/bead15"},
                      IdCase{"bead_128", BEAD_ASSETS::GetDefaultBead, 128, "Beads/bead28"},
                      IdCase{"bead_129", BEAD_ASSETS::GetDefaultBead, 129, "Beads/bead1"},
                      IdCase{"bead_minus_1", BEAD_ASSETS::GetDefaultBead, -1, "Beads/bead1"},
                      IdCase{"bead_100", BEAD_ASSETS::GetDefaultBead, 100, "Beads/bead1"},
                      IdCase{"board_102", BOARD_ASSETS::GetDefaultBoard, 102, "Boards/board2"},
                      IdCase{"board_103", BOARD_ASSETS::GetDefaultBoard, 103, "Boards/board1"},
                      IdCase{"board_minus_1", BOARD_ASSETS::GetDefaultBoard, -1, "Boards/board1"},
                      IdCase{"avatar_101", AVATAR_ASSETS::GetMyAvatar, 101, "Faces/f1"},
                      IdCase{"avatar_113", AVATAR_ASSETS::GetMyAvatar, 113, "Faces/f13"},
                      IdCase{"avatar_114", AVATAR_ASSETS::GetMyAvatar, 114, "Faces/f1"},
                      IdCase{"avatar_0", AVATAR_ASSETS::GetMyAvatar, 0, "Faces/f1"},
                      IdCase{"city_101", CITY_ASSETS::GetMyDefaultCity, 101, "Citys/goa"},
                      IdCase{"city_102", CITY_ASSETS::GetMyDefaultCity, 102, "Citys/goa"}),
    [](const auto& info) { return std::string(info.param.name); });

// The table sizes fix the upper edges used in the cases above: 28 beads make 128 the last known
// id, 13 avatars make it 113.
TEST(BuiltInPictures, EveryTableEntryIsAShippedResourceName) {
    EXPECT_EQ(BEAD_ASSETS::beads().size(), 28u);
    EXPECT_EQ(AVATAR_ASSETS::avatars().size(), 13u);
    EXPECT_EQ(AVATAR_ASSETS::AVATAR_COMPUTER, builtIn("Faces/computer"));
    EXPECT_EQ(BOARD_ASSETS::BOARD102, builtIn("Boards/board2"));
}

// ---- pictures of the settings catalogues

class CatalogueTest : public tavu::testing::PictureCacheFixture {
protected:
    // The address of an item's picture on the test server.
    QString address(const char* kind, int id) {
        // QString::arg fills the lowest numbered marker first, so kind lands in %1 and id in %2:
        // "beads" and 105 ask for /beads/105.png.
        return server_.url(QStringLiteral("/%1/%2.png").arg(kind).arg(id)).toString();
    }

    // Caches settings whose bead catalogue holds `beads`, boards `boards` and
    // cities `cities`, each item's picture served by the test server.
    void cacheSettings(std::vector<int> beads, std::vector<int> boards = {101, 102},
                       std::vector<int> cities = {101, 102}) {
        // The order of the ids matters, because the first entry of each list is treated as the
        // default one. Pictures are served for ids 100 to 129 whatever the lists hold, so an entry
        // such as 140 has an address with no picture behind it.
        Settings s;
        for (int id : beads)
            s.bead.push_back({id, "", "", address("beads", id).toStdString(), 2, 0, id});
        for (int id : boards)
            s.board.push_back({id, "", "", address("boards", id).toStdString(), 2, 0, id});
        for (int id : cities)
            s.city.push_back({id, address("citys", id).toStdString(), "City", 100, 180, 10, id});
        for (const char* kind : {"beads", "boards", "citys"})
            for (int id = 100; id < 130; ++id)
                servePicture(QStringLiteral("/%1/%2.png").arg(kind).arg(id), pictureBytes(4, 4, Qt::red));
        SaveLoadData::SetModel(SHA_PREF::SETTINGS_MODEL, s);
    }
    // Puts one picture into the cache before the lookup under test. The optional tells "not called
    // back yet" from "called back with a failure". A failed ASSERT leaves only this helper, not
    // the test that called it.
    void precache(const QString& address) {
        std::optional<bool> done;
        cache().DownloadAndSaveImage(address, [&](bool ok) { done = ok; });
        ASSERT_TRUE(pumpUntil([&] { return done.has_value(); }));
        ASSERT_EQ(done, true);
    }
    // Waits for the downloads started by a catalogue call.
    void finishDownloads() {
        pumpUntil([&] { return cache().downloadsInFlight() == 0; });
    }
    // The source a lookup is expected to return once the picture at this address is in the cache.
    static QUrl downloaded(const QString& address) { return TavuImageProvider::sourceFor(address); }
};

// 101 is the first entry, while 999 and -1 are not in the catalogue and resolve to that same
// entry.
TEST_F(CatalogueTest, TheDefaultBeadShowsItsBuiltInPictureWithoutTouchingTheCache) {
    cacheSettings(std::vector<int>{101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114,
                                   115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128});
    for (int selected : {101, 999, -1})
        EXPECT_EQ(BEAD_ASSETS::GetMyBeed(selected), builtIn("Beads/bead1")) << selected;
    // Gives a wrongly started download time to reach the server; without it the two checks below
    // could pass too early.
    settle();
    EXPECT_EQ(server_.requestCount(), 0);
    EXPECT_TRUE(cacheFiles().isEmpty());
}

// The first lookup has two effects: it returns the built-in picture at once and starts the
// download. The second finds the picture in the cache, and the request count staying at 1 shows
// that it did not fetch again.
TEST_F(CatalogueTest, AnUncachedBeadStartsItsDownloadAndShowsItsBuiltInPictureUntilThen) {
    cacheSettings({101, 105, 130});

    EXPECT_EQ(BEAD_ASSETS::GetMyBeed(105), builtIn("Beads/bead5"));
    EXPECT_EQ(cache().downloadsInFlight(), 1);
    finishDownloads();

    EXPECT_EQ(BEAD_ASSETS::GetMyBeed(105), downloaded(address("beads", 105)));
    EXPECT_EQ(server_.requestCount(), 1);
}

// Entry 140 is in the catalogue and not the first, so its own built-in picture is tried; number 40
// lies beyond the 28 beads, which leaves bead1.
TEST_F(CatalogueTest, ABeadWithoutABuiltInPictureFallsBackToTheFirstBead) {
    cacheSettings({101, 105, 140});
    EXPECT_EQ(BEAD_ASSETS::GetMyBeed(140), builtIn("Beads/bead1"));
}

// Position decides here, not id. Bead 110 has a built-in picture of its own and is even in the
// cache, yet it shows bead1 because it heads the list; board 102 and city 105 head theirs in the
// same way.
TEST_F(CatalogueTest, TheFirstCatalogueEntryAlwaysShowsTheFallbackWhateverItsId) {
    cacheSettings({110, 111}, {102, 101}, {105, 101});
    precache(address("beads", 110));
    EXPECT_EQ(BEAD_ASSETS::GetMyBeed(110), builtIn("Beads/bead1"));
    SaveLoadData::SetInt(SHA_PREF::BOARD_ID, 102);
    EXPECT_EQ(BOARD_ASSETS::GetMyBoard(), builtIn("Boards/board1"));
    EXPECT_EQ(CITY_ASSETS::GetMyCity(105), builtIn("Citys/goa"));
}

// With no catalogue to search, bead 105 shows bead1 and not its own bead5. No address is known
// either, so no download starts.
TEST_F(CatalogueTest, WithoutCachedSettingsEveryItemShowsTheFallback) {
    EXPECT_EQ(BEAD_ASSETS::GetMyBeed(105), builtIn("Beads/bead1"));
    SaveLoadData::SetInt(SHA_PREF::BOARD_ID, 102);
    EXPECT_EQ(BOARD_ASSETS::GetMyBoard(), builtIn("Boards/board1"));
    EXPECT_EQ(CITY_ASSETS::GetMyCity(102), builtIn("Citys/goa"));
    EXPECT_EQ(cache().downloadsInFlight(), 0);
}

// A board waiting for its download shows board1 even though board 102 has a built-in picture,
// unlike a bead, which shows its own. An id outside the catalogue, 107 here, also ends at the
// default.
TEST_F(CatalogueTest, TheSelectedBoardComesFromTheStoredBoardId) {
    cacheSettings({101, 102});
    EXPECT_EQ(BOARD_ASSETS::GetMyBoard(), builtIn("Boards/board1")) << "no board selected: the default";

    SaveLoadData::SetInt(SHA_PREF::BOARD_ID, 102);
    EXPECT_EQ(BOARD_ASSETS::GetMyBoard(), builtIn("Boards/board1")) << "board 102 is not cached yet";
    finishDownloads();
    EXPECT_EQ(BOARD_ASSETS::GetMyBoard(), downloaded(address("boards", 102)));

    SaveLoadData::SetInt(SHA_PREF::BOARD_ID, 107);
    EXPECT_EQ(BOARD_ASSETS::GetMyBoard(), builtIn("Boards/board1")) << "unknown id: the default entry";
}

// Cities differ from beads and boards: an entry other than the first gives an empty QUrl until its
// picture is cached, so a caller has to cope with having no picture. The first entry still shows
// the built-in one.
TEST_F(CatalogueTest, AnUncachedCityHasNoPictureUntilItsDownloadEnds) {
    cacheSettings({101, 102}, {101, 102}, {101, 102, 103});

    EXPECT_EQ(CITY_ASSETS::GetMyCity(103), QUrl());
    EXPECT_EQ(CITY_ASSETS::GetMyCity(101), builtIn("Citys/goa"));
    finishDownloads();

    EXPECT_EQ(CITY_ASSETS::GetMyCity(103), downloaded(address("citys", 103)));
    EXPECT_EQ(CITY_ASSETS::GetMyCity(102), QUrl()) << "city 102 was never asked for";
}

// Nothing is served at /gone.png, so the download ends without a picture. Bead 104 sits second in
// the list because the first entry would show bead1 and hide the result.
TEST_F(CatalogueTest, AFailedDownloadLeavesTheFallbackInPlace) {
    Settings s;
    s.bead = {{101, "", "", "", 1, 0, 1},
              {104, "", "", server_.url("/gone.png").toString().toStdString(), 2, 0, 2}};
    SaveLoadData::SetModel(SHA_PREF::SETTINGS_MODEL, s);

    EXPECT_EQ(BEAD_ASSETS::GetMyBeed(104), builtIn("Beads/bead4"));
    finishDownloads();
    EXPECT_EQ(BEAD_ASSETS::GetMyBeed(104), builtIn("Beads/bead4"));
}

// ---- random choices

class RandomChoices : public tavu::testing::PictureCacheFixture {
protected:
    // A fixed seed makes each run draw the same values, so a failure can be repeated.
    RandomChoices() { CatalogueRandom::Seed(20240501); }
    // Collects the distinct results of many draws. Comparing the set for equality checks both
    // directions: no value outside the expected ones, and none of them missing. With 13 evenly
    // likely avatars, 2000 draws leave practically no chance of missing one.
    template <class Draw>
    std::set<int> draws(Draw draw, int times = 2000) {
        std::set<int> seen;
        for (int i = 0; i < times; ++i)
            seen.insert(draw());
        return seen;
    }
    // Only the ids matter to the random choices, so the picture addresses stay empty.
    void cacheBeads(std::vector<int> ids) {
        Settings s;
        for (int id : ids)
            s.bead.push_back({id, "", "", "", 2, 0, 0});
        SaveLoadData::SetModel(SHA_PREF::SETTINGS_MODEL, s);
    }
};

// The argument is the id to avoid, normally the player's own bead. Without a catalogue the choice
// is between 101 and 102, and -1 matches neither, so both turn up.
TEST_F(RandomChoices, WithoutSettingsTheOpponentBeadIsTheOtherOfTheFirstTwo) {
    EXPECT_EQ(draws([] { return BEAD_ASSETS::GetRandomBeed(101); }), std::set<int>{102});
    EXPECT_EQ(draws([] { return BEAD_ASSETS::GetRandomBeed(102); }), std::set<int>{101});
    EXPECT_EQ(draws([] { return BEAD_ASSETS::GetRandomBeed(-1); }), (std::set<int>{101, 102}));
}

// The draw uses the catalogue's first and last id as a range and does not look at the entries
// between: 102, 104 and 105 come up although the catalogue lacks them. Only the avoided 103 is
// left out.
TEST_F(RandomChoices, TheOpponentBeadSpansTheCatalogueFromFirstToLastIdIncludingGaps) {
    cacheBeads({101, 103, 106});
    EXPECT_EQ(draws([] { return BEAD_ASSETS::GetRandomBeed(103); }),
              (std::set<int>{101, 102, 104, 105, 106}));
}

// The range is 101 to 101 and that id is to be avoided, so no value in it qualifies. The result is
// then 102, outside the catalogue, and the call returns instead of drawing forever. One possible
// outcome makes 10 draws enough.
TEST_F(RandomChoices, AOneBeadCatalogueHoldingTheAvoidedIdStillGivesAnotherBead) {
    cacheBeads({101});
    EXPECT_EQ(draws([] { return BEAD_ASSETS::GetRandomBeed(101); }, 10), std::set<int>{102});
}

// Avatar 101 belongs to both sets, so two lists of seven cover the 13 avatars. Building a set from
// two calls needs the accessors to hand out the same container each time, as begin and end have to
// belong to one range.
TEST_F(RandomChoices, GenderAvatarsComeOnlyFromTheirSet) {
    const std::set<int> male(AVATAR_ASSETS::maleAvatars().begin(), AVATAR_ASSETS::maleAvatars().end());
    const std::set<int> female(AVATAR_ASSETS::femaleAvatars().begin(), AVATAR_ASSETS::femaleAvatars().end());
    EXPECT_EQ(male, (std::set<int>{101, 103, 105, 106, 108, 112, 113}));
    EXPECT_EQ(female, (std::set<int>{101, 102, 104, 107, 109, 110, 111}));
    EXPECT_EQ(draws([] { return AVATAR_ASSETS::GetAvatarIDByGender(true); }), male);
    EXPECT_EQ(draws([] { return AVATAR_ASSETS::GetAvatarIDByGender(false); }), female);
}

// Avoiding 107 leaves 12 ids; -1 matches no avatar, so all 13 can come up.
TEST_F(RandomChoices, ARandomAvatarIsAnyButTheAvoidedOne) {
    std::set<int> expected;
    for (int id = 101; id <= 113; ++id)
        if (id != 107)
            expected.insert(id);
    EXPECT_EQ(draws([] { return AVATAR_ASSETS::GetRandomAvatar(107); }), expected);
    EXPECT_EQ(draws([] { return AVATAR_ASSETS::GetRandomAvatar(-1); }).size(), 13u);
}

TEST_F(RandomChoices, TheSameSeedReplaysTheSameChoices) {
    // Seeds on entry, so each call starts from the same state whichever of the two is evaluated
    // first. A pick packs both draws into one number: avatar 105 and bead 102 give 105102.
    auto sequence = [] {
        CatalogueRandom::Seed(7);
        std::vector<int> picks;
        for (int i = 0; i < 20; ++i)
            picks.push_back(AVATAR_ASSETS::GetRandomAvatar(-1) * 1000 + BEAD_ASSETS::GetRandomBeed(-1));
        return picks;
    };
    EXPECT_EQ(sequence(), sequence());
}

}  // namespace
