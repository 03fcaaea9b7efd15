// File: Game/PlantsMgr.h
//
// The seventeen plant kinds and their managers: each kind is
// `Game::<Kind>::Obj` on `Game::Plants::Obj`, with `Game::<Kind>::Mgr`, a
// manager whose plants go on living through cut-scenes. The kinds differ
// only in their type id, manager name, level-of-detail shape (the
// bounding sphere, or a cylinder over the plant, set back 50 behind the
// foxtail), the draw buffer of the fluff, diodes and foxtail, the rustle
// of the mushroom and the diodes, the fluff's particles, and the diodes'
// model loading. Game thread only.
#pragma once

#include <cstdint>

#include "Game/EnemyMgrBase.h"
#include "Game/Plants.h"

class Q3DModelData;

namespace Game::Plants {

constexpr std::uint32_t kBmdFlags = 0x20240010u;
constexpr std::uint32_t kDiodeBmdFlags = 0x20240030u;
// The diodes' model checks name this file.
constexpr const char* kMgrFile = "include/Game/plantsMgr";

struct KindInfo {
  int type;
  const char* mgrName;
  // The level of detail is a cylinder over the plant (else the sphere).
  bool cylinder;
  // How far behind its facing the cylinder stands.
  float setBack;
  // Drawn into draw buffer 7.
  bool buffer7;
  int touchSound;
  // Fluff particles at every sway.
  bool fluff;
  // The diode model: shapes load texture matrices in mode 2; the lines of
  // the missing-model and empty-shape checks (0: not a diode).
  int noModelLine;
  int emptyShapeLine;
};

inline constexpr KindInfo kKinds[] = {
    {46, "タンポポマネージャ", false, 0.0f, false, kTouchSound, false, 0, 0},
    {47, "クローバーマネージャ", false, 0.0f, false, kTouchSound, false, 0, 0},
    {48, "ヒカリキノコマネージャ", true, 0.0f, false, 0x81A, false, 0, 0},
    {49, "おおいぬふぐり（小）マネージャ", false, 0.0f, false, kTouchSound, false, 0, 0},
    {50, "おおいぬふぐり（大）マネージャ", false, 0.0f, false, kTouchSound, false, 0, 0},
    {51, "若芽（小）マネージャ", true, 0.0f, false, kTouchSound, false, 0, 0},
    {52, "若芽（大）マネージャ", true, 0.0f, false, kTouchSound, false, 0, 0},
    {80, "つくしマネージャ", true, 0.0f, false, kTouchSound, false, 0, 0},
    {81, "綿毛マネージャ", false, 0.0f, true, kTouchSound, true, 0, 0},
    {85, "赤ダイオードマネージャ", true, 0.0f, true, 0x819, false, 519, 523},
    {86, "青ダイオードマネージャ", true, 0.0f, true, 0x819, false, 578, 582},
    {87, "マーガレットマネージャ", false, 0.0f, false, kTouchSound, false, 0, 0},
    {88, "ねこじゃらしマネージャ", true, 50.0f, true, kTouchSound, false, 0, 0},
    {89, "千代紙マネージャ", true, 0.0f, false, kTouchSound, false, 0, 0},
    {90, "ぜんまいマネージャ", true, 0.0f, false, kTouchSound, false, 0, 0},
    {91, "枯れおおいぬふぐり（小）マネージャ", false, 0.0f, false, kTouchSound, false, 0, 0},
    {92, "枯れおおいぬふぐり（大）マネージャ", false, 0.0f, false, kTouchSound, false, 0, 0},
};

constexpr const KindInfo& kindInfo(int type) {
  for (const KindInfo& k : kKinds) {
    if (k.type == type) return k;
  }
  return kKinds[0];
}

// The manager's plain block (no family block), handed to its init.
void createPlainParms(EnemyMgrBase* mgr);
Q3DModelData* loadPlantModel(void* resource, std::uint32_t size, std::uint32_t flags);
// Every shape of the diode's model loads its texture matrices in mode 2
// (bits 12 to 15 of the shape flags); a missing model or an empty shape
// entry stops with "T2Assert" at the kind's lines.
void setDiodeShapes(Q3DModelData* data, int noModelLine, int emptyShapeLine);

// One plant kind.
template <int Type>
class Kind : public Obj {
 public:
  static constexpr const KindInfo& kInfo = kindInfo(Type);
  static_assert(kInfo.type == Type, "a plant kind of the table");

