// File: Game/CollPart.h
//
// A creature's collision shape: a tree of collision parts (`CollPart`),
// spheres bound to joints of its model and tubes that run from a part to
// its first child. A kind reads its tree once from a collision text into a
// `CollPartFactory`; every creature of the kind gets a copy
// (`Game::CollTree`) bound to its own model. The tree answers the narrow
// phase of creature collision (the first colliding pair, or every pair),
// sphere queries, nearest and random parts and the local frames that
// sticking creatures use. `MouthCollPart` and `Game::MouthSlots` are
// joint-bound parts that hold a swallowed or carried creature.
//
// Collision text (tokens, '#' comments), one record per part, the root
// first, each record followed by the complete records of its children:
// child count, radius, part id (first four characters), attribute code
// (an 's' first marks a stickable part), offset x y z, joint index, extra
// value. The reader bounds the child count, the nesting and the part total
// and refuses a malformed text with a message.
// Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/CNode.h"
#include "sysCommonU/Geometry.h"
#include "sysCommonU/Matrix34.h"
#include "sysCommonU/Parameters.h"
#include "sysCommonU/Vector3.h"

class Graphics;
class Stream;
class QKRArchive;

namespace SysShape {
class Model;
struct Joint;
}

namespace Game {

class Creature;
class CollTree;

struct CollPart : public CNode, public QKRHeapObject {
  enum Kind : std::uint8_t { kSphere = 0, kTube = 1, kTubeChain = 2 };

  explicit CollPart(SysShape::Model* model = nullptr);
  ~CollPart() override;

  int getChildCount() override { return CNode::getChildCount(); }
  virtual bool isMouth() { return false; }
  virtual void debugDraw(Graphics& graphics) {}

  CollPart* getChild() const { return static_cast<CollPart*>(CNode::getChild()); }
  CollPart* getNext() const { return static_cast<CollPart*>(CNode::getNext()); }
  CollPart* getParent() const { return static_cast<CollPart*>(CNode::getParent()); }
  bool isSphere() const { return mKind == kSphere; }
  bool isTube() const { return mKind == kTube || mKind == kTubeChain; }

  // radius = base radius x s for this part and every part below and
  // beside it.
  void setScale(float s);
  // A part with a child becomes a tube of a chain, a leaf a sphere.
  void makeTubeTree();
  // Only for spheres; only for tubes (fatal for the other kind).
  void getSphere(Sys::Sphere& sphere);
  void getTube(Sys::Tube& tube);
  bool isStickable() const { return mAttribute.mStr[0] == 's'; }
  // The joint's world matrix times the translation to the offset; false
  // (identity) without a joint.
  bool getPartMatrix(Matrix34& out);
  // The centre from the joint (origin without one).
  void update();
  // Sticking coordinates: a tube keeps the axis parameter (in y), a sphere
  // a point of its surface in the part's frame.
  void calcStickLocal(Vector3f& world, Vector3f& out);
  void calcStickGlobal(Vector3f& local, Vector3f& out);
  // The frame of a creature stuck at a local position.
  void calcPoseMatrix(Vector3f& local, Matrix34& out);
  // Reads this record and, recursively, its children (plain parts, or
  // editable ones). depth counts the nesting, parts the records so far.
  bool read(Stream& stream, bool editable, int depth, int& parts);

