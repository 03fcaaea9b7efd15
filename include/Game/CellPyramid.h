// File: Game/CellPyramid.h
//
// The world's spatial index. A `Game::CellPyramid` is a stack of square-
// cell grids (layers) over the ground rectangle of the map: layer 0 has the
// finest cells, each higher layer cells twice as wide. Every
// `Game::CellObject` (creatures, platform instances, cave rooms) sits in the
// layer whose cells are at least as wide as its bounding sphere and is
// linked into each cell its bounding square covers through one of its four
// legs. `Game::CellIterator` finds the objects near a sphere: it walks every
// layer's cells under the sphere's square and returns each object once (by
// the pyramid's pass number), filtered by an optional condition and a
// horizontal distance test. `CellMgrParms` ("CellMgr") chooses the
// strategy of the pairwise collision pass. Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/Geometry.h"
#include "sysVTU/Delegate.h"
#include "sysCommonU/ObjectMgr.h"
#include "sysCommonU/Parameters.h"
#include "sysCommonU/Vector3.h"

namespace Game {

struct Cell;
class CellObject;
class CollTree;
class CellPyramid;
struct CellLayer;

struct CellLeg {
  CellLeg* mNext = nullptr;
  CellLeg* mPrev = nullptr;
  Cell* mCell = nullptr;
  CellObject* mObject = nullptr;
  std::uint8_t mIsFirst = 0;
};

struct Cell {
  Cell* mChildren[4] = {nullptr, nullptr, nullptr, nullptr};
  Cell* mParent = nullptr;
  // Legs of tuffs and captains here and in all descendants.
  std::uint16_t mWalkersHere = 0;
  std::uint16_t mWalkersBelow = 0;
  std::uint16_t mLegsInSubtree = 0;
  CellLeg* mLeg = nullptr;
  // The layer's list of occupied cells; the first cell's previous link is
  // the layer's list head. Both null while the cell is not listed.
  Cell* mNextOccupied = nullptr;
  Cell* mPrevOccupied = nullptr;
  std::int16_t mLayerIndex = 0;

  // The leg goes directly after the head (an empty cell takes it as head).
  void entry(CellLeg* leg, bool walker);
  void exit(CellLeg* leg, bool walker);
};

struct CellLayer {
  std::uint16_t mWidth = 0;
  std::uint16_t mHeight = 0;
  std::uint16_t mScale = 1;
  std::uint16_t mIndex = 0;
  Cell* mCells = nullptr;
  // Holds no legs; its next link starts the list of occupied cells.
  Cell mListHead;

  // The cell (x, z), or null outside the layer.
  Cell* getCell(int x, int z) const {
    if (x < 0 || z < 0 || x >= mWidth || z >= mHeight) return nullptr;
    return &mCells[x + z * mWidth];
  }
};

struct CellRect {
  int mX0 = 0;
  int mZ0 = 0;
  int mX1 = 0;
  int mZ1 = 0;
};

// The nearest partners an object met on its last full pass, ordered by the
// distance between the bounding spheres' surfaces when each entered.
struct CollisionBuffer {
  struct Entry {
    CellObject* mObject = nullptr;
    float mDistance = 100000.0f;
  };

  CollisionBuffer() = default;
  ~CollisionBuffer();
  CollisionBuffer(const CollisionBuffer&) = delete;
  CollisionBuffer& operator=(const CollisionBuffer&) = delete;

  // n entries from the current heap, all empty.
  void alloc(CellObject* owner, int n);
  // Every entry (null, 100000) and the count 0.
  void clear();
  // Inserts the partner in distance order (non-tuff partners ahead of tuff
  // partners for owners that keep tuffs last); nothing when it is there.
  void insert(CellObject* partner);
  // The same with the owner's bounding sphere and order already asked.
  void insert(CellObject* partner, const Sys::Sphere& owner, bool tuffsLast);

  std::int32_t mCapacity = 0;
  std::int32_t mCount = 0;
  Entry* mEntries = nullptr;
  CellObject* mOwner = nullptr;
};

class CellObject {
 public:
  // Identities of objects start above every pass number.
  static constexpr std::uint32_t kFirstIdentity = 0x4000000;

  CellObject();
  virtual ~CellObject();
  virtual Vector3f getPosition() = 0;
  virtual void checkCollision(CellObject* other) {}
  virtual void getBoundingSphere(Sys::Sphere& sphere) = 0;
  virtual bool collisionUpdatable() = 0;
  virtual bool isTuff() { return false; }
  virtual bool isNavi() { return false; }
  virtual bool keepsTuffsLast() { return false; }
  virtual const char* getTypeName() = 0;
  virtual std::uint16_t getObjType() = 0;

  // Takes the four legs out of their cells (with the walker counts they
  // were entered with).
  void exitCell();
  // Forgets a pyramid that goes away with its floor while the object
  // stays (a captain between floors): the legs forget their cells without
  // touching them and the collision buffer its partners, who go too.
  void forgetCells();
  bool isWalker() { return isTuff() || isNavi(); }
  // The value the pair marks hold for this object: unique, never a pass
  // number.
  std::uint32_t getIdentity() const { return mIdentity; }

