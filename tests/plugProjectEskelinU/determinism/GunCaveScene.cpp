// The lake cave's families (see GunCaveScene.h).
#include "plugProjectEskelinU/determinism/GunCaveScene.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "Game/Armor.h"
#include "Game/Bomb.h"
#include "Game/BombSarai.h"
#include "Game/CellPyramid.h"
#include "Game/CollPart.h"
#include "Game/CreatureStick.h"
#include "Game/EnemyMgr.h"
#include "Game/Fuefuki.h"
#include "Game/GameSystem.h"
#include "Game/Houdai.h"
#include "Game/Imomushi.h"
#include "Game/Interaction.h"
#include "Game/ItemBridge.h"
#include "Game/ItemPlant.h"
#include "Game/PelletList.h"
#include "Game/KumaKovodizo.h"
#include "Game/KumaVodizo.h"
#include "Game/LeafVodizo.h"
#include "Game/Navi.h"
#include "Game/Route.h"
#include "Game/Tuff.h"
#include "Game/TuffAI.h"
#include "Game/TuffMgr.h"
#include "Game/TuffState.h"
#include "TSM/ObjBase.h"
#include "plugProjectArvellU/ItemModels.h"
#include "plugProjectGorvathU/determinism/FloorWorld.h"
#include "plugProjectGorvathU/determinism/SceneEnemies.h"
#include "plugProjectGorvathU/determinism/SceneFamilies.h"
#include "plugProjectGorvathU/determinism/SceneFamilyMgr.h"
#include "plugProjectGorvathU/determinism/SceneWorld.h"
#include "qstl/os/rng.h"
#include "support/scene_run.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/System.h"
#include "plugProjectEskelinU/determinism/SceneCaveSection.h"

