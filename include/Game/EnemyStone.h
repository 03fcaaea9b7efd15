// File: Game/EnemyStone.h
//
// Petrification: the stone pieces that cover a petrified enemy, one on
// each joint its family's layout ("enemyStoneInfo.txt") lists. One
// `Game::EnemyStone::Obj` per enemy object lends pieces from the single
// `Game::EnemyStone::Mgr` (a fixed pool of 256) while the enemy is stone;
// each piece runs its own nine-state machine (waiting, growing, grown,
// fitting, fitted, shaking, breakable, disappearing, dead) that gives it a
// local transform and starts the piece effects. The manager loads the two
// stone models and draws every lent piece. Game thread only.
#pragma once

#include <cstdint>

#include "Game/StateMachine.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/CNode.h"
#include "sysCommonU/Matrix34.h"
#include "sysCommonU/Vector3.h"

class Q3DModelData;
class Stream;
class Viewport;

namespace Game {

class EnemyBase;

namespace EnemyStone {

constexpr int kPoolSize = 256;
constexpr int kStateCount = 9;

namespace State {
constexpr int kWait = 0;
constexpr int kExpansion = 1;
constexpr int kExpansionFull = 2;
constexpr int kFit = 3;
constexpr int kFitted = 4;
constexpr int kShake = 5;
constexpr int kBreakable = 6;
constexpr int kDisappear = 7;
constexpr int kDead = 8;
}  // namespace State

struct PieceInfo : public QKRHeapObject {
  static constexpr int kNameCapacity = 64;
  char mJointName[kNameCapacity] = {};
  // 0 large, 1 small.
  std::int32_t mKind = -1;
  Matrix34 mLocalMatrix = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
};

struct StoneInfo : public QKRHeapObject {
  StoneInfo() = default;
  ~StoneInfo();
  StoneInfo(const StoneInfo&) = delete;
  StoneInfo& operator=(const StoneInfo&) = delete;

  // The layout text: a count byte, then per piece its joint name, kind,
  // translation, rotation (degrees) and scale. A malformed layout, or a
  // piece kind other than 0 or 1, is refused with a data report naming
  // the file and the piece; the layout then has no pieces.
  bool read(Stream& stream, const char* fileName);
  void clear();

  std::uint8_t mCount = 0;
  PieceInfo* mPieces = nullptr;
};

// The place of a piece on a joint: the translation of joint x placement
// and the mean length of its axes; false without a joint.
bool getPiecePositionAndScale(const Matrix34* jointMatrix, const PieceInfo* info, Vector3f& position, float& scale);

class DrawInfo;

class FSMState : public Game::FSMState<DrawInfo> {
 public:
  FSMState(int id, const char* name) : Game::FSMState<DrawInfo>(id, name) {}
  virtual void getLocalTransform(DrawInfo* piece, Matrix34& out);
};

class StateMachine : public Game::StateMachine<DrawInfo> {
 public:
  void init(DrawInfo* piece) override;
  void transit(DrawInfo* piece, int id, StateArg* arg) override;
  virtual void getLocalTransform(DrawInfo* piece, Matrix34& out);
};

// One stone piece.
class DrawInfo : public CNode, public QKRHeapObject {
 public:
  DrawInfo();
  ~DrawInfo() override = default;

  Game::FSMState<DrawInfo>* getCurrState() { return mCurrentState; }
  void setCurrState(Game::FSMState<DrawInfo>* state) { mCurrentState = state; }

  void update(EnemyBase* enemy);
  void startExpansion(EnemyBase* enemy, float t);
  void startShake(EnemyBase* enemy, float t);
  void fit(EnemyBase* enemy);
  void disappear(EnemyBase* enemy);
  void dead(EnemyBase* enemy);
  int getStateID();
  // False without a joint; else joint matrix x the piece's placement, and
  // with withLocal x the state's local transform.
  bool getWorldMatrix(Matrix34& out, bool withLocal);
  // The placement's translation and the mean length of its axes.
  bool getPositionAndScale(Vector3f& position, float& scale);
  // Unlinked, cleared and back in state 0.
  void reset();

  StateMachine mMachine;
  Game::FSMState<DrawInfo>* mCurrentState = nullptr;
  float mTimer = 0.0f;
  float mDuration = 0.0f;
  PieceInfo* mPieceInfo = nullptr;
  const Matrix34* mJointMatrix = nullptr;
};

class Mgr;

class Obj : public CNode, public QKRHeapObject {
 public:
  static constexpr std::uint8_t kRegistered = 0x01;
  static constexpr std::uint8_t kExpanded = 0x02;
  static constexpr std::uint8_t kFitted = 0x04;
  static constexpr std::uint8_t kShaking = 0x08;
  static constexpr std::uint8_t kFinished = 0x10;
  static constexpr std::uint8_t kStarted = 0x20;

  Obj(EnemyBase* enemy, StoneInfo* info);
  ~Obj() override = default;

  // False when the pool lacks pieces.
  bool start();
  void update();
  void startShake();
  void forceDead();
  bool isAllState(int id);
  bool isFlag(std::uint8_t bit) const { return (mFlags & bit) != 0; }
  int countPieces();

  StoneInfo* mInfo;
  CNode mLargePieces{"large"};
  CNode mSmallPieces{"small"};
  EnemyBase* mEnemy;
  std::uint8_t mFlags = 0;

 private:
  template <typename F>
  void forEachPiece(F&& f);
  void staggered(bool shake);
};

class Mgr : public QKRHeapObject {
 public:
  Mgr() = default;
  ~Mgr();
  Mgr(const Mgr&) = delete;
  Mgr& operator=(const Mgr&) = delete;

  // The two stone models from "/enemy/common/enemyCommon.szs" (from the
  // auxiliary-memory cache only; absent models draw nothing) and the pool
  // of 256 pieces.
  void loadResource();
  // A stone model from its file image, made ready to be drawn for every
  // piece (shared display lists, its first joint's materials calculated);
  // null when the file does not load.
  static Q3DModelData* makeStoneModel(void* file, std::uint32_t size);
  bool regist(Obj* obj);
  void release(Obj* obj);
  // Every placed piece of the seen petrified enemies, the large ones with
  // the large model, then the small ones (nothing drawn without a model or
  // a viewport; the pieces are counted all the same).
  void draw(Viewport* viewport);
  int freeCount();

  Q3DModelData* mLargeModel = nullptr;
  Q3DModelData* mSmallModel = nullptr;
  CNode mFreePieces{"free"};
  CNode mActiveObjs{"active"};
  DrawInfo* mPool = nullptr;
  // Pieces drawn by the last draw (a piece without a joint is not).
  int mDrawnPieces = 0;
};

extern Mgr* stoneMgr;
// The enemy of the piece operation in progress (null outside one).
extern EnemyBase* sCurrentEnemy;

}  // namespace EnemyStone
}  // namespace Game
