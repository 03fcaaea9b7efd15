// File: Game/IllustratedBookParms.h
//
// The picture book's settings ("図鑑設定", read from its archive's
// "setting.ini"): the colour sets per time of day that the book's scene
// blends, ten appearance positions, and per enemy type (102) and per
// picture-book treasure the size, the appearance and the camera. Game
// thread.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/CNode.h"
#include "sysCommonU/Parameters.h"

class QKRFileLoader;
class Stream;

namespace Game {

class TimeMgr;

namespace IllustratedBook {

struct Colour {
  std::uint8_t r, g, b, a;
};

class ColorSetting : public CNode {
 public:
  static constexpr int kPeriods = 4;
  ColorSetting();
  void read(Stream& stream);
  // The three outputs for period 0..3 (another period is "Illegal slot.\n"
  // and taken as 0) at progress t in [0, 1].
  void blend(int period, float t);
  // By the time manager's period and progress.
  void blend(const TimeMgr& time);

  Colour mFirst[kPeriods];
  Colour mSecond[kPeriods];
  Colour mThird[kPeriods];
  Colour mOutput[3];
};

struct PositionParms : public Parameters {
  PositionParms();
  char mName[33] = {};
  Parm<float> mX, mY, mZ;
};

class PositionParmsList : public CNode {
 public:
  static constexpr int kCount = 10;
  PositionParmsList() : CNode("出現位置リスト") {}
  void read(Stream& stream);
  PositionParms mPositions[kCount];
};

struct CameraParms : public Parameters {
  CameraParms();
  Parm<float> mRadius, mHeight, mHeightMin, mHeightMax, mOffsetX, mOffsetY, mOffsetZ, mFov, mFovMin, mFovMax,
      mRotation;
};

struct EnemyParms : public CNode, public Parameters {
  EnemyParms();
  void read(Stream& stream);
  std::uint8_t mPositionIndex = 0;
  Parm<float> mSize, mRange;
  Parm<int> mCount;
  CameraParms mCamera;
  PositionParmsList* mPositions = nullptr;
};

struct ItemParms : public CNode, public Parameters {
  ItemParms();
  void read(Stream& stream);
  // 10 or more is placed at position 0.
  int getPositionIndex() const { return mPositionIndex < PositionParmsList::kCount ? mPositionIndex : 0; }
  std::uint8_t mPositionIndex = 0;
  Parm<float> mOffsetX, mOffsetY, mOffsetZ;
  CameraParms mCamera;
  std::int32_t mTreasureIndex = -1;
  PositionParmsList* mPositions = nullptr;
};

class EnemyModeParms : public CNode {
 public:
  static constexpr int kCount = 102;
  EnemyModeParms();
  // A count, then that many entries (at most 102: more are read and
  // dropped).
  void read(Stream& stream);
  EnemyParms mEnemies[kCount];
};

class ItemModeParms : public CNode, public QKRHeapObject {
 public:
  ItemModeParms(int treasureCount, const char* (*treasureName)(int));
  ~ItemModeParms() override;
  void read(Stream& stream);
  int mCount = 0;
  ItemParms* mItems = nullptr;
};

class Parms : public CNode, public QKRHeapObject {
 public:
  // The treasures by picture-book index with their configuration names.
  Parms(int treasureCount, const char* (*treasureName)(int));
  ~Parms() override;
  // "setting.ini" of the loader; a missing loader or file is a fatal
  // check and the defaults stay.
  void load(QKRFileLoader* loader);
  void read(Stream& stream);

  ColorSetting mColors;
  PositionParmsList mPositions;
  EnemyModeParms mEnemies;
  ItemModeParms* mItems = nullptr;
};

}  // namespace IllustratedBook
}  // namespace Game
