// The walled garden's scene (see GardenScene.h).
#include "plugProjectEskelinU/determinism/GardenScene.h"
#include "plugProjectGorvathU/determinism/FloorWorld.h"
#include "plugProjectGorvathU/determinism/SceneFamilies.h"
#include "plugProjectGorvathU/determinism/SceneFamilyMgr.h"
#include "plugProjectGorvathU/determinism/SceneEnemies.h"
#include "plugProjectGorvathU/determinism/SceneWorld.h"

#include <array>
#include <iterator>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Game/CellPyramid.h"
#include "Game/CreatureStick.h"
#include "Game/DangoMushi.h"
#include "Game/Egg.h"
#include "Game/EnemyMgr.h"
#include "Game/GameSystem.h"
#include "Game/Hana.h"
#include "Game/Interaction.h"
#include "Game/ItemTuffhead.h"
#include "Game/KumaKovodizo.h"
#include "Game/KumaVodizo.h"
#include "Game/Navi.h"
#include "Game/Pom.h"
#include "Game/Qurione.h"
#include "Game/Rock.h"
#include "Game/SeaMgr.h"
#include "Game/Sokkuri.h"
#include "Game/TamagoMushi.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "Game/TuffState.h"
#include "efx/TTfEffectMgr.h"
#include "qstl/os/rng.h"
#include "support/scene_run.h"
#include "sysCommonU/MoveInfo.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Controller.h"
#include "sysVTU/System.h"

