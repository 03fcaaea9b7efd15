// The garden pond's scene (see PondScene.h).
#include "plugProjectEskelinU/determinism/PondScene.h"
#include "plugProjectGorvathU/determinism/FloorWorld.h"
#include "plugProjectGorvathU/determinism/SceneFamilies.h"
#include "plugProjectGorvathU/determinism/SceneEnemies.h"
#include "plugProjectGorvathU/determinism/SceneWorld.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Game/Catfish.h"
#include "Game/CellPyramid.h"
#include "Game/CreatureStick.h"
#include "Game/ElecBug.h"
#include "Game/ElecHiba.h"
#include "Game/EnemyMgr.h"
#include "Game/FakeTuff.h"
#include "Game/Frog.h"
#include "Game/GameSystem.h"
#include "Game/GasHiba.h"
#include "Game/Hiba.h"
#include "Game/Interaction.h"
#include "Game/ItemBridge.h"
#include "Game/Navi.h"
#include "Game/Sarai.h"
#include "Game/SeaMgr.h"
#include "Game/Tadpole.h"
#include "Game/Tobi.h"
#include "Game/Ujia.h"
#include "Game/Ujib.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "Game/TuffState.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "qstl/os/rng.h"
#include "support/scene_run.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/System.h"

namespace pond_scene {

namespace {

using floor_world::enemyAt;
using floor_world::forEachEnemy;
using floor_world::inUse;

// The scene runs in steps of 1/60 second. The captain's velocity is his move a tick times 60, so
// the two must change together.
constexpr float kFrame = 1.0f / 60.0f;
// The captain's walk a tick.
constexpr float kStep = 2.0f;
// The script picks tuffs by index, and both the position table and the watch list have a row for
// each. With more than ten, the last show loop would index past the watch list: tuff 10 would ask
// for row 24 of rows 0 to 23.
constexpr int kTuffs = 10;

// The hook is a plain function with no context argument, so the count lives at file level. run()
// zeroes it at its start and copies it into the result at its end.
int gPanics = 0;
void countPanic(const char*, int, const char*) { ++gPanics; }

using floor_world::Hash;
using floor_world::Motions;

// The garden: the flat floor with a pond (its surface 20 above the floor)
// and a bridge of three stages over the gas vent, neither built at first.
struct GardenMap : public floor_world::FloorMap {
  // Adds the pond to the floor's sea manager and sets up a bridge of its own manager. run() still
  // has to publish mBridges through Game::ItemBridge::mgr, since this constructor leaves that
  // global alone.
  GardenMap() {
    mPond = new Game::AABBWaterBox();
    // Two opposite corners: the water spans x 200 to 500 and z -150 to 150, from 50 below the
    // floor to 20 above it.
    mPond->create(Vector3f(200.0f, -50.0f, -150.0f), Vector3f(500.0f, 20.0f, 150.0f));
    mPond->update();
    mSeaMgr->addWaterBox(mPond);
    mBridges = new Game::ItemBridge::Mgr();
    mBridge = new Game::ItemBridge::Item();
    // The same spot as the gas vent's generator entry. Moving one without the other takes the
    // cover off the vent.
    mBridge->mPosition = Vector3f(0.0f, 0.0f, 300.0f);
    // The allocation and the loop below both rely on this 3.
    mBridge->mStageCount = 3;
    // Each stage's building life: a built stage has used it up.
    mBridge->mStageLife = static_cast<float*>(QKRHeap::alloc(sizeof(float) * 3, 4, nullptr));
    // Any life above zero stands for a stage still to be built. run() sets a stage's life to 0 as
    // it counts that stage built.
    for (int i = 0; i < 3; ++i) mBridge->mStageLife[i] = 100.0f;
    mBridge->setAlive(true);
    mBridges->add(mBridge);
  }
  // The box leaves the sea manager before it is deleted, so the manager never holds a dangling
  // pointer. This body runs before the base class's destructor, while mSeaMgr is still there to be
  // asked.
  ~GardenMap() override {
    mSeaMgr->removeWaterBox(mPond);
    delete mPond;
    delete mBridges;
  }
  Game::AABBWaterBox* mPond;
  Game::ItemBridge::Mgr* mBridges;
  Game::ItemBridge::Item* mBridge;
};

// The places: the frogs north-east and north-west of the captain, the
// Sarai far north-west, the vents north (the gas vent under the bridge),
// the gate pair west, the beetles south-west, the pond east with the
// tadpole on its west shore and the Catfish south of it.
const Vector3f kFrogAt(100.0f, 0.0f, 100.0f);
const Vector3f kFireAt(-150.0f, 0.0f, 300.0f);
const Vector3f kGasAt(0.0f, 0.0f, 300.0f);
const Vector3f kBugAt(-300.0f, 0.0f, -300.0f);
const Vector3f kCatfishAt(300.0f, 0.0f, -250.0f);

// The arguments must be string literals, because the entry is made by joining adjacent literals.
// Only x, z and the type vary; the height is fixed at 0.0, the floor's level.
#define POND_TEKI(x, z, type)                                                                     \
  "{v0.3} 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 " x " 0.0 " z \
  " 0.0 0.0 0.0 {teki} {0005} " type " 0 1 0.0 1 0.0 0.0 0 3 1 1 1 0.0 {????} {_eof}\r\n"

// The header line ends in 13 and thirteen entries follow, so an entry added or removed changes
// that number too. A type used here also needs a creator and a family in run().
const char* kGenerators =
    "{v0.1} 0 0 0 180.0 13\r\n"
    POND_TEKI("100.0", "100.0", "17")
    POND_TEKI("-150.0", "120.0", "18")
    POND_TEKI("-400.0", "300.0", "23")
    POND_TEKI("-150.0", "300.0", "20")
    POND_TEKI("0.0", "300.0", "21")
    POND_TEKI("-300.0", "0.0", "22")
    POND_TEKI("-300.0", "-300.0", "28")
    POND_TEKI("-200.0", "-300.0", "28")
    POND_TEKI("190.0", "0.0", "27")
    POND_TEKI("300.0", "-250.0", "26")
    POND_TEKI("120.0", "420.0", "14")
    POND_TEKI("-100.0", "430.0", "12")
    POND_TEKI("220.0", "450.0", "13");

#undef POND_TEKI

// What one enemy family needs in place of its asset files: the joint names its model must have and
// its motions. The motions are borrowed, not owned.
struct Family {
  std::vector<std::string> joints;
  Motions* motions;
};

// Indexed by enemy type, so a type must be below 100. The entries point at locals of run(), which
// fills them before any manager is built and clears them before it returns.
Family* gFamilies[100] = {};

// Wraps a family's real manager and swaps only its loading: the model comes from an archive built
// out of the joint names, the motions from the table above. The family is looked up once, in the
// constructor, and dereferenced without a null test, so its entry must be set by then.
template <class Base>
class SceneMgr : public Base {
 public:
  SceneMgr(int objects, std::uint8_t modelType, int type) : Base(objects, modelType), mFamily(gFamilies[type]) {}
  using Base::loadModelData;
  // Overriding this overload would hide the base's other loadModelData, which takes the archive;
  // the using declaration keeps both visible.
  void loadModelData() override { Base::loadModelData(floor_world::mountModelArchive(mFamily->joints)); }
  // The manager only points at the motions, so they must outlive it.
  void loadAnimData() override { this->mAnimMgr = &mFamily->motions->mgr; }
  Family* mFamily;
};

// A creator receives just a count and a model type, so the enemy type travels as a template
// argument. Each instantiation is then a plain function that setCreator can take.
template <class Base, int Type>
Game::EnemyMgrBase* make(int objects, std::uint8_t modelType) {
  return new SceneMgr<Base>(objects, modelType, Type);
}

// Without viewports nothing is seen: the families that ask to be culled
// again as a state starts are kept as ones in view.
template <class Obj>
class InView : public Obj {
 public:
  // The flag is cleared after the family's own update, because a state started inside that update
  // may have set it again. The clearing at the top of each tick comes too early to catch that.
  void doUpdate() override {
    Obj::doUpdate();
    this->mFlagsA &= ~Game::EnemyFlagA::kCulling;
  }
};

// Makes the family's objects as InView ones. The two overrides belong together: doGetEnemy hands
// out elements of the array that doAlloc made.
template <class Base, class Obj>
class InViewMgr : public SceneMgr<Base> {
 public:
  using SceneMgr<Base>::SceneMgr;
  // At least one object is made, so a count of zero still leaves a valid element 0.
  void doAlloc(int count) override { mSceneObjs = new InView<Obj>[count > 0 ? count : 1]; }
  Game::EnemyBase* doGetEnemy(int index) override { return &mSceneObjs[index]; }
  InView<Obj>* mSceneObjs = nullptr;
};

template <class Base, class Obj, int Type>
Game::EnemyMgrBase* makeInView(int objects, std::uint8_t modelType) {
  return new InViewMgr<Base, Obj>(objects, modelType, Type);
}

using floor_world::stateName;

using floor_world::flat;

// A trace row: its label and the text last written for it, which show() compares against.
struct Watched {
  const char* name;
  std::string last;
};

}  // namespace

// Builds the garden, plays the script for the given number of ticks, one digest a tick, then takes
// everything down. Several globals are replaced for the duration, and the panic hook, sys and the
// tuffs' motions are put back at the end, so another scene can run afterwards.
Result run(int ticks) {
  Result result;
  gPanics = 0;
  // The former hook is kept so that the last step of run() can restore it.
  Sys::PanicHook previous = Sys::setPanicHook(&countPanic);
  // A fixed seed set before any setup makes the draws repeat from run to run. Setup that draws
  // more or fewer numbers shifts every later tick.
  qstl::rng::srand(2718);
  System* savedSys = sys;
  sys = nullptr;

  // Each text opens with its number of motions, and the list after it has one number per motion in
  // the same order: here 11 motions and 11 numbers, with hop's 20 in fourth place.
  Motions frogMotions(
      "11\ndead fd.bck 5 2 -1\nidle fi.bck -1\nidle2 fj.bck -1\nhop fh.bck 0 0 3 2 12 3 19 1 -1\n"
      "turn ft.bck 0 0 9 1 -1\njump fu.bck 4 2 -1\nhold fw.bck 0 0 9 1 -1\ndrop fo.bck 0 0 9 1 -1\n"
      "land fl.bck -1\nfail ff.bck -1\ncarcass fc.bck -1\n",
      {10, 10, 10, 20, 10, 8, 10, 10, 10, 10, 10});
  Motions saraiMotions(
      "12\nwait sw.bck 0 0 9 1 -1\nmove sm.bck 0 0 9 1 -1\nattack sa.bck 10 2 25 3 40 4 -1\n"
      "catchfly sc.bck 0 0 9 1 -1\nfallmeck sf.bck 3 2 6 3 9 4 -1\nflick sk.bck 5 2 -1\n"
      "fall sl.bck 0 0 9 1 12 2 -1\ndamage sd.bck 0 0 9 1 -1\ntakeoff st.bck 0 0 9 1 -1\nfail sx.bck -1\n"
      "dead sy.bck -1\ncarcass sz.bck -1\n",
      {10, 10, 45, 10, 12, 10, 15, 10, 10, 10, 10, 10});
  Motions fireMotions("2\nidle hi.bck -1\nblow hb.bck 0 0 19 1 -1\n", {20, 20});
  Motions gasMotions("2\nidle gi.bck -1\nblow gb.bck 0 0 19 1 -1\n", {20, 20});
  Motions gateMotions("1\nidle ei.bck 0 0 19 1 -1\n", {20});
  Motions bugMotions(
      "8\ndead bd.bck -1\nwalk bw.bck 0 0 9 1 -1\nwait bi.bck 0 0 9 1 -1\ncharge bc.bck 0 0 9 1 -1\n"
      "discharge bx.bck 3 2 4 0 9 1 -1\nreverse br.bck 0 0 9 1 -1\nreturn bt.bck -1\ncarcass bz.bck -1\n",
      {10, 10, 10, 10, 10, 10, 10, 10});
  Motions tadpoleMotions(
      "6\ndead td.bck 5 2 -1\nwait tw.bck 0 0 9 1 -1\nswim ts.bck 0 0 9 1 -1\nstartle ta.bck 4 2 8 3 -1\n"
      "leap tl.bck 0 0 5 2 10 3 16 4 20 1 -1\ncarcass tc.bck -1\n",
      {10, 10, 10, 12, 22, 10});
  Motions catfishMotions(
      "9\nbite nb.bck 10 2 15 3 -1\ndead nd.bck -1\nflick nf.bck 8 2 12 3 -1\nwalk nw.bck 0 0 19 1 -1\n"
      "press np.bck -1\ncarcass nc.bck -1\nidle ni.bck 40 9 0 0 5 2 39 1 -1\nturn nt.bck 0 0 11 1 -1\n"
      "empty ne.bck -1\n",
      {30, 20, 20, 20, 15, 10, 40, 12, 20});
  Motions tobiMotions(
      "10\ndead td.bck -1\npress tp.bck -1\nappear ts.bck -1\ndive tv.bck -1\nwalk tw.bck 0 0 19 1 -1\n"
      "fly tf.bck 0 0 19 1 -1\nbite tb.bck 5 2 -1\nattack ta.bck 3 2 6 3 8 4 -1\neat te.bck 5 2 -1\n"
      "carcass tc.bck -1\n",
      {10, 10, 10, 10, 20, 20, 10, 12, 10, 10});
  // The families and motions are locals of run(), and the managers keep pointers to them, so the
  // enemies have to be deleted before run() returns.
  Family frog{{"root"}, &frogMotions};
  Family tobi{{"root", "kosijnt", "tobinnko", "kamujnt"}, &tobiMotions};
  Motions ujiaMotions(
      "7\ndead ud.bck -1\npress up.bck -1\nappear us.bck -1\ndive uv.bck -1\nwalk uw.bck 0 0 19 1 -1\n"
      "bite ub.bck 5 2 -1\ncarcass uc.bck -1\n",
      {10, 10, 10, 10, 20, 10, 10});
  Motions ujibMotions(
      "9\ndead ud.bck -1\npress up.bck -1\nappear us.bck -1\ndive uv.bck -1\nwalk uw.bck 0 0 19 1 -1\n"
      "bite ub.bck 5 2 -1\nattack ua.bck 3 2 6 3 8 4 -1\neat ue.bck 5 2 -1\ncarcass uc.bck -1\n",
      {10, 10, 10, 10, 20, 10, 12, 10, 10});
  Family ujia{{"root", "kosijnt", "ujinnko_m", "kamujnt"}, &ujiaMotions};
  Family ujib{{"root", "kosijnt", "ujinnko_o", "kamujnt"}, &ujibMotions};
  Family sarai{{"root", "bodyjnt", "rkamujnt", "lkamujnt"}, &saraiMotions};
  Family fire{{"root"}, &fireMotions};
  Family gas{{"root"}, &gasMotions};
  Family gate{{"root"}, &gateMotions};
  Family bug{{"root", "body"}, &bugMotions};
  Family tadpole{{"root"}, &tadpoleMotions};
  Family catfish{{"root", "ago", "kosi", "kamu1", "kamu2"}, &catfishMotions};
  for (Family*& f : gFamilies) f = nullptr;
  // Both frogs share one family, so they have the same joints and motions.
  gFamilies[Game::Frog::kType] = gFamilies[Game::MaroFrog::kType] = &frog;
  gFamilies[Game::Sarai::kType] = &sarai;
  gFamilies[Game::Hiba::kType] = &fire;
  gFamilies[Game::GasHiba::kType] = &gas;
  gFamilies[Game::ElecHiba::kType] = &gate;
  gFamilies[Game::ElecBug::kType] = &bug;
  gFamilies[Game::Tadpole::kType] = &tadpole;
  gFamilies[Game::Catfish::kType] = &catfish;
  gFamilies[Game::Tobi::kType] = &tobi;
  gFamilies[Game::Ujia::kType] = &ujia;
  gFamilies[Game::Ujib::kType] = &ujib;

  // A story game in play: the shocks and flicks reach the captain, the gas
  // vent looks for its cover.
  auto* game = new Game::GameSystem(nullptr);
  game->init();
  Game::gameSystem = game;
  game->setFlag(Game::GameSystem::kPlayActive);
  Game::Stickers::createStorage();
  auto* map = new GardenMap();
  floor_world::SceneWorld world({{0, "number1"}}, map);
  Game::ItemBridge::mgr = map->mBridges;
  // Every place the scene uses lies inside this square; the farthest is a tuff at x -720.
  const float rect[4] = {-1000.0f, -1000.0f, 1000.0f, 1000.0f};
  auto* cells = new Game::CellPyramid();
  cells->create(rect, 100.0f);
  // The cells go in before any creature's updateCell() below.
  Game::cellMgr = cells;
  // The 80 in the first line must match the number of lines the loop appends, m0 to m79.
  std::string tuffList = "80\n";
  for (int i = 0; i < 80; ++i) tuffList += "m" + std::to_string(i) + " m -1\n";
  Motions tuffMotions(tuffList.c_str(), {});
  // The static is pointed at a local here, so the old value has to be back before run() returns.
  SysShape::AnimMgr* savedTuffMotions = Game::FakeTuff::sAnimMgr;
  Game::FakeTuff::sAnimMgr = &tuffMotions.mgr;
  world.placeCreatures(kTuffs, Vector3f(-460.0f, 0.0f, 260.0f), Vector3f(0.0f, 0.0f, 0.0f));
  Game::Navi* captain = world.captain;
  captain->updateCell();
  // Two tuffs under the Sarai, one by the frog, one to break the fire
  // vent, one to turn a beetle over, one to land on the Catfish, two far
  // off that later cling to the Sarai, one by the Tobi and one by the Ujib.
  const Vector3f tuffAt[kTuffs] = {{-410.0f, 0.0f, 280.0f}, {-390.0f, 0.0f, 320.0f}, {120.0f, 0.0f, 60.0f},
                                   {-150.0f, 0.0f, 200.0f}, {-250.0f, 0.0f, -200.0f}, {300.0f, 0.0f, -150.0f},
                                   {-700.0f, 0.0f, 700.0f},  {-720.0f, 0.0f, 700.0f}, {230.0f, 0.0f, 380.0f},
                                   {300.0f, 0.0f, 540.0f}};
  Game::Tuff* tuffs[kTuffs];
  // Each tuff is initialised before it is placed, and its cell is updated after the move so that
  // the cell matches the position. The floor's triangle is set by hand, here and wherever the
  // script moves a tuff, in place of a collision pass.
  for (int i = 0; i < kTuffs; ++i) {
    Game::Tuff* t = world.tuffs->getAt(i);
    Game::TuffInitArg init;
    t->init(&init);
    t->setPosition(tuffAt[i], false);
    t->setAlive(true);
    // Colours alternate by index, so the pairs 0 and 1, and 6 and 7, hold one of each kind.
    t->mColourKind = static_cast<std::uint8_t>(i % 2);
    t->mBounceTriangle = &map->mTriangle;
    t->updateCell();
    tuffs[i] = t;
  }
  // Past the first meetings: the Catfish may walk, mouths may swallow.
  world.play->setDemoFlag(35);
  world.play->setDemoFlag(39);
  world.readGenerators(kGenerators);
  Game::GeneratorMgr* generators = world.generators;
  // Creators must be registered before allocateEnemys() below, which has the managers built. The
  // frogs, the Sarai and the beetles use the in-view form; the other families use the plain one.
  Game::GeneralEnemyMgr::setCreator(Game::Frog::kType, &makeInView<Game::Frog::Mgr, Game::Frog::Obj, Game::Frog::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::MaroFrog::kType, &makeInView<Game::MaroFrog::Mgr, Game::MaroFrog::Obj, Game::MaroFrog::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::Sarai::kType, &makeInView<Game::Sarai::Mgr, Game::Sarai::Obj, Game::Sarai::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::Hiba::kType, &make<Game::Hiba::Mgr, Game::Hiba::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::GasHiba::kType, &make<Game::GasHiba::Mgr, Game::GasHiba::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::ElecHiba::kType, &make<Game::ElecHiba::Mgr, Game::ElecHiba::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::ElecBug::kType, &makeInView<Game::ElecBug::Mgr, Game::ElecBug::Obj, Game::ElecBug::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::Tadpole::kType, &make<Game::Tadpole::Mgr, Game::Tadpole::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::Catfish::kType, &make<Game::Catfish::Mgr, Game::Catfish::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::Tobi::kType, &make<Game::Tobi::Mgr, Game::Tobi::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::Ujia::kType, &make<Game::Ujia::Mgr, Game::Ujia::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::Ujib::kType, &make<Game::Ujib::Mgr, Game::Ujib::kType>);
  auto* enemies = new Game::GeneralEnemyMgr();
  Game::generalEnemyMgr = enemies;
  // The order from here matters: the generators register the types they use, the managers are
  // allocated, their parameters are changed, and only then does generate() bring the enemies in,
  // with the changed values already in place.
  generators->registerUse();
  enemies->allocateEnemys(0, -1);
  if (Game::EnemyMgrBase* m = enemies->getEnemyMgr(Game::Frog::kType)) {
    Game::EnemyParmsBase::Parms& g = m->mParms->mGeneral;
    g.mLife.mValue = 30.0f;  // five punches
    // The punches come 20 ticks apart; without recovery between them the damage simply adds up, 30
    // life against blows of 6.
    g.mLifeRecoverRate.mValue = 0.0f;
  }
  if (Game::EnemyMgrBase* m = enemies->getEnemyMgr(Game::Sarai::kType)) {
    m->mParms->mGeneral.mMapCollRadius.mValue = 10.0f;  // its dives stop short of the floor
  }
  if (Game::EnemyMgrBase* m = enemies->getEnemyMgr(Game::Hiba::kType)) {
    // Four of the tuff's blows of 5 add up to this life.
    m->mParms->mGeneral.mLife.mValue = 20.0f;
  }
  if (Game::EnemyMgrBase* m = enemies->getEnemyMgr(Game::Tadpole::kType)) {
    m->mParms->mGeneral.mMapCollRadius.mValue = 5.0f;
    m->mParms->mGeneral.mHomeRange.mValue = 40.0f;  // its flops reach into the pond
  }
  generators->generate();

  // Looked up once after generate() and kept for the whole run. An enemy may go during the scene,
  // so the script tests inUse() before it touches one.
  Game::EnemyBase* frogs[2] = {enemyAt(enemies, Game::Frog::kType), enemyAt(enemies, Game::MaroFrog::kType)};
  Game::EnemyBase* theSarai = enemyAt(enemies, Game::Sarai::kType);
  Game::EnemyBase* fireVent = enemyAt(enemies, Game::Hiba::kType);
  Game::EnemyBase* gasVent = enemyAt(enemies, Game::GasHiba::kType);
  Game::EnemyBase* gatePost = enemyAt(enemies, Game::ElecHiba::kType);
  Game::EnemyBase* bugs[2] = {enemyAt(enemies, Game::ElecBug::kType, 0), enemyAt(enemies, Game::ElecBug::kType, 1)};
  Game::EnemyBase* theTadpole = enemyAt(enemies, Game::Tadpole::kType);
  Game::EnemyBase* theCatfish = enemyAt(enemies, Game::Catfish::kType);
  Game::EnemyBase* theTobi = enemyAt(enemies, Game::Tobi::kType);
  Game::EnemyBase* theUjia = enemyAt(enemies, Game::Ujia::kType);
  Game::EnemyBase* theUjib = enemyAt(enemies, Game::Ujib::kType);

  // The show() calls address these rows by position, so the order is fixed. A new row goes at the
  // end, or the offsets in those calls must change.
  Watched watched[] = {{"frog", ""},    {"marofrog", ""}, {"sarai", ""},   {"fire", ""},     {"gas", ""},
                       {"gate", ""},    {"bug0", ""},     {"bug1", ""},    {"tadpole", ""},  {"catfish", ""},
                       {"bridge", ""},  {"tuff0", ""},    {"tuff1", ""},   {"tuff2", ""},    {"tuff3", ""},
                       {"tuff4", ""},   {"tuff5", ""},   {"tobi", ""},
                       {"tuff6", ""},   {"tuff7", ""},   {"ujia", ""},    {"ujib", ""},    {"tuff8", ""},
                       {"tuff9", ""}};
  // Writes a line only when a row's text changes. The last text starts empty, so each row shown
  // gets a line on tick 0. A line is cut at 127 characters, while the comparison uses the full
  // text.
  auto show = [&](int i, int tick, const std::string& now) {
    if (now == watched[i].last) return;
    char line[128];
    std::snprintf(line, sizeof line, "%s %04d %s", watched[i].name, tick, now.c_str());
    result.trace.push_back(line);
    watched[i].last = now;
  };
  // Sums an enemy up as its state's name, plus the number stuck to it when above zero and a mark
  // while it is carried. An enemy no longer in use reads as "gone", and nothing else of it is
  // looked at.
  auto enemyNow = [](Game::EnemyBase* e) {
    if (!inUse(e)) return std::string("gone");
    std::string now = stateName(e);
    if (e->mStuckCount > 0) now += " stuck " + std::to_string(e->mStuckCount);
    if (e->isCarried()) now += " carcass";
    return now;
  };

  int punches = 0;
  bool saraiDived = false;
  bool ujibBit = false;
  // -1 means the throw is not scheduled yet; a tick is never negative, so it cannot match by
  // accident.
  int clingAt = -1;
  int stage = 0;
  int stageTicks = 0;
  // The count is raised at the top of each tick, so a new stage sees 1 on its first tick and its
  // first multiple of 20 on its twentieth.
  auto next = [&]() {
    ++stage;
    stageTicks = 0;
  };
  // Moves the captain one step over the floor towards the goal and returns true once he is within
  // the given distance of it.
  auto walkTo = [&](const Vector3f& goal, float near) {
    const Vector3f at = captain->getPosition();
    const float d = flat(goal, at);
    // This return also guards the division below: past it, d is above near and so above zero.
    if (d <= near) {
      captain->mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
      return true;
    }
    // The last step is shortened to land at the wanted distance. With near 30 and d 31.5 he moves
    // 1.5 instead of 2 and the call already returns true.
    const bool arrives = d - near <= kStep;
    const float step = (arrives ? d - near : kStep) / d;
    const Vector3f move((goal.x - at.x) * step, 0.0f, (goal.z - at.z) * step);
    captain->setPosition(at + move, false);
    // The move is set directly on the position; the velocity is derived from it, per second, for
    // whatever reads it.
    captain->mVelocity = move * 60.0f;
    captain->updateCell();
    return arrives;
  };
  // Strikes at most once every 20 ticks, and counts only the blows the enemy accepts. The count
  // enters the digest and the last trace line.
  auto punch = [&](Game::EnemyBase* e) {
    if (stageTicks % 20 != 0) return;
    Game::InteractAttack blow(captain, 6.0f, nullptr);
    if (e->stimulate(blow)) ++punches;
  };
  // A tuff landing on an enemy: placed on it, its press delivered.
  auto landOn = [&](Game::Tuff* t, Game::EnemyBase* e) {
    // Placed 10 above the enemy's position, with floor triangle and cell renewed, before the press
    // is sent in the tuff's name.
    t->setPosition(e->getPosition() + Vector3f(0.0f, 10.0f, 0.0f), false);
    t->mBounceTriangle = &map->mTriangle;
    t->updateCell();
    Game::InteractPress press(t, 10.0f, nullptr);
    return e->stimulate(press);
  };

  for (int tick = 0; tick < ticks; ++tick) {
    // Taken before anything else in the tick, so the draws caused by the script's own blows and
    // presses are counted as well.
    const std::uint32_t before = qstl::rng::get_sim_state();
    Hash h;
    forEachEnemy(enemies, [](Game::EnemyBase* e) {
      // Done every tick for every enemy, because no viewport is there to do it. The detail bit is
      // or-ed in, which leaves the other bits as they were.
      e->mFlagsA &= ~Game::EnemyFlagA::kCulling;
      e->mLayoutLod = static_cast<std::uint8_t>(e->mLayoutLod | 0x04);
    });
    // The captain: he stands while the frog looks for prey, punches it
    // dead, walks over the vents, has a tuff strike the fire vent apart
    // while the bridge is built stage by stage, lands a tuff on a beetle,
    // walks to the pond, where the tadpole flees him, and lands a tuff on
    // the Catfish.
    ++stageTicks;
    // Each stage moves on by next(). Stages that wait on an enemy also have a tick limit, so a
    // changed behaviour cannot hold the script for ever.
    switch (stage) {
      case 0:
        if (tick >= 180) next();
        break;
      case 1:
        // The frog may already be gone or dead when this is asked, so that is tested before its
        // position is read. 900 ticks are 15 seconds.
        if (!inUse(frogs[0]) || !frogs[0]->isAlive() || stageTicks > 900) {
          next();
        } else if (walkTo(frogs[0]->getPosition(), 30.0f)) {
          punch(frogs[0]);
        }
        break;
      case 2:
        // Halfway between the two vents, 75 from each.
        if (walkTo(Vector3f(-75.0f, 0.0f, 300.0f), 0.0f)) next();
        break;
      case 3:
        // The fire vent takes the tuff's blows; the bridge grows a stage
        // every 100 ticks.
        if (stageTicks % 100 == 0 && map->mBridge->mStage < map->mBridge->mStageCount) {
          // The life is cleared at the old index before the stage is raised. The other way round,
          // the third stage would write to element 3 of an array of three.
          map->mBridge->mStageLife[map->mBridge->mStage] = 0.0f;
          ++map->mBridge->mStage;
        }
        // While the vent lives, for up to 600 ticks, the script stays here. After that it still
        // waits for the whole bridge, so the stage lasts at least 300 ticks.
        if (inUse(fireVent) && fireVent->getCurrStateID() != Game::Hiba::StateID::kDead && stageTicks < 600) {
          if (stageTicks % 20 == 0) {
            Game::InteractAttack blow(tuffs[3], 5.0f, nullptr);
            fireVent->stimulate(blow);
          }
        } else if (map->mBridge->mStage >= map->mBridge->mStageCount) {
          next();
        }
        break;
      case 4:
        if (walkTo(Vector3f(-250.0f, 0.0f, -150.0f), 0.0f)) next();
        break;
      case 5: {
        // The second beetle is the target. It is struck only in one of the states from kWait to
        // kChildDischarge, and not in the stage's first 60 ticks.
        const int s = inUse(bugs[1]) ? bugs[1]->getCurrStateID() : -1;
        if (s >= Game::ElecBug::StateID::kWait && s <= Game::ElecBug::StateID::kChildDischarge && stageTicks > 60) {
          landOn(tuffs[4], bugs[1]);
          next();
        } else if (stageTicks > 900) {
          next();
        }
        break;
      }
      case 6:
        if (walkTo(Vector3f(150.0f, 0.0f, 0.0f), 0.0f)) next();
        break;
      case 7:
        if (stageTicks > 480) next();
        break;
      case 8:
        if (walkTo(Vector3f(300.0f, 0.0f, -200.0f), 0.0f)) {
          // Without a Catfish the landing is skipped, but the script goes on all the same.
          if (inUse(theCatfish)) landOn(tuffs[5], theCatfish);
          next();
        }
        break;
      default:
        // The arriving step of a walk leaves its velocity set, so it is cleared once the script is
        // over.
        captain->mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
        break;
    }
    // The Sarai: its first dive finds the two tuffs under it at its mouths
    // (they run beneath it); a while after it carries them off, the two
    // far tuffs are thrown onto it and cling.
    if (inUse(theSarai)) {
      // The cast holds because the creator registered for this type makes objects derived from
      // Game::Sarai::Obj.
      auto* s = static_cast<Game::Sarai::Obj*>(theSarai);
      if (!saraiDived && s->getCurrStateID() == Game::Sarai::StateID::kAttack && s->getMotionFrameInt() > 17.0f) {
        // Set on the first match, so the tuffs are moved to the mouths only once, however often
        // the Sarai dives.
        saraiDived = true;
        for (int i = 0; i < 2; ++i) {
          Vector3f at;
          // This comes before the tick's animation, so the slots are where the previous tick left
          // them.
          s->getMouthSlots()->getSlot(i)->getPosition(at);
          tuffs[i]->setPosition(at, false);
          tuffs[i]->mBounceTriangle = &map->mTriangle;
          tuffs[i]->updateCell();
        }
      }
      // Scheduled once, 120 ticks or two seconds after a catch is first seen: a catch seen on tick
      // 400 gives a throw on tick 520. If the Sarai is gone by then, the throw does not happen.
      if (saraiDived && clingAt < 0 && s->getHeldNum() > 0) clingAt = tick + 120;
      if (tick == clingAt) {
        for (int i = 6; i < 8; ++i) tuffs[i]->startStick(s, nullptr);
      }
    }
    // The tuff by the Ujib runs into its mouth as its first bite comes.
    if (!ujibBit && inUse(theUjib) && theUjib->getCurrStateID() == Game::Ujib::StateID::kAttack2) {
      ujibBit = true;
      Vector3f at;
      theUjib->getMouthSlots()->getSlot(0)->getPosition(at);
      tuffs[9]->setPosition(at, false);
      tuffs[9]->mBounceTriangle = &map->mTriangle;
      tuffs[9]->updateCell();
    }
    // The script has acted by now, so the enemies meet its moves and blows in the same tick. The
    // trace and digest follow the simulation and record the tick's outcome.
    enemies->doAnimation();
    enemies->doEntry();
    enemies->doSimulation(kFrame);

    for (int i = 0; i < 2; ++i) show(i, tick, enemyNow(frogs[i]));
    show(2, tick, enemyNow(theSarai));
    show(3, tick, enemyNow(fireVent));
    // A vent that is in use but not living is shown as covered, which makes the bridge's effect
    // visible in the trace.
    show(4, tick, enemyNow(gasVent) + (inUse(gasVent) && !gasVent->isLiving() ? " covered" : ""));
    show(5, tick, enemyNow(gatePost));
    for (int i = 0; i < 2; ++i) show(6 + i, tick, enemyNow(bugs[i]));
    show(8, tick,
         enemyNow(theTadpole) + (inUse(theTadpole) && theTadpole->mWaterBox != nullptr ? " water" : " land"));
    show(9, tick, enemyNow(theCatfish));
    show(10, tick, std::to_string(map->mBridge->mStage));
    show(17, tick, enemyNow(theTobi));
    show(20, tick, enemyNow(theUjia));
    show(21, tick, enemyNow(theUjib));
    // The tuffs' rows lie in three blocks: 0 to 5 at rows 11 to 16, 6 and 7 at 18 and 19, 8 and 9
    // at 22 and 23. Each loop's offset follows from that.
    for (int i = 6; i < 8; ++i) {
      show(12 + i, tick, tuffs[i]->mCurrentState != nullptr ? tuffs[i]->mCurrentState->mName : "-");
    }
    for (int i = 8; i < kTuffs; ++i) {
      show(14 + i, tick, tuffs[i]->mCurrentState != nullptr ? tuffs[i]->mCurrentState->mName : "-");
    }
    for (int i = 0; i < 6; ++i) {
      show(11 + i, tick, tuffs[i]->mCurrentState != nullptr ? tuffs[i]->mCurrentState->mName : "-");
    }

    // The order of the mixes is part of the digest, so reordering them or adding a value changes
    // every expected result.
    forEachEnemy(enemies, [&](Game::EnemyBase* e) {
      h.mix(static_cast<std::int32_t>(e->getEnemyTypeID()));
      h.mix(e->mPosition);
      h.mix(static_cast<std::int32_t>(e->getCurrStateID()));
      h.mix(e->mLife);
      h.mix(static_cast<std::int32_t>(e->mStuckCount));
    });
    h.mix(captain->getPosition());
    for (Game::Tuff* t : tuffs) {
      h.mix(t->getPosition());
      h.mix(static_cast<std::int32_t>(t->getStateID()));
    }
    h.mix(static_cast<std::int32_t>(map->mBridge->mStage));
    h.mix(static_cast<std::int32_t>(punches));
    // The number of draws goes in too, so a tick that draws differently shows up even when every
    // position agrees.
    h.mix(floor_world::drawsBetween(before, qstl::rng::get_sim_state()));
    result.digests.push_back(h.value);
  }
  result.trace.push_back("punches " + std::to_string(punches));

  // Tuffs stuck to an enemy come off it before the enemies go.
  for (Game::Tuff* t : tuffs) {
    // Only tuffs that cling to something are released, and this happens while the enemies they
    // cling to still exist.
    if (t->isStickTo()) t->endStick();
  }
  // The enemies go before the world, the cells and the game system.
  enemies->releaseHeap();
  delete enemies;
  Game::generalEnemyMgr = nullptr;
  // The bridge manager belongs to the map, so the global is cleared before the world ends.
  Game::ItemBridge::mgr = nullptr;
  world.end();
  Game::cellMgr = nullptr;
  delete cells;
  // The creators look types up in gFamilies, which is emptied below, so none may stay registered.
  Game::GeneralEnemyMgr::clearCreators();
  Game::Stickers::destroyStorage();
  Game::gameSystem = nullptr;
  delete game;
  for (Family*& f : gFamilies) f = nullptr;
  Game::FakeTuff::sAnimMgr = savedTuffMotions;
  sys = savedSys;
  // Read after the teardown, so a panic raised while the scene is taken down is counted too. Only
  // then is the former hook restored.
  result.panics = gPanics;
  Sys::setPanicHook(previous);
  return result;
}

std::string print(const Result& result) { return test_support::traceText(result); }

}  // namespace pond_scene