namespace gun_cave_scene {

namespace {

using floor_world::countInUse;
using floor_world::enemyAt;
using floor_world::forEachEnemy;
using floor_world::inUse;

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kStep = 2.0f;
constexpr int kTuffs = 24;
// Room in the tufflet manager for the LeafVodizo's column.
constexpr int kColumnRoom = 10;

int gPanics = 0;
void countPanic(const char*, int, const char*) { ++gPanics; }

using floor_world::Hash;
using floor_world::Motions;

const Vector3f kHoudaiAt(450.0f, 0.0f, -350.0f);
const Vector3f kSaraiAt(-400.0f, 0.0f, -250.0f);
const Vector3f kImomushiAt(700.0f, 0.0f, 120.0f);
// The tick the tufflet keeping the Imomushi hidden walks off.
constexpr int kImomushiFree = 1580;

// A fruit plant's stalk standing upright: its four joints 10, 40, 70 and
// 100 over the ground.
Q3DModelData* uprightStalk() {
  test_support::Q3DModelWriter writer;
  writer.joint_names = {"root", "kuki_jnt1", "kuki_jnt2", "kuki_jnt3", "kuki_jnt4"};
  writer.joints = 5;
  writer.joint_translations = {{0.0f, 0.0f, 0.0f}, {0.0f, 10.0f, 0.0f}, {0.0f, 40.0f, 0.0f}, {0.0f, 70.0f, 0.0f},
                               {0.0f, 100.0f, 0.0f}};
  const std::vector<std::uint8_t> file = writer.build();
  const auto size = static_cast<std::uint32_t>(file.size());
  auto* image = static_cast<std::uint8_t*>(QKRHeap::alloc(size, 32, nullptr));
  std::memcpy(image, file.data(), file.size());
  return Q3DModelLoader::loadModel(image, size, 0);
}

// The cave floor: the flat floor with a ring of five way points round the
// KumaVodizo's home (all open, linked both ways round the ring), a bridge
// of three stages in the south, all built, and two fruit plants.
struct LakeCaveFloor : public floor_world::FloorMap {
  static constexpr int kWayPoints = 5;
  LakeCaveFloor() {
    mRoutes = new Game::EditorRouteMgr();
    const Vector3f ring[kWayPoints] = {{-650.0f, 0.0f, 350.0f},
                                       {-450.0f, 0.0f, 250.0f},
                                       {-250.0f, 0.0f, 400.0f},
                                       {-350.0f, 0.0f, 650.0f},
                                       {-600.0f, 0.0f, 600.0f}};
    for (int i = 0; i < kWayPoints; ++i) {
      auto* wp = new Game::WayPoint();
      wp->mPosition = ring[i];
      wp->mRadius = 10.0f;
      wp->mIndex = static_cast<std::int16_t>(i);
      for (std::int16_t& l : wp->mLinks) l = -1;
      for (std::int16_t& l : wp->mFromLinks) l = -1;
      wp->setOpen(true);
      mRoutes->addWayPoint(wp);
      mWayPoints[i] = wp;
    }
    for (int i = 0; i < kWayPoints; ++i) {
      Game::WayPoint* a = mWayPoints[i];
      Game::WayPoint* b = mWayPoints[(i + 1) % kWayPoints];
      a->mLinks[a->mNumLinks++] = b->mIndex;
      b->mLinks[b->mNumLinks++] = a->mIndex;
    }
    mRouteMgr = mRoutes;
    mBridges = new Game::ItemBridge::Mgr();
    mBridge = new Game::ItemBridge::Item();
    mBridge->mPosition = Vector3f(0.0f, 0.0f, -700.0f);
    mBridge->mStageCount = 3;
    mBridge->mStage = 3;
    // Each stage's building life: a built stage has used it up.
    mBridge->mStageLife = static_cast<float*>(QKRHeap::alloc(sizeof(float) * 3, 4, nullptr));
    for (int i = 0; i < 3; ++i) mBridge->mStageLife[i] = 0.0f;
    // Complete, nothing works on it.
    mBridge->setAlive(false);
    mBridges->add(mBridge);
  }
  ~LakeCaveFloor() override {
    mRouteMgr = nullptr;
    delete mRoutes;
    delete mBridges;
  }
  // Two large fruit plants east and west, their fruit grown; they need the
  // cells and the pellets, so they come after them and go before them.
  void growPlants() {
    mFruitSounds = new TSM::ObjMgr();
    mPlants = new Game::ItemPlant::Mgr();
    mPlants->mModelData = uprightStalk();
    mPlants->mAnimMgr = item_test::stubAnimMgr(13);
    Game::ItemPlant::mgr = mPlants;
    const Vector3f at[kPlants] = {{750.0f, 0.0f, 0.0f}, {-750.0f, 0.0f, 0.0f}};
    for (int i = 0; i < kPlants; ++i) {
      auto* plant = static_cast<Game::ItemPlant::Plant*>(mPlants->birth());
      plant->mFruitType = 0;
      plant->init(nullptr);
      plant->setPosition(at[i], false);
      plant->mStage = Game::ItemPlant::Item::kLarge;
      plant->growFruits();
      mPlant[i] = plant;
    }
  }
  void clearPlants() {
    Game::ItemPlant::mgr = nullptr;
    delete mPlants;
    mPlants = nullptr;
    delete mFruitSounds;
    mFruitSounds = nullptr;
  }
  static constexpr int kPlants = 2;
  Game::EditorRouteMgr* mRoutes;
  Game::WayPoint* mWayPoints[kWayPoints] = {};
  Game::ItemBridge::Mgr* mBridges;
  Game::ItemBridge::Item* mBridge;
  TSM::ObjMgr* mFruitSounds = nullptr;
  Game::ItemPlant::Mgr* mPlants = nullptr;
  Game::ItemPlant::Plant* mPlant[kPlants] = {};
};

// One "teki" generator at (x, 0, z) for one enemy of the type.
#define CAVE_TEKI(x, z, type)                                                                     \
  "{v0.3} 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 " x " 0.0 " z \
  " 0.0 0.0 0.0 {teki} {0005} " type " 0 1 0.0 1 0.0 0.0 0 3 1 1 1 0.0 {????} {_eof}\r\n"

// The Houdai south-east, the BombSarai south-west, the KumaVodizo with its
// two cubs north-west, the LeafVodizo north, the Fuefuki north-east, the
// Imomushi by the east plant and the Armor south, behind the bridge.
const char* const kTeki[] = {
    CAVE_TEKI("450.0", "-350.0", "66"), CAVE_TEKI("-400.0", "-250.0", "58"), CAVE_TEKI("-450.0", "450.0", "35"),
    CAVE_TEKI("-480.0", "450.0", "76"), CAVE_TEKI("-500.0", "470.0", "76"),  CAVE_TEKI("100.0", "650.0", "67"),
    CAVE_TEKI("550.0", "450.0", "41"),  CAVE_TEKI("700.0", "120.0", "65"),
    CAVE_TEKI("0.0", "-850.0", "15"),
};

#undef CAVE_TEKI

// The generator text: its header counts the generators.
std::string generatorText() {
  std::string text = "{v0.1} 0 0 0 180.0 " + std::to_string(std::size(kTeki)) + "\r\n";
  for (const char* teki : kTeki) text += teki;
  return text;
}

using Family = floor_world::SceneFamily;

Family* gFamilies[100] = {};

// The viewports' stand-in: every enemy counts as seen, also when its own
// update has just let it skip updates out of view (the Fuefuki's landing
// does so), so its motion goes on.
template <class Base>
class SceneMgr : public floor_world::SceneFamilyMgr<Base> {
 public:
  using floor_world::SceneFamilyMgr<Base>::SceneFamilyMgr;
  void doAnimation() override {
    for (int i = 0; i < this->getMaxObjects(); ++i) {
      Game::EnemyBase* enemy = this->getEnemy(i);
      if (!inUse(enemy)) continue;
      enemy->update();
      enemy->mFlagsA &= ~Game::EnemyFlagA::kCulling;
      enemy->doAnimation();
    }
  }
};

template <class Base, int Type>
Game::EnemyMgrBase* make(int objects, std::uint8_t modelType) {
  return new SceneMgr<Base>(objects, modelType, gFamilies[Type]);
}

using floor_world::stateName;

using floor_world::flat;

struct Watched {
  const char* name;
  std::string last;
};

}  // namespace

Result run(int ticks) {
  Result result;
  gPanics = 0;
  Sys::PanicHook previous = Sys::setPanicHook(&countPanic);
  qstl::rng::srand(1380);
  System* savedSys = sys;
  sys = nullptr;

  Motions houdaiMotions(
      "5\ndead hd.bck -1\nland hl.bck 2 2 4 3 6 4 8 5 10 6 -1\nwait hw.bck 0 0 9 1 -1\n"
      "flick hf.bck 2 2 4 3 6 4 -1\nshot hs.bck 2 2 4 0 6 3 8 4 11 1 16 5 -1\n",
      {10, 14, 10, 10, 20});
  Motions saraiMotions(
      "14\ndead bd.bck 2 2 3 3 4 4 5 5 6 6 8 7 -1\nfall bf.bck 0 0 2 2 3 3 4 4 5 5 6 6 7 7 8 8 39 1 -1\n"
      "flick bk.bck 5 2 -1\nbombflick bl.bck 5 2 -1\ndamage bg.bck 0 0 2 2 4 3 19 1 -1\nrelease br.bck 5 2 -1\n"
      "move bm.bck 0 0 9 1 -1\nbombmove bn.bck 0 0 9 1 -1\nsupply bs.bck -1\ntakeoff1 bt.bck -1\n"
      "takeoff2 bu.bck -1\ncarcass bc.bck -1\nwait bw.bck 0 0 9 1 -1\nbombwait bx.bck 0 0 9 1 -1\n",
      {12, 40, 10, 10, 20, 10, 10, 10, 10, 60, 40, 10, 10, 10});
  Motions bombMotions("2\nfuse bf.bck 15 2 -1\ncount bc.bck -1\n", {60, 10});
  Motions parentMotions(
      "9\nbite vb.bck 10 2 15 3 -1\ndead vd.bck 10 2 -1\nflick vf.bck 8 2 -1\nwalk vw.bck 0 0 19 1 -1\n"
      "carcass vc.bck -1\nlost vl.bck -1\nturn vt.bck 0 0 11 1 -1\nmiss vm.bck 5 2 -1\nrebirth vr.bck 5 2 8 3 12 4 -1\n",
      {30, 20, 20, 20, 10, 20, 12, 20, 20});
  Motions cubMotions(
      "9\nbite kb.bck 10 2 15 3 -1\ndead kd.bck -1\nflick kf.bck 8 2 -1\nwalk kw.bck 0 0 19 1 -1\n"
      "press kp.bck -1\ncarcass kc.bck -1\nwait ki.bck 0 0 5 2 39 1 -1\nturn kt.bck -1\nmiss ke.bck -1\n",
      {30, 20, 20, 20, 15, 10, 40, 12, 20});
  Motions fuefukiMotions(
      "10\ndead fd.bck -1\nland fl.bck 5 2 10 3 -1\nland2 fm.bck 5 2 10 3 -1\nwalk fw.bck 0 0 19 1 -1\n"
      "turn ft.bck 0 0 9 1 -1\nwait fi.bck -1\nwhistle fh.bck 0 0 19 1 -1\nstruggle fs.bck 0 0 9 1 -1\n"
      "jump fj.bck 3 2 6 3 -1\ncarcass fc.bck -1\n",
      {20, 15, 15, 20, 10, 20, 20, 10, 15, 10});

  std::vector<std::string> houdaiJoints = {"root", "kosi", "tamajnt", "gun", "ef_01_loc", "ef_02_loc", "ef_03_loc"};
  // The body high on its legs, the turret and barrel on its back; each
  // leg's hip by the body, its knee out, its foot on the floor.
  std::vector<std::array<float, 3>> houdaiBones = {{0, 0, 0},    {0, 120, 0},  {0, 150, 0},  {0, 160, 20},
                                                   {0, 150, 30}, {10, 150, 30}, {-10, 150, 30}};
  for (const char* leg : {"rhand", "lhand", "rfoot", "lfoot"}) {
    for (int k = 1; k <= 3; ++k) houdaiJoints.push_back(std::string(leg) + std::to_string(k) + "jnt");
  }
  for (const std::array<float, 2>& side : {std::array<float, 2>{-1, 1}, {1, 1}, {-1, -1}, {1, -1}}) {
    houdaiBones.push_back({30 * side[0], 120, 30 * side[1]});
    houdaiBones.push_back({50 * side[0], 80, 50 * side[1]});
    houdaiBones.push_back({60 * side[0], 0, 60 * side[1]});
  }
  Family houdai{houdaiJoints, nullptr, &houdaiMotions, houdaiBones};
  Family sarai{{"root", "body_joint1", "kuti_joint1", "kamu_jnt1", "balloon1", "balloon2", "balloon3", "balloon4",
                "balloon5"},
               nullptr,
               &saraiMotions};
  Family bomb{{"root", "core1"}, nullptr, &bombMotions};
  Family parent{{"root", "ago", "kamu1", "kamu2", "kamu3", "kamu4", "kamu5", "asiL", "asiR"}, nullptr, &parentMotions};
  Family cub{{"root", "ago", "kamu", "asiL", "asiR"}, nullptr, &cubMotions};
  Family leaf{{"root", "ago", "kamu1", "kamu2", "kamu3", "asiL", "asiR"}, nullptr, &parentMotions};
  Family fuefuki{{"root"}, nullptr, &fuefukiMotions};
  Motions imomushiMotions(
      "9\ndead id.bck -1\nappear ia.bck -1\ndive ih.bck -1\nmove iw.bck 0 0 19 1 -1\nclimb ic.bck 0 0 9 1 -1\n"
      "fallmove im.bck 0 0 9 1 -1\nfalldive if.bck 0 0 9 1 -1\nattack ie.bck 0 0 10 2 19 1 -1\ncarcass ix.bck -1\n",
      {15, 15, 15, 20, 10, 10, 10, 20, 10});
  Family imomushi{{"root", "headjnt", "koshi1jnt", "imomushi"}, nullptr, &imomushiMotions};
  Motions armorMotions(
      "10\ndead yd.bck 5 2 -1\nappear ya.bck 5 2 -1\ndive yv.bck 5 2 -1\nwalk yw.bck 0 0 19 1 -1\n"
      "bridge yb.bck 5 2 -1\nbite yk.bck 0 0 10 2 22 3 29 1 -1\neat ye.bck 5 2 -1\nflick yf.bck 5 2 -1\n"
      "fail yx.bck -1\ncarcass yc.bck -1\n",
      {10, 10, 10, 20, 20, 30, 10, 10, 10, 10});
  Family armor{{"root", "kamujnt", "yoroimushi"}, nullptr, &armorMotions};
  for (Family*& f : gFamilies) f = nullptr;
  gFamilies[Game::Houdai::kType] = &houdai;
  gFamilies[Game::BombSarai::kType] = &sarai;
  gFamilies[Game::Bomb::kType] = &bomb;
  gFamilies[Game::KumaVodizo::kType] = &parent;
  gFamilies[Game::KumaKovodizo::kType] = &cub;
  gFamilies[Game::LeafVodizo::kType] = &leaf;
  gFamilies[Game::Fuefuki::kType] = &fuefuki;
  gFamilies[Game::Imomushi::kType] = &imomushi;
  gFamilies[Game::Armor::kType] = &armor;

  // A story game in play, in the cave "l_02".
  auto* game = new Game::GameSystem(nullptr);
  game->init();
  Game::gameSystem = game;
  game->mMode = Game::kModeStory;
  game->mIsInCave = 1;
  game->setFlag(Game::GameSystem::kPlayActive);
  Game::Stickers::createStorage();
  auto* map = new LakeCaveFloor();
  floor_world::SceneWorld world({{Game::PelletList::kNumber, "number1"}, {Game::PelletList::kFruit, "fruit"}}, map);
  world.play->mCaveSaveData.mCurrentCave.setText("l_02");
  QKRExpHeap* sectionHeap = nullptr;
  scene_cave::Section* section = scene_cave::enter(game, "l_02", sectionHeap);
  // Past the first meetings: mouths may swallow.
  world.play->setDemoFlag(39);
  Game::ItemBridge::mgr = map->mBridges;
  const float rect[4] = {-1000.0f, -1000.0f, 1000.0f, 1000.0f};
  auto* cells = new Game::CellPyramid();
  cells->create(rect, 100.0f);
  Game::cellMgr = cells;
  map->growPlants();

  std::string tuffList = "80\n";
  for (int i = 0; i < 80; ++i) tuffList += "m" + std::to_string(i) + " m -1\n";
  Motions tuffMotions(tuffList.c_str(), {});
  SysShape::AnimMgr* savedTuffMotions = Game::FakeTuff::sAnimMgr;
  Game::FakeTuff::sAnimMgr = &tuffMotions.mgr;
  // The tufflets wait far off along the south edge until the scene puts
  // them in play; the captain stands before the BombSarai.
  world.placeCreatures(kTuffs, Vector3f(-950.0f, 0.0f, -960.0f), kSaraiAt + Vector3f(0.0f, 0.0f, 160.0f),
                       kColumnRoom);
  Game::Navi* captain = world.captain;
  captain->updateCell();
  std::vector<Game::Tuff*> tuffs;
  for (int i = 0; i < kTuffs; ++i) {
    Game::Tuff* t = world.tuffs->getAt(i);
    const Vector3f at = t->getPosition();
    Game::TuffInitArg init;
    t->init(&init);
    t->setPosition(at, false);
    t->setAlive(true);
    t->mColourKind = static_cast<std::uint8_t>(i % 3);
    t->mBounceTriangle = &map->mTriangle;
    t->updateCell();
    tuffs.push_back(t);
  }
  world.readGenerators(generatorText().c_str());
  Game::GeneratorMgr* generators = world.generators;
  Game::GeneralEnemyMgr::setCreator(Game::Houdai::kType, &make<Game::Houdai::Mgr, Game::Houdai::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::BombSarai::kType, &make<Game::BombSarai::Mgr, Game::BombSarai::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::Bomb::kType, &make<Game::Bomb::Mgr, Game::Bomb::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::KumaVodizo::kType, &make<Game::KumaVodizo::Mgr, Game::KumaVodizo::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::KumaKovodizo::kType,
                                    &make<Game::KumaKovodizo::Mgr, Game::KumaKovodizo::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::LeafVodizo::kType, &make<Game::LeafVodizo::Mgr, Game::LeafVodizo::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::Fuefuki::kType, &make<Game::Fuefuki::Mgr, Game::Fuefuki::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::Imomushi::kType, &make<Game::Imomushi::Mgr, Game::Imomushi::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::Armor::kType, &make<Game::Armor::Mgr, Game::Armor::kType>);
  auto* enemies = new Game::GeneralEnemyMgr();
  Game::generalEnemyMgr = enemies;
  generators->registerUse();
  // The BombSarai's bombs, and a second KumaVodizo object for the one
  // that grows back from the carcass.
  enemies->addEnemyNum(Game::Bomb::kType, 2, nullptr);
  enemies->addEnemyNum(Game::KumaVodizo::kType, 1, nullptr);
  enemies->allocateEnemys(0, -1);

  if (Game::EnemyMgrBase* m = enemies->getEnemyMgr(Game::Houdai::kType)) {
    Game::EnemyParmsBase::Parms& g = m->mParms->mGeneral;
    g.mLife.mValue = 200.0f;
    g.mLifeRecoverRate.mValue = 0.0f;
    g.mPrivateDistance.mValue = 250.0f;  // fp11: the captain coming up wakes it
    g.mSearchDistance.mValue = 400.0f;   // fp14: it aims at him
    g.mSearchHeight.mValue = 3.0f;       // fp26: a burst after 3 s without a hurt
    g.mSearchAngle.mValue = 3.0f;        // fp15: a burst lasts 3 s
  }
  // A lit bomb burns two seconds.
  if (Game::EnemyMgrBase* m = enemies->getEnemyMgr(Game::Bomb::kType)) {
    m->mParms->mGeneral.mLife.mValue = 2.0f;
    m->mParms->mGeneral.mLifeRecoverRate.mValue = 0.0f;
  }
  if (Game::EnemyMgrBase* m = enemies->getEnemyMgr(Game::KumaVodizo::kType)) {
    Game::EnemyParmsBase::Parms& g = m->mParms->mGeneral;
    g.mLife.mValue = 60.0f;
    g.mLifeRecoverRate.mValue = 0.0f;
    auto& p = static_cast<Game::KumaVodizo::Parms*>(m->mParms)->mProperParms;
    p.mGaugeDelay.mValue = 2.0f;  // fp11
    p.mReviveTime.mValue = 3.0f;  // fp12
  }
  if (Game::EnemyMgrBase* m = enemies->getEnemyMgr(Game::Fuefuki::kType)) {
    Game::EnemyParmsBase::Parms& g = m->mParms->mGeneral;
    g.mPrivateDistance.mValue = 60.0f;  // fp11: it flees what comes this near
    g.mAttackHitRange.mValue = 150.0f;  // fp22: its whistle's reach
    auto& p = static_cast<Game::Fuefuki::Parms*>(m->mParms)->mProperParms;
    p.mAppearMax.mValue = 20.0f;  // fp01: out for 20 s at most
    p.mAwayTime.mValue = 4.0f;    // fp03
  }
  if (Game::EnemyMgrBase* m = enemies->getEnemyMgr(Game::Imomushi::kType)) {
    Game::EnemyParmsBase::Parms& g = m->mParms->mGeneral;
    g.mTerritory.mValue = 200.0f;        // fp09: only the east plant is in reach
    g.mPrivateDistance.mValue = 80.0f;  // fp11
    static_cast<Game::Imomushi::Parms*>(m->mParms)->mProperParms.mEatTime.mValue = 1.0f;  // fp11: a fruit a second
  }
  // The Armor turns at half the angle a tick, 30 degrees at most, so it
  // does not circle the points it walks to on the bridge.
  if (Game::EnemyMgrBase* m = enemies->getEnemyMgr(Game::Armor::kType)) {
    Game::EnemyParmsBase::Parms& g = m->mParms->mGeneral;
    g.mTurnRate.mValue = 0.5f;
    g.mMaxTurnAngle.mValue = 30.0f;
  }
  generators->generate();

  Game::EnemyBase* theHoudai = enemyAt(enemies, Game::Houdai::kType);
  Game::EnemyBase* theSarai = enemyAt(enemies, Game::BombSarai::kType);
  Game::EnemyBase* theParent = enemyAt(enemies, Game::KumaVodizo::kType, 0);
  Game::EnemyBase* cubs[2] = {enemyAt(enemies, Game::KumaKovodizo::kType, 0),
                              enemyAt(enemies, Game::KumaKovodizo::kType, 1)};
  Game::EnemyBase* theLeaf = enemyAt(enemies, Game::LeafVodizo::kType);
  Game::EnemyBase* theFuefuki = enemyAt(enemies, Game::Fuefuki::kType);
  Game::EnemyBase* theImomushi = enemyAt(enemies, Game::Imomushi::kType);
  Game::EnemyBase* theArmor = enemyAt(enemies, Game::Armor::kType);
  Game::ItemBridge::Item* bridge = map->mBridge;
  Game::ItemPlant::Plant* eastPlant = map->mPlant[0];
  auto* houdaiObj = static_cast<Game::Houdai::Obj*>(theHoudai);
  Game::EnemyBase* firstBomb = enemyAt(enemies, Game::Bomb::kType, 0);

  Watched watched[] = {{"houdai", ""}, {"shells", ""},   {"sarai", ""},    {"bombs", ""},  {"parent", ""},
                       {"cub0", ""},    {"cub1", ""},     {"leaf", ""},   {"column", ""},
                       {"fuefuki", ""}, {"followers", ""}, {"captain", ""}, {"bomb0", ""},
                       {"shaken", ""},  {"imomushi", ""}, {"fruit", ""},     {"armor", ""},
                       {"bridge", ""},  {"reach", ""}};
  auto show = [&](int i, int tick, const std::string& now) {
    if (now == watched[i].last) return;
    char line[160];
    std::snprintf(line, sizeof line, "%s %04d %s", watched[i].name, tick, now.c_str());
    result.trace.push_back(line);
    watched[i].last = now;
  };
  auto enemyNow = [](Game::EnemyBase* e) {
    if (!inUse(e)) return std::string("gone");
    std::string now = stateName(e);
    if (e->mStuckCount > 0) now += " stuck " + std::to_string(e->mStuckCount);
    if (e->isCarried()) now += " carcass";
    return now;
  };
  auto place = [&](Game::Tuff* t, const Vector3f& at) {
    t->setPosition(at, false);
    t->mBounceTriangle = &map->mTriangle;
    t->updateCell();
  };
  auto stick = [&](Game::Tuff* t, Game::EnemyBase* e) {
    place(t, e->getPosition());
    t->startStick(e, nullptr);
  };
  // Four tufflets stand beyond the landed Fuefuki's reach but within its
  // whistle's.
  if (inUse(theFuefuki)) {
    for (int i = 8; i < 12; ++i) place(tuffs[i], theFuefuki->getPosition() + Vector3f(30.0f * (i - 10), 0.0f, -100.0f));
  }
  int strikes = 0;
  bool parentDied = false;
  // The tufflets the Houdai has shaken off.
  int shaken = 0;
  Game::CollPart loose;
  auto strike = [&](Game::EnemyBase* e, Game::Creature* by, float damage) {
    Game::InteractAttack hit(by, damage, &loose);
    if (e->stimulate(hit)) ++strikes;
  };
  // A tufflet by the Imomushi's home keeps it hidden until it walks off;
  // the east plant is shaken once the Imomushi has eaten a fruit on it.
  const Vector3f keeperHome = tuffs[7]->getPosition();
  place(tuffs[7], kImomushiAt + Vector3f(30.0f, 0.0f, 0.0f));
  bool plantShaken = false;
  int stage = 0;
  int stageTicks = 0;
  auto next = [&]() {
    ++stage;
    stageTicks = 0;
  };
  auto walkTo = [&](const Vector3f& goal) {
    const Vector3f at = captain->getPosition();
    const float d = flat(goal, at);
    if (d <= kStep) {
      captain->setPosition(Vector3f(goal.x, at.y, goal.z), false);
      captain->mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
      captain->updateCell();
      return true;
    }
    const Vector3f move((goal.x - at.x) * kStep / d, 0.0f, (goal.z - at.z) * kStep / d);
    captain->setPosition(at + move, false);
    captain->mVelocity = move * 60.0f;
    captain->updateCell();
    return false;
  };

  for (int tick = 0; tick < ticks; ++tick) {
    const std::uint32_t before = qstl::rng::get_sim_state();
    Hash h;
    // The game's frame counter moves on as each frame starts: the trails
    // the leaders keep are stamped with it.
    ++game->mFrameCounter;
    forEachEnemy(enemies, [](Game::EnemyBase* e) {
      e->mFlagsA &= ~Game::EnemyFlagA::kCulling;
      e->mLayoutLod = static_cast<std::uint8_t>(e->mLayoutLod | 0x04);
      e->mLod = 0x14;
    });
    // The captain: he waits before the BombSarai for its bomb, then walks
    // to the Houdai and stands before it.
    ++stageTicks;
    switch (stage) {
      case 0:
        if (stageTicks > 900) next();
        break;
      case 1:
        if (walkTo(kHoudaiAt + Vector3f(-200.0f, 0.0f, 50.0f))) next();
        break;
      default:
        break;
    }
    // Three tufflets (one black) cling to the BombSarai.
    if (tick == 1140 && inUse(theSarai)) {
      tuffs[0]->mColourKind = Game::Tuff::kBlack;
      for (int i = 0; i < 3; ++i) stick(tuffs[i], theSarai);
    }
    if (tick == 1500) {
      for (int i = 0; i < 3; ++i) {
        if (tuffs[i]->isStickTo()) tuffs[i]->endStick();
        place(tuffs[i], Vector3f(-900.0f + 30.0f * i, 0.0f, -960.0f));
      }
    }
    // Two tufflets stand before the patrolling KumaVodizo; later a third
    // strikes it to death.
    if (tick == 600 && inUse(theParent)) {
      const float face = theParent->getFaceDir();
      for (int i = 3; i < 5; ++i) {
        const float d = 60.0f + 20.0f * static_cast<float>(i - 3);
        place(tuffs[i], theParent->getPosition() + Vector3f(sinByTable(face) * d, 0.0f, cosByTable(face) * d));
      }
    }
    if (tick >= 900 && tick % 20 == 0 && !parentDied && inUse(theParent) && theParent->isAlive()) {
      strike(theParent, tuffs[5], 5.0f);
    }
    if (inUse(theParent) && !theParent->isAlive()) parentDied = true;
    // Once the Houdai has fired, tufflets cling to it and strike it.
    if (inUse(theHoudai) && theHoudai->isAlive() && houdaiObj->mGun.mFired > 0 && tick % 20 == 0) {
      for (int i = 12; i < 18; ++i) {
        if (!tuffs[i]->isStickTo() && tick % 240 == 0) stick(tuffs[i], theHoudai);
        if (tuffs[i]->isStickTo()) strike(theHoudai, tuffs[i], 4.0f);
      }
    }
    if (tick == kImomushiFree) place(tuffs[7], keeperHome);
    if (!plantShaken && inUse(theImomushi) && theImomushi->getCurrStateID() == Game::Imomushi::StateID::kAttack &&
        eastPlant->getFruitCount() < 5) {
      Game::InteractAttack hit(tuffs[6], 1.0f, &loose);
      eastPlant->stimulate(hit);
      plantShaken = true;
    }
    bool clinging[6] = {};
    for (int i = 12; i < 18; ++i) clinging[i - 12] = tuffs[i]->isStickTo();
    enemies->doAnimation();
    enemies->doEntry();
    enemies->doSimulation(kFrame);
    if (inUse(theHoudai) && theHoudai->isAlive()) {
      for (int i = 12; i < 18; ++i) shaken += clinging[i - 12] && !tuffs[i]->isStickTo() ? 1 : 0;
    }
    // The tufflets' own update stands in: every one following an enemy
    // runs its brain (keeps the leader's hold, or is let go) and moves at
    // the velocity it asks for.
    for (int i = 0; i < world.tuffs->getCapacity(); ++i) {
      Game::Tuff* t = world.tuffs->getAt(i);
      if (!world.tuffs->isLive(i) || !t->isAlive() || !t->isFollowingEnemy()) continue;
      t->mBrain->exec();
      if (t->isFollowingEnemy() && !t->isStickTo()) {
        t->setPosition(t->getPosition() + t->mTargetVelocity * kFrame, false);
        t->updateCell();
      }
    }

    show(0, tick, enemyNow(theHoudai));
    const int shells = inUse(theHoudai) ? houdaiObj->mGun.shellsInFlight() : 0;
    show(1, tick, std::to_string(shells));
    show(2, tick, enemyNow(theSarai));
    const int bombs = countInUse(enemies, Game::Bomb::kType);
    show(3, tick, std::to_string(bombs));
    show(4, tick, enemyNow(theParent));
    for (int i = 0; i < 2; ++i) show(5 + i, tick, enemyNow(cubs[i]));
    show(7, tick, enemyNow(theLeaf));
    int column = 0;
    int followers = 0;
    // The farthest follower of each leader, from it (-1 with none).
    float columnReach = -1.0f;
    float followersReach = -1.0f;
    for (int i = 0; i < world.tuffs->getCapacity(); ++i) {
      Game::Tuff* t = world.tuffs->getAt(i);
      if (!world.tuffs->isLive(i) || !t->isAlive()) continue;
      if (inUse(theLeaf) && t->isFollowing(theLeaf)) {
        ++column;
        columnReach = std::fmax(columnReach, flat(t->getPosition(), theLeaf->getPosition()));
      }
      if (inUse(theFuefuki) && t->isFollowing(theFuefuki)) {
        ++followers;
        followersReach = std::fmax(followersReach, flat(t->getPosition(), theFuefuki->getPosition()));
      }
    }
    show(8, tick, std::to_string(column));
    show(9, tick, enemyNow(theFuefuki));
    show(10, tick, std::to_string(followers));
    show(11, tick, std::to_string(stage) + " " + std::to_string(captain->getStateID()));
    show(12, tick, enemyNow(firstBomb));
    show(13, tick, std::to_string(shaken));
    show(14, tick, enemyNow(theImomushi) + (inUse(theImomushi) && theImomushi->isStickTo() ? " clinging" : ""));
    const int fruit = eastPlant->getFruitCount();
    show(15, tick, std::to_string(fruit));
    show(16, tick, enemyNow(theArmor));
    show(17, tick, std::to_string(bridge->mStage));
    // In steps of 50, so the trace keeps to the followers' strides.
    auto stride = [](float d) {
      return d < 0.0f ? std::string("-") : std::to_string(static_cast<int>(d / 50.0f) * 50);
    };
    show(18, tick, stride(columnReach) + " " + stride(followersReach));

    forEachEnemy(enemies, [&](Game::EnemyBase* e) {
      h.mix(static_cast<std::int32_t>(e->getEnemyTypeID()));
      h.mix(e->mPosition);
      h.mix(e->mFaceDir);
      h.mix(static_cast<std::int32_t>(e->getCurrStateID()));
      h.mix(e->mLife);
      h.mix(static_cast<std::int32_t>(e->mStuckCount));
    });
    h.mix(static_cast<std::int32_t>(shells));
    h.mix(captain->getPosition());
    for (Game::Tuff* t : tuffs) {
      h.mix(t->getPosition());
      h.mix(static_cast<std::int32_t>(t->getStateID()));
    }
    h.mix(static_cast<std::int32_t>(column));
    h.mix(static_cast<std::int32_t>(followers));
    h.mix(static_cast<std::int32_t>(shaken));
    h.mix(static_cast<std::int32_t>(strikes));
    h.mix(static_cast<std::int32_t>(fruit));
    h.mix(static_cast<std::int32_t>(bridge->mStage));
    h.mix(floor_world::drawsBetween(before, qstl::rng::get_sim_state()));
    result.digests.push_back(h.value);
  }
  result.trace.push_back("strikes " + std::to_string(strikes));

  // Nothing stays stuck to an enemy the heap lets go of.
  for (int i = 0; i < world.tuffs->getCapacity(); ++i) {
    Game::Tuff* t = world.tuffs->getAt(i);
    if (world.tuffs->isLive(i) && t->isStickTo()) t->endStick();
  }
  if (captain->isStickTo()) captain->endStick();
  enemies->releaseHeap();
  delete enemies;
  Game::generalEnemyMgr = nullptr;
  Game::ItemBridge::mgr = nullptr;
  map->clearPlants();
  world.end();
  Game::cellMgr = nullptr;
  delete cells;
  Game::GeneralEnemyMgr::clearCreators();
  Game::Stickers::destroyStorage();
  scene_cave::leave(game, section, sectionHeap);
  Game::gameSystem = nullptr;
  delete game;
  for (Family*& f : gFamilies) f = nullptr;
  Game::FakeTuff::sAnimMgr = savedTuffMotions;
  sys = savedSys;
  result.panics = gPanics;
  Sys::setPanicHook(previous);
  return result;
}

std::string print(const Result& result) { return test_support::traceText(result); }

}  // namespace gun_cave_scene