  float mBaseRadius = 0.0f;
  float mRadius = 0.0f;
  Vector3f mOffset{0.0f, 0.0f, 0.0f};
  std::int32_t mJointIndex = -1;
  FourCharId mPartId;
  FourCharId mAttribute;
  std::int16_t mExtra = 0;
  Vector3f mCentre{0.0f, 0.0f, 0.0f};
  std::uint8_t mKind = kSphere;
  SysShape::Model* mModel = nullptr;
  void* mReserved = nullptr;
};

// Makes the parts of a kind's trees (a mouth part, an editable part...).
struct CollPartCreator {
  virtual ~CollPartCreator() = default;
  virtual CollPart* createOne(SysShape::Model* model) = 0;
  // A part of a tree let go (its children already are).
  virtual void releaseOne(CollPart* part) { delete part; }
};

// A fixed pool of collision parts that a kind's trees take theirs from: a
// part given back is free again, and none is made beyond the pool (the
// tree reports "collpart birth failed !"). Game thread only.
class CollPartMgr : public CollPartCreator, public QKRHeapObject {
 public:
  CollPartMgr() = default;
  ~CollPartMgr() override;
  CollPartMgr(const CollPartMgr&) = delete;
  CollPartMgr& operator=(const CollPartMgr&) = delete;
  // `count` parts, every one free.
  void alloc(int count);
  // A free part, fresh; null when every part is taken.
  CollPart* createOne(SysShape::Model* model) override;
  void releaseOne(CollPart* part) override;
  // Every part free.
  void resetMgr();
  // The parts lived on a heap freed whole: the pool only drops them.
  void forget() {
    mParts = nullptr;
    mTaken = nullptr;
    mMax = 0;
  }
  int getCapacity() const { return mMax; }
  int getFreeCount() const;

 private:
  int indexOf(const CollPart* part) const;

  CollPart* mParts = nullptr;
  std::uint8_t* mTaken = nullptr;
  int mMax = 0;
};

struct MouthCollPart : public CollPart {
  explicit MouthCollPart(SysShape::Model* model = nullptr) : CollPart(model) {}
  bool isMouth() override { return true; }
  // The translation of the joint's world matrix, and the matrix.
  void getPosition(Vector3f& out);
  void getJointMatrix(Matrix34& out);

  Creature* mStuckCreature = nullptr;
  SysShape::Joint* mJoint = nullptr;
  // 1: the held creature takes its holder's mouth scale and the offset.
  std::uint8_t mIsScaled = 0;
};

// The editable part of the collision texts read for editing: with flag
// bit 0 its debug draw shows a sphere at its joint.
struct AgeCollPart : public CollPart {
  static constexpr std::uint8_t kDrawJoint = 0x01;
  explicit AgeCollPart(SysShape::Model* model = nullptr) : CollPart(model) {}
  // The sphere the debug draw shows: at the joint's world position with
  // the joint's own radius, or 0.3 x the root joint's radius when the own
  // one is below 0.1. False without the flag or without a joint.
  bool getDebugSphere(Sys::Sphere& out);
  void debugDraw(Graphics& graphics) override;

  std::uint8_t mFlags = 0;
};

// The root of a tree read from a collision text.
struct CollPartFactory : public CollPart {
  // Bounds of what a collision text may describe.
  static constexpr int kMaxChildren = 64;
  static constexpr int kMaxDepth = 32;
  static constexpr int kMaxParts = 1024;

  CollPartFactory() : CollPart(nullptr) {}
  ~CollPartFactory() override;
  // The text in the stream (text mode); false with a message for a
  // malformed text (the tree is then empty).
  bool readText(Stream& stream, bool editable = false);
  // The named file of the archive; null when it is missing or malformed.
  static CollPartFactory* load(QKRArchive* archive, const char* name);
  // The named file from the disc (read and freed).
  static CollPartFactory* load(const char* path);
};

// The parts of one pair test, and the callback of checkCollisionMulti.
struct CollisionPairCallback {
  virtual ~CollisionPairCallback() = default;
  virtual void invoke(CollPart* mine, CollPart* theirs, Vector3f& vector) = 0;
};

template <typename T>
struct Delegate3 : public CollisionPairCallback {
  using Function = void (T::*)(CollPart*, CollPart*, Vector3f&);
  Delegate3(T* object, Function function) : mObject(object), mFunction(function) {}
  void invoke(CollPart* mine, CollPart* theirs, Vector3f& vector) override { (mObject->*mFunction)(mine, theirs, vector); }
  T* mObject;
  Function mFunction;
};

using CollisionDelegate = Delegate3<Creature>;

// Each part a sphere query touches (tubes with their contact point).
struct CollPartQueryCallback {
  virtual ~CollPartQueryCallback() = default;
  virtual void invoke(CollPart* part, const Vector3f& point) = 0;
};

struct CollPartCondition {
  virtual ~CollPartCondition() = default;
  virtual bool satisfy(CollPart* part) = 0;
};

// The pair test of two parts: true when they touch, with the separation
// vector (from b's part toward a's, its length the overlap).
bool testCollPartPair(CollPart* a, CollPart* b, Vector3f& vector);

class CollTree : public QKRHeapObject {
 public:
  static constexpr int kNearestLimit = 256;
  static constexpr int kRandomLimit = 16;

