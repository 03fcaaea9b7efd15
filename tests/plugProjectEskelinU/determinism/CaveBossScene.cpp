// The deep cave's floaters and bosses (see CaveBossScene.h).
#include "plugProjectEskelinU/determinism/CaveBossScene.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Game/CellPyramid.h"
#include "Game/CollPart.h"
#include "Game/CreatureStick.h"
#include "Game/Damagumo.h"
#include "Game/EnemyMgr.h"
#include "Game/GameSystem.h"
#include "Game/Interaction.h"
#include "Game/Kurage.h"
#include "Game/LegSystem.h"
#include "Game/Navi.h"
#include "Game/ShijimiChou.h"
#include "Game/SnakeJointMgr.h"
#include "Game/SnakeWhole.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "Game/TuffState.h"
#include "plugProjectGorvathU/determinism/FloorWorld.h"
#include "plugProjectGorvathU/determinism/SceneFamilies.h"
#include "plugProjectGorvathU/determinism/SceneFamilyMgr.h"
#include "plugProjectGorvathU/determinism/SceneEnemies.h"
#include "plugProjectGorvathU/determinism/SceneWorld.h"
#include "qstl/os/rng.h"
#include "support/scene_run.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/System.h"

namespace cave_boss_scene {

namespace {

using floor_world::countInUse;
using floor_world::enemyAt;
using floor_world::forEachEnemy;
using floor_world::inUse;

// Simulated time for one tick, so 60 ticks make one second for the enemies.
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kTuffs = 16;

// The panic hook is a plain function pointer and can't carry state, so it counts here. run()
// zeroes the count at the start and copies it into the result at the end.
int gPanics = 0;
void countPanic(const char*, int, const char*) { ++gPanics; }

using floor_world::Hash;
using floor_world::Motions;

// These repeat the places written in kGenerators. The script puts the tufflets down relative to
// them, so move a creature in both places or the tufflets will miss it.
const Vector3f kJellyAt(-400.0f, 0.0f, 0.0f);
const Vector3f kOtherJellyAt(-400.0f, 0.0f, 500.0f);
const Vector3f kSpiderAt(400.0f, 0.0f, 0.0f);
const Vector3f kSnakeAt(0.0f, 0.0f, -500.0f);

// Two Kurage in the west, the Damagumo in the east, the snake in the south.
const char* kGenerators =
    "{v0.1} 0 0 0 180.0 4\r\n"
    "{v0.3} 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
    "-400.0 0.0 0.0 0.0 0.0 0.0 {teki} {0005} 57 0 1 0.0 1 0.0 0.0 0 3 1 1 1 0.0 {????} {_eof}\r\n"
    "{v0.3} 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
    "-400.0 0.0 500.0 0.0 0.0 0.0 {teki} {0005} 57 0 1 0.0 1 0.0 0.0 0 3 1 1 1 0.0 {????} {_eof}\r\n"
    "{v0.3} 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
    "400.0 0.0 0.0 0.0 0.0 0.0 {teki} {0005} 56 0 1 0.0 1 0.0 0.0 0 3 1 1 1 0.0 {????} {_eof}\r\n"
    "{v0.3} 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
    "0.0 0.0 -500.0 0.0 0.0 0.0 {teki} {0005} 70 0 1 0.0 1 0.0 0.0 0 3 1 1 1 0.0 {????} {_eof}\r\n";

using Family = floor_world::SceneFamily;

// Indexed by enemy type, so a type number must stay below 100. The entries point at locals of
// run(), which fills the table before the managers are made and empties it before returning.
Family* gFamilies[100] = {};

template <class Base>
using SceneMgr = floor_world::SceneFamilyMgr<Base>;

// The type is a template argument because a creator receives just a count and a model type. Each
// instantiation is then its own plain function that knows which family entry to read.
template <class Base, int Type>
Game::EnemyMgrBase* make(int objects, std::uint8_t modelType) {
  return new SceneMgr<Base>(objects, modelType, gFamilies[Type]);
}

using floor_world::stateName;

// One traced quantity. The last text starts empty, so the first tick writes a starting line for
// each of them.
struct Watched {
  const char* name;
  std::string last;
};

}  // namespace

// Builds the world, plays the script for the given ticks and takes everything down again. It puts
// back the globals it replaces, so that a second run in the same process gives the same digests.
// Script steps past the last tick don't happen; with zero ticks the trace is just "strikes 0".
Result run(int ticks) {
  Result result;
  gPanics = 0;
  Sys::PanicHook previous = Sys::setPanicHook(&countPanic);
  // A fixed seed makes every run draw the same numbers; without it the digests couldn't be
  // compared.
  qstl::rng::srand(5757);
  System* savedSys = sys;
  sys = nullptr;

  // The leading number counts the motion lines that follow, and the list after the text has one
  // entry for each motion in the same order. Adding a motion means changing all three.
  Motions jellyMotions(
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
      {20, 20, 15, 12, 10, 10, 8, 20, 10, 20});
  Motions spiderMotions(
      "4\ndead dd 3 2 6 3 -1\nland dl 4 2 6 3 8 4 10 5 12 6 -1\n"
      "wait dw 0 0 9 1 -1\nflick df 3 2 -1\n",
      {10, 20, 10, 8});
  std::string snakeList =
      "14\ndead sd 2 2 4 3 6 4 8 5 -1\nappear1 sa 3 2 6 3 9 4 -1\n"
      "appear2 sb 2 2 4 3 6 4 8 5 10 6 -1\ndive sv 2 2 4 3 6 4 8 5 -1\n";
  // Adds strike0 to strike4. With the four motions before and the five after, that makes the 14
  // announced at the head of the text.
  for (int z = 0; z < 5; ++z)
    snakeList += "strike" + std::to_string(z) + " s" + std::to_string(z) + " 2 0 4 2 8 3 12 4 -1\n";
  snakeList +=
      "wait sw 0 0 19 1 -1\neat se 5 2 -1\nstruggle sg 0 0 9 1 -1\n"
      "crawl sc 0 0 2 2 8 3 9 1 -1\ncarcass sx -1\n";
  Motions snakeMotions(snakeList.c_str(), {12, 12, 14, 12, 16, 16, 16, 16, 16, 20, 10, 10, 10, 10});
  Motions butterflyMotions("3\ncarcass c -1\ndead d -1\nfly f 0 0 19 1 -1\n", {10, 20, 20});

  // The "body" part in the collision text is the one partOf() looks up for the captain's punches;
  // renaming it would leave the punches without a part.
  Family jelly{{"root", "Ltuno2", "Rtuno2", "nyoro", "center", "koshi1"},
               nullptr,
               &jellyMotions,
               {},
               "2 30.0 root ____ 0.0 0.0 0.0 0 0\n0 20.0 body ____ 0.0 10.0 0.0 0 0\n"
               "0 10.0 suck ____ 0.0 -10.0 0.0 0 0\n"};
  // Four body joints and three for each of four legs make 16 names. spiderBones below must have as
  // many entries in the same order.
  std::vector<std::string> spiderJoints = {"root", "kosi", "tama1", "tama2"};
  for (const char* leg : {"rhand", "lhand", "rfoot", "lfoot"}) {
    for (int k = 1; k <= 3; ++k) spiderJoints.push_back(std::string(leg) + std::to_string(k) + "jnt");
  }
  // Each leg's hip by the body, its knee out and up, its foot below.
  std::vector<std::array<float, 3>> spiderBones = {{0, 0, 0}, {0, 120, 0}, {0, 110, 10}, {0, 110, -10}};
  // The signs follow the order of the leg names: rhand takes {-1, 1}, so its joints get (-30, 120,
  // 30), (-50, 40, 50) and (-20, -90, 20).
  for (const std::array<float, 2>& side : {std::array<float, 2>{-1, 1}, {1, 1}, {-1, -1}, {1, -1}}) {
    spiderBones.push_back({30 * side[0], 120, 30 * side[1]});
    spiderBones.push_back({50 * side[0], 40, 50 * side[1]});
    spiderBones.push_back({20 * side[0], -90, 20 * side[1]});
  }
  Family spider{spiderJoints, "dama_body", &spiderMotions, spiderBones};
  Family snake{{"root", "foot_joint1", "leg_joint2", "leg_joint1", "bodyjnt3", "bodyjnt4", "bodyjnt5", "bodyjnt6",
                "bodyjnt7", "bodyjnt8", "kutijnt1", "kamujnt1", "kamujnt2", "kamujnt3"},
               nullptr,
               &snakeMotions};
  Family butterfly{{"root", "body"}, "mat_shijimi_hane_v", &butterflyMotions};
  for (Family*& f : gFamilies) f = nullptr;
  gFamilies[Game::Kurage::kType] = &jelly;
  gFamilies[Game::Damagumo::kType] = &spider;
  gFamilies[Game::SnakeWhole::kType] = &snake;
  gFamilies[Game::ShijimiChou::kType] = &butterfly;

  Game::Stickers::createStorage();
  floor_world::SceneWorld world({{0, "number1"}});
  const float rect[4] = {-1000.0f, -1000.0f, 1000.0f, 1000.0f};
  // The grid covers 1000 units each way from the origin, and the places the script uses lie inside
  // it. The global pointer is set before the first updateCell() below.
  auto* cells = new Game::CellPyramid();
  cells->create(rect, 100.0f);
  Game::cellMgr = cells;
  auto* game = new Game::GameSystem(nullptr);
  game->init();
  Game::gameSystem = game;
  game->mMode = Game::kModeStory;
  game->mIsInCave = 1;
  world.play->mCaveSaveData.mCurrentCave.setText("f_03");
  // The first swallow's scene has been seen: a mouth catches tufflets.
  world.play->setDemoFlag(39);

  // Eighty motions, m0 to m79, with nothing but a name. The shared pointer is saved because
  // tuffMotions dies with this call.
  std::string tuffList = "80\n";
  for (int i = 0; i < 80; ++i) tuffList += "m" + std::to_string(i) + " m -1\n";
  Motions tuffMotions(tuffList.c_str(), {});
  SysShape::AnimMgr* savedTuffMotions = Game::FakeTuff::sAnimMgr;
  Game::FakeTuff::sAnimMgr = &tuffMotions.mgr;
  // The tufflets wait far off until the scene puts them in play; the
  // captain stands below the first Kurage's way.
  world.placeCreatures(kTuffs, Vector3f(-900.0f, 0.0f, -900.0f), Vector3f(-400.0f, 0.0f, 150.0f));
  Game::Navi* captain = world.captain;
  captain->updateCell();
  // The script picks tufflets by index: 0-3 for the first Kurage, 4-6 to bring the Damagumo down,
  // 7-10 to cling to it, 11 to cling again and again, 12-13 to wake the snake, 14-15 to be
  // swallowed.
  std::vector<Game::Tuff*> tuffs;
  for (int i = 0; i < kTuffs; ++i) {
    Game::Tuff* t = world.tuffs->getAt(i);
    // The place is read before init() and set again after it, so the tufflet keeps its spot
    // whatever init() does to it.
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
  Game::GeneralEnemyMgr::setCreator(Game::Kurage::kType, &make<Game::Kurage::Mgr, Game::Kurage::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::Damagumo::kType, &make<Game::Damagumo::Mgr, Game::Damagumo::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::SnakeWhole::kType, &make<Game::SnakeWhole::Mgr, Game::SnakeWhole::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::ShijimiChou::kType, &make<Game::ShijimiChou::Mgr, Game::ShijimiChou::kType>);
  auto* enemies = new Game::GeneralEnemyMgr();
  Game::generalEnemyMgr = enemies;
  generators->registerUse();
  // No generator in the text asks for butterflies, so their room is reserved by hand before
  // allocation. The Damagumo's death bears 25, which fits in the 30.
  enemies->addEnemyNum(Game::ShijimiChou::kType, 30, nullptr);
  enemies->allocateEnemys(0, -1);

  if (Game::EnemyMgrBase* m = enemies->getEnemyMgr(Game::Kurage::kType)) {
    Game::EnemyParmsBase::Parms& g = m->mParms->mGeneral;
    // Parameters are changed after allocation, when the managers exist, and before generate(), so
    // the creatures are born with them. Without recovery the damage simply adds up.
    g.mLife.mValue = 60.0f;
    g.mLifeRecoverRate.mValue = 0.0f;
    auto& p = static_cast<Game::Kurage::Parms*>(m->mParms)->mProperParms;
    p.mSuckChance.mValue = 0.5f;  // fp12
    p.mFallStickNum.mValue = 3;   // ip01
  }
  if (Game::EnemyMgrBase* m = enemies->getEnemyMgr(Game::Damagumo::kType)) {
    Game::EnemyParmsBase::Parms& g = m->mParms->mGeneral;
    // A life of 100 against strikes of 2 takes 50 strikes.
    g.mLife.mValue = 100.0f;
    g.mLifeRecoverRate.mValue = 0.0f;
    g.mPrivateDistance.mValue = 150.0f;  // fp11
    g.mShakeHitA.mValue = 5;             // ip01: the sixth hit shakes off
    g.mShakeStuck1.mValue = 10;          // ip02: with fewer than ten stuck
    g.mShakeOffRate.mValue = 1.0f;       // fp16: every one
  }
  if (Game::EnemyMgrBase* m = enemies->getEnemyMgr(Game::SnakeWhole::kType)) {
    Game::EnemyParmsBase::Parms& g = m->mParms->mGeneral;
    g.mLife.mValue = 100.0f;
    auto& p = static_cast<Game::SnakeWhole::Parms*>(m->mParms)->mProperParms;
    p.mStayTime.mValue = 1.0f;  // fp12
    p.mWaitTime.mValue = 2.0f;  // fp11
  }
  generators->generate();

  // The script counts on index 0 being the Kurage at kJellyAt. These pointers are kept for the
  // whole run while their creatures may go, hence the inUse() tests before they are used.
  Game::EnemyBase* jellyA = enemyAt(enemies, Game::Kurage::kType, 0);
  Game::EnemyBase* jellyB = enemyAt(enemies, Game::Kurage::kType, 1);
  Game::EnemyBase* theSpider = enemyAt(enemies, Game::Damagumo::kType, 0);
  Game::EnemyBase* theSnake = enemyAt(enemies, Game::SnakeWhole::kType, 0);

  // The calls to show() address these by position, so the order here must match the indices there.
  Watched watched[] = {{"jelly0", ""},      {"jelly1", ""},    {"spider", ""}, {"snake", ""}, {"stuck0", ""},
                       {"butterflies", ""}, {"swallowed", ""}, {"stuck2", ""}, {"prey0", ""}};
  // Writes a line just when the text differs from the last one shown, such as "jelly0 0040
  // attack".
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
  auto partOf = [](Game::EnemyBase* e) -> Game::CollPart* {
    return e->mCollTree != nullptr ? e->mCollTree->getCollPart(makeFourCharId("body")) : nullptr;
  };
  // Counts the hits that the struck enemy accepted, not the ones tried.
  int strikes = 0;
  // Belongs to no collision tree. The spider's family above has no collision text, so strikes on
  // it name this part instead.
  Game::CollPart loose;
  auto strike = [&](Game::EnemyBase* e, Game::Creature* by, float damage, Game::CollPart* part) {
    Game::InteractAttack hit(by, damage, part);
    if (e->stimulate(hit)) ++strikes;
  };

  for (int tick = 0; tick < ticks; ++tick) {
    // Taken before anything in the tick can draw, so that the digest covers the whole tick's
    // draws.
    const std::uint32_t before = qstl::rng::get_sim_state();
    Hash h;
    // No viewport marks the enemies as seen, so this is done each tick before they animate; it
    // also reaches butterflies born during the run.
    forEachEnemy(enemies, [](Game::EnemyBase* e) {
      e->mFlagsA &= ~Game::EnemyFlagA::kCulling;
      e->mLayoutLod = static_cast<std::uint8_t>(e->mLayoutLod | 0x04);
    });
    // The script: four tufflets stand under the first Kurage; three walk
    // up to the Damagumo and later cling to it and strike it; two stand
    // before the snake; the captain punches the second Kurage.
    if (tick == 30) {
      for (int i = 0; i < 4; ++i) place(tuffs[i], kJellyAt + Vector3f(20.0f * i - 30.0f, 0.0f, 60.0f));
    }
    if (tick == 200) {
      // About 192 to 200 units from the Damagumo, outside the 150 set as its private distance.
      for (int i = 4; i < 7; ++i) place(tuffs[i], kSpiderAt + Vector3f(30.0f * (i - 4), 0.0f, -200.0f + 2.0f * i));
    }
    if (tick == 260) {
      // Now at most about 124 units away (30 aside, 120 in front), inside the 150; the trace shows
      // it landing on this tick.
      for (int i = 4; i < 7; ++i) place(tuffs[i], kSpiderAt + Vector3f(30.0f * (i - 4) - 30.0f, 0.0f, -120.0f));
    }
    if (tick == 700 && inUse(theSpider)) {
      for (int i = 7; i < 11; ++i) {
        place(tuffs[i], theSpider->getPosition());
        tuffs[i]->startStick(theSpider, nullptr);
      }
    }
    // From tick 760 each clinging tufflet strikes every 20 ticks. The expected trace gives 8
    // strikes before the first shake, then 15, 9, 13 and 5 from tufflet 11: 50 in all, and the
    // Damagumo is dead at 1881.
    if (tick >= 760 && tick % 20 == 0 && inUse(theSpider) && theSpider->isAlive()) {
      // Once shaken off, tufflet 11 waits for the next multiple of 200; the first time is tick
      // 800.
      if (!tuffs[11]->isStickTo() && tick % 200 == 0) {
        place(tuffs[11], theSpider->getPosition());
        tuffs[11]->startStick(theSpider, nullptr);
      }
      for (int i = 7; i < 12; ++i) {
        if (tuffs[i]->isStickTo()) strike(theSpider, tuffs[i], 2.0f, &loose);
      }
    }
    if (tick == 400) {
      for (int i = 12; i < 14; ++i) place(tuffs[i], kSnakeAt + Vector3f(30.0f * (i - 12) - 15.0f, 0.0f, 100.0f));
    }
    // Places the prey by the snake's facing at that moment, where an angle of 0 looks along +z.
    // The pair that woke it goes far off, leaving 14 and 15 before its head.
    if (tick == 450 && inUse(theSnake)) {
      const float face = theSnake->mFaceDir;
      const Vector3f ahead(std::sin(face), 0.0f, std::cos(face));
      place(tuffs[14], theSnake->getPosition() + ahead * 100.0f);
      place(tuffs[15], theSnake->getPosition() + ahead * 95.0f);
      for (int i = 12; i < 14; ++i) place(tuffs[i], Vector3f(900.0f, 0.0f, -900.0f + 30.0f * i));
    }
    // Punches of 15 at ticks 600, 630, 660 and 690 use up the life of 60, so the trace has it dead
    // at 691.
    if (tick >= 600 && tick % 30 == 0 && inUse(jellyB) && jellyB->isAlive()) {
      strike(jellyB, captain, 15.0f, partOf(jellyB));
    }
    enemies->doAnimation();
    enemies->doEntry();
    enemies->doSimulation(kFrame);
    // Nothing flies the tufflets: one sucked in clings to the Kurage at
    // once, and one thrown off lands where it stands.
    for (int i = 0; i < 4; ++i) {
      // Done after the simulation and before the trace, so a new cling is counted in the same
      // tick. A tufflet already clinging is left alone.
      if (tuffs[i]->getStateID() == Game::TUFF_Suikomi && !tuffs[i]->isStickTo() && inUse(jellyA)) {
        place(tuffs[i], jellyA->getPosition());
        tuffs[i]->startStick(jellyA, nullptr);
      }
    }

    show(0, tick, enemyNow(jellyA));
    show(1, tick, enemyNow(jellyB));
    show(2, tick, enemyNow(theSpider));
    show(3, tick, enemyNow(theSnake));
    show(4, tick, inUse(jellyA) ? std::to_string(jellyA->mStuckCount) : "-");
    const int butterflies = countInUse(enemies, Game::ShijimiChou::kType);
    show(5, tick, std::to_string(butterflies));
    // A tufflet counts while in the swallowed state and also once dead, so the number doesn't drop
    // when the snake has eaten.
    int swallowed = 0;
    for (int i = 14; i < 16; ++i)
      swallowed += tuffs[i]->getStateID() == Game::TUFF_Swallowed || !tuffs[i]->isAlive() ? 1 : 0;
    show(6, tick, std::to_string(swallowed));
    show(7, tick, inUse(theSpider) ? std::to_string(theSpider->mStuckCount) : "-");
    show(8, tick, tuffs[14]->mCurrentState != nullptr ? tuffs[14]->mCurrentState->mName : "-");

    // The order and width of what is mixed are part of the golden digests; adding, dropping or
    // moving a value changes them.
    forEachEnemy(enemies, [&](Game::EnemyBase* e) {
      h.mix(static_cast<std::int32_t>(e->getEnemyTypeID()));
      h.mix(e->mPosition);
      h.mix(e->mFaceDir);
      h.mix(static_cast<std::int32_t>(e->getCurrStateID()));
      h.mix(e->mLife);
      h.mix(static_cast<std::int32_t>(e->mStuckCount));
    });
    if (inUse(theSpider)) {
      if (auto* legs = static_cast<Game::Damagumo::Obj*>(theSpider)->mLegSystem) {
        for (int leg = 0; leg < Game::LegSystem::kLegs; ++leg) h.mix(legs->getFootPosition(leg));
      }
    }
    if (inUse(theSnake)) {
      if (auto* bend = static_cast<Game::SnakeWhole::Obj*>(theSnake)->mJointMgr) h.mix(bend->mBendRatio);
    }
    h.mix(captain->getPosition());
    for (Game::Tuff* t : tuffs) {
      h.mix(t->getPosition());
      h.mix(static_cast<std::int32_t>(t->getStateID()));
    }
    h.mix(static_cast<std::int32_t>(butterflies));
    h.mix(static_cast<std::int32_t>(strikes));
    // An extra or missing draw shows up in its own tick, even when nothing has moved yet.
    h.mix(floor_world::drawsBetween(before, qstl::rng::get_sim_state()));
    result.digests.push_back(h.value);
  }
  // 54 in the expected trace: 50 on the Damagumo and 4 punches on the second Kurage.
  result.trace.push_back("strikes " + std::to_string(strikes));

  // Nothing stays stuck to an enemy the heap lets go of.
  for (Game::Tuff* t : tuffs) {
    if (t->isStickTo()) t->endStick();
  }
  // The enemies go first, then the world, while the cell grid and the game system still exist;
  // those two are freed after.
  enemies->releaseHeap();
  delete enemies;
  Game::generalEnemyMgr = nullptr;
  world.end();
  Game::cellMgr = nullptr;
  delete cells;
  delete game;
  Game::gameSystem = nullptr;
  // The creators read gFamilies, which is emptied just below, so none may stay registered.
  Game::GeneralEnemyMgr::clearCreators();
  Game::Stickers::destroyStorage();
  for (Family*& f : gFamilies) f = nullptr;
  Game::FakeTuff::sAnimMgr = savedTuffMotions;
  sys = savedSys;
  // Read after the teardown and before the old hook returns, so a panic while taking the scene
  // down is counted too.
  result.panics = gPanics;
  Sys::setPanicHook(previous);
  return result;
}

std::string print(const Result& result) { return test_support::traceText(result); }

}  // namespace cave_boss_scene
