// File: Game/Cave/CaveInfo.h
//
// What a cave's floors are made of, read from its cave-information text
// file ("user/Jossi/mapunits/caveinfo/%s"): the cave's floor count ("階層",
// c000) and one `FloorInfo` per range of floors (f000 "階はじめ" to f001
// "階おわり") with its unit-list, light and sky-box files, its caps and
// switches and four weighted lists: enemies (optionally carrying a pellet
// and falling from above), items, gates and end-cap enemies. A file whose
// counts, weights, floor range or caps lie outside their ranges is refused
// with a report naming the floor block and the key, so nothing out of range
// reaches the cave generator. Records live on the heap current while
// loading. Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/CNode.h"
#include "sysCommonU/Parameters.h"

class Stream;

namespace Game {
namespace Cave {

// One enemy entry; the node's name is the enemy type table's name of the
// type (null for an unknown type).
struct TekiInfo : public CNode, public QKRHeapObject {
  TekiInfo() : CNode(nullptr) {}
  // The name token, then the weight and the spawn type; false when the
  // stream ran out.
  bool read(Stream& stream);

  std::int32_t mTypeId = 0;
  std::int32_t mWeight = 1;
  std::int32_t mSpawnType = 0;
  // 0 placed normally; 1 to 9 the "$" variants (falling).
  std::uint8_t mDropMode = 0;
  // Pellet list kind in the high byte, configuration in the low; 0 none.
  std::uint16_t mPelletCode = 0;
};

struct ItemInfo : public CNode, public QKRHeapObject {
  ItemInfo() : CNode(nullptr) {}
  ~ItemInfo() override;
  std::int32_t mPelletCode = 0;
  std::int32_t mWeight = 1;
};

struct GateInfo : public CNode, public QKRHeapObject {
  GateInfo() : CNode(nullptr) {}
  ~GateInfo() override;
  // 0 for a name beginning with "gate", else -1.
  std::int32_t mKind = 0;
  float mLife = 0.0f;
  std::int32_t mWeight = 1;
};

struct CapInfo : public CNode, public QKRHeapObject {
  CapInfo() : CNode("capInfo") {}
  TekiInfo* getTekiInfo() { return mNoTeki != 0 ? nullptr : &mTekiInfo; }
  std::uint8_t mNoTeki = 1;
  TekiInfo mTekiInfo;
};

struct FloorInfo : public CNode, public QKRHeapObject {
  struct Parms : public Parameters {
    Parms();
    Parm<int> mFloorMin;        // f000
    Parm<int> mFloorMax;        // f001
    Parm<int> mTekiMax;         // f002
    Parm<int> mItemMax;         // f003
    Parm<int> mGateMax;         // f004
    Parm<int> mCapMax;          // f014
    Parm<int> mRoomNum;         // f005
    Parm<float> mRouteRatio;    // f006
    Parm<int> mEscapeFountain;  // f007
    ParmString mUnitFile;       // f008
    ParmString mLightFile;      // f009
    ParmString mVrBox;          // f00A
    Parm<int> mHideStairs;      // f010
    ParmEnum mAlphaType;        // f011
    ParmEnum mBetaType;         // f012
    ParmEnum mHiddenFloor;      // f013
    Parm<int> mVersion;         // f015
    Parm<float> mBlackManTimer; // f016
    Parm<int> mSinkingWalls;    // f017
  };

  FloorInfo() : CNode("floorInfo") {}
  ~FloorInfo() override;

  // The block and its four lists (the cap list only from Version 1 on);
  // false, after a report naming the block and the key, for a value out of
  // range or a stream that ran out.
  bool read(Stream& stream, int block);

  int getTekiMax() const { return mParms.mTekiMax(); }
  int getItemMax() const { return mParms.mItemMax(); }
  int getGateMax() const { return mParms.mGateMax(); }
  int getCapMax() const { return mParms.mCapMax(); }
  int getRoomNum() const { return mParms.mRoomNum(); }
  float getRouteRatio() const { return mParms.mRouteRatio(); }
  bool isHiddenFloor() const { return mParms.mHiddenFloor.mValue == 1; }
  bool hidesStairsUnderRock() const { return mParms.mHideStairs() == 1; }
  bool hasSinkingWalls() const { return mParms.mSinkingWalls() != 0; }
  // With -1 whether the block has the escape geyser; otherwise only on its
  // last floor.
  bool hasEscapeFountain(int floor) const;

  // Index 0 to the count (the count itself gives null); outside is fatal.
  int getTekiInfoNum() { return mTekiList.getChildCount(); }
  TekiInfo* getTekiInfo(int i);
  int getTekiWeightSum();
  int getItemInfoNum() { return mItemList.getChildCount(); }
  ItemInfo* getItemInfo(int i);
  int getItemWeightSum();
  int getGateInfoNum() { return mGateList.getChildCount(); }
  GateInfo* getGateInfo(int i);
  int getGateWeightSum();
  int getCapInfoNum() { return mCapList.getChildCount(); }
  CapInfo* getCapInfo(int i);

  Parms mParms;
  CNode mTekiList{"tekiInfo"};
  CNode mItemList{"itemInfo"};
  CNode mGateList{"gateInfo"};
  CNode mCapList{"capInfo"};
};

struct CaveInfo : public CNode, public QKRHeapObject {
  struct Parms : public Parameters {
    Parms();
    Parm<int> mFloorMax;  // c000
  };

  CaveInfo() : CNode("caveInfo") {}
  ~CaveInfo() override;

  // Loads the whole file and reads it; a missing file is fatal "%s not
  // found !\n"; a refused file gives null.
  static CaveInfo* load(const char* path);
  // The CaveInfo block, the number of floor blocks and the blocks; false
  // when the file was refused.
  bool read(Stream& stream);

  int getFloorMax() const { return mParms.mFloorMax(); }
  // The first floor block with f000 <= floor <= f001, or null.
  FloorInfo* getFloorInfo(int floor);
  void addFloor(FloorInfo* floor) { mFloors.add(floor); }
  // Every enemy entry of type 0 (the pellet plant) gets weight 0.
  void zeroPelletPlantWeights();

  Parms mParms;
  CNode mFloors{"floors"};
};

}  // namespace Cave
}  // namespace Game
