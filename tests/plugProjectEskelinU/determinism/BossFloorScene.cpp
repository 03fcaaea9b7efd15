// The boss floor (see BossFloorScene.h).
#include "plugProjectEskelinU/determinism/BossFloorScene.h"

#include <array>
#include <cstring>
#include <initializer_list>
#include <cstdio>
#include <string>
#include <vector>

#include "Game/BigTreasure.h"
#include "Game/CellPyramid.h"
#include "Game/CollPart.h"
#include "Game/CreatureStick.h"
#include "Game/CutSceneRequest.h"
#include "Game/EnemyMgr.h"
#include "Game/GameSystem.h"
#include "Game/Interaction.h"
#include "Game/MoviePlayer.h"
#include "Game/Navi.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "plugProjectGorvathU/determinism/FloorWorld.h"
#include "plugProjectGorvathU/determinism/SceneEnemies.h"
#include "plugProjectGorvathU/determinism/SceneFamilies.h"
#include "plugProjectGorvathU/determinism/SceneWorld.h"
#include "qstl/os/rng.h"
#include "support/scene_run.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/System.h"

namespace boss_floor_scene {

namespace {

using floor_world::enemyAt;
using floor_world::forEachEnemy;
using floor_world::Hash;
using floor_world::inUse;

// The boss's thirty motions (the shared motion list holds sixteen).
struct Motions {
  // Reads the motion list and then pairs its entries with the frame counts in order. A list longer
  // than `frames` gives the rest 10 frames each, and entries past kMotions get no motion here. The
  // infos point into this object's own `motions`, so it must stay in place for as long as the
  // manager is used.
  Motions(const char* list, std::initializer_list<int> frames) {
    std::vector<char> text(list, list + std::strlen(list));
    RamStream stream(text.data(), static_cast<int>(text.size()));
    stream.setTextMode();
    mgr.read(stream);
    int i = 0;
    auto frame = frames.begin();
    for (SysShape::AnimInfo* info = mgr.getFirstInfo(); info != nullptr && i < kMotions;
         info = info->getNextInfo(), ++i) {
      motions[i].mFrameMax = frame != frames.end() ? static_cast<std::int16_t>(*frame++) : 10;
      info->mAnm = &motions[i];
    }
  }
  static constexpr int kMotions = 30;
  SysShape::AnimMgr mgr;
  floor_world::Motion motions[kMotions];
};
namespace BT = Game::BigTreasure;

constexpr float kFrame = 1.0f / 60.0f;
// The blows in run() come from tufflets 0 and 1, so it takes at least two.
constexpr int kTuffs = 6;

// Global because the panic hook is a plain function that carries no context; run() sets it to zero
// at its start.
int gPanics = 0;
void countPanic(const char*, int, const char*) { ++gPanics; }

const char* kGenerators =
    "{v0.1} 0 0 0 180.0 1\r\n"
    "{v0.3} 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
    "0.0 0.0 0.0 0.0 0.0 0.0 {teki} {0005} 73 0 1 0.0 1 0.0 0.0 0 3 1 1 1 0.0 {????} {_eof}\r\n";

// The treasure parts on their holders, the back parts on the body.
constexpr const char* kColl =
    "6 300.0 root ____ 0.0 0.0 0.0 0 0\n0 30.0 elec ____ 0.0 0.0 0.0 2 0\n0 30.0 fire ____ 0.0 0.0 0.0 3 0\n"
    "0 30.0 gasi ____ 0.0 0.0 0.0 4 0\n0 30.0 mizu ____ 0.0 0.0 0.0 5 0\n0 40.0 tam1 _t__ 0.0 0.0 0.0 1 0\n"
    "0 40.0 tam2 _t__ 0.0 0.0 0.0 1 0\n";

// Swaps the boss's disc files for data made in memory. The creator gets just an object count and a
// model type, so the joints, bones and motions reach it through the statics, which run() fills
// before it registers make().
class SceneMgr : public BT::Mgr {
 public:
  SceneMgr(int objects, std::uint8_t modelType) : BT::Mgr(objects, modelType) {}
  using BT::Mgr::loadModelData;
  void loadModelData() override { BT::Mgr::loadModelData(floor_world::mountModelArchive(sJoints, "mat_body", sBones)); }
  void loadAnimData() override { mAnimMgr = &sMotions->mgr; }
  void loadTexData() override {}
  void initObjects() override {
    // The parts are read once and have to be in place before the base sets up its objects. If the
    // text can't be read the factory is deleted and mCollFactory stays null.
    if (mCollFactory == nullptr) {
      std::string text = kColl;
      RamStream stream(text.data(), static_cast<int>(text.size()));
      stream.setTextMode();
      auto* factory = new Game::CollPartFactory();
      if (factory->readText(stream)) {
        mCollFactory = factory;
      } else {
        delete factory;
      }
    }
    BT::Mgr::initObjects();
  }
  static std::vector<std::string> sJoints;
  static std::vector<std::array<float, 3>> sBones;
  static Motions* sMotions;
};
std::vector<std::string> SceneMgr::sJoints;
std::vector<std::array<float, 3>> SceneMgr::sBones;
Motions* SceneMgr::sMotions = nullptr;

Game::EnemyMgrBase* make(int objects, std::uint8_t modelType) { return new SceneMgr(objects, modelType); }

// The count at the head must match the entries: 3 landing and waiting ones, 4 fire directions of 3
// each, 3 other elements of 3 each and the last 6 make 30. Their order is tied to the frame counts
// in run(), which are handed out by position.
std::string motionList() {
  std::string s = "30\nland bl 2 2 3 3 4 4 5 5 6 6 7 7 8 8 9 9 10 10 -1\nlandbare bb -1\nitemwait bi 0 0 19 1 -1\n";
  for (int dir = 0; dir < 4; ++dir) {
    const std::string d = std::to_string(dir);
    s += "firepre f" + d + "p 10 2 12 3 -1\nfire f" + d + "a 17 2 -1\nfireput f" + d + "q -1\n";
  }
  for (const char* e : {"water", "gas", "elec"}) {
    s += std::string(e) + "pre " + e + "p 10 2 -1\n";
    s += std::string(e) + " " + e + "a 17 2 -1\n";
    s += std::string(e) + "put " + e + "q -1\n";
  }
  s += "drop bd -1\nwait bw 1 0 -1\nflick bf 5 2 -1\n";
  s += "dead bx 2 2 3 3 4 4 5 5 6 6 7 7 8 8 9 9 10 10 11 11 12 100 -1\nitemwalk bk 0 0 19 1 -1\nwalk bv 0 0 19 1 -1\n";
  return s;
}

using floor_world::stateName;

// One line of the trace: its name and the text last shown, so that a line is written just when the
// text changes.
struct Watched {
  const char* name;
  std::string last;
};

}  // namespace

// Builds the world, runs it for `ticks` ticks and takes it down again. Each tick first moves the
// captain and deals the blows, then steps the enemies, then notes the trace and mixes the digest.
// The test calls it twice in one process and wants equal digests, so nothing may carry over from
// one call to the next.
Result run(int ticks) {
  Result result;
  gPanics = 0;
  Sys::PanicHook previous = Sys::setPanicHook(&countPanic);
  // A fixed seed, so that each run draws the same random numbers.
  qstl::rng::srand(7373);
  System* savedSys = sys;
  sys = nullptr;

  const std::string list = motionList();
  // Frame counts in the order of motionList(): land 14, landbare 10, itemwait 20, then 20, 20, 10
  // for each attack's three motions, and the last six. The test's trace shows two ticks to a
  // frame: land lasts from 500 to 528, 28 ticks for its 14 frames.
  Motions motions(list.c_str(), {14, 10, 20, 20, 20, 10, 20, 20, 10, 20, 20, 10, 20, 20, 10, 20, 20, 10, 20, 20, 10, 20,
                                 20, 10, 10, 20, 10, 20, 20, 20});
  SceneMgr::sMotions = &motions;
  SceneMgr::sJoints = {"root",          "kosi",         "otakara_elec",     "otakara_fire",     "otakara_gas",
                       "otakara_water", "otakara_tobbo", "otakara_elec_eff", "otakara_fire_eff", "otakara_gas_eff",
                       "otakara_water_eff", "larm1", "larm2", "larm3", "rarm1", "rarm2", "rarm3", "lantenna1",
                       "lantenna2", "rantenna1", "rantenna2"};
  // The body 120 up, the treasures on its back, the nozzles before them,
  // the arms and antennae ahead; each leg's hip by the body, its knee out
  // and up, its foot below.
  SceneMgr::sBones = {{0, 0, 0},     {0, 120, 0},   {-20, 150, 0},  {20, 150, 0},  {0, 150, -20}, {0, 150, 20},
                      {0, 160, 0},   {-20, 160, 20}, {20, 160, 20}, {0, 160, 0},   {0, 160, 30},  {-20, 120, 40},
                      {-25, 100, 60}, {-25, 80, 80}, {20, 120, 40}, {25, 100, 60}, {25, 80, 80},  {-10, 150, 50},
                      {-15, 170, 80}, {10, 150, 50}, {15, 170, 80}};
  for (const char* leg : {"rhand", "lhand", "rfoot", "lfoot"}) {
    for (int k = 1; k <= 3; ++k) SceneMgr::sJoints.push_back(std::string(leg) + std::to_string(k) + "jnt");
  }
  // The sides follow the order of the leg names above (rhand, lhand, rfoot, lfoot), three joints a
  // leg; rhand, at side -1, 1, has its hip at -30, 120, 30.
  for (const std::array<float, 2>& side : {std::array<float, 2>{-1, 1}, {1, 1}, {-1, -1}, {1, -1}}) {
    SceneMgr::sBones.push_back({30 * side[0], 120, 30 * side[1]});
    SceneMgr::sBones.push_back({60 * side[0], 60, 60 * side[1]});
    SceneMgr::sBones.push_back({40 * side[0], -100, 40 * side[1]});
  }

  Game::Stickers::createStorage();
  floor_world::SceneWorld world({{0, "number1"}, {3, "elec"}, {3, "fire"}, {3, "gas"}, {3, "water"}, {3, "tobbo"}});
  // The cells cover 1000 each way from the middle, which takes in the tufflets at -900, -900 and
  // the captain at z 600. They must exist before the first updateCell().
  const float rect[4] = {-1000.0f, -1000.0f, 1000.0f, 1000.0f};
  auto* cells = new Game::CellPyramid();
  cells->create(rect, 100.0f);
  Game::cellMgr = cells;
  auto* game = new Game::GameSystem(nullptr);
  game->init();
  Game::gameSystem = game;
  game->mMode = Game::kModeStory;
  // A movie player for the find cut scene (the disc holds none).
  auto* movies = new Game::MoviePlayer();
  Game::MoviePlayer* savedMovies = Game::moviePlayer;
  Game::moviePlayer = movies;
  // The requests outlive a run, so one left by an earlier run would be counted in the "cutscenes"
  // line, which starts at 0.
  Game::cutSceneRequests().clear();

  std::string tuffList = "80\n";
  for (int i = 0; i < 80; ++i) tuffList += "m" + std::to_string(i) + " m -1\n";
  floor_world::Motions tuffMotions(tuffList.c_str(), {});
  SysShape::AnimMgr* savedTuffMotions = Game::FakeTuff::sAnimMgr;
  Game::FakeTuff::sAnimMgr = &tuffMotions.mgr;
  // The tufflets (blue: the water aims at the captain) wait far off; the
  // captain comes from the north.
  world.placeCreatures(kTuffs, Vector3f(-900.0f, 0.0f, -900.0f), Vector3f(0.0f, 0.0f, 600.0f));
  Game::Navi* captain = world.captain;
  captain->updateCell();
  std::vector<Game::Tuff*> tuffs;
  for (int i = 0; i < kTuffs; ++i) {
    Game::Tuff* t = world.tuffs->getAt(i);
    // The place is read before init() and put back after it, so the tufflet stands where
    // placeCreatures() set it whatever init() does; it enters its cell last, from that final
    // place.
    const Vector3f at = t->getPosition();
    Game::TuffInitArg init;
    t->init(&init);
    t->setPosition(at, false);
    t->setAlive(true);
    t->mColourKind = 0;
    t->mBounceTriangle = &world.map->mTriangle;
    t->updateCell();
    tuffs.push_back(t);
  }
  world.readGenerators(kGenerators);
  Game::GeneratorMgr* generators = world.generators;
  // The creator must be known before the managers are allocated, or this boss would not get the
  // scene's manager.
  Game::GeneralEnemyMgr::setCreator(BT::kType, &make);
  auto* enemies = new Game::GeneralEnemyMgr();
  Game::generalEnemyMgr = enemies;
  generators->registerUse();
  enemies->allocateEnemys(0, -1);
  // The parms belong to the manager, so they are changed after it is allocated and before
  // generate() places the boss. With no healing, the life of 300 is used up by exactly twelve
  // blows of 25.
  if (Game::EnemyMgrBase* m = enemies->getEnemyMgr(BT::kType)) {
    Game::EnemyParmsBase::Parms& g = m->mParms->mGeneral;
    g.mLife.mValue = 300.0f;
    g.mLifeRecoverRate.mValue = 0.0f;
    g.mPrivateDistance.mValue = 200.0f;  // fp11
  }
  generators->generate();
  auto* boss = static_cast<BT::Obj*>(enemyAt(enemies, BT::kType, 0));

  Watched watched[] = {{"boss", ""}, {"treasures", ""}, {"attacks", ""}, {"cutscenes", ""}, {"tobbo", ""}};
  // `i` picks the row of `watched`. The rows start out empty, so an empty text is written only
  // after something else was shown, as when the boss is gone and "treasures" goes blank.
  auto show = [&](int i, int tick, const std::string& now) {
    if (now == watched[i].last) return;
    char line[128];
    std::snprintf(line, sizeof line, "%s %04d %s", watched[i].name, tick, now.c_str());
    result.trace.push_back(line);
    watched[i].last = now;
  };
  int strikes = 0;
  int knocked = 0;
  int lastAttack = -1;
  bool wasAttacking = false;
  Game::CollPart* body = nullptr;
  for (int tick = 0; tick < ticks; ++tick) {
    // Kept so that the end of the tick can mix in how many random numbers it drew; an extra draw
    // changes the digest even if nothing moved.
    const std::uint32_t before = qstl::rng::get_sim_state();
    Hash h;
    // Done each tick ahead of the update, so that the enemies enter it with the culling flag
    // clear.
    forEachEnemy(enemies, [](Game::EnemyBase* e) {
      e->mFlagsA &= ~Game::EnemyFlagA::kCulling;
      e->mLayoutLod = static_cast<std::uint8_t>(e->mLayoutLod | 0x04);
    });
    // `boss` keeps its value after the boss is gone, so inUse() is asked before it is read, here
    // and below.
    const bool alive = inUse(boss) && boss->isAlive();
    // The captain walks in from the north and, once the boss is out,
    // keeps 150 before it.
    if (alive) {
      Vector3f at = captain->getPosition();
      if (boss->getCurrStateID() == BT::StateID::kStay) {
        // From z 600 he takes 2 a tick from tick 60 on, so after tick 259 he is at 200 and after
        // tick 260 at 198, inside the 200 of fp11: the test's trace has the cut scene asked for at
        // 260.
        if (tick >= 60 && at.z > 150.0f) at.z -= 2.0f;
      } else {
        at = boss->getPosition() + Vector3f(0.0f, 0.0f, 150.0f);
      }
      captain->setPosition(at, false);
      captain->updateCell();
    }
    // Each attack's treasure is knocked off by the tufflets as the attack
    // ends: twelve hits of 500 on its part.
    const bool attacking = alive && boss->getCurrStateID() == BT::StateID::kAttack;
    if (attacking) lastAttack = boss->mAttackElement;
    // The attack's end is seen one tick late, as the state changes in the update below: the trace
    // has putitem at 1495 and the treasure lost at 1496. The element was noted during the attack,
    // and a part that is null is passed over.
    if (wasAttacking && !attacking && lastAttack >= 0 && boss->mTreasureParts[lastAttack] != nullptr) {
      Game::CollPart* part = boss->mTreasureParts[lastAttack];
      for (int i = 0; i < 12; ++i) {
        Game::InteractAttack hit(tuffs[0], 500.0f, part);
        if (boss->stimulate(hit)) ++strikes;
      }
      ++knocked;
    }
    wasAttacking = attacking;
    // Bare, it takes the tufflets' blows on its back every half second.
    if (alive && !boss->hasTreasure() && knocked == 4 && tick % 30 == 0) {
      if (body == nullptr && boss->mCollTree != nullptr) body = boss->mCollTree->getCollPart(makeFourCharId("tam1"));
      Game::InteractAttack hit(tuffs[1], 25.0f, body);
      if (boss->stimulate(hit)) ++strikes;
    }
    enemies->doAnimation();
    enemies->doEntry();
    enemies->doSimulation(kFrame);

    show(0, tick, !inUse(boss) ? std::string("gone") : stateName(boss));
    std::string carried;
    if (inUse(boss)) {
      // One digit an element, in the order of the elements' indices: electric, fire, gas, water,
      // the same as the letters of the "attacks" line.
      for (int e = 0; e < BT::kElements; ++e) carried += boss->hasTreasureOf(e) ? "1" : "0";
    }
    show(1, tick, carried);
    std::string attacks;
    if (inUse(boss)) {
      const BT::AttackMgr& a = *boss->mAttackMgr;
      attacks = std::string(a.mElecActive ? "E" : "-") + (a.mFireActive ? "F" : "-") + (a.mGasActive ? "G" : "-") +
                (a.mWaterActive ? "W" : "-");
    }
    show(2, tick, attacks);
    show(3, tick, std::to_string(Game::cutSceneRequests().size()));
    show(4, tick, inUse(boss) && boss->mTreasures[BT::kTobbo] != nullptr ? "held" : "released");

    // The golden digests rest on what is mixed and in what order, so adding, dropping or moving a
    // value here changes them.
    forEachEnemy(enemies, [&](Game::EnemyBase* e) {
      h.mix(static_cast<std::int32_t>(e->getEnemyTypeID()));
      h.mix(e->mPosition);
      h.mix(e->mFaceDir);
      h.mix(static_cast<std::int32_t>(e->getCurrStateID()));
      h.mix(e->mLife);
    });
    if (inUse(boss)) {
      // Read only while the boss is in use; the tick it is gone, its part of the digest falls
      // away.
      for (float life : boss->mTreasureLife) h.mix(life);
      for (int leg = 0; leg < Game::LegSystem::kLegs; ++leg) h.mix(boss->mWalker->getFootPosition(leg));
      BT::AttackMgr& a = *boss->mAttackMgr;
      h.mix(static_cast<std::int32_t>(a.mFireActiveList.getChildCount()));
      h.mix(static_cast<std::int32_t>(a.mGasActiveList.getChildCount()));
      h.mix(static_cast<std::int32_t>(a.mWaterActiveList.getChildCount()));
      h.mix(static_cast<std::int32_t>(a.mElecActiveList.getChildCount()));
      for (int e = 0; e < BT::kElements; ++e) h.mix(static_cast<std::int32_t>(a.mHits[e]));
    }
    h.mix(captain->getPosition());
    for (Game::Tuff* t : tuffs) {
      h.mix(t->getPosition());
      h.mix(static_cast<std::int32_t>(t->getStateID()));
    }
    h.mix(static_cast<std::int32_t>(strikes));
    h.mix(floor_world::drawsBetween(before, qstl::rng::get_sim_state()));
    result.digests.push_back(h.value);
  }
  result.trace.push_back("strikes " + std::to_string(strikes) + " knocked " + std::to_string(knocked));

  // The tufflets let go before the enemies are deleted, as they may still cling to the boss.
  for (Game::Tuff* t : tuffs) {
    if (t->isStickTo()) t->endStick();
  }
  enemies->releaseHeap();
  delete enemies;
  Game::generalEnemyMgr = nullptr;
  world.end();
  Game::cellMgr = nullptr;
  delete cells;
  Game::moviePlayer = savedMovies;
  delete movies;
  delete game;
  Game::gameSystem = nullptr;
  Game::GeneralEnemyMgr::clearCreators();
  Game::Stickers::destroyStorage();
  // It points at the local `motions`, which ends with this call.
  SceneMgr::sMotions = nullptr;
  Game::FakeTuff::sAnimMgr = savedTuffMotions;
  sys = savedSys;
  // Read after the teardown, so that a panic raised there counts too; only then is the earlier
  // hook put back.
  result.panics = gPanics;
  Sys::setPanicHook(previous);
  return result;
}

// The test compares this text whole with what the other processes print.
std::string print(const Result& result) { return test_support::traceText(result); }

}  // namespace boss_floor_scene
