// File: Game/EnemyMgrBase.h
//
// The manager of the enemies of one type (or one family with kinds): a
// fixed array of objects created once and reused, and the model data,
// animations, collision factory, parameter block and petrification layout
// they share (`Game::EnemyMgrBase`). A family derives `<Family>::Mgr` and
// supplies the array, its type id and its parameter block. Also here: the
// birth argument, the pellet-drop record and the generator settings base
// that a birth hands on. Game thread only.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/CNode.h"
#include "sysCommonU/Container.h"
#include "sysCommonU/ObjectMgr.h"
#include "sysCommonU/Parameters.h"
#include "sysCommonU/Vector3.h"
#include "Game/EnemyStone.h"

class Graphics;
class Viewport;
class Q3DModelData;
class QKRArchive;
class Stream;

namespace SysShape {
class AnimMgr;
class Model;
}  // namespace SysShape

namespace Game {

class CollPartFactory;
class EnemyBase;
class Generator;
struct CreatureKillArg;
struct EnemyParmsBase;

// The pellets an enemy drops at death.
struct EnemyPelletInfo {
  std::uint8_t mColour = 3;
  std::uint8_t mSize = 1;
  std::uint8_t mMin = 1;
  std::uint8_t mMax = 8;
  // Stored and handed on; no operation reads it.
  float mProbability = 0.0f;
  void read(Stream& stream);
  void write(Stream& stream);
};

// The per-type settings object of an enemy generator.
class EnemyGeneratorBase : public CNode, public QKRHeapObject {
 public:
  explicit EnemyGeneratorBase(const char* name) : CNode(name) {}
  virtual void write(Stream& /*stream*/) {}
  virtual void read(Stream& /*stream*/) {}
  virtual std::uint32_t getVersion() { return makeFourCharId("????"); }
  virtual void draw(Graphics& /*graphics*/, Generator* /*generator*/) {}
  // What the enemy's setInitialSetting receives at birth.
  virtual void* getInitialSetting() { return nullptr; }

  FourCharId mVersion{makeFourCharId("????")};

 protected:
  // A family's float setting in the file: after the indentation, the value
  // and its comment line ("\t\t# <label> \r\n").
  static void writeSetting(Stream& stream, float value, const char* label);
  // The next float into value; a value that is not finite is refused (a
  // report line names the setting) and value keeps what it held.
  void readSetting(Stream& stream, float& value, const char* label);
};

struct EnemyBirthArg {
  Vector3f mPosition{0.0f, 0.0f, 0.0f};
  float mFaceDir = 0.0f;
  std::uint8_t mBirthType = 0;
  EnemyGeneratorBase* mGeneratorSettings = nullptr;
  std::uint16_t mTreasureCode = 0;
  EnemyPelletInfo mPelletInfo;
  // -1: the manager's own type.
  std::int32_t mTypeID = -1;
  float mLifetime = 0.0f;
  std::uint8_t mRecordStats = 1;
};


// Its CNode part (named after the manager) is the container of its
// objects in use.
class EnemyMgrBase : public GenericObjectMgr, public Container<EnemyBase>, public QKRHeapObject {
 public:
  EnemyMgrBase(int objects, std::uint8_t modelType);
  ~EnemyMgrBase() override = default;

  // Per-frame passes over the objects in use (movie filter: only movie
  // actors animate, enter, simulate and draw; view passes never filter).
  void doAnimation() override;
  void doEntry() override;
  void doSetView(int viewportNo) override;
  void doViewCalc() override;
  void doSimulation(float frameTime) override;
  void doDirectDraw(Graphics& graphics) override;

  // The container face: the objects in use in index order.
  void* getNext(void* position) override;
  void* getStart() override;
  void* getEnd() override { return indexPosition(mMaxObjects); }
  EnemyBase* get(void* position) override;