  int getEnemyTypeID() override { return Type; }
  void doEntry() override {
    if constexpr (kInfo.buffer7) {
      entryInBuffer7();
    } else {
      Obj::doEntry();
    }
  }
  void initFromParms() override {
    Obj::initFromParms();
    if constexpr (kInfo.cylinder) mLodParms.mUseCylinder = 1;
  }
  void getLODCylinder(Sys::Cylinder& cylinder) override {
    if constexpr (kInfo.cylinder) lodCylinder(cylinder, kInfo.setBack);
  }
  void onSwayStart() override {
    Obj::onSwayStart();
    if constexpr (kInfo.fluff) blowFluff();
  }
  void playTouchSound(Creature* creature) override { Obj::playTouchSound(creature, kInfo.touchSound); }
};

// The manager of one kind.
template <int Type>
class KindMgr : public EnemyMgrBaseAlwaysMovieActor {
 public:
  using Object = Kind<Type>;

  KindMgr(int objects, std::uint8_t modelType) : EnemyMgrBaseAlwaysMovieActor(objects, modelType) {
    setName(Object::kInfo.mgrName);
  }
  void doAlloc(int count) override { mObjects = new Object[count]; }
  EnemyBase* doGetEnemy(int index) override { return &mObjects[index]; }
  void createParms() override { createPlainParms(this); }
  int getEnemyTypeID() override { return Type; }
  Q3DModelData* loadBmd(void* resource, std::uint32_t size) override {
    return loadPlantModel(resource, size, Object::kInfo.noModelLine != 0 ? kDiodeBmdFlags : kBmdFlags);
  }
  using EnemyMgrBase::loadModelData;
  void loadModelData() override {
    EnemyMgrBase::loadModelData();
    if constexpr (Object::kInfo.noModelLine != 0) {
      setDiodeShapes(mModelData, Object::kInfo.noModelLine, Object::kInfo.emptyShapeLine);
    }
  }

  Object* mObjects = nullptr;
};

}  // namespace Game::Plants

namespace Game {

#define GAME_PLANT_KIND(Name, Type)      \
  namespace Name {                       \
  constexpr int kType = Type;            \
  using Obj = Plants::Kind<Type>;        \
  using Mgr = Plants::KindMgr<Type>;     \
  }

GAME_PLANT_KIND(Tanpopo, 46)
GAME_PLANT_KIND(Clover, 47)
GAME_PLANT_KIND(HikariKinoko, 48)
GAME_PLANT_KIND(Ooinu_s, 49)
GAME_PLANT_KIND(Ooinu_l, 50)
GAME_PLANT_KIND(Wakame_s, 51)
GAME_PLANT_KIND(Wakame_l, 52)
GAME_PLANT_KIND(Tukushi, 80)
GAME_PLANT_KIND(Watage, 81)
GAME_PLANT_KIND(DiodeRed, 85)
GAME_PLANT_KIND(DiodeGreen, 86)
GAME_PLANT_KIND(Margaret, 87)
GAME_PLANT_KIND(Nekojarashi, 88)
GAME_PLANT_KIND(Chiyogami, 89)
GAME_PLANT_KIND(Zenmai, 90)
GAME_PLANT_KIND(KareOoinu_s, 91)
GAME_PLANT_KIND(KareOoinu_l, 92)

#undef GAME_PLANT_KIND

}  // namespace Game