namespace garden_scene {

namespace {

using floor_world::countInUse;
using floor_world::enemyAt;
using floor_world::forEachEnemy;
using floor_world::inUse;

// Simulated time a tick gives the enemies. Other code in this scene counts on 60 ticks a second
// too: walkTo multiplies by 60 to get a velocity, and the feeding and flying waits are given in
// ticks.
constexpr float kFrame = 1.0f / 60.0f;
// How far the captain walks in a tick, so 120 units a second.
constexpr float kStep = 2.0f;
// Indices 6 and 7 are left out of the list below because the Hana and the Qurione get those two;
// feeding one to a Pom as well would pull it out of its own part.
constexpr int kTuffs = 12;
// The tufflets fed to the Poms, one after another.
constexpr int kFedTuffs[] = {0, 1, 2, 3, 4, 5, 8, 9, 10};

// At namespace scope because the panic hook is a plain function with nowhere to carry a counter.
// run() zeroes it at the start and copies it into its result at the end.
int gPanics = 0;
void countPanic(const char*, int, const char*) { ++gPanics; }

using floor_world::Hash;
using floor_world::Motions;

// The garden: the flat floor with a wall standing along x = 500 facing
// west, and a pond (its surface 20 above the floor) in the south-west.
constexpr float kWallX = 500.0f;
// Ordinary floor handling comes from FloorMap; the wall is a plane test laid on top of it, and the
// pond is a box registered with the sea manager for as long as the map lives.
struct WalledGarden : public floor_world::FloorMap {
  WalledGarden() {
    mPond = new Game::AABBWaterBox();
    mPond->create(Vector3f(-700.0f, -50.0f, -500.0f), Vector3f(-420.0f, 20.0f, -100.0f));
    mPond->update();
    mSeaMgr->addWaterBox(mPond);
  }
  // The box leaves the sea manager before it is deleted, so the manager never holds a dangling
  // pointer.
  ~WalledGarden() override {
    mSeaMgr->removeWaterBox(mPond);
    delete mPond;
  }
  // The floor is settled first, then the wall corrects the result. A sphere of radius 10 at x =
  // 495 reaches 505, so it is put back to x = 490. However far east it got, it ends up touching
  // the wall from the west.
  void traceMove(MoveInfo& info, float dt) override {
    FloorMap::traceMove(info, dt);
    Sys::Sphere& s = *info.mMoveSphere;
    if (s.mPosition.x + s.mRadius > kWallX) {
      s.mPosition.x = kWallX - s.mRadius;
      // Only the part of the velocity heading into the wall is dropped: a creature already moving
      // away keeps its speed, and one running along the wall keeps sliding in z.
      if (info.mVelocity->x > 0.0f) info.mVelocity->x = 0.0f;
      info.mWallTriangle = &mWall;
      info.mWallNormal = Vector3f(-1.0f, 0.0f, 0.0f);
    }
  }
  Game::AABBWaterBox* mPond;
  Sys::Triangle mWall;
};

const Vector3f kDangoAt(300.0f, 0.0f, -300.0f);
// The captain's goals and the Hana's tufflet are worked out from these constants, but the
// creatures themselves are placed by the numbers in kGenerators. Moving a creature means changing
// both.
const Vector3f kSokkuriAt(-380.0f, 0.0f, -300.0f);
const Vector3f kParentAt(-400.0f, 0.0f, 300.0f);
const Vector3f kHanaAt(0.0f, 0.0f, 450.0f);
const Vector3f kQurioneAt(300.0f, 0.0f, 300.0f);

// The arguments must be string literals, since the line is built by joining adjacent literals. The
// height is fixed at 0.0, on the floor.
#define GARDEN_TEKI(x, z, type)                                                                   \
  "{v0.3} 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 " x " 0.0 " z \
  " 0.0 0.0 0.0 {teki} {0005} " type " 0 1 0.0 1 0.0 0.0 0 3 1 1 1 0.0 {????} {_eof}\r\n"

// The DangoMushi before the wall, the Sokkuri on the pond's shore, the
// parent with its three cubs behind it in the north-west, the Hana north,
// the Qurione north-east and the six Poms in a row across the middle.
const char* kGenerators =
    "{v0.1} 0 0 0 180.0 15\r\n"
    GARDEN_TEKI("300.0", "-300.0", "94")
    GARDEN_TEKI("-380.0", "-300.0", "79")
    GARDEN_TEKI("-400.0", "300.0", "35")
    GARDEN_TEKI("-430.0", "300.0", "76")
    GARDEN_TEKI("-450.0", "320.0", "76")
    GARDEN_TEKI("-470.0", "280.0", "76")
    GARDEN_TEKI("0.0", "450.0", "84")
    GARDEN_TEKI("300.0", "300.0", "16")
    GARDEN_TEKI("-250.0", "0.0", "3")
    GARDEN_TEKI("-150.0", "0.0", "4")
    GARDEN_TEKI("-50.0", "0.0", "5")
    GARDEN_TEKI("50.0", "0.0", "6")
    GARDEN_TEKI("150.0", "0.0", "7")
    GARDEN_TEKI("250.0", "0.0", "8")
    GARDEN_TEKI("250.0", "150.0", "8");

#undef GARDEN_TEKI

using Family = floor_world::SceneFamily;

// Creature type to the family its manager is built with. It points at locals of run(), so run()
// fills it before the managers are made and empties it before returning. Types used as an index
// must stay below 100.
Family* gFamilies[100] = {};

template <class Base>
using SceneMgr = floor_world::SceneFamilyMgr<Base>;

// The type is a template parameter because a creator takes only the object count and model type:
// each instance is a separate function that knows its own slot in gFamilies, and reads it when
// called.
template <class Base, int Type>
Game::EnemyMgrBase* make(int objects, std::uint8_t modelType) {
  return new SceneMgr<Base>(objects, modelType, gFamilies[Type]);
}

using floor_world::stateName;

using floor_world::flat;

// One traced thing and the text last shown for it. The text starts empty, so the first tick prints
// a line for everything, the starting states at 0000.
struct Watched {
  std::string name;
  std::string last;
};

}  // namespace

// Builds the whole world, plays the script and takes everything down again. The test calls it
// twice in one process and wants equal digests, so whatever it changes in globals must be put back
// or rebuilt at the next call.
Result run(int ticks) {
  Result result;
  gPanics = 0;
  Sys::PanicHook previous = Sys::setPanicHook(&countPanic);
  // Seeded before anything is built, so draws made while the creatures are set up repeat as well.
  qstl::rng::srand(4242);
  // The scene runs without a System; the caller's pointer is put back at the end.
  System* savedSys = sys;
  sys = nullptr;

  // In these tables the first line is the number of motions, then comes one line per motion, ended
  // by -1. The list in braces has one entry per motion in the same order, so adding a motion means
  // changing the count, the text and the list.
  Motions dangoMotions(
      "9\nemerge de.bck 10 2 20 3 30 4 -1\nwait dw.bck 0 0 19 1 -1\nwalk dk.bck 5 2 0 0 19 1 -1\n"
      "roll dr.bck 0 0 5 2 8 3 10 4 30 1 35 5 -1\nclaw dc.bck 5 2 15 3 -1\nback db.bck 2 0 5 2 50 3 55 4 -1\n"
      "recover dv.bck 5 2 -1\ndeath dd.bck 20 2 40 3 -1\ncarcass dx.bck -1\n",
      {40, 20, 20, 40, 30, 60, 20, 60, 10});
  Motions rockMotions("2\nbreak rb.bck -1\nroll rr.bck 0 0 19 1 -1\n", {10, 20});
  Motions eggMotions("1\nwobble ew.bck -1\n", {10});
  Motions tamagoMotions("6\ndead d -1\nhide h -1\nwalk w 0 0 19 1 -1\nappear a 5 2 -1\nturn t 0 0 9 1 -1\ncarcass c -1\n",
                        {20, 20, 20, 20, 10, 10});
  Motions sokkuriMotions(
      "9\nrun sr.bck 0 0 9 1 -1\nunfold su.bck -1\npause sp.bck 0 0 9 1 -1\nfold sf.bck 5 2 -1\n"
      "dead sd.bck 5 2 -1\npress sq.bck 5 2 -1\nswim ss.bck 0 0 9 1 -1\nshake sk.bck 3 2 6 3 9 4 -1\n"
      "carcass sc.bck -1\n",
      {10, 10, 10, 10, 10, 10, 10, 12, 10});
  Motions cubMotions(
      "9\nbite kb.bck 10 2 15 3 -1\ndead kd.bck -1\nflick kf.bck 8 2 -1\nwalk kw.bck 0 0 19 1 -1\n"
      "press kp.bck -1\ncarcass kc.bck -1\nwait ki.bck 0 0 5 2 39 1 -1\nturn kt.bck -1\nmiss ke.bck -1\n",
      {30, 20, 20, 20, 15, 10, 40, 12, 20});
  Motions parentMotions(
      "9\nbite vb.bck 10 2 15 3 -1\ndead vd.bck 10 2 -1\nflick vf.bck 8 2 -1\nwalk vw.bck 0 0 19 1 -1\n"
      "carcass vc.bck -1\nlost vl.bck -1\nturn vt.bck 0 0 11 1 -1\nmiss vm.bck 5 2 -1\nrebirth vr.bck 5 2 8 3 12 4 -1\n",
      {30, 20, 20, 20, 10, 20, 12, 20, 20});
  Motions hanaMotions(
      "9\nbite hb.bck 10 2 15 3 -1\ndead hd.bck 10 2 -1\nflick hf.bck 8 2 -1\nwalk hw.bck 0 0 19 1 -1\n"
      "sleep hs.bck 72 0 90 1 95 4 -1\ncarcass hc.bck -1\nsettle ht.bck -1\nturn hr.bck 0 0 11 1 -1\n"
      "empty he.bck 5 2 10 3 -1\n",
      {30, 20, 20, 20, 100, 10, 10, 12, 20});
  Motions qurioneMotions("5\nfly qf.bck 0 0 19 1 -1\ndown qd.bck 5 2 -1\ndead qx.bck -1\nfadein qa.bck -1\nfadeout qo.bck -1\n",
                         {20, 10, 10, 20, 20});
  // The expected trace shows two ticks to a frame: the close motion is 10 long, and pom3.0 is in
  // its close state from tick 422 to 442.
  Motions pomMotions("6\nidle pi.bck -1\nwither pw.bck -1\nopen po.bck 5 2 -1\nclose pc.bck -1\nshoot ps.bck 5 2 -1\n"
                     "sway pb.bck -1\n",
                     {10, 10, 10, 10, 10, 10});
  // Each family keeps a pointer to its motions, so the motions are declared first and outlive it.
  Family dango{{"root", "world_root", "hand_R", "arm_R02", "stomach", "hand_L"}, "body", &dangoMotions};
  Family rock{{"root"}, nullptr, &rockMotions};
  Family egg{{"root"}, nullptr, &eggMotions};
  Family tamago{{"root", "koshijnt"}, nullptr, &tamagoMotions};
  Family sokkuri{{"root", "leaf_joint1"}, nullptr, &sokkuriMotions};
  Family cub{{"root", "ago", "kamu", "asiL", "asiR"}, nullptr, &cubMotions};
  Family parent{{"root", "ago", "kamu1", "kamu2", "kamu3", "kamu4", "kamu5", "asiL", "asiR"}, nullptr, &parentMotions};
  Family hana{{"root", "ago", "kosi", "kamu1", "kamu2", "kamu3", "kuti2"}, nullptr, &hanaMotions};
  Family qurione{{"root", "body_jnt2", "water"}, nullptr, &qurioneMotions};
  Family pom{{"root", "jnt_center"}, nullptr, &pomMotions};
  for (Family*& f : gFamilies) f = nullptr;
  gFamilies[Game::DangoMushi::kType] = &dango;
  gFamilies[Game::Rock::kType] = &rock;
  gFamilies[Game::Egg::kType] = &egg;
  gFamilies[Game::TamagoMushi::kType] = &tamago;
  gFamilies[Game::Sokkuri::kType] = &sokkuri;
  gFamilies[Game::KumaKovodizo::kType] = &cub;
  gFamilies[Game::KumaVodizo::kType] = &parent;
  gFamilies[Game::Hana::kType] = &hana;
  gFamilies[Game::Qurione::kType] = &qurione;
  // One manager serves all the Poms, types 3 to 8 in the generator text, so they share a single
  // slot and a single creator.
  gFamilies[Game::Pom::kManagerType] = &pom;

  // A story game in play, outside the caves.
  auto* game = new Game::GameSystem(nullptr);
  game->init();
  Game::gameSystem = game;
  game->setFlag(Game::GameSystem::kPlayActive);
  Game::Stickers::createStorage();
  auto* map = new WalledGarden();
  floor_world::SceneWorld world({{0, "number1"}}, map);
  const float rect[4] = {-1000.0f, -1000.0f, 1000.0f, 1000.0f};
  // The grid is in place before any creature is made, as the updateCell calls below file the
  // captain and tufflets by position.
  auto* cells = new Game::CellPyramid();
  cells->create(rect, 100.0f);
  Game::cellMgr = cells;
  auto* sprouts = new Game::ItemTuffhead::Mgr();
  Game::ItemTuffhead::mgr = sprouts;
  efx::TTfEffectMgr::createInstance();
  // Eighty motions named m0 to m79 with no entries of their own, written in the same format as the
  // tables above.
  std::string tuffList = "80\n";
  for (int i = 0; i < 80; ++i) tuffList += "m" + std::to_string(i) + " m -1\n";
  Motions tuffMotions(tuffList.c_str(), {});
  // The tufflets' animation manager is a static that will point at a local of this function, so
  // the old one is kept to be put back.
  SysShape::AnimMgr* savedTuffMotions = Game::FakeTuff::sAnimMgr;
  Game::FakeTuff::sAnimMgr = &tuffMotions.mgr;
  // The tufflets wait far off in the south-east corner until the scene
  // puts them in play; the captain stands between the DangoMushi and the
  // wall.
  world.placeCreatures(kTuffs, Vector3f(-900.0f, 0.0f, 900.0f), Vector3f(440.0f, 0.0f, -300.0f));
  Game::Navi* captain = world.captain;
  captain->updateCell();
  std::vector<Game::Tuff*> tuffs;
  for (int i = 0; i < kTuffs; ++i) {
    Game::Tuff* t = world.tuffs->getAt(i);
    // The place given by placeCreatures is read before init and set again after it, so the tufflet
    // stays there whatever init does to its position.
    const Vector3f at = t->getPosition();
    Game::TuffInitArg init;
    t->init(&init);
    t->setPosition(at, false);
    t->setAlive(true);
    // Colours go 0, 1, 2 and round again, four tufflets of each.
    t->mColourKind = static_cast<std::uint8_t>(i % 3);
    t->mBounceTriangle = &map->mTriangle;
    t->updateCell();
    tuffs.push_back(t);
  }
  // Past the first meetings: mouths may swallow.
  world.play->setDemoFlag(39);
  world.readGenerators(kGenerators);
  Game::GeneratorMgr* generators = world.generators;
  Game::GeneralEnemyMgr::setCreator(Game::DangoMushi::kType, &make<Game::DangoMushi::Mgr, Game::DangoMushi::kType>);
  // No generator line places a Rock, an Egg or a TamagoMushi; they are registered because other
  // creatures bring them into play, like the ten rocks and the egg of the DangoMushi's crash.
  Game::GeneralEnemyMgr::setCreator(Game::Rock::kType, &make<Game::Rock::Mgr, Game::Rock::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::Egg::kType, &make<Game::Egg::Mgr, Game::Egg::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::TamagoMushi::kType, &make<Game::TamagoMushi::Mgr, Game::TamagoMushi::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::Sokkuri::kType, &make<Game::Sokkuri::Mgr, Game::Sokkuri::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::KumaKovodizo::kType,
                                    &make<Game::KumaKovodizo::Mgr, Game::KumaKovodizo::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::KumaVodizo::kType, &make<Game::KumaVodizo::Mgr, Game::KumaVodizo::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::Hana::kType, &make<Game::Hana::Mgr, Game::Hana::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::Qurione::kType, &make<Game::Qurione::Mgr, Game::Qurione::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::Pom::kManagerType, &make<Game::Pom::Mgr, Game::Pom::kManagerType>);
  auto* enemies = new Game::GeneralEnemyMgr();
  Game::generalEnemyMgr = enemies;
  // The order matters from here: the generators register what they will use, the managers are
  // allocated, their parameters are adjusted, and only then does generate() place the creatures,
  // which so start with the adjusted values.
  generators->registerUse();
  enemies->allocateEnemys(0, -1);
  // The captain at x = 440 stands 140 from the DangoMushi at x = 300, inside all three distances
  // set here, and 60 short of the wall.
  if (Game::EnemyMgrBase* m = enemies->getEnemyMgr(Game::DangoMushi::kType)) {
    Game::EnemyParmsBase::Parms& g = m->mParms->mGeneral;
    g.mPrivateDistance.mValue = 200.0f;  // fp11: the captain before the wall wakes it
    g.mSightDistance.mValue = 400.0f;    // fp12
    g.mSightAngle.mValue = 180.0f;       // fp13
    g.mAttackRange.mValue = 300.0f;      // the roll starts with the captain within
    g.mAttackAngle.mValue = 30.0f;
  }
  // The Qurione sees the whole garden.
  if (Game::EnemyMgrBase* m = enemies->getEnemyMgr(Game::Qurione::kType)) {
    Game::EnemyParmsBase::Parms& g = m->mParms->mGeneral;
    g.mSightDistance.mValue = 2000.0f;  // fp12
    g.mSightAngle.mValue = 180.0f;      // fp13
  }
  // A bumped bloom closes 3 s later.
  if (Game::EnemyMgrBase* m = enemies->getEnemyMgr(Game::Pom::kManagerType)) {
    // In the trace pom3.0 starts to sway at tick 241 and closes at 422, about 180 ticks later. The
    // two of type 8 close one tick after they start to sway.
    static_cast<Game::Pom::Parms*>(m->mParms)->mProperParms.mOpenTime.mValue = 3.0f;  // fp01
  }
  generators->generate();

  Game::EnemyBase* theDango = enemyAt(enemies, Game::DangoMushi::kType);
  Game::EnemyBase* theSokkuri = enemyAt(enemies, Game::Sokkuri::kType);
  Game::EnemyBase* theParent = enemyAt(enemies, Game::KumaVodizo::kType);
  Game::EnemyBase* cubs[3] = {enemyAt(enemies, Game::KumaKovodizo::kType, 0), enemyAt(enemies, Game::KumaKovodizo::kType, 1),
                              enemyAt(enemies, Game::KumaKovodizo::kType, 2)};
  Game::EnemyBase* theHana = enemyAt(enemies, Game::Hana::kType);
  Game::EnemyBase* theQurione = enemyAt(enemies, Game::Qurione::kType);
  std::vector<Game::EnemyBase*> poms;
  if (Game::EnemyMgrBase* m = enemies->getEnemyMgr(Game::Pom::kManagerType)) {
    for (int i = 0; i < m->getMaxObjects(); ++i) {
      // Unused slots are skipped, so an index into poms is a place among the Poms really
      // generated. Feeding turns and trace names both use it.
      if (inUse(m->getEnemy(i))) poms.push_back(m->getEnemy(i));
    }
  }

  // The order is fixed: the show calls in the loop use these positions as plain numbers, 0 to 12,
  // and the Poms follow from 13. A new entry in the middle shifts them all.
  std::vector<Watched> watched = {{"dango", ""},  {"sokkuri", ""}, {"cub0", ""},   {"cub1", ""},  {"cub2", ""},
                                  {"hana", ""},   {"qurione", ""}, {"rocks", ""},  {"eggs", ""},  {"tamago", ""},  {"sprouts", ""},
                                  {"captain", ""}, {"parent", ""}};
  for (std::size_t i = 0; i < poms.size(); ++i) {
    // Type and index together, as in pom8.5 and pom8.6, since two Poms share type 8.
    watched.push_back({"pom" + std::to_string(poms[i]->getEnemyTypeID()) + "." + std::to_string(i), ""});
  }
  // Adds a trace line only when the text differs from the last one shown, so the trace holds
  // changes and not every tick.
  auto show = [&](std::size_t i, int tick, const std::string& now) {
    if (now == watched[i].last) return;
    char line[160];
    std::snprintf(line, sizeof line, "%s %04d %s", watched[i].name.c_str(), tick, now.c_str());
    result.trace.push_back(line);
    watched[i].last = now;
  };
  auto enemyNow = [](Game::EnemyBase* e) {
    // Asked before anything else is read: the pointers were fetched once after generate(), and
    // their creatures can die during the run.
    if (!inUse(e)) return std::string("gone");
    std::string now = stateName(e);
    if (e->mStuckCount > 0) now += " stuck " + std::to_string(e->mStuckCount);
    if (e->isCarried()) now += " carcass";
    return now;
  };
  // Sets a tufflet down on the floor at once, without a walk. The cell is updated too, or the grid
  // would still file it under its old place.
  auto place = [&](Game::Tuff* t, const Vector3f& at) {
    t->setPosition(at, false);
    t->mBounceTriangle = &map->mTriangle;
    t->updateCell();
  };

  int stage = 0;
  int stageTicks = 0;
  // The loop adds one to stageTicks before it looks at the stage, so a new stage starts at 1. A
  // wait of "> 600" thus ends on the 601st tick, which is tick 600.
  auto next = [&]() {
    ++stage;
    stageTicks = 0;
  };
  // Moves the captain one step straight across the floor and returns true on the tick he gets
  // within near of the goal. From x = 440 to the Sokkuri's shore at x = -320 is 760 units, so 380
  // steps, ticks 601 to 980.
  auto walkTo = [&](const Vector3f& goal, float near) {
    const Vector3f at = captain->getPosition();
    const float d = flat(goal, at);
    // Returning here also keeps the division by d below from meeting a zero distance when he
    // already stands on the goal.
    if (d <= near) {
      captain->mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
      return true;
    }
    const bool arrives = d - near <= kStep;
    // The step as a share of the remaining distance. The last one is cut short so that he stops at
    // near and doesn't overshoot.
    const float step = (arrives ? d - near : kStep) / d;
    const Vector3f move((goal.x - at.x) * step, 0.0f, (goal.z - at.z) * step);
    captain->setPosition(at + move, false);
    captain->mVelocity = move * 60.0f;
    captain->updateCell();
    return arrives;
  };
  // The captain the player steers (the one the rules pick), with the
  // field's tufflets all in his squad: the DangoMushi's crash leaves an egg.
  Controller pad(-1);
  // The pad is a local, so the captain must let go of it before the function returns.
  captain->mController = &pad;
  if (captain->mPlate != nullptr) captain->mPlate->mUsedCount = kTuffs;
  int swallowed = 0;
  int knocked = 0;
  // Counts feeding turns used up, not tufflets swallowed: it picks both the Pom and the tufflet.
  std::size_t fed = 0;
  int flyingFor = 0;
  Game::EnemyBase* bumpedPom = nullptr;

  for (int tick = 0; tick < ticks; ++tick) {
    // Kept so that the end of the tick can tell how many draws were made during it.
    const std::uint32_t before = qstl::rng::get_sim_state();
    // A fresh hash each tick: the first digest that differs between two runs names the tick where
    // their states first visibly part.
    Hash h;
    // Repeated every tick so that creatures born during play, such as the falling rocks, are
    // covered too.
    forEachEnemy(enemies, [](Game::EnemyBase* e) {
      e->mFlagsA &= ~Game::EnemyFlagA::kCulling;
      e->mLayoutLod = static_cast<std::uint8_t>(e->mLayoutLod | 0x04);
      e->mLod = 0x14;
    });
    // The captain: he waits between the DangoMushi and the wall until it
    // has rolled and crashed, walks to the Sokkuri's shore and waits while
    // it runs, then to the cubs, and past the Poms to the Qurione.
    ++stageTicks;
    // Even stages wait and odd ones walk; stage 6 leaves the captain where he is. The stage number
    // is what the trace prints for the captain.
    switch (stage) {
      case 0:
        if (stageTicks > 600) next();
        break;
      case 1:
        if (walkTo(kSokkuriAt + Vector3f(60.0f, 0.0f, 0.0f), 0.0f)) next();
        break;
      case 2:
        if (stageTicks > 240) next();
        break;
      case 3:
        if (walkTo(kParentAt + Vector3f(250.0f, 0.0f, 0.0f), 0.0f)) next();
        break;
      case 4:
        if (stageTicks > 300) next();
        break;
      case 5:
        if (walkTo(kQurioneAt + Vector3f(-100.0f, 0.0f, 0.0f), 0.0f)) next();
        break;
      default:
        break;
    }
    // A tufflet comes to the Hana's side at tick 900.
    if (tick == 900) place(tuffs[6], kHanaAt + Vector3f(20.0f, 0.0f, 0.0f));
    // Every Pom open for a tufflet is fed one, a Pom after another, from
    // tick 200 every 60 ticks; the RandPoms take two.
    if (tick >= 200 && tick % 60 == 0 && fed < poms.size() + 2 && fed < std::size(kFedTuffs)) {
      Game::EnemyBase* e = poms[fed % poms.size()];
      auto* p = static_cast<Game::Pom::Obj*>(e);
      // A Pom that can't swallow yet keeps its turn and is tried again 60 ticks later. One that is
      // gone gives its turn up, or the feeding would stop there for good.
      if (inUse(e) && p->mCanSwallow) {
        Game::Tuff* t = tuffs[kFedTuffs[fed]];
        place(t, e->getPosition());
        // The tufflet's landing bumps the bloom, as the collision pass would.
        if (p->pressCallback(t, 1.0f, p->getMouthSlots()->getSlot(0))) {
          ++swallowed;
          bumpedPom = e;
        }
        ++fed;
      } else if (!inUse(e)) {
        ++fed;
      }
    }
    // A thrown tufflet meets the Qurione once it has flown a second.
    flyingFor = inUse(theQurione) && theQurione->getCurrStateID() == Game::Qurione::StateID::kMove ? flyingFor + 1 : 0;
    // Waiting for knocked to be 0 keeps it to one hit, even if the Qurione flew for a second
    // again.
    if (flyingFor == 60 && knocked == 0) {
      place(tuffs[7], theQurione->getPosition());
      if (static_cast<Game::Qurione::Obj*>(theQurione)->flyCollisionCallback(tuffs[7], 1.0f, nullptr)) ++knocked;
    }
    enemies->doAnimation();
    enemies->doEntry();
    // The flag is raised between doEntry and doSimulation, so the simulation of the very tick that
    // fed the Pom sees it. Clearing the pointer afterwards keeps the next tick from raising it
    // again.
    if (bumpedPom != nullptr) bumpedPom->mFlagsA |= Game::EnemyFlagA::kCollEvent;
    bumpedPom = nullptr;
    enemies->doSimulation(kFrame);

    show(0, tick, enemyNow(theDango));
    show(1, tick,
         enemyNow(theSokkuri) + (inUse(theSokkuri) && theSokkuri->mWaterBox != nullptr ? " water" : ""));
    for (int i = 0; i < 3; ++i) show(2 + i, tick, enemyNow(cubs[i]));
    show(5, tick, enemyNow(theHana));
    show(6, tick, enemyNow(theQurione));
    const int rocks = countInUse(enemies, Game::Rock::kType);
    show(7, tick, std::to_string(rocks));
    const int eggs = countInUse(enemies, Game::Egg::kType);
    show(8, tick, std::to_string(eggs));
    const int tamago = countInUse(enemies, Game::TamagoMushi::kType);
    show(9, tick, std::to_string(tamago));
    // Counted by walking the manager's items, one call for each sprout.
    int sproutCount = 0;
    sprouts->forEach([&](Game::ItemTuffhead::Item&) { ++sproutCount; });
    show(10, tick, std::to_string(sproutCount));
    show(11, tick, std::to_string(stage));
    show(12, tick, enemyNow(theParent));
    for (std::size_t i = 0; i < poms.size(); ++i) show(13 + i, tick, enemyNow(poms[i]));

    // Mixed in a fixed order, as the digest depends on it: adding, dropping or reordering a value
    // here changes the golden digests in the test.
    forEachEnemy(enemies, [&](Game::EnemyBase* e) {
      h.mix(static_cast<std::int32_t>(e->getEnemyTypeID()));
      h.mix(e->mPosition);
      h.mix(e->mFaceDir);
      h.mix(static_cast<std::int32_t>(e->getCurrStateID()));
      h.mix(e->mLife);
    });
    h.mix(captain->getPosition());
    for (Game::Tuff* t : tuffs) {
      h.mix(t->getPosition());
      h.mix(static_cast<std::int32_t>(t->getStateID()));
    }
    h.mix(static_cast<std::int32_t>(tamago));
    h.mix(static_cast<std::int32_t>(sproutCount));
    h.mix(static_cast<std::int32_t>(swallowed));
    h.mix(static_cast<std::int32_t>(knocked));
    // The number of draws is mixed, so an extra or missing draw shows up even on a tick where no
    // creature moved differently.
    h.mix(floor_world::drawsBetween(before, qstl::rng::get_sim_state()));
    result.digests.push_back(h.value);
  }
  result.trace.push_back("swallowed " + std::to_string(swallowed) + " knocked " + std::to_string(knocked));

  // The borrowed squad count and controller are undone first, while the captain still exists.
  if (captain->mPlate != nullptr) captain->mPlate->mUsedCount = 0;
  captain->mController = nullptr;
  // Tufflets still held by a creature let go before the enemies are deleted, or they would stay
  // stuck to freed memory.
  for (Game::Tuff* t : tuffs) {
    if (t->isStickTo()) t->endStick();
  }
  enemies->releaseHeap();
  delete enemies;
  Game::generalEnemyMgr = nullptr;
  efx::TTfEffectMgr::deleteInstance();
  Game::ItemTuffhead::mgr = nullptr;
  delete sprouts;
  // The grid is cleared and deleted only after the world has ended, so it is still there while the
  // creatures go.
  world.end();
  Game::cellMgr = nullptr;
  delete cells;
  // Creators are registered globally and would otherwise outlast the families they look up.
  Game::GeneralEnemyMgr::clearCreators();
  Game::Stickers::destroyStorage();
  Game::gameSystem = nullptr;
  delete game;
  // The families are about to go out of scope, so no slot may keep pointing at them.
  for (Family*& f : gFamilies) f = nullptr;
  Game::FakeTuff::sAnimMgr = savedTuffMotions;
  sys = savedSys;
  // Read after the teardown and before the old hook returns, so panics raised by the steps above
  // count too.
  result.panics = gPanics;
  Sys::setPanicHook(previous);
  return result;
}

// The test compares this text whole with what the other processes print, so it must depend on
// nothing but the result.
std::string print(const Result& result) { return test_support::traceText(result); }

}  // namespace garden_scene
