// The Queen's arena and the balloon's garden (see QueenScene.h).
#include "plugProjectEskelinU/determinism/QueenScene.h"
#include "plugProjectEskelinU/determinism/SceneCaveSection.h"
#include "plugProjectGorvathU/determinism/FloorWorld.h"
#include "plugProjectGorvathU/determinism/SceneFamilies.h"
#include "plugProjectGorvathU/determinism/SceneFamilyMgr.h"
#include "plugProjectGorvathU/determinism/SceneEnemies.h"
#include "plugProjectGorvathU/determinism/SceneWorld.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Game/Baby.h"
#include "Game/Bomb.h"
#include "Game/CellPyramid.h"
#include "Game/CollPart.h"
#include "Game/CreatureStick.h"
#include "Game/EnemyMgr.h"
#include "Game/GameSystem.h"
#include "Game/Hanachirashi.h"
#include "Game/Interaction.h"
#include "Game/ItemHoney.h"
#include "Game/Navi.h"
#include "Game/Otakara.h"
#include "Game/Pellet.h"
#include "Game/Queen.h"
#include "Game/Rock.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "Game/TuffState.h"
#include "qstl/os/rng.h"
#include "support/scene_run.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/System.h"

namespace queen_scene {

namespace {

using floor_world::countInUse;
using floor_world::enemyAt;
using floor_world::forEachEnemy;
using floor_world::inUse;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kTuffs = 16;

int gPanics = 0;
void countPanic(const char*, int, const char*) { ++gPanics; }

using floor_world::Hash;
using floor_world::Motions;

const Vector3f kQueenAt(0.0f, 0.0f, 0.0f);
const Vector3f kBalloonAt(600.0f, 0.0f, 600.0f);
// The runners south-west of the arena: the element kinds in a row, each
// facing a pellet 40 ahead, the bomb runner north of them.
const int kRunnerTypes[] = {Game::FireOtakara::kType, Game::WaterOtakara::kType, Game::GasOtakara::kType,
                            Game::ElecOtakara::kType, Game::BombOtakara::kType};
const Vector3f kRunnersAt[] = {{-700.0f, 0.0f, -650.0f},
                               {-550.0f, 0.0f, -650.0f},
                               {-400.0f, 0.0f, -650.0f},
                               {-250.0f, 0.0f, -650.0f},
                               {-700.0f, 0.0f, -250.0f}};

// The Queen at the arena's middle, the Hanachirashi in the garden
// north-east of it, the runners south-west of it.
const char* kGenerators =
    "{v0.1} 0 0 0 180.0 7\r\n"
    "{v0.3} 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
    "0.0 0.0 0.0 0.0 0.0 0.0 {teki} {0005} 30 0 1 0.0 1 0.0 0.0 0 3 1 1 1 0.0 {????} {_eof}\r\n"
    "{v0.3} 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
    "600.0 0.0 600.0 0.0 0.0 0.0 {teki} {0005} 55 0 1 0.0 1 0.0 0.0 0 3 1 1 1 0.0 {????} {_eof}\r\n"
    "{v0.3} 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
    "-700.0 0.0 -650.0 0.0 0.0 0.0 {teki} {0005} 59 0 1 0.0 1 0.0 0.0 0 3 1 1 1 0.0 {????} {_eof}\r\n"
    "{v0.3} 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
    "-550.0 0.0 -650.0 0.0 0.0 0.0 {teki} {0005} 60 0 1 0.0 1 0.0 0.0 0 3 1 1 1 0.0 {????} {_eof}\r\n"
    "{v0.3} 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
    "-400.0 0.0 -650.0 0.0 0.0 0.0 {teki} {0005} 61 0 1 0.0 1 0.0 0.0 0 3 1 1 1 0.0 {????} {_eof}\r\n"
    "{v0.3} 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
    "-250.0 0.0 -650.0 0.0 0.0 0.0 {teki} {0005} 62 0 1 0.0 1 0.0 0.0 0 3 1 1 1 0.0 {????} {_eof}\r\n"
    "{v0.3} 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
    "-700.0 0.0 -250.0 0.0 0.0 0.0 {teki} {0005} 93 0 1 0.0 1 0.0 0.0 0 3 1 1 1 0.0 {????} {_eof}\r\n";

using Family = floor_world::SceneFamily;

Family* gFamilies[100] = {};

template <class Base>
using SceneMgr = floor_world::SceneFamilyMgr<Base>;

template <class Base, int Type>
Game::EnemyMgrBase* make(int objects, std::uint8_t modelType) {
  return new SceneMgr<Base>(objects, modelType, gFamilies[Type]);
}

using floor_world::stateName;

struct Watched {
  const char* name;
  std::string last;
};

}  // namespace

Result run(int ticks) {
  Result result;
  gPanics = 0;
  Sys::PanicHook previous = Sys::setPanicHook(&countPanic);
  qstl::rng::srand(3030);
  System* savedSys = sys;
  sys = nullptr;

  // The Queen: its loops end where a state finishes them; asleep it wakes
  // at key 2 after its loop; a roll starts at key 0 and judges the edge and
  // home at key 2 of each turn of its loop; a birth lays at key 2.
  Motions queenMotions(
      "9\ndead d 10 2 -1\nsleep s 0 0 19 1 25 2 -1\nwait w 0 0 19 1 -1\ndamage h 0 0 19 1 -1\nflick f 5 2 -1\n"
      "rolll l 2 0 20 2 29 1 -1\nrollr r 2 0 20 2 29 1 -1\nborn b 10 2 -1\ncarcass c -1\n",
      {20, 30, 20, 20, 15, 30, 30, 20, 10});
  Motions babyMotions("6\ndead d -1\npress p -1\nmove m 0 0 9 1 -1\nattack a 5 2 10 3 -1\nmiss x -1\nborn b 0 0 9 1 -1\n",
                      {20, 20, 10, 20, 10, 10});
  Motions rockMotions("2\nbreak b -1\nroll r 0 0 19 1 -1\n", {10, 20});
  // The runners: the flicks discharge at key 3 and shake off at key 2, the
  // take and the drop act at key 2; the bomb burns its fuse.
  Motions runnerMotions(
      "12\nwait w 0 0 9 1 -1\nmove m 0 0 9 1 -1\nturn t 0 0 9 1 -1\nflick f 8 3 12 2 -1\ntake a 5 2 -1\n"
      "itemwait j 0 0 9 1 -1\nitemmove n 0 0 9 1 -1\nitemturn u 0 0 9 1 -1\nitemflick g 8 3 12 2 -1\n"
      "itemdrop e 5 2 -1\ndead d -1\ncarcass c -1\n",
      {10, 10, 10, 20, 10, 10, 10, 10, 20, 10, 10, 10});
  Motions bombMotions("2\nfuse f 15 2 -1\ncount c -1\n", {60, 10});
  Motions balloonMotions(
      "11\ndeadf d -1\ndeadg g -1\nflyflick f 5 2 -1\ngroundflick k 5 2 -1\nground r 0 0 9 1 -1\nwait w 0 0 9 1 -1\n"
      "land l -1\ntakeoff t 5 2 -1\nfall x 0 0 9 1 -1\nattack a 10 2 -1\nlaugh h -1\n",
      {50, 70, 15, 15, 10, 10, 10, 15, 10, 40, 20});
  // The Queen's rear "body_end" 40 behind it, its head 40 ahead.
  Family queen{{"root", "body_end", "body5", "head", "neck1", "neck3", "neck5", "body3", "body4"},
               nullptr,
               &queenMotions,
               {{0, 0, 0}, {0, 20, -40}, {0, 20, -30}, {0, 30, 40}, {0, 30, 30}, {0, 30, 20}, {0, 30, 10},
                {0, 20, 0}, {0, 20, -10}}};
  Family baby{{"root", "kamu"}, nullptr, &babyMotions, {{0, 0, 0}, {0, 5, 10}}};
  Family rock{{"root"}, nullptr, &rockMotions};
  // The balloon's blowing joint above and ahead of its body.
  Family balloon{{"root", "hana3", "mune", "head"},
                 "mat1",
                 &balloonMotions,
                 {{0, 0, 0}, {0, 20, 10}, {0, 10, 0}, {0, 20, 5}}};
  // The pellet rides "otakara" 10 over the runner, the glow "center".
  Family runner{{"root", "otakara", "center"}, "mat_body", &runnerMotions, {{0, 0, 0}, {0, 10, 0}, {0, 6, 0}}};
  Family bomb{{"root", "core1"}, nullptr, &bombMotions, {{0, 0, 0}, {0, 10, 0}}};
  for (Family*& f : gFamilies) f = nullptr;
  for (int type : kRunnerTypes) gFamilies[type] = &runner;
  gFamilies[Game::Bomb::kType] = &bomb;
  gFamilies[Game::Queen::kType] = &queen;
  gFamilies[Game::Baby::kType] = &baby;
  gFamilies[Game::Rock::kType] = &rock;
  gFamilies[Game::Hanachirashi::kType] = &balloon;

  Game::Stickers::createStorage();
  floor_world::SceneWorld world({{0, "number1"}});
  const float rect[4] = {-1000.0f, -1000.0f, 1000.0f, 1000.0f};
  auto* cells = new Game::CellPyramid();
  cells->create(rect, 100.0f);
  Game::cellMgr = cells;
  auto* honey = new Game::ItemHoney::Mgr();
  honey->alloc(Game::ItemHoney::Mgr::kItemCount);
  Game::ItemHoney::mgr = honey;
  auto* game = new Game::GameSystem(nullptr);
  game->init();
  Game::gameSystem = game;
  game->mMode = Game::kModeStory;
  game->mIsInCave = 1;
  world.play->mCaveSaveData.mCurrentCave.setText("l_02");
  QKRExpHeap* sectionHeap = nullptr;
  scene_cave::Section* section = scene_cave::enter(game, "l_02", sectionHeap);

  std::string tuffList = "80\n";
  for (int i = 0; i < 80; ++i) tuffList += "m" + std::to_string(i) + " m -1\n";
  Motions tuffMotions(tuffList.c_str(), {});
  SysShape::AnimMgr* savedTuffMotions = Game::FakeTuff::sAnimMgr;
  Game::FakeTuff::sAnimMgr = &tuffMotions.mgr;
  // The tufflets wait far off until the scene puts them in play; the
  // captain stands in front of the Queen.
  world.placeCreatures(kTuffs, Vector3f(-900.0f, 0.0f, -900.0f), Vector3f(0.0f, 0.0f, 320.0f));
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
    t->mBounceTriangle = &world.map->mTriangle;
    t->updateCell();
    tuffs.push_back(t);
  }
  world.readGenerators(kGenerators);
  Game::GeneratorMgr* generators = world.generators;
  Game::GeneralEnemyMgr::setCreator(Game::Queen::kType, &make<Game::Queen::Mgr, Game::Queen::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::Baby::kType, &make<Game::Baby::Mgr, Game::Baby::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::Rock::kType, &make<Game::Rock::Mgr, Game::Rock::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::Hanachirashi::kType,
                                    &make<Game::Hanachirashi::Mgr, Game::Hanachirashi::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::FireOtakara::kType, &make<Game::FireOtakara::Mgr, Game::FireOtakara::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::WaterOtakara::kType,
                                    &make<Game::WaterOtakara::Mgr, Game::WaterOtakara::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::GasOtakara::kType, &make<Game::GasOtakara::Mgr, Game::GasOtakara::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::ElecOtakara::kType, &make<Game::ElecOtakara::Mgr, Game::ElecOtakara::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::BombOtakara::kType, &make<Game::BombOtakara::Mgr, Game::BombOtakara::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::Bomb::kType, &make<Game::Bomb::Mgr, Game::Bomb::kType>);
  auto* enemies = new Game::GeneralEnemyMgr();
  Game::generalEnemyMgr = enemies;
  generators->registerUse();
  enemies->allocateEnemys(0, -1);

