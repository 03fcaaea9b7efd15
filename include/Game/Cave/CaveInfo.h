// File: Game/Cave/CaveInfo.h
//
// What a cave's floors are made of, as the map builder reads it: the
// cave's floor count ("階層", c000) and one `FloorInfo` parameter block per
// range of floors (f000 "階はじめ" to f001 "階おわり") with its unit-list,
// light and sky-box files and its switches. The floors' enemy, item, gate
// and cap lists and the cave-info file reader belong to the cave
// generator. Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/CNode.h"
#include "sysCommonU/Parameters.h"

namespace Game {
namespace Cave {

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

  bool isHiddenFloor() const { return mParms.mHiddenFloor.mValue == 1; }
  bool hidesStairsUnderRock() const { return mParms.mHideStairs() == 1; }
  bool hasSinkingWalls() const { return mParms.mSinkingWalls() != 0; }

  Parms mParms;
};

struct CaveInfo : public CNode, public QKRHeapObject {
  struct Parms : public Parameters {
    Parms();
    Parm<int> mFloorMax;  // c000
  };

  CaveInfo() : CNode("caveInfo") {}
  ~CaveInfo() override;

  int getFloorMax() const { return mParms.mFloorMax(); }
  // The first floor block with f000 <= floor <= f001, or null.
  FloorInfo* getFloorInfo(int floor);
  void addFloor(FloorInfo* floor) { mFloors.add(floor); }

  Parms mParms;
  CNode mFloors{"floors"};
};

}  // namespace Cave
}  // namespace Game
