// File: Game/EnemyMgr.h
//
// The general enemy manager (`Game::GeneralEnemyMgr`): the one owner of a
// section's per-type enemy managers. Before anything exists it counts how
// many enemies of each type the generators, cave floors and versus stage
// need (with companions and special rules); then it allocates one enemy
// heap by game mode and lets the factory create, in type-table row order,
// one manager per counted type with exactly that many objects. During play
// it routes births by type to the manager that holds the type, fans the
// per-frame passes out to every manager, kills all enemies, switches the
// cut-scene filter, prepares the day end, and releases the heap in one
// piece. The process-wide pointer is null while no section has one. Game
// thread only.
#pragma once

#include <cstdint>

#include "Game/EnemyBase.h"
#include "Game/EnemyInfo.h"
#include "Game/EnemyMgrBase.h"
#include "sysCommonU/CNode.h"
#include "sysCommonU/Geometry.h"
#include "sysCommonU/ObjectMgr.h"

class QKRHeap;

namespace Game {

class GenObjectEnemy;

// One created manager in the general manager's node list.
struct EnemyMgrNode : public CNode, public GenericObjectMgr, public QKRHeapObject {
  EnemyMgrNode(int type, const char* name, EnemyMgrBase* mgr) : CNode(name), mType(type), mMgr(mgr) {}
  void doAnimation() override;
  void doEntry() override;
  void doSetView(int viewportNo) override;
  void doViewCalc() override;
  void doSimulation(float frameTime) override;
  void doDirectDraw(Graphics& graphics) override;
  int viewCalcInDrawPassOnly() override { return 1; }

  int mType;
  EnemyMgrBase* mMgr;
};

// The factory's constructor of one type's manager: (objects, model type).
using EnemyMgrCreator = EnemyMgrBase* (*)(int objects, std::uint8_t modelType);

class GeneralEnemyMgr : public GenericObjectMgr, public CNode, public QKRHeapObject {
 public:
  static constexpr int kHeapStory = 2099200;
  static constexpr int kHeapVersus = 1843200;
  static constexpr int kHeapChallenge = 1536000;
  static constexpr int kHeapPictureBook = 1024000;
  static constexpr std::uint32_t kKillAllOptions = 0x70000000u;

  struct EnemyNum {
    std::int32_t mType;
    std::int32_t mCount;
  };

  GeneralEnemyMgr();
  ~GeneralEnemyMgr() override = default;

  void doAnimation() override;
  void doEntry() override;
  void doSetView(int viewportNo) override;
  void doViewCalc() override;
  void doSimulation(float frameTime) override;
  void doDirectDraw(Graphics& graphics) override;
  // The stone pieces of every petrified enemy, after the families.
  void doSimpleDraw(Viewport* viewport);

  // Adds count placements of the type (companions and rules included).
  virtual void addEnemyNum(int type, std::uint8_t count, GenObjectEnemy* generator);
  int getEnemyNum(int type, bool withKinds);
  // The enemy heap (size by game mode when heapSize < 0) and every
  // counted type's manager.
  void allocateEnemys(int modelType, int heapSize);
  void createMgr(int modelType, int type, std::uint8_t count);
  void setupAnimSounds();
  EnemyMgrBase* getEnemyMgr(int type);
  Q3DModelData* getModelData(int type);
  // The enemy of the type from the manager that holds it, or null.
  virtual EnemyBase* birth(int type, EnemyBirthArg& arg);
  EnemyBase* birthByName(const char* name, EnemyBirthArg& arg);
  void killAllEnemies();
  // Kills all, frees the heap wholesale and forgets every manager; the
  // freed heap, or null without one.
  QKRHeap* releaseHeap();
  void setMovieMode(bool allMove);
  void prepareDayEnd();
  // Fills the sphere with enemies of the day-end kinds the player has met
  // (the play data's statistics).
  void gatherDayEndEnemies(const Sys::Sphere& sphere);
  // The heap size allocateEnemys takes for a requested size.
  static int heapSizeFor(int heapSize);

  // The factory's table: a constructor per type id, null for a family
  // that is not built (its births answer null); the built families are
  // in it from the start.
  static EnemyMgrCreator sCreators[EnemyTypeID::kIdCount];
  static void setCreator(int type, EnemyMgrCreator creator);
  // Put back to the built families by tests.
  static void clearCreators();
  // Registers the constructors of every built family.
  static void installFamilies();

  std::uint8_t mMovieFilter = 0;
  EnemyMgrNode mMgrNodes;
  EnemyNum mEnemyNums[EnemyTypeID::kRowCount];
  QKRHeap* mHeap = nullptr;
  // The petrification pieces' manager, in the enemy heap.
  EnemyStone::Mgr* mStoneMgr = nullptr;
  std::int32_t mHeapSize = 0;
  std::uint32_t mUpdateFlags = 3;
  // Set when a count of 256 or more was cut to 255.
  std::uint8_t mCountSaturated = 0;
};
extern GeneralEnemyMgr* generalEnemyMgr;

namespace BlackMan {
constexpr int kEnemyType = 99;
class Obj;
}  // namespace BlackMan

}  // namespace Game
