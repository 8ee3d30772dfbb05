/*
 * Maps catalogue ids to picture addresses in the Qt resources and draws a random bead id. Ids
 * start at 101 and file numbers at 1, hence the subtraction of 100.
 */
#include "match/setup/MatchPictures.h"

#include "cpu/random_source.h"

namespace tavu::match {

namespace {
int inRange(int id, int first, int last) {
    // Ids outside the range, such as -1 or 129 for beads, become the first id, so the address
    // built from it stays within the numbered pictures.
    return id >= first && id <= last ? id : first;
}
}  // namespace

QString BeadPicture(int beadId) {
    return QStringLiteral("qrc:/Beads/bead%1.png").arg(inRange(beadId, kFirstBeadId, kLastBeadId) - 100);
}

QString AvatarPicture(int avatarId) {
    return QStringLiteral("qrc:/Faces/f%1.png").arg(inRange(avatarId, kFirstAvatarId, kLastAvatarId) - 100);
}

QString BoardPicture(int boardId) {
    return QStringLiteral("qrc:/Boards/board%1.png").arg(inRange(boardId, kFirstBoardId, kLastBoardId) - 100);
}

QString ComputerAvatar() {
    return QStringLiteral("qrc:/Faces/computer.png");
}

int RandomBeedOtherThan(int avoid, cpu::RandomSource& random) {
    // One draw over the ids other than `avoid` (when it is one of them).
    const bool avoidInRange = avoid >= kFirstBeadId && avoid <= kLastBeadId;
    const int count = kLastBeadId - kFirstBeadId + 1 - (avoidInRange ? 1 : 0);
    int id = kFirstBeadId + random.Range(0, count);
    // Closes the gap left by the avoided id. With avoid 110 a draw of 8 gives 109 and stays, while
    // 9 gives 110 and becomes 111.
    if (avoidInRange && id >= avoid)
        ++id;
    return id;
}

}  // namespace tavu::match
