#pragma once
// The built-in pictures a match shows for catalogue ids: beads 101..128,
// boards 101..102, avatars 101..113; an unknown id falls back to the first.

#include <QString>

namespace tavu::cpu {
class RandomSource;
}

namespace tavu::match {

inline constexpr int kFirstBeadId = 101;
inline constexpr int kLastBeadId = 128;
inline constexpr int kFirstAvatarId = 101;
inline constexpr int kLastAvatarId = 113;
inline constexpr int kFirstBoardId = 101;
inline constexpr int kLastBoardId = 102;

QString BeadPicture(int beadId);
QString AvatarPicture(int avatarId);
QString BoardPicture(int boardId);
QString ComputerAvatar();
// A random bead id other than `avoid`.
int RandomBeedOtherThan(int avoid, cpu::RandomSource& random);

}  // namespace tavu::match