  if (Game::EnemyMgrBase* m = enemies->getEnemyMgr(Game::Queen::kType)) {
    Game::EnemyParmsBase::Parms& g = m->mParms->mGeneral;
    g.mLife.mValue = 100.0f;
    g.mLifeRecoverRate.mValue = 0.0f;
    g.mSpeed.mValue = 150.0f;           // fp06: the roll
    g.mTerritory.mValue = 250.0f;       // fp09: the arena's edge
    g.mHomeRange.mValue = 60.0f;        // fp10
    g.mSearchDistance.mValue = 120.0f;  // fp14: a Baby's launch
    g.mAttackHitRange.mValue = 120.0f;  // fp22: the press ahead
    g.mAttackHitAngle.mValue = 80.0f;   // fp23: and across
    g.mAttackDamage.mValue = 10.0f;     // fp24
    g.mShakeHitA.mValue = 3;            // ip01: the fourth strike shakes off
    g.mShakeStuck1.mValue = 5;          // ip02: with fewer than five stuck
    auto& q = static_cast<Game::Queen::Parms*>(m->mParms)->mProperParms;
    q.mRollTime.mValue = 3.0f;       // fp01
    q.mBirthInterval.mValue = 2.0f;  // fp02
    q.mBirthMax.mValue = 6;          // ip01
    q.mBirthMin.mValue = 3;          // ip02
  }
  if (Game::EnemyMgrBase* m = enemies->getEnemyMgr(Game::Baby::kType)) {
    Game::EnemyParmsBase::Parms& g = m->mParms->mGeneral;
    g.mLife.mValue = 10.0f;
    g.mSightDistance.mValue = 500.0f;  // fp12
    g.mSightAngle.mValue = 180.0f;     // fp13
    g.mSpeed.mValue = 90.0f;           // fp06
    g.mAttackDamage.mValue = 1.0f;     // fp24
    // A crushed Baby always leaves honey.
    static_cast<Game::Baby::Parms*>(m->mParms)->mProperParms.mHoneyChance.mValue = 1.0f;
  }
  if (Game::EnemyMgrBase* m = enemies->getEnemyMgr(Game::Hanachirashi::kType)) {
    Game::EnemyParmsBase::Parms& g = m->mParms->mGeneral;
    g.mLife.mValue = 80.0f;
    g.mSightDistance.mValue = 300.0f;   // fp12
    g.mSightAngle.mValue = 90.0f;       // fp13
    g.mAttackHitRange.mValue = 200.0f;  // fp22
    g.mAttackHitAngle.mValue = 30.0f;   // fp23
    auto& p = static_cast<Game::Hanachirashi::Parms*>(m->mParms)->mProperParms;
    p.mFallCount.mValue = 4;  // ip01
  }
  // The runners see 200 about them and run at 60; a carried pellet wears
  // out after four strikes and two strikes of a clinging tufflet make a
  // runner discharge.
  for (int type : kRunnerTypes) {
    Game::EnemyMgrBase* m = enemies->getEnemyMgr(type);
    if (m == nullptr) continue;
    Game::EnemyParmsBase::Parms& g = m->mParms->mGeneral;
    g.mSightDistance.mValue = 200.0f;  // fp12
    g.mSightAngle.mValue = 180.0f;     // fp13
    g.mTerritory.mValue = 300.0f;      // fp09
    g.mSpeed.mValue = 60.0f;           // fp06
    g.mShakeHitA.mValue = 1;           // ip01
    g.mShakeStuck1.mValue = 5;         // ip02
    static_cast<Game::OtakaraBase::Parms*>(m->mParms)->mProperParms.mTreasureLife.mValue = 35.0f;
  }
  // The bomb's fuse burns 3 s.
  if (Game::EnemyMgrBase* m = enemies->getEnemyMgr(Game::Bomb::kType)) {
    m->mParms->mGeneral.mLife.mValue = 3.0f;
    m->mParms->mGeneral.mLifeRecoverRate.mValue = 0.0f;
  }
  // A pellet before each element runner.
  for (int i = 0; i < 4; ++i) {
    Game::PelletInitArg arg;
    arg.mListKind = 0;
    arg.mConfigIndex = 0;
    if (Game::Pellet* p = world.pellets->birth(arg)) {
      p->init(&arg);
      p->setPosition(kRunnersAt[i] + Vector3f(0.0f, 0.0f, 40.0f), false);
      p->updateCell();
    }
  }
  generators->generate();

