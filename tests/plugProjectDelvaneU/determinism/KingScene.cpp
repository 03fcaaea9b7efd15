// The KingVodizo's cave (see KingScene.h).
#include "plugProjectDelvaneU/determinism/KingScene.h"

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "Game/BaseGameSection.h"
#include "Game/Bomb.h"
#include "Game/CellPyramid.h"
#include "Game/CollPart.h"
#include "Game/CreatureStick.h"
#include "Game/EnemyMgr.h"
#include "Game/FakeTuff.h"
#include "Game/GameSystem.h"
#include "Game/Interaction.h"
#include "Game/Kabuto.h"
#include "Game/KingVodizo.h"
#include "Game/MiniHoudai.h"
#include "Game/Miulin.h"
#include "Game/Navi.h"
#include "Game/ParticleMgr.h"
#include "Game/Radar.h"
#include "Game/UpdateMgr.h"
#include "Game/Nest.h"
#include "Game/PanModoki.h"
#include "Game/Rock.h"
#include "Game/SeaMgr.h"
#include "Game/Pathfinder.h"
#include "Game/Pellet.h"
#include "Game/PelletList.h"
#include "Game/PelletMgr.h"
#include "Game/Route.h"
#include "Game/ShijimiChou.h"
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
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/System.h"
#include "plugProjectEskelinU/determinism/SceneCaveSection.h"

