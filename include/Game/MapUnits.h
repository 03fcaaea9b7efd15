// File: Game/MapUnits.h
//
// The pieces a cave floor is put together from. A unit-list entry
// (`Game::PartsView`, the builder's `Game::MapUnitInterface`) describes one
// map unit a floor may use: its name, size in cells, kind, extra bytes and
// its doors with their links. A `Game::MapUnit` is the unit itself, loaded
// from "user/Jossi/mapunits/arc/<name>/arc.szs" (model, radar texture,
// texture animations "<name>_<k>.btk") and "texts.szs" (grid.bin,
// mapcode.bin, waterbox.txt, route.txt). `Game::MapUnitMgr` holds the
// units the generated layout uses.
//
// Unit list (text): the entry count, then per entry: format flag, name,
// dX dZ, kind, two bytes when the flag is non-zero, door count, and per
// door: index, direction (0-3), offset, way-point index, link count, then
// per link: distance, door id, enemy flag. A list naming more entries,
// doors or links than its text holds, or a door direction outside 0-3,
// is refused with a message. Game thread only.
#pragma once

#include <cstdint>

#include "Game/Cave/ObjectLayout.h"
#include "Game/Pathfinder.h"
#include "Game/Route.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/BoundBox.h"
#include "sysCommonU/CNode.h"
#include "sysCommonU/GridDivider.h"
#include "sysCommonU/Matrix34.h"
#include "sysCommonU/ObjectMgr.h"

class Q3DModelData;
class QUTTexture;
class Stream;

namespace Sys {
class MatTexAnimation;
}
namespace SysShape {
class Model;
}

namespace Game {

class SeaMgr;

struct DoorLink : public CNode, public QKRHeapObject {
  DoorLink() : CNode("DoorLink") {}
  float mDistance = 0.0f;
  int mDoorID = 0;
  bool mIsEnemy = false;
};

struct Door : public CNode, public QKRHeapObject {
  Door() : CNode("Door") {}
  ~Door() override;
  DoorLink* getLink(int i) { return static_cast<DoorLink*>(getChildAt(i)); }

  int mIndex = 0;
  int mDirection = 0;
  int mOffset = 0;
  int mWayPointIndex = 0;
  int mLinkCount = 0;
};

class MapUnit : public QKRHeapObject {
 public:
  static constexpr int kMaxTexAnimations = 100;

  MapUnit() = default;
  virtual ~MapUnit();
  virtual void doAnimation() {}
  virtual void doEntry() {}
  virtual void doSetView(int viewportNo) {}
  virtual void doViewCalc() {}
  virtual void doSimulation(float frameTime) {}
  virtual void doDirectDraw(Graphics& graphics) {}
  virtual void doViewportDraw(Viewport* viewport) {}

  // Loads the unit from its two archives in the folder.
  void load(const char* folder);
  Sys::TriDivider* getDivider() const { return mCollision.mDivider; }

  const char* mName = nullptr;
  std::int16_t mIndex = -1;
  Q3DModelData* mModelData = nullptr;
  MapCollision mCollision;
  QUTTexture* mTexture = nullptr;
  void* mTextureResource = nullptr;
  std::uint32_t mTextureResourceSize = 0;
  SeaMgr* mSeaMgr = nullptr;
  BoundBox mBoundBox = {Vector3f(32768.0f, 32768.0f, 32768.0f), Vector3f(-32768.0f, -32768.0f, -32768.0f)};
  std::int16_t mSizeX = 0;
  std::int16_t mSizeZ = 0;
  std::uint8_t mHasCollision = 0;
  EditorRouteMgr mRoute;
  int mTexAnimCount = 0;
  Sys::MatTexAnimation* mTexAnims = nullptr;
};

class PartsView : public CNode, public QKRHeapObject {
 public:
  static constexpr int kContextNodes = 128;

  // Its path context binds the path finder's route to its own (empty)
  // route.
  PartsView();
  ~PartsView() override;

  // One entry; false (after its message) when the entry does not fit.
  bool read(Stream& stream);
  // The i-th door (null past the end).
  Door* getDoor(int i) { return static_cast<Door*>(mDoors.getChildAt(i)); }
  void getSize(int& x, int& z);
  // Drawing of the optional model (nothing sets one in the game).
  virtual void doAnimation() {}
  virtual void update();
  virtual void doEntry() {}
  virtual void doSetView(int viewportNo);
  virtual void doViewCalc();

  SysShape::Model* mModel = nullptr;
  Matrix34 mBaseMatrix = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
  EditorRouteMgr mRoute;
  char* mUnitName = nullptr;
  MapUnit* mMapUnit = nullptr;
  std::int16_t mKind = 1;
  std::uint8_t mExtra[2] = {0, 0};
  PathfindContext mContext;
  int mDoorCount = 0;
  CNode mDoors{"doors"};
  Cave::BaseGen mBaseGen;
};

class MapUnitInterface : public PartsView {};

// Reads a unit list into a new array of entries; count receives how many
// were read whole (entries after a refused one are dropped).
MapUnitInterface* readUnitList(Stream& stream, int& count);

class MapUnitMgr : public NodeObjectMgr<MapUnit>, public QKRHeapObject {
 public:
  // The first unit with exactly that name, or null.
  MapUnit* findUnit(const char* name);
  // The i-th unit, or null.
  MapUnit* getUnit(int i);
};

}  // namespace Game