  virtual void alloc();
  virtual EnemyBase* birth(EnemyBirthArg& arg);
  virtual Q3DModelData* getModelData() { return mModelData; }
  virtual EnemyGeneratorBase* getGenerator() { return mGenerator; }
  virtual void killAll(CreatureKillArg* arg);
  virtual void setupAnimSounds();
  virtual void setDebugParm(std::uint32_t bits);
  virtual void resetDebugParm(std::uint32_t bits);
  virtual int getMaxObjects() { return mMaxObjects; }
  virtual void suspendEnemyEffects();
  virtual void resumeEnemyEffects();
  virtual EnemyBase* getEnemy(int index) { return doGetEnemy(index); }
  virtual bool isAlwaysMovieActor() { return false; }
  virtual void doAlloc(int count) = 0;
  virtual EnemyBase* doGetEnemy(int index) = 0;
  virtual void createParms() {}
  virtual int getEnemyTypeID() { return -1; }
  // One model per object: flags 0x20000 and the manager's model type,
  // then `finishModel`.
  virtual SysShape::Model* createModel();
  virtual void loadParms();
  virtual void loadResources();
  virtual void initObjects();
  virtual void initStoneSetting();
  virtual void loadModelData();
  virtual void loadModelData(QKRArchive* archive);
  virtual void loadAnimData();
  virtual void loadTexData() {}
  virtual Q3DModelData* loadBmd(void* resource, std::uint32_t size);
  virtual Q3DModelData* loadBdl(void* resource, std::uint32_t size);
  // A family that draws its objects itself (the nests) does it here,
  // once per viewport.
  virtual void doSimpleDraw(Viewport* /*viewport*/) {}
  virtual void createGenerator();

  // The steps every family's model shares once made: its base matrix
  // the identity, calculated, its material display lists made and locked.
  static void finishModel(SysShape::Model* model);
  // Stores the family's block and runs the loading chain.
  void init(EnemyParmsBase* parms);
  // The end of an enemy's death: frees its object.
  void kill(EnemyBase* enemy);
  bool hasUsableType() { return getEnemyTypeID() != -1; }
  // Whether the general manager's movie filter passes the object.
  bool passesMovieFilter(EnemyBase* enemy);

  Q3DModelData* mModelData = nullptr;
  SysShape::AnimMgr* mAnimMgr = nullptr;
  std::uint8_t mModelType;
  CollPartFactory* mCollFactory = nullptr;
  int mMaxObjects;
  int mNumObjects = 0;
  EnemyParmsBase* mParms = nullptr;
  EnemyGeneratorBase* mGenerator = nullptr;
  EnemyStone::StoneInfo mStoneInfo;

 protected:
  // A family whose kinds share their files takes over the model data (or
  // the animations) of the first of the kinds' managers that holds some;
  // false when none does.
  bool borrowModelData(std::span<const int> kinds);
  bool borrowAnimData(std::span<const int> kinds);
  // A model of flags 0x80000 whose named materials record their textures
  // per object (private display lists of `diffFlags`), then finished as
  // every model (`finishModel`); null without model data.
  SysShape::Model* createDiffModel(std::initializer_list<const char*> materials, std::uint32_t diffFlags);
  // Container positions are indices.
  static void* indexPosition(int index) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(index)); }
  static int positionIndex(void* position) { return static_cast<int>(reinterpret_cast<std::intptr_t>(position)); }
  // The folder of a type-table column (the kind's name when empty).
  const char* folder(const char* column);
};

// Objects that keep living through cut-scenes (the plant families).
class EnemyMgrBaseAlwaysMovieActor : public EnemyMgrBase {
 public:
  using EnemyMgrBase::EnemyMgrBase;
  void doAnimation() override;
  void doEntry() override;
  void doSimulation(float frameTime) override;
  void doDirectDraw(Graphics& graphics) override;
  bool isAlwaysMovieActor() override { return true; }
};

// The enemy parameter archive the general manager publishes while it
// allocates (null otherwise).
extern QKRArchive* enemyParmArchive;

}  // namespace Game