  Game::EnemyBase* theQueen = enemyAt(enemies, Game::Queen::kType);
  Game::EnemyBase* theBalloon = enemyAt(enemies, Game::Hanachirashi::kType);
  Game::EnemyBase* runners[5] = {};
  for (int i = 0; i < 5; ++i) runners[i] = enemyAt(enemies, kRunnerTypes[i]);
  // A second captain, far off until the script brings him to the runners.
  Game::Navi* visitor = world.navis->birth(1);
  visitor->setAlive(true);
  visitor->setPosition(Vector3f(-900.0f, 0.0f, 900.0f), false);
  visitor->updateCell();
  Game::CollPart body;

  Watched watched[] = {{"queen", ""},  {"balloon", ""}, {"babies", ""}, {"rocks", ""},  {"honey", ""},
                       {"garden0", ""}, {"garden1", ""}, {"bitten", ""}, {"fire", ""},   {"water", ""},
                       {"gas", ""},    {"elec", ""},    {"bomber", ""}, {"bomb", ""}};
  auto show = [&](int i, int tick, const std::string& now) {
    if (now == watched[i].last) return;
    char line[128];
    std::snprintf(line, sizeof line, "%s %04d %s", watched[i].name, tick, now.c_str());
    result.trace.push_back(line);
    watched[i].last = now;
  };
  auto enemyNow = [](Game::EnemyBase* e) {
    if (!inUse(e)) return std::string("gone");
    return std::string(stateName(e)) + (e->isCarried() ? " carcass" : "");
  };
  auto runnerNow = [&](Game::EnemyBase* e) {
    if (e == nullptr || !inUse(e)) return std::string("gone");
    auto* o = static_cast<Game::OtakaraBase::Obj*>(e);
    return std::string(stateName(e)) + (o->mCarriedPellet != nullptr ? " carrying" : "");
  };
  // The bomb the bomb runner was born with.
  Game::Bomb::Obj* heldBomb = nullptr;
  if (runners[4] != nullptr && runners[4]->mHeldItem != nullptr && runners[4]->mHeldItem->isTeki()) {
    auto* e = static_cast<Game::EnemyBase*>(runners[4]->mHeldItem);
    if (e->getEnemyTypeID() == Game::Bomb::kType) heldBomb = static_cast<Game::Bomb::Obj*>(e);
  }
  auto bombNow = [&]() {
    if (!inUse(heldBomb)) return std::string("gone");
    return std::string(runners[4]->mHeldItem == heldBomb ? "held" : "loose") + (heldBomb->getCurrStateID() == Game::Bomb::StateID::kBomb ? " lit" : "");
  };
  auto place = [&](Game::Tuff* t, const Vector3f& at) {
    t->setPosition(at, false);
    t->mBounceTriangle = &world.map->mTriangle;
    t->updateCell();
  };
  int strikes = 0;
  int bites = 0;
  bool wasBiting[64] = {};
  auto strike = [&](Game::EnemyBase* e, Game::Tuff* by) {
    Game::InteractAttack hit(by, 10.0f, &body);
    if (e->stimulate(hit)) ++strikes;
  };

