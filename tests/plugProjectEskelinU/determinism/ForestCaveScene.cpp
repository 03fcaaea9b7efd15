// The forest cave's last families (see ForestCaveScene.h).
#include "plugProjectEskelinU/determinism/ForestCaveScene.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Game/BigFoot.h"
#include "Game/CellPyramid.h"
#include "Game/CollPart.h"
#include "Game/CreatureStick.h"
#include "Game/EnemyMgr.h"
#include "Game/GameSystem.h"
#include "Game/Interaction.h"
#include "Game/LegSystem.h"
#include "Game/Mar.h"
#include "Game/Navi.h"
#include "Game/OniKurage.h"
#include "Game/SeaMgr.h"
#include "Game/SnakeCrow.h"
#include "Game/TamagoMushi.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "Game/TuffState.h"
#include "plugProjectGorvathU/determinism/FloorWorld.h"
#include "plugProjectGorvathU/determinism/SceneEnemies.h"
#include "plugProjectGorvathU/determinism/SceneFamilies.h"
#include "plugProjectGorvathU/determinism/SceneFamilyMgr.h"
#include "plugProjectGorvathU/determinism/SceneWorld.h"
#include "qstl/os/rng.h"
#include "support/scene_run.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/System.h"

namespace forest_cave_scene {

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

const Vector3f kBagAt(-400.0f, 0.0f, 0.0f);
const Vector3f kFootAt(400.0f, 0.0f, 0.0f);
const Vector3f kCrowAt(0.0f, 0.0f, -500.0f);
const Vector3f kMarAt(0.0f, 0.0f, 500.0f);

// The flat floor with a pond (its surface 20 above the floor) in the
// north-east, where the BigFoot walks.
struct PondFloor : public floor_world::FloorMap {
  PondFloor() {
    mPond = new Game::AABBWaterBox();
    mPond->create(Vector3f(300.0f, -50.0f, 100.0f), Vector3f(700.0f, 20.0f, 500.0f));
    mPond->update();
    mSeaMgr->addWaterBox(mPond);
  }
  ~PondFloor() override {
    mSeaMgr->removeWaterBox(mPond);
    delete mPond;
  }
  Game::AABBWaterBox* mPond;
};

// The OniKurage in the west, the BigFoot in the east, the SnakeCrow in
// the south, the Mar in the north.
const char* kGenerators =
    "{v0.1} 0 0 0 180.0 4\r\n"
    "{v0.3} 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
    "-400.0 0.0 0.0 0.0 0.0 0.0 {teki} {0005} 72 0 1 0.0 1 0.0 0.0 0 3 1 1 1 0.0 {????} {_eof}\r\n"
    "{v0.3} 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
    "400.0 0.0 0.0 0.0 0.0 0.0 {teki} {0005} 69 0 1 0.0 1 0.0 0.0 0 3 1 1 1 0.0 {????} {_eof}\r\n"
    "{v0.3} 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
    "0.0 0.0 -500.0 0.0 0.0 0.0 {teki} {0005} 34 0 1 0.0 1 0.0 0.0 0 3 1 1 1 0.0 {????} {_eof}\r\n"
    "{v0.3} 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
    "0.0 0.0 500.0 0.0 0.0 0.0 {teki} {0005} 29 0 1 0.0 1 0.0 0.0 0 3 1 1 1 0.0 {????} {_eof}\r\n";

using Family = floor_world::SceneFamily;

Family* gFamilies[100] = {};

template <class Base>
using SceneMgr = floor_world::SceneFamilyMgr<Base>;

template <class Base, int Type>
Game::EnemyMgrBase* make(int objects, std::uint8_t modelType) {
  return new SceneMgr<Base>(objects, modelType, gFamilies[Type]);
}

const char* stateName(Game::EnemyBase* e) {
  return e != nullptr && e->mCurrentState != nullptr ? e->mCurrentState->mName : "-";
}

struct Watched {
  const char* name;
  std::string last;
};

}  // namespace

