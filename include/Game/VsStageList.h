// File: Game/VsStageList.h
//
// The challenge courses and versus stages the versus section plays, each
// list read once from its text file ("/user/Ruvel/challenge/stages.txt",
// "/user/tresh/vs/stages.txt"): an entry count, then per entry a version,
// the cave-info file name, the starting tufflets and, by version, the
// time, the spray counts, the name number and (challenge) the floors with
// their times or (versus) the fixed layout and the yellow-marble count.
// Fields a lower version does not reach keep their defaults. A list
// whose file does not open stays empty; a file with an entry count the
// text cannot hold, or a challenge course whose floors, spray counts or
// tufflets of a colour the course select shows lie beyond what it shows,
// is refused with a message and leaves the list empty too. Names keep at
// most 63 characters. Game thread only.
#pragma once

#include <cstdint>

#include "Game/TuffContainer.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/CNode.h"

class Stream;

namespace Game {

namespace ChallengeGame {

struct StageData : public CNode, public QKRHeapObject {
  // The most floors a course may have, as the course select shows them;
  // the floor times are allocated for the count read, so a larger count
  // is refused before that.
  static constexpr int kMaxFloorCount = 100;
  // The most of each spray, and of the tufflets of each colour the course
  // select shows (the first five, over their three growth stages).
  static constexpr int kMaxCount = 100;
  static constexpr int kShownColours = 5;

  StageData();
  ~StageData() override;
  // False (and nothing allocated) for a floor count outside
  // 1..kMaxFloorCount, a spray count or a shown colour's tufflets (or any
  // one count of them) outside 0..kMaxCount, or more floor times than the
  // text holds.
  bool read(Stream& stream);

  char mCaveInfoName[64] = "caveinfo.txt";
  TuffContainer mTuffContainer;
  float mTimeLimit = 200.0f;
  std::int32_t mDopeCount1 = 0;
  std::int32_t mDopeCount0 = 0;
  std::int32_t mFloorCount = 1;
  std::int32_t mExtraValue = 0;
  std::int32_t mNameNumber = 0;
  float* mFloorTimes = nullptr;
};

struct StageList : public CNode, public QKRHeapObject {
  static constexpr const char* kFileName = "/user/Ruvel/challenge/stages.txt";
  // The special edition's courses, read instead when the game
  // configuration's "JolvexVersion" is set.
  static constexpr const char* kJolvexFileName = "/user/Ruvel/challenge/jolvex-stages.txt";
  // The file the game configuration asks for.
  static const char* fileName();

  StageList() : CNode("チャレンジステージ") {}
  ~StageList() override;
  // False when the text is refused (the list is left empty).
  bool read(Stream& stream);
  // False when the file does not open or is refused (the list stays
  // empty).
  bool load(const char* path = fileName());
  // Outside 0..count-1 fatal "illegal stage index %d\n" (null after).
  StageData* getStageData(int index);
  int getStageCount() { return mRoot.getChildCount(); }

  StageData mRoot;
};

}  // namespace ChallengeGame

namespace VsGame {

struct StageData : public CNode, public QKRHeapObject {
  StageData() : CNode("vsStage") {}
  // False for a spray count or a shown colour's tufflets outside the
  // bounds of a challenge course.
  bool read(Stream& stream);

  char mCaveInfoName[64] = "caveinfo.txt";
  TuffContainer mTuffContainer;
  float mTimeLimit = 200.0f;
  std::int32_t mDopeCount1 = 0;
  std::int32_t mDopeCount0 = 0;
  std::int32_t mNameNumber = 0;
  char mLayoutName[64] = "random";
  std::int32_t mYellowMarbleCount = 7;
};

struct StageList : public CNode, public QKRHeapObject {
  static constexpr const char* kFileName = "/user/tresh/vs/stages.txt";
  StageList() : CNode("対戦用ステージ") {}
  ~StageList() override;
  bool read(Stream& stream);
  bool load(const char* path = kFileName);
  StageData* getStageData(int index);
  int getStageCount() { return mRoot.getChildCount(); }

  StageData mRoot;
};

}  // namespace VsGame
}  // namespace Game
