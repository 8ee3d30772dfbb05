#pragma once

// The cosmetic catalogues: beads, boards, avatars and city pictures by id.
//
// A picture is a source URL a QML Image can show directly:
//   - built-in pictures: "qrc:/Beads/bead5.png", "qrc:/Faces/f3.png", ...;
//   - downloaded pictures: the image loader's URL for the address
//     ("image://tavucache/<address>", TavuImageProvider::sourceFor), used
//     only once the picture is in ImageManager's cache;
//   - no picture: an empty URL.
// Unknown ids give the catalogue's first built-in picture, never an error.

#include <QUrl>

#include <map>
#include <vector>

namespace tavu {

struct BEAD_ASSETS {
    BEAD_ASSETS() = delete;
    static const QUrl BEAD101;  // "Beads/bead1", the fallback
    // Ids 101..128, resource number = id - 100.
    static const std::map<int, QUrl>& beads();

    // The built-in picture of the id; BEAD101 outside 101..128.
    static QUrl GetDefaultBead(int id);
    // The picture of a bead of the cached settings' catalogue; -1: none
    // selected (the catalogue's first bead). Position 0 of the catalogue always
    // shows BEAD101; a later entry shows its downloaded picture, or, while it
    // is not cached, starts its download and gives GetDefaultBead(selected).
    static QUrl GetMyBeed(int selected);
    // A random bead id other than `avoid`: from the settings catalogue's first
    // id to its last one (both included), else 101 or 102.
    static int GetRandomBeed(int avoid);
};

struct BOARD_ASSETS {
    BOARD_ASSETS() = delete;
    static const QUrl BOARD101;  // "Boards/board1", the fallback
    static const QUrl BOARD102;
    static const std::map<int, QUrl>& boards();

    // The built-in picture; BOARD101 for ids other than 101 and 102.
    static QUrl GetDefaultBoard(int id);
    // The picture of the stored BOARD_ID in the cached settings' board
    // catalogue (same rule as GetMyBeed; BOARD101 while not cached).
    static QUrl GetMyBoard();
};

struct AVATAR_ASSETS {
    AVATAR_ASSETS() = delete;
    static const QUrl AVATAR101;        // "Faces/f1", the fallback
    static const QUrl AVATAR_COMPUTER;  // "Faces/computer", the computer player
    static const std::map<int, QUrl>& avatars();
    // The gender sets, in the order the random pick relies on.
    static const std::vector<int>& maleAvatars();
    static const std::vector<int>& femaleAvatars();

    // The avatar of the id; AVATAR101 outside 101..113.
    static QUrl GetMyAvatar(int id);
    // A random id of the male or the female set.
    static int GetAvatarIDByGender(bool isMale);
    // A random id in 101..113 other than `avoid`.
    static int GetRandomAvatar(int avoid);
};

struct CITY_ASSETS {
    CITY_ASSETS() = delete;
    static const QUrl CITY101;  // "Citys/goa", the fallback
    static const std::map<int, QUrl>& citys();

    // The built-in city picture of the id; CITY101 otherwise.
    static QUrl GetMyDefaultCity(int id);
    // The picture of a city of the cached settings' list (same rule as
    // GetMyBeed), but no picture (an empty URL) while it is not cached.
    static QUrl GetMyCity(int selected);
};

}  // namespace tavu