  for (int tick = 0; tick < ticks; ++tick) {
    const std::uint32_t before = qstl::rng::get_sim_state();
    Hash h;
    forEachEnemy(enemies, [](Game::EnemyBase* e) {
      e->mFlagsA &= ~Game::EnemyFlagA::kCulling;
      e->mLayoutLod = static_cast<std::uint8_t>(e->mLayoutLod | 0x04);
    });
    // The script: two tufflets cling to the Queen and strike her, a third
    // strikes her after her rolls until she dies; two walk into the
    // balloon's sight, and later five cling to it.
    if (tick == 420) {
      for (int i = 0; i < 2; ++i) {
        place(tuffs[i], theQueen->getPosition() + Vector3f(10.0f * i, 20.0f, 0.0f));
        tuffs[i]->startStick(theQueen, nullptr);
      }
    }
    if (tick >= 440 && tick < 540 && tick % 20 == 0 && inUse(theQueen) && theQueen->isAlive()) strike(theQueen, tuffs[0]);
    if (tick >= 1200 && tick % 15 == 0 && inUse(theQueen) && theQueen->isAlive() &&
        theQueen->getCurrStateID() != Game::Queen::StateID::kRolling) {
      strike(theQueen, tuffs[2]);
    }
    if (tick == 60) {
      place(tuffs[3], kBalloonAt + Vector3f(0.0f, 0.0f, 150.0f));
      place(tuffs[4], kBalloonAt + Vector3f(40.0f, 0.0f, 160.0f));
    }
    if (tick == 900 && inUse(theBalloon)) {
      for (int i = 5; i < 10; ++i) {
        place(tuffs[i], theBalloon->getPosition());
        tuffs[i]->startStick(theBalloon, nullptr);
      }
    }
    // The runners: the visitor comes near the middle two at 300 (they
    // flee), clinging tufflets strike the electric one from 500 until it
    // discharges, tufflets strike the gas one's load off from 560, and
    // the visitor stands before the bomb runner from 900.
    if (tick == 300) {
      visitor->setPosition(Vector3f(-475.0f, 0.0f, -520.0f), false);
      visitor->updateCell();
    }
    Game::EnemyBase* elec = runners[3];
    Game::EnemyBase* gas = runners[2];
    if (tick == 500 && elec != nullptr && inUse(elec)) {
      for (int i = 10; i < 12; ++i) {
        place(tuffs[i], elec->getPosition() + Vector3f(5.0f * static_cast<float>(i - 10), 10.0f, 0.0f));
        tuffs[i]->startStick(elec, nullptr);
      }
    }
    if (tick >= 510 && tick < 600 && tick % 15 == 0 && elec != nullptr && inUse(elec) && elec->isAlive()) {
      strike(elec, tuffs[10]);
    }
    if (tick >= 560 && tick < 680 && tick % 20 == 0 && gas != nullptr && inUse(gas) && gas->isAlive()) {
      strike(gas, tuffs[12]);
    }
    if (tick == 900) {
      visitor->setPosition(Vector3f(-700.0f, 0.0f, -170.0f), false);
      visitor->updateCell();
    }
    enemies->doAnimation();
    enemies->doEntry();
    enemies->doSimulation(kFrame);
    // Nothing flies the tufflets: one blown off its feet lands far behind
    // the balloon.
    for (Game::Tuff* t : {tuffs[3], tuffs[4]}) {
      if (t->getStateID() == Game::TUFF_Blow && t->getPosition().z > 0.0f) {
        place(t, Vector3f(t->getPosition().x, 0.0f, -600.0f));
      }
    }

    show(0, tick, enemyNow(theQueen));
    show(1, tick, enemyNow(theBalloon));
    const int babies = countInUse(enemies, Game::Baby::kType);
    show(2, tick, std::to_string(babies));
    const int rocks = countInUse(enemies, Game::Rock::kType);
    show(3, tick, std::to_string(rocks));
    int drops = 0;
    honey->forEachObject([&](Game::ItemHoney::Item*) { ++drops; });
    show(4, tick, std::to_string(drops));
    show(5, tick, tuffs[3]->mCurrentState != nullptr ? tuffs[3]->mCurrentState->mName : "-");
    show(6, tick, tuffs[4]->mCurrentState != nullptr ? tuffs[4]->mCurrentState->mName : "-");
    // The Babies' bites, counted as each starts.
    Game::EnemyMgrBase* babyMgr = enemies->getEnemyMgr(Game::Baby::kType);
    for (int i = 0; i < babyMgr->getMaxObjects() && i < 64; ++i) {
      Game::EnemyBase* b = babyMgr->getEnemy(i);
      const bool biting = inUse(b) && b->getCurrStateID() == Game::Baby::StateID::kAttack;
      if (biting && !wasBiting[i]) ++bites;
      wasBiting[i] = biting;
    }
    show(7, tick, bites > 0 ? "yes" : "no");
    for (int i = 0; i < 5; ++i) show(8 + i, tick, runnerNow(runners[i]));
    show(13, tick, bombNow());

    forEachEnemy(enemies, [&](Game::EnemyBase* e) {
      h.mix(static_cast<std::int32_t>(e->getEnemyTypeID()));
      h.mix(e->mPosition);
      h.mix(e->mFaceDir);
      h.mix(static_cast<std::int32_t>(e->getCurrStateID()));
      h.mix(e->mLife);
      const int type = e->getEnemyTypeID();
      if ((type >= Game::FireOtakara::kType && type <= Game::ElecOtakara::kType) ||
          type == Game::BombOtakara::kType) {
        h.mix(static_cast<Game::OtakaraBase::Obj*>(e)->mTreasureLife);
      }
    });
    h.mix(static_cast<std::int32_t>(babies));
    h.mix(captain->getPosition());
    h.mix(visitor->getPosition());
    for (Game::Tuff* t : tuffs) {
      h.mix(t->getPosition());
      h.mix(static_cast<std::int32_t>(t->getStateID()));
    }
    h.mix(static_cast<std::int32_t>(drops));
    h.mix(static_cast<std::int32_t>(strikes));
    h.mix(static_cast<std::int32_t>(bites));
    h.mix(floor_world::drawsBetween(before, qstl::rng::get_sim_state()));
    result.digests.push_back(h.value);
  }
  if (auto* q = static_cast<Game::Queen::Obj*>(theQueen)) {
    result.trace.push_back("born " + std::to_string(q->mBabiesBorn) + " rocks " + std::to_string(q->mRocksFallen) +
                           " pressed " + std::to_string(q->mPressed) + " strikes " + std::to_string(strikes) +
                           " bites " + std::to_string(bites));
  }

  // Nothing stays stuck to an enemy the heap lets go of.
  for (Game::Tuff* t : tuffs) {
    if (t->isStickTo()) t->endStick();
  }
  enemies->releaseHeap();
  delete enemies;
  Game::generalEnemyMgr = nullptr;
  Game::ItemHoney::mgr = nullptr;
  delete honey;
  world.end();
  Game::cellMgr = nullptr;
  delete cells;
  scene_cave::leave(game, section, sectionHeap);
  delete game;
  Game::gameSystem = nullptr;
  Game::GeneralEnemyMgr::clearCreators();
  Game::Stickers::destroyStorage();
  for (Family*& f : gFamilies) f = nullptr;
  Game::FakeTuff::sAnimMgr = savedTuffMotions;
  sys = savedSys;
  result.panics = gPanics;
  Sys::setPanicHook(previous);
  return result;
}

std::string print(const Result& result) { return test_support::traceText(result); }

}  // namespace queen_scene