namespace king_scene {

namespace {

using floor_world::enemyAt;
using floor_world::forEachEnemy;
using floor_world::inUse;

// One tick of simulated time, used both for the enemies' simulation and for moving held pellets.
// At 60 ticks a second, the test's 1800 ticks are 30 seconds of cave time.
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kTuffs = 4;

// These are globals because the panic hook is a plain function with no place for a context. A run
// sets only the count back to zero; the two texts are read only when the count shows they were
// written in this run.
int gPanics = 0;
std::string gFirstPanic;
std::string gLastPanic;
int gTick = 0;
// A panic is told by its file and message: its line moves with any edit of
// the file above it, which is no change in how the cave runs.
void countPanic(const char* file, int /*line*/, const char* message) {
  gLastPanic = std::string(file) + " " + message + " at " + std::to_string(gTick);
  // The count is tested before it is raised, so only the first panic, met at count 0, is copied
  // here. With a single panic both texts are the same, which is why the closing trace prints the
  // last one only from two panics up.
  if (gPanics++ == 0) gFirstPanic = gLastPanic;
}

using floor_world::Hash;
using floor_world::Motions;

// These two must agree with the first two records of kGenerators, at 0 0 0 and 600 0 0. The bomb,
// the first two tufflets and the pond are all placed from them.
const Vector3f kFirstAt(0.0f, 0.0f, 0.0f);
const Vector3f kSecondAt(600.0f, 0.0f, 0.0f);

// The two KingVodizo; the Miulin in the north-west; both thieves on the
// route net in the south-west; the walking and the fixed MiniHoudai in the
// south-east; the three Kabuto kinds in the north.
const char* kGenerators =
    "{v0.1} 0 0 0 180.0 10\r\n"
    "{v0.3} 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
    "0.0 0.0 0.0 0.0 0.0 0.0 {teki} {0005} 53 0 1 0.0 1 0.0 0.0 0 3 1 1 1 0.0 {????} {_eof}\r\n"
    "{v0.3} 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
    "600.0 0.0 0.0 0.0 0.0 0.0 {teki} {0005} 53 0 1 0.0 1 0.0 0.0 0 3 1 1 1 0.0 {????} {_eof}\r\n"
    "{v0.3} 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
    "-600.0 0.0 400.0 0.0 0.0 0.0 {teki} {0005} 54 0 1 0.0 1 0.0 0.0 0 3 1 1 1 0.0 {????} {_eof}\r\n"
    "{v0.3} 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
    "-600.0 0.0 -400.0 0.0 0.0 0.0 {teki} {0005} 38 0 1 0.0 1 0.0 0.0 0 3 1 1 1 0.0 {????} {_eof}\r\n"
    "{v0.3} 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
    "-400.0 0.0 -600.0 0.0 0.0 0.0 {teki} {0005} 40 0 1 0.0 1 0.0 0.0 0 3 1 1 1 0.0 {????} {_eof}\r\n"
    "{v0.3} 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
    "400.0 0.0 -500.0 0.0 0.0 0.0 {teki} {0005} 78 0 1 0.0 1 0.0 0.0 0 3 1 1 1 0.0 {????} {_eof}\r\n"
    "{v0.3} 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
    "550.0 0.0 -500.0 0.0 0.0 0.0 {teki} {0005} 97 0 1 0.0 1 0.0 0.0 0 3 1 1 1 0.0 {????} {_eof}\r\n"
    "{v0.3} 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
    "-200.0 0.0 700.0 0.0 0.0 0.0 {teki} {0005} 75 0 1 0.0 1 0.0 0.0 0 3 1 1 1 0.0 {????} {_eof}\r\n"
    "{v0.3} 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
    "0.0 0.0 800.0 0.0 0.0 0.0 {teki} {0005} 95 0 1 0.0 1 0.0 0.0 0 3 1 1 1 0.0 {????} {_eof}\r\n"
    "{v0.3} 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
    "200.0 0.0 700.0 0.0 0.0 0.0 {teki} {0005} 96 0 1 0.0 1 0.0 0.0 0 3 1 1 1 0.0 {????} {_eof}\r\n";

// What a manager needs instead of its archives: a skeleton, motions and, where wanted, collision
// text and a material name. The motions are held by bare pointer and not owned, so they must
// outlive the managers that use them.
struct Family {
  std::vector<std::string> joints;
  Motions* motions;
  std::vector<std::array<float, 3>> translations = {};
  // Null means no collision text, and initObjects then leaves the manager's collision factory as
  // it is.
  const char* coll = nullptr;
  const char* material = nullptr;
};

// Indexed by enemy type number. A creator receives only an object count and a model type, so this
// table is how a manager finds its family. An entry must be set before its manager is built, and
// it points at a local of run, so it is valid only during that call.
Family* gFamilies[100] = {};

// Wraps a real manager and replaces just its loading steps, so the creatures' own behaviour runs
// unchanged on small models built in memory.
template <class Base>
class SceneMgr : public Base {
 public:
  SceneMgr(int objects, std::uint8_t modelType, int type) : Base(objects, modelType), mFamily(gFamilies[type]) {}
  using Base::loadModelData;
  void loadModelData() override {
    // The using line above is needed for this call: the override without arguments would otherwise
    // hide the base's overload that takes an archive.
    Base::loadModelData(floor_world::mountModelArchive(mFamily->joints, mFamily->material, mFamily->translations));
  }
  void loadAnimData() override {
    // The motion set is shared, not copied. Several managers point at the same one, as the three
    // Kabuto kinds do.
    if (mFamily->motions != nullptr) this->mAnimMgr = &mFamily->motions->mgr;
  }
  void loadTexData() override {}
  // No parameter archive: the collision comes from the family's text.
  void initObjects() override {
    // A factory that is already there is kept, so the text is read at most once for a manager.
    if (mFamily->coll != nullptr && this->mCollFactory == nullptr) {
      // The stream reads straight from this buffer, so the copy must stay alive and unchanged
      // until readText is done.
      std::string text = mFamily->coll;
      RamStream stream(text.data(), static_cast<int>(text.size()));
      stream.setTextMode();
      auto* factory = new Game::CollPartFactory();
      if (factory->readText(stream)) {
        // The manager gets the factory only after the text has been read whole; on failure it is
        // deleted below and the manager keeps a null one.
        this->mCollFactory = factory;
      } else {
        delete factory;
      }
    }
    // The base comes last so that it finds the collision factory already in place when it sets up
    // its objects.
    Base::initObjects();
  }
  Family* mFamily;
};

// The type is a template argument, so each instance is a plain function with the signature
// setCreator takes, yet still knows which family entry to look up.
template <class Base, int Type>
Game::EnemyMgrBase* make(int objects, std::uint8_t modelType) {
  return new SceneMgr<Base>(objects, modelType, Type);
}

using floor_world::stateName;

// One row of the trace. The last text starts empty, so any row with something to say is written at
// tick 0 and after that only when its text changes.
struct Watched {
  const char* name;
  std::string last;
};

}  // namespace

// Builds the cave, plays the script for the given number of ticks and takes everything down again,
// so it can be called repeatedly in one process. It works through the game's global pointers, so
// two calls must not overlap.
Result run(int ticks) {
  Result result;
  gPanics = 0;
  // Installed before any setup, so panics raised while the world is being built are counted as
  // well.
  Sys::PanicHook previous = Sys::setPanicHook(&countPanic);
  // A fixed seed makes the random draws follow the same sequence in each run; without it the
  // digests could not be compared.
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
  // The leading 2 is the number of motion lines, and the list after the text has one number for
  // each line in the same order: 60 for fuse and 10 for count.
  Motions bombMotions("2\nfuse bf 15 2 -1\ncount bc -1\n", {60, 10});
  // The head high before the body, the tongue beyond it, the feet at the
  // sides and the nine mouth slots low before the mouth.
  std::vector<std::string> kingJoints = {"root", "kuti", "kosijnt", "bero5", "bero6", "asiL", "asiR", "hana",
                                         "eye3R", "eye3L"};
  // Matched to kingJoints by position, so a joint added to one list needs its entry at the same
  // place in the other. The loop below extends both together.
  std::vector<std::array<float, 3>> kingBones = {{0, 0, 0},   {0, 40, 60},  {0, 40, 0},  {0, 40, 70},  {0, 40, 90},
                                                 {-30, 0, 0}, {30, 0, 0},   {0, 50, 70}, {10, 60, 50}, {-10, 60, 50}};
  // The slots spread from x -20 to 20 in steps of 5, while z cycles through 85, 90 and 95. For i =
  // 4 this gives kamu5 at x 0, z 90; for i = 8, kamu9 at x 20, z 95.
  for (int i = 0; i < 9; ++i) {
    kingJoints.push_back("kamu" + std::to_string(i + 1));
    kingBones.push_back({-20.0f + 5.0f * static_cast<float>(i), 5.0f, 85.0f + static_cast<float>(i % 3) * 5.0f});
  }
  Family king{kingJoints, &kingMotions, kingBones,
              "2 40.0 root st__ 0.0 40.0 0.0 0 0\n0 20.0 back _t__ 0.0 60.0 -10.0 0 0\n"
              "0 20.0 ketu _t__ 0.0 30.0 -40.0 0 0\n"};
  Family bomb{{"root", "core1"}, &bombMotions};
  Motions miulinMotions(
      "9\nattackstart ma -1\nattacking mb 5 2 8 3 -1\nattackend mc -1\ndead md 4 2 -1\nflick mf 5 3 -1\n"
      "walk mw 0 0 19 1 -1\ncarcass mk -1\nwait mi -1\nturn mt 0 0 9 1 -1\n",
      {10, 12, 10, 10, 10, 20, 10, 10, 10});
  Motions butterflyMotions("3\ncarcass c -1\ndead d -1\nfly f 0 0 19 1 -1\n", {10, 20, 20});
  // Motions play at two ticks a frame: appear has length 10, and the trace shows the thief in it
  // from tick 0 to 20. Changing a length therefore shifts the trace and the digests after it.
  Motions thiefMotions(
      "9\ndead pd 2 2 -1\nwalk pw -1\ncarry pc 0 0 9 1 -1\npull pp 0 0 9 1 -1\nappear pa -1\nhide ph 2 2 -1\n"
      "damage pg -1\ncarcass pk -1\nwait pi -1\n",
      {10, 20, 10, 10, 10, 10, 10, 10, 10});
  Motions gunMotions(
      "8\nwalk hw 0 0 19 1 -1\nlost hl -1\nturn ht 0 0 9 1 -1\nattack ha 4 2 6 3 7 4 8 5 -1\nflick hf 5 2 -1\n"
      "dead hd 4 2 6 3 -1\ncarcass hc -1\nrebirth hr 4 2 6 3 -1\n",
      {20, 10, 10, 12, 10, 10, 10, 10});
  Motions beetleMotions(
      "14\ndead kd -1\nwalk km 0 0 19 1 -1\nflick kf 5 2 -1\nattack ka 4 2 -1\nturn kt 0 0 9 1 -1\n"
      "idle kw 0 0 9 1 -1\nturn kr 0 0 9 1 -1\nfixwait ks -1\nfixattack kb 4 2 -1\nfixflick kg 5 2 -1\n"
      "fixdead ke -1\nfixappear kp -1\nfixhide kh -1\ncarcass kc -1\n",
      {10, 20, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10});
  Motions nestMotions("1\nstay n -1\n", {10});
  Motions rockMotions("2\nbreak rb -1\nroll rr 0 0 19 1 -1\n", {10, 20});
  const char* smallColl = "1 20.0 root ____ 0.0 10.0 0.0 0 0\n0 15.0 body ____ 0.0 10.0 0.0 0 0\n";
  Family miulin{{"root", "jnt_koshi", "jnt_footR", "jnt_footL"}, &miulinMotions, {}, smallColl};
  Family butterfly{{"root", "body"}, &butterflyMotions, {}, nullptr, "mat_shijimi_hane_v"};
  Family thief{{"root", "body", "kamu", "asiL", "asiR"}, &thiefMotions, {}, smallColl};
  Family nest{{"root"}, &nestMotions};
  Family gun{{"root", "kuti", "head", "kosi", "handL", "handR", "sebire1", "sebire2"}, &gunMotions, {}, smallColl};
  // One family serves all three Kabuto kinds, so its motion set holds both the walking motions and
  // the fix ones.
  Family beetle{{"root", "mouth", "head", "center", "rhand2", "rleg", "lhand2", "lleg"}, &beetleMotions, {},
                smallColl, "mat_babykabuto_body"};
  Family rock{{"root"}, &rockMotions, {}, "1 25.0 root ____ 0.0 20.0 0.0 0 0\n0 20.0 body ____ 0.0 20.0 0.0 0 0\n"};
  // Cleared first so that nothing from an earlier call is left in a slot this scene does not fill.
  for (Family*& f : gFamilies) f = nullptr;
  gFamilies[Game::Rock::kType] = &rock;
  gFamilies[Game::KingVodizo::kType] = &king;
  gFamilies[Game::Bomb::kType] = &bomb;
  gFamilies[Game::Miulin::kType] = &miulin;
  gFamilies[Game::ShijimiChou::kType] = &butterfly;
  gFamilies[Game::PanModoki::kType] = &thief;
  gFamilies[Game::OoPanModoki::kType] = &thief;
  gFamilies[Game::Nest::kType] = &nest;
  gFamilies[Game::MiniHoudai::kType] = &gun;
  gFamilies[Game::MiniHoudai::kFixedType] = &gun;
  gFamilies[Game::GreenKabuto::kType] = &beetle;
  gFamilies[Game::RedKabuto::kType] = &beetle;
  gFamilies[Game::FixKabuto::kType] = &beetle;

  Game::Stickers::createStorage();
  floor_world::SceneWorld world({{0, "number1"}, {1, "KingVodizo"}, {1, "MiniHoudai"}, {1, "PanModoki"}, {3, "tobbo"}});
  const float rect[4] = {-1000.0f, -1000.0f, 1000.0f, 1000.0f};
  // The grid must exist before the first updateCell below. Its rectangle, 1000 each way from the
  // centre, takes in the scene's generators, way points and scripted positions.
  auto* cells = new Game::CellPyramid();
  cells->create(rect, 100.0f);
  Game::cellMgr = cells;
  auto* game = new Game::GameSystem(nullptr);
  game->init();
  Game::gameSystem = game;
  game->mMode = Game::kModeStory;
  game->mIsInCave = 1;
  // The floor lies in the KingVodizo's own cave: both are big.
  world.play->mCaveSaveData.mCurrentCave.setText("f_03");
  QKRExpHeap* sectionHeap = nullptr;
  scene_cave::Section* section = scene_cave::enter(game, "f_03", sectionHeap);
  // A pond 20 deep around the second KingVodizo.
  auto* pond = new Game::AABBWaterBox();
  // The box covers x 450 to 750 and z -150 to 150, so of the generated creatures only the second
  // KingVodizo starts inside it.
  pond->create(kSecondAt + Vector3f(-150.0f, -20.0f, -150.0f), kSecondAt + Vector3f(150.0f, 20.0f, 150.0f));
  world.map->mSeaMgr->addWaterBox(pond);
  // The first swallow's scene has been seen: a mouth catches tufflets.
  world.play->setDemoFlag(39);

  // Eighty motions without key events, m0 to m79, give the tufflets a motion table without their
  // real archive. The count on the first line must match the loop.
  std::string tuffList = "80\n";
  for (int i = 0; i < 80; ++i) tuffList += "m" + std::to_string(i) + " m -1\n";
  Motions tuffMotions(tuffList.c_str(), {});
  // The shared pointer is about to refer to a local, so the old value is kept and put back before
  // the function returns.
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
    // The position is read before init and set again after it, so the tufflet stays where it was
    // placed whatever init does to it.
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
  // Creators must be registered before the enemy manager builds its families further down. The
  // registry outlives this call, so the teardown clears it.
  Game::GeneralEnemyMgr::setCreator(Game::KingVodizo::kType, &make<Game::KingVodizo::Mgr, Game::KingVodizo::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::Bomb::kType, &make<Game::Bomb::Mgr, Game::Bomb::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::Rock::kType, &make<Game::Rock::Mgr, Game::Rock::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::Miulin::kType, &make<Game::Miulin::Mgr, Game::Miulin::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::ShijimiChou::kType, &make<Game::ShijimiChou::Mgr, Game::ShijimiChou::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::PanModoki::kType, &make<Game::PanModoki::Mgr, Game::PanModoki::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::OoPanModoki::kType, &make<Game::OoPanModoki::Mgr, Game::OoPanModoki::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::Nest::kType, &make<Game::Nest::Mgr, Game::Nest::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::MiniHoudai::kType, &make<Game::NormMiniHoudai::Mgr, Game::MiniHoudai::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::MiniHoudai::kFixedType,
                                    &make<Game::FixMiniHoudai::Mgr, Game::MiniHoudai::kFixedType>);
  Game::GeneralEnemyMgr::setCreator(Game::GreenKabuto::kType, &make<Game::GreenKabuto::Mgr, Game::GreenKabuto::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::RedKabuto::kType, &make<Game::RedKabuto::Mgr, Game::RedKabuto::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::FixKabuto::kType, &make<Game::FixKabuto::Mgr, Game::FixKabuto::kType>);
  // The thieves' route net: a ring of six way points around their nests
  // and a spur to the west.
  std::string routeText = "7\r\n";
  // Each pair is x and z. The links below give each point's neighbours, with -1 for an unused
  // place, and every link is listed from both ends. The ring runs 0, 1, 5, 2, 3, 4 and back to 0;
  // point 6 hangs on 0 alone.
  const float ring[7][2] = {{-700, -500}, {-500, -300}, {-300, -500}, {-500, -700}, {-700, -700}, {-300, -300}, {-900, -500}};
  const int links[7][3] = {{1, 4, 6}, {0, 5, -1}, {5, 3, -1}, {2, 4, -1}, {3, 0, -1}, {1, 2, -1}, {0, -1, -1}};
  for (int i = 0; i < 7; ++i) {
    int n = 0;
    // The text needs the number of links before the links themselves, so they are counted first: 3
    // for point 0, 1 for point 6.
    for (int l : links[i]) n += l >= 0 ? 1 : 0;
    routeText += "{\r\n" + std::to_string(i) + "\r\n" + std::to_string(n) + "\r\n";
    for (int l : links[i]) {
      if (l >= 0) routeText += std::to_string(l) + "\r\n";
    }
    // Point 1 thus reads 1, then 2, then the links 0 and 5, then -500 0 -300 20, with the height
    // always 0.
    routeText += std::to_string(static_cast<int>(ring[i][0])) + " 0 " + std::to_string(static_cast<int>(ring[i][1])) +
                 " 20\r\n}\r\n";
  }
  RamStream routeStream(routeText.data(), static_cast<int>(routeText.size()));
  routeStream.setTextMode();
  auto* route = new Game::GameRouteMgr();
  route->read(routeStream);
  world.map->mRouteMgr = route;
  auto* finder = new Game::Pathfinder();
  finder->setup(4, route);
  Game::pathfinder = finder;
  auto* enemies = new Game::GeneralEnemyMgr();
  Game::generalEnemyMgr = enemies;
  // The order matters from here on: the generators announce what they will need, the extra
  // creatures are added, the room is allocated, the parameters are changed, and only then does
  // generate bring the creatures to life.
  generators->registerUse();
  // The bomb and the butterflies have no generator record, so their numbers are asked for by hand,
  // before the allocation.
  enemies->addEnemyNum(Game::Bomb::kType, 1, nullptr);
  enemies->addEnemyNum(Game::ShijimiChou::kType, 5, nullptr);
  enemies->allocateEnemys(0, -1);

  // Set between allocation and generate, so that the creatures are born with these values. A
  // manager that was not made is passed over.
  if (Game::EnemyMgrBase* m = enemies->getEnemyMgr(Game::KingVodizo::kType)) {
    Game::EnemyParmsBase::Parms& g = m->mParms->mGeneral;
    g.mLife.mValue = 100.0f;             // fp00
    // Without recovery, life only falls by the hits the scene deals, which keeps the number of
    // punches needed steady.
    g.mLifeRecoverRate.mValue = 0.0f;
    g.mAttackRange.mValue = 150.0f;      // fp20
    g.mAttackAngle.mValue = 30.0f;       // fp21
    auto& p = static_cast<Game::KingVodizo::Parms*>(m->mParms)->mProperParms;
    p.mBombDamage.mValue = 20.0f;        // fp05
    p.mFlickCryChance.mValue = 1.0f;     // fp13: below half life it cries
    // Both are big in this cave, so this 120, not the 100 above, is the life the kingform row
    // shows.
    p.mBigLife.mValue = 120.0f;          // fp16
    p.mBigScale.mValue = 1.2f;           // fp15
    p.mBigAttackAngle.mValue = 30.0f;    // fp20
    p.mBigAttackRange.mValue = 150.0f;   // fp21
  }
  if (Game::EnemyMgrBase* m = enemies->getEnemyMgr(Game::PanModoki::kType)) {
    m->mParms->mGeneral.mLife.mValue = 30.0f;  // fp00
    m->mParms->mGeneral.mLifeRecoverRate.mValue = 0.0f;
  }
  if (Game::EnemyMgrBase* m = enemies->getEnemyMgr(Game::MiniHoudai::kType)) {
    m->mParms->mGeneral.mLife.mValue = 60.0f;  // fp00
    m->mParms->mGeneral.mLifeRecoverRate.mValue = 0.0f;
    auto& p = static_cast<Game::MiniHoudai::Parms*>(m->mParms)->mProperParms;
    p.mGaugeDelay.mValue = 1.0f;  // fp11
    // Together with the delay above this makes 3 seconds, or 180 ticks, which fits the trace: the
    // carcass is there at tick 1454 and the rebirth begins at 1635.
    p.mReviveTime.mValue = 2.0f;  // fp12
  }
  generators->generate();
  Game::EnemyBase* theBomb = nullptr;
  if (Game::EnemyMgrBase* m = enemies->getEnemyMgr(Game::Bomb::kType)) {
    Game::EnemyBirthArg arg;
    arg.mPosition = kFirstAt + Vector3f(0.0f, 0.0f, 92.0f);
    // Born straight from its manager and not by a generator, so init has to be called here. It
    // lies between the places the first two tufflets will take, at x -12 and 12.
    theBomb = m->birth(arg);
    if (theBomb != nullptr) theBomb->init(nullptr);
  }

  // A treasure lies before the small thief's nest.
  Game::Pellet* loot = nullptr;
  if (Game::PelletConfig* config = Game::PelletList::getConfigList(3)->getConfig(0)) {
    // The minimum of 1 lets the small thief drag the treasure off alone. The config is changed
    // before the pellet is born from it.
    config->mParms.mMin() = 1;
    config->mParms.mMax() = 2;
    config->mParms.mHeight() = 10.0f;
    config->mParms.mRadius() = 10.0f;
    Game::PelletInitArg arg;
    arg.mListKind = 3;
    arg.mConfigIndex = 0;
    loot = Game::pelletMgr->birth(arg);
    if (loot != nullptr) {
      loot->setPosition(Vector3f(-600.0f, 5.0f, -340.0f), false);
      loot->updateTrMatrix();
    }
  }
  // The pointers are kept for the whole run although a creature may leave play during it, so the
  // loop asks inUse before reading one.
  Game::EnemyBase* first = enemyAt(enemies, Game::KingVodizo::kType, 0);
  Game::EnemyBase* second = enemyAt(enemies, Game::KingVodizo::kType, 1);

  Game::EnemyBase* theMiulin = enemyAt(enemies, Game::Miulin::kType, 0);
  Game::EnemyBase* smallThief = enemyAt(enemies, Game::PanModoki::kType, 0);
  Game::EnemyBase* largeThief = enemyAt(enemies, Game::OoPanModoki::kType, 0);
  Game::EnemyBase* walkingGun = enemyAt(enemies, Game::MiniHoudai::kType, 0);
  Game::EnemyBase* fixedGun = enemyAt(enemies, Game::MiniHoudai::kFixedType, 0);
  Game::EnemyBase* greenBeetle = enemyAt(enemies, Game::GreenKabuto::kType, 0);
  Game::EnemyBase* redBeetle = enemyAt(enemies, Game::RedKabuto::kType, 0);
  Game::EnemyBase* fixedBeetle = enemyAt(enemies, Game::FixKabuto::kType, 0);
  // The order must match rows 5 to 12 of the watched list below, because the loop shows entry i in
  // row 5 + i.
  Game::EnemyBase* others[] = {theMiulin, smallThief, largeThief, walkingGun, fixedGun, greenBeetle, redBeetle, fixedBeetle};
  Watched watched[] = {{"king0", ""},   {"king1", ""},  {"swallowed", ""}, {"bomb", ""},   {"cries", ""},
                       {"miulin", ""},  {"thief", ""},  {"bigthief", ""},  {"gun", ""},    {"fixgun", ""},
                       {"green", ""},   {"red", ""},    {"fixbeetle", ""}, {"volleys", ""},  {"loot", ""},
                       {"flung", ""},
                       {"kingform", ""}};
  // The index picks the row's name and memory only; lines of one tick come out in the order of the
  // calls. That is why kingform, row 16, stands before flung, row 15, at tick 0.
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
  bool lonePlaced = false;
  int punches = 0;
  for (int tick = 0; tick < ticks; ++tick) {
    // Taken before the script acts, so that the draws counted at the end of the tick include those
    // the script's own hits cause.
    const std::uint32_t before = qstl::rng::get_sim_state();
    gTick = tick;
    // A fresh hash for every tick, so the first digest that differs between two runs names the
    // tick at which they part.
    Hash h;
    forEachEnemy(enemies, [](Game::EnemyBase* e) {
      // Done before each tick's simulation, so that no creature enters it marked as culled and the
      // result does not hang on what a camera would see.
      e->mFlagsA &= ~Game::EnemyFlagA::kCulling;
      e->mLayoutLod = static_cast<std::uint8_t>(e->mLayoutLod | 0x04);
    });
    // The script: the captain walks south to 130 before the first
    // KingVodizo; once it has surfaced two tufflets stand before its mouth
    // beside the bomb; after its meal the captain steps beside its feet
    // and punches it every 20 ticks until it dies.
    if (captain->getPosition().z > 130.0f && captain->getPosition().z < 500.0f && tick < 600) {
      // From z 400 at 1.5 a tick he needs 180 ticks to reach 130. The upper bound of 500 keeps him
      // from walking in again once he has been moved to z 600.
      captain->setPosition(captain->getPosition() + Vector3f(0.0f, 0.0f, -1.5f), false);
      captain->updateCell();
    }
    // The script runs before the simulation and so sees the state the last tick left: caution
    // appears in the trace at 166, and the tufflets are placed at 167.
    if (!tuffsPlaced && inUse(first) && first->getCurrStateID() == Game::KingVodizo::StateID::kCaution) {
      place(tuffs[0], kFirstAt + Vector3f(-12.0f, 0.0f, 90.0f));
      place(tuffs[1], kFirstAt + Vector3f(12.0f, 0.0f, 90.0f));
      tuffsPlaced = true;
    }
    // After its meal, the first time it walks again from tick 400, a
    // fourth tufflet stands before its mouth with no bomb beside it.
    if (!lonePlaced && tick >= 400 && inUse(first) && first->getCurrStateID() == Game::KingVodizo::StateID::kWalk) {
      const float dir = first->mFaceDir;
      // The sine goes to x and the cosine to z, so a facing of 0 puts the tufflet 90 ahead along
      // positive z.
      place(tuffs[3], first->getPosition() + Vector3f(90.0f * sinByTable(dir), 0.0f, 90.0f * cosByTable(dir)));
      lonePlaced = true;
    }
    if (inUse(first) && first->getCurrStateID() == Game::KingVodizo::StateID::kDamage && tick < 600) {
      // Moved far off while the bomb's damage plays, so that he is not standing at its feet before
      // the punching starts at tick 600.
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
      // Only hits the creature accepts are counted. The trace's ten fall on ticks 600, 620 and so
      // on to 780, and the death shows at 781.
      if (first->stimulate(punch)) ++punches;
    }
    // After the first KingVodizo's death the captain calls on the others
    // in turn: the Miulin, the thieves, the guns and the beetles.
    const struct {
      // Each stop acts on its one tick only; in between, he stays put unless another part of the
      // script moves him.
      int tick;
      Vector3f at;
    } tour[] = {{900, {-600.0f, 0.0f, 520.0f}},
                {1100, {-500.0f, 0.0f, -500.0f}},
                {1250, {480.0f, 0.0f, -380.0f}},
                {1550, {150.0f, 0.0f, 800.0f}}};
    for (const auto& stop : tour) {
      if (tick == stop.tick) {
        captain->setPosition(stop.at, false);
        captain->updateCell();
      }
    }
    // From tick 1150 the third tufflet lands on the small thief every 20
    // ticks as it walks.
    if (tick >= 1150 && tick % 20 == 0 && inUse(smallThief) && smallThief->isAlive()) {
      // The tufflet is set just above the thief and the press is delivered by hand. As 1150 is no
      // multiple of 20, the first landing is at tick 1160.
      place(tuffs[2], smallThief->getPosition() + Vector3f(0.0f, 10.0f, 0.0f));
      Game::InteractPress press(tuffs[2], 50.0f, nullptr);
      smallThief->stimulate(press);
    }
    // From tick 1350 the captain punches the walking MiniHoudai until it
    // dies.
    if (tick >= 1350 && tick < 1500 && tick % 20 == 0 && inUse(walkingGun) && walkingGun->isAlive() &&
        !walkingGun->isCarried()) {
      // The first punch falls at tick 1360. The upper limit of 1500 keeps the script from punching
      // the MiniHoudai again after its rebirth at 1635.
      captain->setPosition(walkingGun->getPosition() + Vector3f(25.0f, 0.0f, 0.0f), false);
      captain->updateCell();
      Game::InteractAttack punch(captain, 60.0f, nullptr);
      walkingGun->stimulate(punch);
    }
    finder->update();
    enemies->doAnimation();
    enemies->doEntry();
    enemies->doSimulation(kFrame);
    // Every held pellet moves as its claim asks.
    Game::pelletMgr->forEach([&](Game::Pellet& p) {
      Vector3f v;
      if (!p.mMoveArbiter.getDirection(v)) return;
      // The direction is a speed per second, hence the frame factor. Its vertical part is dropped,
      // so a dragged treasure keeps its height.
      p.setPosition(p.mPosition + Vector3f(v.x, 0.0f, v.z) * kFrame, false);
      p.updateTrMatrix();
    });

    show(0, tick, enemyNow(first));
    show(1, tick, enemyNow(second));
    int swallowed = 0;
    // The third tufflet is left out because it is used on the thief. Dead ones count too, so the
    // number does not fall back when a swallowed tufflet dies.
    for (int i : {0, 1, 3}) swallowed += tuffs[i]->getStateID() == Game::TUFF_Swallowed || !tuffs[i]->isAlive() ? 1 : 0;
    show(2, tick, std::to_string(swallowed));
    show(3, tick, !inUse(theBomb) ? "gone" : theBomb->isStickToMouth() ? "mouth" : stateName(theBomb));
    show(4, tick, inUse(first) ? std::to_string(static_cast<Game::KingVodizo::Obj*>(first)->mCries) : "-");
    for (int i = 0; i < 8; ++i) show(5 + i, tick, enemyNow(others[i]));
    int volleys = 0;
    for (Game::EnemyBase* g : {walkingGun, fixedGun}) {
      if (inUse(g)) volleys += static_cast<Game::MiniHoudai::Obj*>(g)->mLauncher.mVolleys;
    }
    show(13, tick, std::to_string(volleys));
    if (loot != nullptr) {
      const Vector3f at = loot->getPosition();
      char where[64];
      // Integer division rounds toward zero to steps of 50, so the start at z -340 reads -300.
      // This keeps small moves out of the trace, while the exact position still goes into the
      // digest.
      std::snprintf(where, sizeof where, "%s %d %d", loot->isAlive() ? "at" : "gone",
                    static_cast<int>(at.x) / 50 * 50, static_cast<int>(at.z) / 50 * 50);
      show(14, tick, where);
      h.mix(at);
    }
    {
      std::string form;
      for (Game::EnemyBase* k : {first, second}) {
        if (!inUse(k)) continue;
        char one[48];
        std::snprintf(one, sizeof one, "%s%s %d", form.empty() ? "" : " ",
                      static_cast<Game::KingVodizo::Obj*>(k)->mIsBig ? "big" : "normal", static_cast<int>(k->mMaxLife));
        form += one;
      }
      show(16, tick, form);
    }
    // The treasures the small thief flung dying, and the last one's throw.
    if (inUse(smallThief)) {
      std::string flung = std::to_string(static_cast<Game::PanModoki::Obj*>(smallThief)->mTreasuresBack);
      // The velocity is added only after a throw, since before it the number would say nothing
      // about one.
      if (loot != nullptr && flung != "0") {
        const Vector3f v = loot->getVelocity();
        flung += " velocity " + std::to_string(static_cast<int>(v.x)) + " " + std::to_string(static_cast<int>(v.y)) + " " +
                 std::to_string(static_cast<int>(v.z));
        h.mix(v);
      }
      show(15, tick, flung);
    }

    forEachEnemy(enemies, [&](Game::EnemyBase* e) {
      h.mix(static_cast<std::int32_t>(e->getEnemyTypeID()));
      h.mix(e->mPosition);
      h.mix(e->mFaceDir);
      h.mix(static_cast<std::int32_t>(e->getCurrStateID()));
      h.mix(e->mLife);
      if (e->getEnemyTypeID() == Game::KingVodizo::kType) {
        auto* k = static_cast<Game::KingVodizo::Obj*>(e);
        // The feet exist only in this family, and the type check above is what makes the cast
        // valid.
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
    // Mixing in the number of draws catches a run that used the random generator differently even
    // while all positions still agree.
    h.mix(floor_world::drawsBetween(before, qstl::rng::get_sim_state()));
    result.digests.push_back(h.value);
  }
  result.trace.push_back("punches " + std::to_string(punches));
  if (gPanics > 0) result.trace.push_back("first panic " + gFirstPanic);
  if (gPanics > 1) result.trace.push_back("last panic " + gLastPanic);
  if (first != nullptr) {
    std::string made = "effects";
    for (int n : static_cast<Game::KingVodizo::Obj*>(first)->mEffectsMade) made += " " + std::to_string(n);
    result.trace.push_back(made);
  }

  // Tufflets may still be stuck to a creature, so they are freed while the enemies they hold on to
  // still exist.
  for (Game::Tuff* t : tuffs) {
    if (t->isStickTo()) t->endStick();
  }
  scene_cave::leave(game, section, sectionHeap);
  enemies->releaseHeap();
  delete enemies;
  Game::generalEnemyMgr = nullptr;
  Game::pathfinder = nullptr;
  delete finder;
  // The map's pointer is cleared before the route is deleted, so that world.end does not meet a
  // dangling one. The finder, which was set up on the route, goes before it.
  world.map->mRouteMgr = nullptr;
  delete route;
  world.end();
  Game::cellMgr = nullptr;
  delete cells;
  delete game;
  Game::gameSystem = nullptr;
  Game::GeneralEnemyMgr::clearCreators();
  Game::Stickers::destroyStorage();
  // The entries point at locals of this call and must not survive it.
  for (Family*& f : gFamilies) f = nullptr;
  Game::FakeTuff::sAnimMgr = savedTuffMotions;
  sys = savedSys;
  // Read after the teardown, so a panic raised there is counted here although the trace lines were
  // already written.
  result.panics = gPanics;
  Sys::setPanicHook(previous);
  return result;
}

// The test compares this text whole with what the other processes print, and reads the golden
// digests from its last line, so a change of format touches both.
std::string print(const Result& result) { return test_support::traceText(result); }

}  // namespace king_scene
