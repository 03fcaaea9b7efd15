// File: Game/StageList.h
//
// The story mode's courses as "user/Tresh/stages.txt" describes them: per
// course the data folders and map files, the captains' start, the limited
// generator files and the caves with their treasure counts. Read once at
// boot; the course index (the entry's position) is the key the play data,
// the generator cache and the screens use. Game thread.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/CNode.h"
#include "sysCommonU/Matrix34.h"
#include "sysCommonU/Parameters.h"
#include "sysCommonU/Vector3.h"

class Stream;

namespace Game {

// A generator file loaded only on certain days.
struct LimitGen : public CNode, public QKRHeapObject {
  LimitGen() : CNode("limitGen") {}
  ~LimitGen() override;
  void read(Stream& stream);

  char* mFileName = nullptr;
  std::int32_t mFirstDay = 0;
  std::int32_t mLastDay = 0;
  std::int32_t mExpiryDay = 0;
};

struct CaveOtakara : public CNode, public QKRHeapObject {
  CaveOtakara();
  ~CaveOtakara() override;
  void read(Stream& stream);

  FourCharId mCaveId;
  std::uint8_t mTreasureCount = 0;
  const char* mTreasureFile = "tevio_de_sox.txt";
};

struct CourseInfo : public CNode, public QKRHeapObject {
  CourseInfo();
  ~CourseInfo() override;

  // One entry: its keys in the fixed order, the closing token, the two
  // limit lists, the cave list and the trailing integer.
  void read(Stream& stream);

  // Cave queries, in list order.
  int getOtakaraNum(std::uint32_t caveId);
  // -1 for the index equal to the number of caves; a larger one stops.
  int getOtakaraNumByIndex(int index);
  int getCaveIndex(std::uint32_t caveId);
  // A cave the course does not list stops the game.
  const char* getCaveInfoFilename(std::uint32_t caveId);
  // "none" for the index equal to the number of caves.
  const char* getCaveName(int index);
  int getCaveNum() const { return mCaveCount; }

  // Whether looping entry i is active on `day` (never before day 30) and
  // the expiry day it gives its generators then.
  static bool loopActive(const LimitGen& entry, int day);
  static int loopExpiry(const LimitGen& entry, int day);
  // Whether non-looping entry i is active on `day`.
  static bool nonLoopActive(const LimitGen& entry, int day);

  char* mFolder = nullptr;
  char* mTreshFolder = nullptr;
  char* mModel = nullptr;
  char* mCollision = nullptr;
  char* mWaterbox = nullptr;
  char* mMapcode = nullptr;
  char* mFarm = nullptr;
  char* mRoute = nullptr;
  Vector3f mStartPosition{0.0f, 0.0f, 0.0f};
  float mStartAngle = 0.0f;
  std::uint32_t mCourseIndex = 0;
  std::int32_t mNonLoopCount = 0;
  CNode mNonLoopList{"nonloop"};
  std::int32_t mLoopCount = 0;
  CNode mLoopList{"loop"};
  std::int32_t mCaveCount = 0;
  CNode mCaveList{"caves"};
  CaveOtakara mDefaultCave;
  std::int32_t mTrailing = 0;
  // Identity unless the entry gave a start angle.
  Matrix34 mStartTransform{};
  bool mHasStartAngle = false;
};

struct StageList : public CourseInfo {
  StageList();
  ~StageList() override;

  // Reads the whole list from a text stream.
  void read(Stream& stream);
  // Loads "user/Tresh/stages.txt" from the disc and reads it; a missing
  // file stops the game with a clear message.
  void load();

  // The course at `index` (the first one for 0 or less).
  CourseInfo* getCourseInfo(int index);
  // The first course whose name begins with `text`.
  CourseInfo* getCourseInfo(const char* text);
  int getCourseCount() const { return mCourseCount; }

  std::uint16_t mCourseCount = 0;
};

extern StageList* stageList;

}  // namespace Game