  CellLeg mLegs[4];
  // The number of the last pass or query that visited the object, or the
  // identity of the last partner tested.
  std::uint32_t mPairMark = 0;
  CollisionBuffer mCollisionBuffer;
  // The object's collision tree (creatures keep theirs here): the pass
  // offers no pair whose two lone root spheres are apart.
  CollTree* mCollTree = nullptr;

 private:
  std::uint32_t mIdentity;
  std::uint8_t mEnteredAsWalker = 0;
  friend class CellPyramid;
};

class CellPyramid : public QKRHeapObject {
 public:
  static constexpr std::int32_t kPassWrap = 0x4000000;
  // A layer of more cells across than this is refused.
  static constexpr int kMaxLayerCells = 1024;

  CellPyramid() = default;
  ~CellPyramid();

  // Layers over the rectangle (min x, min z, max x, max z) with the given
  // base cell size. A rectangle more than 200 cells across takes cells 1.5
  // times larger. An inverted, empty or oversize rectangle is refused with
  // a fatal report (no layers).
  void create(const float rect[4], float cellSize);
  // Empties every layer's list and every cell's legs (the legs forget their
  // cells); the walker counts stay. The pass counter goes back to 0.
  void clear();
  // The layer whose cells are at least 2r wide, and the sphere's square
  // in it.
  int computeLayerRect(const Sys::Sphere& sphere, CellRect& rect) const;
  // (Re)registers the object under the sphere: up to four legs in the
  // layer's cells under its square (none when the square spans 11 cells or
  // more).
  void enterLegs(CellObject* object, const Sys::Sphere& sphere);
  void enterLegs(CellObject* object, const Sys::Sphere& sphere, int& layerOut, CellRect& rectOut);
  // Takes the object's legs out of their cells.
  void removeLegs(CellObject& object);
  // The per-tick pairwise pass over the occupied cells.
  void collisionPass();
  // Calls the delegate once for every object registered in the sphere's
  // cells, their ancestors and their descendants.
  void forEachInSphere(const Sys::Sphere& sphere, IDelegate1<CellObject*>* delegate);
  // Walkers here and below over the layer's rectangle.
  int countWalkers(int layer, const CellRect& rect);
  // Empties the collision buffer of every object with legs in an occupied
  // cell.
  void resetBuffers();
  // The next pass number (wrapping to 0 at kPassWrap).
  std::int32_t nextPass() {
    mPassCount = mPassCount + 1 >= kPassWrap ? 0 : mPassCount + 1;
    return mPassCount;
  }

  // The first pass of the program takes every pair once by the partner's
  // mark (method A); every later one lets each updatable object test its
  // neighbourhood and others their buffers (method B). Tests put the
  // program back to its first pass.
  static bool sPassMethodB;
  static void resetPassMethod() { sPassMethodB = false; }
  // The pyramid whose legs are being entered, null otherwise.
  static CellPyramid* sUpdating;

  std::int32_t mMemoryUsed = 0;
  int mLayerCount = 0;
  CellLayer* mLayers = nullptr;
  float mCellSize = 1.0f;
  float mInverseCellSize = 1.0f;
  float mOriginX = 0.0f;
  float mOriginZ = 0.0f;
  std::int32_t mPassCount = 0;
  // Pairs the collision passes have tested (each one answered or offered).
  std::int64_t mPairTests = 0;

 private:
  void release();
  void passMethodA(Cell& cell);
  void passMethodB(Cell& cell);
  void visitSubtree(Cell* cell, std::uint32_t pass, IDelegate1<CellObject*>* delegate);
  void visitCell(Cell* cell, std::uint32_t pass, IDelegate1<CellObject*>* delegate);
};

// The main (creature) pyramid of the game section, null outside one; and
// the platform and cave-room pyramids.
extern CellPyramid* cellMgr;
extern CellPyramid* platCellMgr;
extern CellPyramid* mapRoomCellMgr;

struct CellIteratorArg {
  CellIteratorArg() = default;
  explicit CellIteratorArg(const Sys::Sphere& sphere);

  Sys::Sphere mSphere{Vector3f(0.0f, 0.0f, 0.0f), 0.0f};
  Condition<CellObject>* mCondition = nullptr;
  CellPyramid* mCellMgr = cellMgr;
  std::uint8_t mIgnoreDistance = 0;
};

class CellIterator {
 public:
  explicit CellIterator(const CellIteratorArg& arg) : mArg(arg) {}

  void first();
  void next();
  bool isDone() const { return mLeg == nullptr; }
  CellObject* operator*() const { return mLeg->mObject; }

  CellLeg* mLeg = nullptr;
  int mX = 0;
  int mZ = 0;
  int mLayer = 0;
  CellRect mRect;
  std::uint32_t mPass = 0;
  CellIteratorArg mArg;

 private:
  // The layer's rectangle; false after one of the fatal reports.
  bool calcRect();
  // Moves to the next leg, possibly in the next cell or layer.
  void step();
  // Steps until an accepted object or the end.
  void advance();
  bool accept(CellObject* object);
};

struct CellMgrParms : public Parameters, public QKRDisposer {
  CellMgrParms();
  ~CellMgrParms() override;

  Parm<bool> mUseBuffer;    // p000
  Parm<bool> mMagicNumber;  // p001
  Parm<bool> mGHalf;        // p002
  Parm<bool> mUpdateMgr;    // p003

  static CellMgrParms* sInstance;
};

}  // namespace Game