  CollTree() = default;
  ~CollTree();

  void createFromFactory(SysShape::Model* model, CollPartFactory* factory, CollPartCreator* creator);
  void createSingleSphere(SysShape::Model* model, int joint, Sys::Sphere& sphere, CollPartCreator* creator);
  void update();
  void attachModel(SysShape::Model* model);
  CollPart* getCollPart(std::uint32_t id);
  bool checkCollision(CollTree* other, CollPart** mine, CollPart** theirs, Vector3f& vector);
  void checkCollisionMulti(CollTree* other, CollisionPairCallback* callback);
  void checkSphere(Sys::Sphere& sphere, CollPartQueryCallback* callback);
  void getBoundingSphere(Sys::Sphere& sphere);
  CollPart* getNearestCollPart(const Vector3f& position, CollPartCondition* condition = nullptr);
  CollPart* getRandomCollPart();
  // Parts in tree order (a part, its next siblings' chains, then its
  // children) up to limit, into out; the count.
  int collectParts(CollPart** out, int limit);
  // Every part given back to its maker; the tree is empty.
  void release();

  CollPart* mPart = nullptr;
  CollPartCreator* mCreator = nullptr;

 private:
  CollPart* copyPart(CollPart* source, SysShape::Model* model);
  void releasePart(CollPart* part);
  void multiPair(CollPart* p, CollPart* q, CollisionPairCallback* callback);
};

// Whether the float test sqrtfSafe(s) - r > 0 holds. The square root is
// taken only when s lies within a few units in the last place of r squared
// (the products in double are exact, rounding keeps order, and a root
// beyond r by more than half a unit rounds above it).
bool rootExceedsNear(float s, float r);
inline bool rootExceeds(float s, float r) {
  if (r == 0.0f || (r >= 1.0e-30f && r <= 1.0e30f)) {
    const double square = static_cast<double>(r) * static_cast<double>(r);
    if (static_cast<double>(s) <= square) return false;
    if (static_cast<double>(s) > square * (1.0 + 0x1p-20)) return true;
  }
  return rootExceedsNear(s, r);
}

// True when neither walk of the two trees can find a pair: both roots
// stand alone (no next part), are spheres (or one is inert, meeting
// nothing whatever the other's chain) and their spheres do not meet by
// the pair test. False says nothing.
inline bool rootsApart(const CollTree& mine, const CollTree& theirs) {
  const CollPart* p = mine.mPart;
  const CollPart* q = theirs.mPart;
  if (p == nullptr || q == nullptr) return true;
  if (p->getNext() != nullptr || q->getNext() != nullptr) return false;
  if (p->mKind > CollPart::kTubeChain || q->mKind > CollPart::kTubeChain) return true;
  if (!p->isSphere() || !q->isSphere()) return false;
  const Vector3f c = q->mCentre - p->mCentre;
  return rootExceeds(c.sqrMagnitude(), p->mRadius + q->mRadius);
}

class MouthSlots {
 public:
  MouthSlots() = default;
  ~MouthSlots();
  void alloc(int n);
  MouthCollPart* getSlot(int index);
  void setup(int index, SysShape::Model* model, const char* jointName);
  void update();

  int mMax = 0;
  MouthCollPart* mSlots = nullptr;
};

}  // namespace Game