Result run(int ticks) {
  Result result;
  gPanics = 0;
  Sys::PanicHook previous = Sys::setPanicHook(&countPanic);
  qstl::rng::srand(6969);
  System* savedSys = sys;
  sys = nullptr;

  Motions bagMotions(
      "10\n"
      "deadair da 5 2 10 3 -1\n"
      "deadground dg 5 2 10 3 -1\n"
      "flyflick ff 5 2 -1\n"
      "groundflick gf 3 2 6 3 -1\n"
      "ground gr 0 0 9 1 -1\n"
      "float fl 0 0 9 1 -1\n"
      "land ld -1\n"
      "takeoff to 4 2 -1\n"
      "fall fa 0 0 9 1 -1\n"
      "suck sk 3 2 5 0 19 1 -1\n",
      {40, 40, 15, 40, 10, 10, 8, 20, 10, 20});
  Motions footMotions("4\ndead bd 3 2 6 3 -1\nland bl 4 2 -1\nwait bw 0 0 9 1 -1\nflick bf 3 2 -1\n",
                      {10, 20, 10, 8});
  std::string crowList =
      "13\ndead sd 2 2 4 3 6 4 8 5 -1\nappear1 sa 3 2 -1\n"
      "appear2 sb 2 2 4 3 6 4 8 5 -1\ndive sv 2 2 4 3 -1\n";
  for (int z = 0; z < 5; ++z)
    crowList += "strike" + std::to_string(z) + " s" + std::to_string(z) + " 2 0 4 2 8 3 12 4 -1\n";
  crowList += "wait sw 0 0 19 1 -1\neat se 5 2 -1\nstruggle sg 0 0 9 1 -1\ncarcass sx -1\n";
  Motions crowMotions(crowList.c_str(), {12, 12, 14, 12, 16, 16, 16, 16, 16, 20, 10, 10, 10});
  Motions marMotions(
      "10\ndeadf md -1\ndeadg mg -1\nflyflick mf 5 2 -1\ngroundflick mk 5 2 -1\n"
      "ground mr 0 0 9 1 -1\nwait mw 0 0 9 1 -1\nland ml -1\ntakeoff mt 5 2 -1\n"
      "fall mx 0 0 9 1 -1\nattack ma 10 2 -1\n",
      {80, 80, 15, 15, 10, 10, 10, 15, 10, 40});
  Motions tamagoMotions("6\ndead d -1\nhide h -1\nwalk w 0 0 19 1 -1\nappear a 5 2 -1\nturn t 0 0 9 1 -1\ncarcass c -1\n",
                        {20, 20, 20, 20, 10, 10});

  Family bag{{"root", "Ltuno2", "Rtuno2", "nyoro", "center", "koshi1", "Proom"},
             nullptr,
             &bagMotions,
             {},
             "2 30.0 root ____ 0.0 0.0 0.0 0 0\n0 20.0 body ____ 0.0 10.0 0.0 0 0\n"
             "0 10.0 suck ____ 0.0 -10.0 0.0 0 0\n"};
  std::vector<std::string> footJoints = {"root", "kosi", "tama1", "tama2"};
  for (const char* leg : {"rhand", "lhand", "rfoot", "lfoot"}) {
    for (int k = 1; k <= 3; ++k) footJoints.push_back(std::string(leg) + std::to_string(k) + "jnt");
  }
  // Each leg's hip by the body, its knee out and up, its foot below.
  std::vector<std::array<float, 3>> footBones = {{0, 0, 0}, {0, 120, 0}, {0, 110, 10}, {0, 110, -10}};
  for (const std::array<float, 2>& side : {std::array<float, 2>{-1, 1}, {1, 1}, {-1, -1}, {1, -1}}) {
    footBones.push_back({30 * side[0], 120, 30 * side[1]});
    footBones.push_back({50 * side[0], 40, 50 * side[1]});
    footBones.push_back({20 * side[0], -90, 20 * side[1]});
  }
  Family foot{footJoints, "ooashi_body", &footMotions, footBones};
  Family crow{{"root", "bodyjnt2", "bodyjnt3", "bodyjnt4", "bodyjnt5", "bodyjnt6", "bodyjnt7", "bodyjnt8", "kutijnt1",
               "kamujnt1", "kamujnt2", "kamujnt3"},
              nullptr,
              &crowMotions};
  Family mar{{"root", "hana3", "mune", "head"}, "mat1", &marMotions};
  Family tamago{{"root", "koshijnt"}, nullptr, &tamagoMotions};
  for (Family*& f : gFamilies) f = nullptr;
  gFamilies[Game::OniKurage::kType] = &bag;
  gFamilies[Game::BigFoot::kType] = &foot;
  gFamilies[Game::SnakeCrow::kType] = &crow;
  gFamilies[Game::Mar::kType] = &mar;
  gFamilies[Game::TamagoMushi::kType] = &tamago;

  Game::Stickers::createStorage();
  floor_world::SceneWorld world({{0, "number1"}}, new PondFloor());
  const float rect[4] = {-1000.0f, -1000.0f, 1000.0f, 1000.0f};
  auto* cells = new Game::CellPyramid();
  cells->create(rect, 100.0f);
  Game::cellMgr = cells;
  auto* game = new Game::GameSystem(nullptr);
  game->init();
  Game::gameSystem = game;
  game->mMode = Game::kModeStory;
  game->mIsInCave = 1;
  game->setFlag(Game::GameSystem::kPlayActive);
  world.play->mCaveSaveData.mCurrentCave.setText("f_02");
  world.play->setDemoFlag(39);

  std::string tuffList = "80\n";
  for (int i = 0; i < 80; ++i) tuffList += "m" + std::to_string(i) + " m -1\n";
  Motions tuffMotions(tuffList.c_str(), {});
  SysShape::AnimMgr* savedTuffMotions = Game::FakeTuff::sAnimMgr;
  Game::FakeTuff::sAnimMgr = &tuffMotions.mgr;
  // The tufflets wait far off until the scene puts them in play; the
  // captain stands under the OniKurage.
  world.placeCreatures(kTuffs, Vector3f(-900.0f, 0.0f, -900.0f), kBagAt + Vector3f(10.0f, 0.0f, 5.0f));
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
  Game::GeneralEnemyMgr::setCreator(Game::OniKurage::kType, &make<Game::OniKurage::Mgr, Game::OniKurage::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::BigFoot::kType, &make<Game::BigFoot::Mgr, Game::BigFoot::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::SnakeCrow::kType, &make<Game::SnakeCrow::Mgr, Game::SnakeCrow::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::Mar::kType, &make<Game::Mar::Mgr, Game::Mar::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::TamagoMushi::kType, &make<Game::TamagoMushi::Mgr, Game::TamagoMushi::kType>);
  auto* enemies = new Game::GeneralEnemyMgr();
  Game::generalEnemyMgr = enemies;
  generators->registerUse();
  enemies->allocateEnemys(0, -1);

  if (Game::EnemyMgrBase* m = enemies->getEnemyMgr(Game::BigFoot::kType)) {
    Game::EnemyParmsBase::Parms& g = m->mParms->mGeneral;
    g.mLife.mValue = 150.0f;
    g.mLifeRecoverRate.mValue = 0.0f;
    g.mPrivateDistance.mValue = 150.0f;  // fp11
    g.mShakeHitA.mValue = 5;             // ip01: the sixth hit shakes off
    g.mShakeStuck1.mValue = 10;          // ip02: with fewer than ten stuck
    g.mShakeOffRate.mValue = 1.0f;       // fp16: every one
  }
  if (Game::EnemyMgrBase* m = enemies->getEnemyMgr(Game::SnakeCrow::kType)) {
    auto& p = static_cast<Game::SnakeCrow::Parms*>(m->mParms)->mProperParms;
    p.mStayTime.mValue = 1.0f;       // fp12
    p.mWaitTime.mValue = 2.0f;       // fp11
    p.mForest2Life.mValue = 150.0f;  // fp31: this floor's life
  }
  if (Game::EnemyMgrBase* m = enemies->getEnemyMgr(Game::Mar::kType)) {
    Game::EnemyParmsBase::Parms& g = m->mParms->mGeneral;
    g.mAttackHitRange.mValue = 250.0f;  // fp22: the blow reaches the floor
    g.mAttackHitAngle.mValue = 25.0f;   // fp23
  }
  generators->generate();

  Game::EnemyBase* theBag = enemyAt(enemies, Game::OniKurage::kType, 0);
  Game::EnemyBase* theFoot = enemyAt(enemies, Game::BigFoot::kType, 0);
  Game::EnemyBase* theCrow = enemyAt(enemies, Game::SnakeCrow::kType, 0);
  Game::EnemyBase* theMar = enemyAt(enemies, Game::Mar::kType, 0);

  Watched watched[] = {{"bag", ""},   {"foot", ""},     {"crow", ""},   {"mar", ""},       {"held", ""},
                       {"tamago", ""}, {"swallowed", ""}, {"blown", ""}, {"footwalk", ""}};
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
  auto place = [&](Game::Tuff* t, const Vector3f& at) {
    t->setPosition(at, false);
    t->mBounceTriangle = &world.map->mTriangle;
    t->updateCell();
  };
  int strikes = 0;
  Game::CollPart loose;
  auto strike = [&](Game::EnemyBase* e, Game::Creature* by, float damage, Game::CollPart* part) {
    Game::InteractAttack hit(by, damage, part);
    if (e->stimulate(hit)) ++strikes;
  };
  auto* bagObj = static_cast<Game::OniKurage::Obj*>(theBag);
  auto* footObj = static_cast<Game::BigFoot::Obj*>(theFoot);

  for (int tick = 0; tick < ticks; ++tick) {
    const std::uint32_t before = qstl::rng::get_sim_state();
    Hash h;
    forEachEnemy(enemies, [](Game::EnemyBase* e) {
      e->mFlagsA &= ~Game::EnemyFlagA::kCulling;
      e->mLayoutLod = static_cast<std::uint8_t>(e->mLayoutLod | 0x04);
    });
    // The script: three tufflets walk up to the BigFoot and later cling to
    // it and strike it; two stand before the SnakeCrow; three stand before
    // the Mar.
    if (tick == 200) {
      for (int i = 0; i < 3; ++i) place(tuffs[i], kFootAt + Vector3f(30.0f * i, 0.0f, -120.0f));
    }
    if (tick == 300) {
      for (int i = 3; i < 6; ++i) place(tuffs[i], kMarAt + Vector3f(30.0f * (i - 4), 0.0f, 160.0f));
    }
    if (tick == 400) {
      for (int i = 6; i < 8; ++i) place(tuffs[i], kCrowAt + Vector3f(30.0f * (i - 6) - 15.0f, 0.0f, 100.0f));
    }
    if (tick == 450 && inUse(theCrow)) {
      // Off to its side: it turns to them.
      place(tuffs[6], theCrow->getPosition() + Vector3f(100.0f, 0.0f, 0.0f));
      place(tuffs[7], theCrow->getPosition() + Vector3f(95.0f, 0.0f, 10.0f));
    }
    if (tick == 700 && inUse(theFoot)) {
      for (int i = 8; i < 12; ++i) {
        place(tuffs[i], theFoot->getPosition());
        tuffs[i]->startStick(theFoot, nullptr);
      }
    }
    if (tick >= 760 && tick % 20 == 0 && inUse(theFoot) && theFoot->isAlive()) {
      if (!tuffs[12]->isStickTo() && tick % 200 == 0) {
        place(tuffs[12], theFoot->getPosition());
        tuffs[12]->startStick(theFoot, nullptr);
      }
      for (int i = 8; i < 13; ++i) {
        if (tuffs[i]->isStickTo()) strike(theFoot, tuffs[i], 2.0f, &loose);
      }
    }
    enemies->doAnimation();
    enemies->doEntry();
    enemies->doSimulation(kFrame);
    // The captain's own flight stands in: once blown away he is free.
    if (captain->isStickTo() && inUse(theBag)) {
      for (int i = 0; i < Game::OniKurage::Obj::kSlots; ++i) {
        Game::MouthCollPart* slot = bagObj->mMouthSlots.getSlot(i);
        if (slot != nullptr && slot->mStuckCreature == captain && slot->mOffset.y <= -50.0f) {
          captain->endStick();
          captain->setPosition(theBag->getPosition() + Vector3f(60.0f, 0.0f, 0.0f), false);
          captain->updateCell();
        }
      }
    }

    show(0, tick, enemyNow(theBag));
    show(1, tick, enemyNow(theFoot));
    show(2, tick, enemyNow(theCrow));
    show(3, tick, enemyNow(theMar));
    show(4, tick, inUse(theBag) && bagObj->hasNavi() ? "captain" : "-");
    const int tamagos = countInUse(enemies, Game::TamagoMushi::kType);
    show(5, tick, std::to_string(tamagos));
    int swallowed = 0;
    for (int i = 6; i < 8; ++i)
      swallowed += tuffs[i]->getStateID() == Game::TUFF_Swallowed || !tuffs[i]->isAlive() ? 1 : 0;
    show(6, tick, std::to_string(swallowed));
    int blown = 0;
    for (int i = 3; i < 6; ++i) blown += tuffs[i]->getStateID() == Game::TUFF_Blow ? 1 : 0;
    show(7, tick, std::to_string(blown));
    show(8, tick, inUse(theFoot) && footObj->mIsAfterFlick ? "ahead" : "-");

    forEachEnemy(enemies, [&](Game::EnemyBase* e) {
      h.mix(static_cast<std::int32_t>(e->getEnemyTypeID()));
      h.mix(e->mPosition);
      h.mix(e->mFaceDir);
      h.mix(static_cast<std::int32_t>(e->getCurrStateID()));
      h.mix(e->mLife);
      h.mix(static_cast<std::int32_t>(e->mStuckCount));
    });
    if (inUse(theBag)) {
      for (int i = 0; i < Game::OniKurage::Obj::kSlots; ++i) {
        h.mix(static_cast<std::int32_t>(bagObj->mHeldNavi[i] != nullptr ? 1 : 0));
        if (Game::MouthCollPart* slot = bagObj->mMouthSlots.getSlot(i)) h.mix(slot->mOffset);
      }
    }
    if (inUse(theFoot)) {
      if (Game::LegSystem* legs = footObj->mLegSystem) {
        for (int leg = 0; leg < Game::LegSystem::kLegs; ++leg) h.mix(legs->getFootPosition(leg));
      }
    }
    h.mix(captain->getPosition());
    for (Game::Tuff* t : tuffs) {
      h.mix(t->getPosition());
      h.mix(static_cast<std::int32_t>(t->getStateID()));
    }
    h.mix(static_cast<std::int32_t>(tamagos));
    h.mix(static_cast<std::int32_t>(strikes));
    h.mix(floor_world::drawsBetween(before, qstl::rng::get_sim_state()));
    result.digests.push_back(h.value);
  }
  result.trace.push_back("strikes " + std::to_string(strikes));

  // Nothing stays stuck to an enemy the heap lets go of.
  for (Game::Tuff* t : tuffs) {
    if (t->isStickTo()) t->endStick();
  }
  if (captain->isStickTo()) captain->endStick();
  enemies->releaseHeap();
  delete enemies;
  Game::generalEnemyMgr = nullptr;
  world.end();
  Game::cellMgr = nullptr;
  delete cells;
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

}  // namespace forest_cave_scene
