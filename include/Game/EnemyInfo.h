// File: Game/EnemyInfo.h
//
// The enemy type table: one constant row per enemy kind (100 rows, type
// ids 0 to 101 without 39 and 64), in the order managers are created and
// lookups scan. A row names the kind, the manager that holds it, how many
// objects one placement takes, its flags, the folders of its resources,
// the companions each placed enemy brings and its category (sound object
// and drop class). `EnemyInfoFunc` holds the lookups; a mask selects rows
// whose flags share a bit with it (0xFFFF any row). Read-only.
#pragma once

#include <cstdint>

namespace Game {

struct EnemyInfo {
  const char* mName;
  std::int8_t mId;
  std::int8_t mParentId;
  std::uint8_t mPlacementCount;
  std::uint16_t mFlags;
  // An empty folder stands for the kind's name.
  const char* mModelFolder;
  const char* mAnimFolder;
  const char* mAnimListFolder;
  const char* mTextureFolder;
  const char* mParmFolder;
  const char* mCollFolder;
  const char* mStoneFolder;
  std::int32_t mCompanionId;
  std::int32_t mCompanionCount;
  std::int32_t mCategory;
  // The name the enemy generator's settings object carries.
  const char* mGeneratorName;
};

namespace EnemyTypeID {
constexpr int kRowCount = 100;
// Type ids run 0 to kLastId.
constexpr int kLastId = 101;
constexpr int kIdCount = kLastId + 1;
}  // namespace EnemyTypeID

namespace EnemyInfoFlag {
constexpr std::uint16_t kOwnManager = 0x001;
constexpr std::uint16_t kAny = 0x002;
constexpr std::uint16_t kCaveList = 0x004;
constexpr std::uint16_t kDayEnd = 0x010;
constexpr std::uint16_t kGatherCentre = 0x020;
constexpr std::uint16_t kGatherCircle = 0x040;
constexpr std::uint16_t kGatherRing = 0x080;
constexpr std::uint16_t kNoStatistics = 0x200;
constexpr int kAllMask = 0xFFFF;
}  // namespace EnemyInfoFlag

extern const EnemyInfo gEnemyInfo[EnemyTypeID::kRowCount];

namespace EnemyInfoFunc {
const EnemyInfo* findInfoById(int id, int mask = EnemyInfoFlag::kAllMask);
const char* getEnemyName(int id, int mask = EnemyInfoFlag::kAllMask);
// "Otakara" for 59 to 62; 39 and 64 look up 83; the animation folder or
// the name; null without a row.
const char* getAnimSoundFolder(int id, int mask = EnemyInfoFlag::kAllMask);
int getPlacementCount(int id, int mask = EnemyInfoFlag::kAllMask);
// Letter case ignored; -1 when no row matches.
int findIdByName(const char* name, int mask = EnemyInfoFlag::kAllMask);
// The id itself for a kind with its own manager, else its parent; -1
// without a row.
int getManagerType(int id);
// The generator display name of a type id: the row's, "パンモドキ巣" for 39,
// "ジグモ巣" for 64, "未登録" for any other id.
const char* getGeneratorName(int id);
// A folder of the row, the name when the folder is empty.
inline const char* folderOr(const EnemyInfo& info, const char* folder) {
  return folder != nullptr && folder[0] != '\0' ? folder : info.mName;
}
}  // namespace EnemyInfoFunc

}  // namespace Game
