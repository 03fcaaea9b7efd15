// The KingVodizo's cave (see KingScene.h).
#include "plugProjectDelvaneU/determinism/KingScene.h"

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "Game/Bomb.h"
#include "Game/CellPyramid.h"
#include "Game/CollPart.h"
#include "Game/CreatureStick.h"
#include "Game/EnemyMgr.h"
#include "Game/FakeTuff.h"
#include "Game/GameSystem.h"
#include "Game/Interaction.h"
#include "Game/KingVodizo.h"
#include "Game/Navi.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "Game/TuffState.h"
#include "plugProjectGorvathU/determinism/FloorWorld.h"
#include "plugProjectGorvathU/determinism/SceneEnemies.h"
#include "plugProjectGorvathU/determinism/SceneFamilies.h"
#include "plugProjectGorvathU/determinism/SceneWorld.h"
#include "qstl/os/rng.h"
#include "support/scene_run.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/System.h"

namespace king_scene {

namespace {

using floor_world::enemyAt;
using floor_world::forEachEnemy;
using floor_world::inUse;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kTuffs = 2;

int gPanics = 0;
std::string gFirstPanic;
void countPanic(const char* file, int line, const char* message) {
  if (gPanics++ == 0) gFirstPanic = std::string(file) + ":" + std::to_string(line) + " " + message;
}

using floor_world::Hash;
using floor_world::Motions;

const Vector3f kFirstAt(0.0f, 0.0f, 0.0f);
const Vector3f kSecondAt(600.0f, 0.0f, 0.0f);

// The two KingVodizo, both facing north.
const char* kGenerators =
    "{v0.1} 0 0 0 180.0 2\r\n"
    "{v0.3} 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
    "0.0 0.0 0.0 0.0 0.0 0.0 {teki} {0005} 53 0 1 0.0 1 0.0 0.0 0 3 1 1 1 0.0 {????} {_eof}\r\n"
    "{v0.3} 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
    "600.0 0.0 0.0 0.0 0.0 0.0 {teki} {0005} 53 0 1 0.0 1 0.0 0.0 0 3 1 1 1 0.0 {????} {_eof}\r\n";

struct Family {
  std::vector<std::string> joints;
  Motions* motions;
  std::vector<std::array<float, 3>> translations = {};
  const char* coll = nullptr;
};

Family* gFamilies[100] = {};

template <class Base>
class SceneMgr : public Base {
 public:
  SceneMgr(int objects, std::uint8_t modelType, int type) : Base(objects, modelType), mFamily(gFamilies[type]) {}
  using Base::loadModelData;
  void loadModelData() override {
    Base::loadModelData(floor_world::mountModelArchive(mFamily->joints, nullptr, mFamily->translations));
  }
  void loadAnimData() override { this->mAnimMgr = &mFamily->motions->mgr; }
  void loadTexData() override {}
  // No parameter archive: the collision comes from the family's text.
  void initObjects() override {
    if (mFamily->coll != nullptr && this->mCollFactory == nullptr) {
      std::string text = mFamily->coll;
      RamStream stream(text.data(), static_cast<int>(text.size()));
      stream.setTextMode();
      auto* factory = new Game::CollPartFactory();
      if (factory->readText(stream)) {
        this->mCollFactory = factory;
      } else {
        delete factory;
      }
    }
    Base::initObjects();
  }
  Family* mFamily;
};

template <class Base, int Type>
Game::EnemyMgrBase* make(int objects, std::uint8_t modelType) {
  return new SceneMgr<Base>(objects, modelType, Type);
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
  qstl::rng::srand(5353);
  System* savedSys = sys;
  sys = nullptr;

  // The motions that may start as a blend have their key events past the
  // blend's first 15 frames (none reaches the state before the blend ends).
  Motions kingMotions(
      "14\nattack ka 19 2 21 3 28 5 29 6 -1\nwarcry kw 18 2 20 3 22 4 24 5 25 6 -1\n"
      "damage kd 2 2 3 3 5 4 6 5 7 6 -1\ndead kx 21 2 -1\nhide kh 3 2 6 4 -1\nflick kf 19 2 21 3 -1\n"
      "walk km 0 0 19 1 -1\nswallow ks -1\neat ke -1\nappear kp 3 3 5 4 -1\nhidewait ki 0 0 9 1 -1\n"
      "turn kt 0 0 9 1 -1\ncaution kc -1\ncarcass kk -1\n",
      {32, 28, 20, 26, 10, 26, 20, 10, 10, 10, 10, 10, 10, 10});
  Motions bombMotions("2\nfuse bf 15 2 -1\ncount bc -1\n", {60, 10});
  // The head high before the body, the tongue beyond it, the feet at the
  // sides and the nine mouth slots low before the mouth.
  std::vector<std::string> kingJoints = {"root", "kuti", "kosijnt", "bero5", "bero6", "asiL", "asiR", "hana",
                                         "eye3R", "eye3L"};
  std::vector<std::array<float, 3>> kingBones = {{0, 0, 0},   {0, 40, 60},  {0, 40, 0},  {0, 40, 70},  {0, 40, 90},
                                                 {-30, 0, 0}, {30, 0, 0},   {0, 50, 70}, {10, 60, 50}, {-10, 60, 50}};
  for (int i = 0; i < 9; ++i) {
    kingJoints.push_back("kamu" + std::to_string(i + 1));
    kingBones.push_back({-20.0f + 5.0f * static_cast<float>(i), 5.0f, 85.0f + static_cast<float>(i % 3) * 5.0f});
  }
  Family king{kingJoints, &kingMotions, kingBones,
              "2 40.0 root st__ 0.0 40.0 0.0 0 0\n0 20.0 back _t__ 0.0 60.0 -10.0 0 0\n"
              "0 20.0 ketu _t__ 0.0 30.0 -40.0 0 0\n"};
  Family bomb{{"root", "core1"}, &bombMotions};
  for (Family*& f : gFamilies) f = nullptr;
  gFamilies[Game::KingVodizo::kType] = &king;
  gFamilies[Game::Bomb::kType] = &bomb;

  Game::Stickers::createStorage();
  floor_world::SceneWorld world({{0, "number1"}});
  const float rect[4] = {-1000.0f, -1000.0f, 1000.0f, 1000.0f};
  auto* cells = new Game::CellPyramid();
  cells->create(rect, 100.0f);
  Game::cellMgr = cells;
  auto* game = new Game::GameSystem(nullptr);
  game->init();
  Game::gameSystem = game;
  game->mMode = Game::kModeStory;
  game->mIsInCave = 1;
  // The first swallow's scene has been seen: a mouth catches tufflets.
  world.play->setDemoFlag(39);

  std::string tuffList = "80\n";
  for (int i = 0; i < 80; ++i) tuffList += "m" + std::to_string(i) + " m -1\n";
  Motions tuffMotions(tuffList.c_str(), {});
  SysShape::AnimMgr* savedTuffMotions = Game::FakeTuff::sAnimMgr;
  Game::FakeTuff::sAnimMgr = &tuffMotions.mgr;
  // The tufflets wait far off until the scene puts them before the mouth;
  // the captain starts north of the first KingVodizo.
  world.placeCreatures(kTuffs, Vector3f(-900.0f, 0.0f, -900.0f), Vector3f(0.0f, 0.0f, 400.0f));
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
  Game::GeneralEnemyMgr::setCreator(Game::KingVodizo::kType, &make<Game::KingVodizo::Mgr, Game::KingVodizo::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::Bomb::kType, &make<Game::Bomb::Mgr, Game::Bomb::kType>);
  auto* enemies = new Game::GeneralEnemyMgr();
  Game::generalEnemyMgr = enemies;
  generators->registerUse();
  enemies->addEnemyNum(Game::Bomb::kType, 1, nullptr);
  enemies->allocateEnemys(0, -1);

  if (Game::EnemyMgrBase* m = enemies->getEnemyMgr(Game::KingVodizo::kType)) {
    Game::EnemyParmsBase::Parms& g = m->mParms->mGeneral;
    g.mLife.mValue = 100.0f;             // fp00
    g.mLifeRecoverRate.mValue = 0.0f;
    g.mAttackRange.mValue = 150.0f;      // fp20
    g.mAttackAngle.mValue = 30.0f;       // fp21
    auto& p = static_cast<Game::KingVodizo::Parms*>(m->mParms)->mProperParms;
    p.mBombDamage.mValue = 20.0f;        // fp05
    p.mFlickCryChance.mValue = 1.0f;     // fp13: below half life it cries
  }
  generators->generate();
  Game::EnemyBase* theBomb = nullptr;
  if (Game::EnemyMgrBase* m = enemies->getEnemyMgr(Game::Bomb::kType)) {
    Game::EnemyBirthArg arg;
    arg.mPosition = kFirstAt + Vector3f(0.0f, 0.0f, 92.0f);
    theBomb = m->birth(arg);
    if (theBomb != nullptr) theBomb->init(nullptr);
  }

  Game::EnemyBase* first = enemyAt(enemies, Game::KingVodizo::kType, 0);
  Game::EnemyBase* second = enemyAt(enemies, Game::KingVodizo::kType, 1);

  Watched watched[] = {{"king0", ""}, {"king1", ""}, {"swallowed", ""}, {"bomb", ""}, {"cries", ""}};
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
  bool tuffsPlaced = false;
  int punches = 0;
  for (int tick = 0; tick < ticks; ++tick) {
    const std::uint32_t before = qstl::rng::get_sim_state();
    Hash h;
    forEachEnemy(enemies, [](Game::EnemyBase* e) {
      e->mFlagsA &= ~Game::EnemyFlagA::kCulling;
      e->mLayoutLod = static_cast<std::uint8_t>(e->mLayoutLod | 0x04);
    });
    // The script: the captain walks south to 130 before the first
    // KingVodizo; once it has surfaced two tufflets stand before its mouth
    // beside the bomb; after its meal the captain steps beside its feet
    // and punches it every 20 ticks until it dies.
    if (captain->getPosition().z > 130.0f && captain->getPosition().z < 500.0f && tick < 600) {
      captain->setPosition(captain->getPosition() + Vector3f(0.0f, 0.0f, -1.5f), false);
      captain->updateCell();
    }
    if (!tuffsPlaced && inUse(first) && first->getCurrStateID() == Game::KingVodizo::StateID::kCaution) {
      place(tuffs[0], kFirstAt + Vector3f(-12.0f, 0.0f, 90.0f));
      place(tuffs[1], kFirstAt + Vector3f(12.0f, 0.0f, 90.0f));
      tuffsPlaced = true;
    }
    if (inUse(first) && first->getCurrStateID() == Game::KingVodizo::StateID::kDamage && tick < 600) {
      captain->setPosition(Vector3f(0.0f, 0.0f, 600.0f), false);
      captain->updateCell();
    }
    if (tick == 600 && inUse(first)) {
      captain->setPosition(first->getPosition() + Vector3f(30.0f, 0.0f, -10.0f), false);
      captain->updateCell();
    }
    if (tick >= 600 && tick % 20 == 0 && inUse(first) && first->isAlive() && !first->isCarried()) {
      // From beside its feet, wherever it went.
      captain->setPosition(first->getPosition() + Vector3f(30.0f, 0.0f, -10.0f), false);
      captain->updateCell();
      Game::InteractAttack punch(captain, 50.0f, nullptr);
      if (first->stimulate(punch)) ++punches;
    }
    enemies->doAnimation();
    enemies->doEntry();
    enemies->doSimulation(kFrame);

    show(0, tick, enemyNow(first));
    show(1, tick, enemyNow(second));
    int swallowed = 0;
    for (Game::Tuff* t : tuffs) swallowed += t->getStateID() == Game::TUFF_Swallowed || !t->isAlive() ? 1 : 0;
    show(2, tick, std::to_string(swallowed));
    show(3, tick, !inUse(theBomb) ? "gone" : theBomb->isStickToMouth() ? "mouth" : stateName(theBomb));
    show(4, tick, inUse(first) ? std::to_string(static_cast<Game::KingVodizo::Obj*>(first)->mCries) : "-");

    forEachEnemy(enemies, [&](Game::EnemyBase* e) {
      h.mix(static_cast<std::int32_t>(e->getEnemyTypeID()));
      h.mix(e->mPosition);
      h.mix(e->mFaceDir);
      h.mix(static_cast<std::int32_t>(e->getCurrStateID()));
      h.mix(e->mLife);
      if (e->getEnemyTypeID() == Game::KingVodizo::kType) {
        auto* k = static_cast<Game::KingVodizo::Obj*>(e);
        h.mix(k->mLeftFoot.mPlanted);
        h.mix(k->mRightFoot.mPlanted);
        h.mix(k->mLeftFoot.mBlend);
        h.mix(k->mRightFoot.mBlend);
      }
    });
    h.mix(captain->getPosition());
    for (Game::Tuff* t : tuffs) {
      h.mix(t->getPosition());
      h.mix(static_cast<std::int32_t>(t->getStateID()));
    }
    h.mix(static_cast<std::int32_t>(punches));
    h.mix(floor_world::drawsBetween(before, qstl::rng::get_sim_state()));
    result.digests.push_back(h.value);
  }
  result.trace.push_back("punches " + std::to_string(punches));
  if (gPanics > 0) result.trace.push_back("first panic " + gFirstPanic);
  if (first != nullptr) {
    std::string made = "effects";
    for (int n : static_cast<Game::KingVodizo::Obj*>(first)->mEffectsMade) made += " " + std::to_string(n);
    result.trace.push_back(made);
  }

  for (Game::Tuff* t : tuffs) {
    if (t->isStickTo()) t->endStick();
  }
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

}  // namespace king_scene
