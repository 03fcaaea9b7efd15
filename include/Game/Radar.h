// File: Game/Radar.h
//
// The radar points: one point for every object the map screens and the
// treasure gauge must know of (nests, plant creatures, captains, treasures
// and items, sprouts, geysers, cave entrances, exit holes), each with its
// radar kind, from a pool of 160. Objects attach when placed and detach
// when they go; kinds 16 to 18 are the treasures the gauge counts and
// searches. A whistling enemy jams the gauge while it lives. One manager at
// a time, while a story or two-player section runs (`Radar::mgr`, null
// otherwise; attach, detach and the count do nothing then). Game thread.
#pragma once

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/CNode.h"
#include "sysCommonU/Vector3.h"

namespace Game {

class Creature;

// A bare position shown on the radar (the map screen's sample points).
class CwDummy : public QKRHeapObject {
 public:
  CwDummy(float x, float y, float z) : mPosition(x, y, z) {}
  virtual ~CwDummy() = default;
  virtual Vector3f getPosition() { return mPosition; }
  Vector3f mPosition;
};

namespace Radar {

enum Kind {
  kRedNest = 0,
  kBlueNest = 1,
  kYellowNest = 2,
  kBuriedSprout = 9,
  kGeyser = 10,
  kCaveEntered = 11,
  kPod = 12,
  kOtherCaptain = 13,
  kFirstCaptain = 14,
  kShip = 15,
  kTreasure = 16,
  kEnemyTreasure = 17,
  kItem = 18,
  kCaveNew = 19,
  kCaveComplete = 20,
  kExitHole = 21,
  kLastKind = 21,
  kFree = 23,
};

inline bool isTreasureKind(int kind) { return kind >= kTreasure && kind <= kItem; }

struct Point : public CNode {
  Point() : CNode("Radar::Point") {}
  ~Point() override;
  void reset() {
    mKind = kFree;
    mObject = nullptr;
    mDummy = nullptr;
    mParameter = 0;
  }
  // The object's horizontal position, z first and x second; (0, 0)
  // without an object.
  void getPosition(float& first, float& second) const;
  bool shows(const void* object) const { return object != nullptr && (mObject == object || mDummy == object); }

  int mKind = kFree;
  Creature* mObject = nullptr;
  CwDummy* mDummy = nullptr;
  // The attaching object's value (a cave entrance's cave id), else 0.
  int mParameter = 0;
};

// calcNearestTreasure's answers.
enum Nearest { kNoTreasure = 0, kNoneInReach = 1, kFound = 2, kJammed = 3, kFakeReading = 4 };

class Mgr : public QKRHeapObject {
 public:
  static constexpr int kPoolSize = 160;

  Mgr();
  ~Mgr();
  Mgr(const Mgr&) = delete;
  Mgr& operator=(const Mgr&) = delete;

  // Both lists emptied, every pool point free again in pool order, the
  // counts 0 (before every load).
  void clear();
  // The object's earlier point goes first; then the first free point, when
  // there is one, shows it (the newest last).
  void add(Creature* object, int kind, int parameter);
  void add(CwDummy* object, int kind, int parameter);
  // The object's point back to the free list (a treasure kind counted
  // down); false when it has none.
  bool detachPoint(const void* object);

  // Through the current manager; nothing (false, 0) without one. A
  // treasure kind is counted even when no point was free.
  static void attach(Creature* creature, int kind, int parameter);
  static bool detach(Creature* creature);
  static int getTreasureCount();

  void raiseJam() { ++mJamCount; }
  void lowerJam() {
    if (mJamCount > 0) --mJamCount;
  }
  void addFakeReading() { ++mFakeReadingCount; }

  // The nearest treasure-kind point to P within `maxDistance` (horizontal
  // distance less the object's bounding radius; a later point at the same
  // distance wins): kFound with the outputs written; kNoneInReach or
  // kNoTreasure with them untouched; while jammed kJammed, or kFakeReading
  // when a fake reading is left to consume.
  int calcNearestTreasure(const Vector3f& P, float maxDistance, Vector3f& outPosition, float& outDistance);

  // Five sample points for a map screen inside a cave (never freed).
  void addDebugPoints();

  Point* getUsedPoints() { return static_cast<Point*>(mUsed.getChild()); }
  Point* getFreePoints() { return static_cast<Point*>(mFree.getChild()); }

  CNode mUsed{"radar used"};
  CNode mFree{"radar free"};
  Point* mPool = nullptr;
  int mPoolSize = kPoolSize;
  int mTreasureCount = 0;
  int mJamCount = 0;
  int mFakeReadingCount = 0;

 private:
  Point* takeFreePoint();
};

// The radar of the running section; null outside the story and two-player
// sections.
extern Mgr* mgr;

// The pause map's walk over the points, in attach order: each point's kind
// and position (z first, x second). A kind above 21 stops the walk with
// "Radar type ERR!! (%d)\n". Answers the points drawn.
using MapPointFn = void (*)(void* context, int kind, float z, float x);
int walkMapPoints(Mgr* radar, MapPointFn fn, void* context);

}  // namespace Radar
}  // namespace Game
