// A versus floor laid out by the scripted generator over the standard test
// rooms, with the red nest and the blue nest in the square room: the
// section builds it from the disc's stage and cave info, the captains
// start at the nests, play starts twenty tufflets around them and moves
// the team marbles before them, and two runs from the same seed give the
// same per-tick state hashes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Game/BaseItem.h"
#include "Game/Cave/ObjectLayout.h"
#include "Game/Cave/RandMapContext.h"
#include "Game/Cave/RandMapMgr.h"
#include "Game/GameStateView.h"
#include "Game/GameSystem.h"
#include "Game/Navi.h"
#include "Game/Onyon.h"
#include "Game/Pellet.h"
#include "Game/PelletList.h"
#include "Game/PlayData.h"
#include "Game/Route.h"
#include "Game/RoomMapMgr.h"
#include "Game/MapUnits.h"
#include "Game/SeaMgr.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "Game/ParticleMgr.h"
#include "Quarto/QPA/QPAEmitter.h"
#include "Game/VsGameSection.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "TSM/Navi.h"
#include "TSM/ObjBase.h"
#include "plugProjectArvellU/CaveFixtures.h"
#include "plugProjectArvellU/SoundSceneFixture.h"
#include "plugProjectArvellU/WorldFixture.h"
#include "qstl/os/rng.h"
#include "qstl/session/state_checksum.h"
#include "support/course_list.h"
#include "support/game_boot_files.h"
#include "support/game_particle_files.h"
#include "support/game_run.h"
#include "support/world_writers.h"
#include "sysVTU/DvdThread.h"
#include "sysVTU/SectionHooks.h"

namespace {

struct Versus : public Game::VsGameSection {
  explicit Versus(QKRHeap* heap) : VsGameSection(heap, true, false) {}
};

// A stage whose layout comes from the fixed-layout file "stage1.txt".
struct EditVersus : public Versus {
  explicit EditVersus(QKRHeap* heap) : Versus(heap) { mEditMapVariant = variant; }
  static inline int variant = -2;
  const char* getEditFilename() override { return "stage1.txt"; }
};

// The scripted generator, noting the fixed layout the floor was handed.
struct NotingGenerator : public Game::Cave::ScriptedRandMapMgr {
  void loadResource(Game::MapUnitInterface* units, int count, Game::Cave::FloorInfo* floor, bool isLastFloor,
                    void* argument) override {
    handed = argument != nullptr;
    if (handed) selected = static_cast<Game::Cave::EditMapSet*>(argument)->mSelected;
    ScriptedRandMapMgr::loadResource(units, count, floor, isLastFloor, argument);
  }
  bool handed = false;
  int selected = -128;
};

// Where the square room (cell (0, 0), turned 0) holds the nests.
const Vector3f kRedNest(60.0f, 5.0f, 80.0f);
const Vector3f kBlueNest(260.0f, 5.0f, 240.0f);

class VsFloorTest : public world_test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Game::reset_world_globals();
    // The boot disc with the standard rooms: their unit list replaces the
    // boot disc's, the boot disc's own water archives stay.
    kit().insertDisc(withStandardRooms(test_support::game_boot_files()));
    Game::PelletList::clear();
    for (const char* name : {"be_dama_red_l", "be_dama_blue_l", "be_dama_yellow_l", "flower_red"}) {
      Game::PelletList::add(3, name);
    }
    Game::BaseGameSection::Hooks::restoreDefaults();
    Game::BaseGameSection::Hooks::get().runOnDiscThread = [](DvdThreadRequest* request, IDelegate* delegate) {
      request->setFunction(delegate);
      delegate->invoke();
      request->mState = DvdThreadRequest::kDone;
    };
    Game::BaseGameSection::Hooks::get().waitFrameLimit = 8;
    previous_ = QKRHeap::getCurrentHeap();
    parent_ = QKRExpHeap::create(12u << 20, previous_, false);
    savedPlayData_ = Game::playData;
    Game::playData = &playData_;
  }
  // The files with the standard rooms' unit list in place of theirs.
  template <typename Files>
  static Files withStandardRooms(Files files) {
    const std::string units = "/user/Jossi/mapunits/units/units.txt";
    files.erase(std::remove_if(files.begin(), files.end(), [&](const auto& f) { return f.first == units; }),
                files.end());
    for (auto& file : cave_test::standardDisc()) {
      const bool present =
          std::any_of(files.begin(), files.end(), [&](const auto& f) { return f.first == file.first; });
      if (!present) files.push_back(std::move(file));
    }
    return files;
  }
  void TearDown() override {
    Game::playData = savedPlayData_;
    parent_->destroy();
    Game::BaseGameSection::Hooks::restoreDefaults();
    Game::reset_world_globals();
    Game::PelletList::clear();
    // The course list is the fixture's own.
    Game::stageList = nullptr;
    WorldTest::TearDown();
  }

  // The standard rooms with both nests in the square room; the layout and
  // the generator stay the test's.
  struct Floor {
    Floor() {
      auto nest = [this](int type, const Vector3f& at, float direction) {
        auto* node = new Game::Cave::ObjectLayoutNode();
        node->mX = at.x;
        node->mZ = at.z;
        node->mDirection = direction;
        layout.add(type, node);
      };
      nest(Game::Cave::kOnyonRed, kRedNest, 0.5f);
      nest(Game::Cave::kOnyonBlue, kBlueNest, 2.5f);
      generator.addRoom("square", 0, 0, 0, &layout);
      generator.addRoom("cap_conc", 3, 0, 1, nullptr);
      generator.addRoom("cap_conc", 0, 3, 0, nullptr);
      generator.addLink(0, 0, 0, 1);
      generator.addLink(0, 1, 0, 2);
      generator.addLink(1, 0, 0, 0);
      generator.addLink(2, 0, 1, 0);
      generator.setStartPosition(0, kRedNest);
      generator.setStartPosition(1, kBlueNest);
      Game::Cave::randMapMgr = &generator;
    }
    ~Floor() { Game::Cave::randMapMgr = nullptr; }
    Game::Cave::ObjectLayout layout;
    NotingGenerator generator;
  };

  // The section through its title and load into play.
  template <typename Section = Versus>
  Versus* start() {
    section_ = new Section(parent_);
    section_->init();
    for (int frame = 0; frame < 8 && !playing(); ++frame) section_->doUpdate();
    EXPECT_TRUE(playing()) << "the title and the load lead into play";
    return section_;
  }
  bool playing() const {
    Game::VsGame::State* state = section_->mCurrentState;
    return state != nullptr && (state->mId == Game::VsGame::kGame || state->mId == Game::VsGame::kVersusGame);
  }
  void finish() {
    delete section_;
    section_ = nullptr;
    QKRHeap::makeCurrent(previous_);
    Game::reset_world_globals();
  }

  QKRHeap* previous_ = nullptr;
  QKRExpHeap* parent_ = nullptr;
  Versus* section_ = nullptr;
  const test_support::CourseList courses_{{"a", {}, 0, 3}};
  Game::PlayData playData_;
  Game::PlayData* savedPlayData_ = nullptr;
};

float flat(const Vector3f& a, const Vector3f& b) { return std::hypot(a.x - b.x, a.z - b.z); }

TEST_F(VsFloorTest, PlayStartsTwentyTuffletsAtTheNestsWithTheMarblesBeforeThem) {
  Floor floor;
  Versus* versus = start();
  ASSERT_NE(Game::mapMgr, nullptr) << "the generator laid the floor out";
  ASSERT_EQ(versus->mCurrentState->mId, Game::VsGame::kGame);
  // The world runs from the start of play; it may not move yet.
  EXPECT_TRUE(Game::gameSystem->isFlag(Game::GameSystem::kPlayActive));
  EXPECT_FALSE(Game::gameSystem->isFlag(Game::GameSystem::kPlayStarted));
  Game::Onyon* nests[2] = {nullptr, nullptr};
  Game::ItemOnyon::mgr->forEach([&](Game::Onyon& onyon) {
    if (onyon.mKind == Game::Onyon::kOnyon && onyon.mColour <= 1) nests[onyon.mColour] = &onyon;
  });
  ASSERT_NE(nests[0], nullptr);
  ASSERT_NE(nests[1], nullptr);
  const Vector3f red = nests[1]->getPosition();
  const Vector3f blue = nests[0]->getPosition();
  EXPECT_NEAR(flat(red, kRedNest), 0.0f, 1e-3f);
  EXPECT_NEAR(flat(blue, kBlueNest), 0.0f, 1e-3f);

  // The handicap {2, 2}: ten leaf tufflets of each team within 10 units
  // of its nest.
  int counts[2] = {0, 0};
  for (int i = 0; i < Game::tuffMgr->mMax; ++i) {
    if (!Game::tuffMgr->isLive(i)) continue;
    Game::Tuff& tuff = Game::tuffMgr->mArray[i];
    ASSERT_LE(tuff.mColourKind, 1);
    EXPECT_EQ(tuff.mHappa, 0);
    EXPECT_LE(flat(tuff.getPosition(), tuff.mColourKind == 1 ? red : blue), 10.0f + 1e-3f);
    ++counts[tuff.mColourKind];
  }
  EXPECT_EQ(counts[1], 10);
  EXPECT_EQ(counts[0], 10);
  // Each team marble 100 units before its own nest along its facing.
  const struct {
    Game::Pellet* marble;
    Game::Onyon* nest;
  } marbles[] = {{versus->mRedMarble, nests[1]}, {versus->mBlueMarble, nests[0]}};
  for (const auto& m : marbles) {
    ASSERT_NE(m.marble, nullptr);
    const float face = m.nest->getFaceDir();
    const Vector3f at = m.marble->getPosition();
    // The table sine's steps of 2 pi / 2048 are 0.3 units at 100.
    EXPECT_NEAR(flat(at, m.nest->getPosition()), 100.0f, 0.01f);
    EXPECT_NEAR(at.x, m.nest->getPosition().x + std::sin(face) * 100.0f, 0.35f);
    EXPECT_NEAR(at.z, m.nest->getPosition().z + std::cos(face) * 100.0f, 0.35f);
  }
  // The stage's sprays for both captains; each starts at its nest.
  for (int i = 0; i < 2; ++i) {
    Game::Navi* navi = Game::naviMgr->getAt(i);
    ASSERT_NE(navi, nullptr);
    EXPECT_EQ(navi->mSprays[0], 2) << i;
    EXPECT_EQ(navi->mSprays[1], 1) << i;
    EXPECT_NEAR(flat(navi->getPosition(), i == 0 ? red : blue), 0.0f, 1e-3f) << i;
    EXPECT_NE(navi->mController, nullptr) << "each captain holds its pad from the start, " << i;
  }
  EXPECT_NE(Game::naviMgr->getAt(0)->mController, Game::naviMgr->getAt(1)->mController);
  EXPECT_EQ(panics_.only(), "");
  finish();
}

// The marbles take one to eight carriers and a flower one, born or
// revived, whatever their configurations give (here three to twenty).
// The layout the players picked for the stage is the one taken from its
// fixed-layout file: a number past the file's last layout takes the last,
// below -1 the file's chance decides.
TEST_F(VsFloorTest, AStageWithAFixedLayoutFileTakesThePickedLayout) {
  auto files = withStandardRooms(test_support::game_boot_files());
  const std::string layouts = "0.25\r\n3\r\n0\r\n0\r\n0\r\n";
  files.emplace_back("/user/Tresh/vs/stage1.txt", std::vector<std::uint8_t>(layouts.begin(), layouts.end()));
  kit().insertDisc(files);
  const struct {
    int variant;
    int selected;
  } cases[] = {{1, 1}, {7, 2}, {-2, -128}};
  for (const auto& c : cases) {
    Floor floor;
    EditVersus::variant = c.variant;
    start<EditVersus>();
    EXPECT_TRUE(floor.generator.handed) << c.variant;
    EXPECT_EQ(floor.generator.selected, c.selected) << c.variant;
    finish();
  }
  EXPECT_EQ(panics_.only(), "");
}

// The floor's way points stand on its merged ground once it is built (the
// rooms' doors were laid at height 0 over the square's floor at 5), and
// those in a switched-on water box carry the water mark.
TEST_F(VsFloorTest, TheFloorsWayPointsStandOnItsGroundAndKnowItsWater) {
  cave_test::UnitFiles square = cave_test::squareUnit();
  square.waterbox = test_support::waterbox_text({{{0, 0, -10}, {40, 20, 30}}});
  test_support::DiscFiles files = test_support::game_boot_files();
  cave_test::addUnit(files, square);
  kit().insertDisc(withStandardRooms(files));
  Floor floor;
  start();
  ASSERT_NE(Game::mapMgr, nullptr);
  Game::RouteMgr* route = Game::mapMgr->mRouteMgr;
  ASSERT_NE(route, nullptr);
  int wet = 0;
  for (void* it = route->first(); it != route->end(); it = route->next(it)) {
    Game::WayPoint* w = route->get(it);
    const Vector3f& at = w->mPosition;
    EXPECT_EQ(at.y, Game::mapMgr->getHeight(at)) << w->mIndex;
    const bool inBox = at.x >= 0.0f && at.x <= 40.0f && at.z >= -10.0f && at.z <= 30.0f;
    EXPECT_EQ(w->isFlag(Game::WayPoint::kWater), inBox) << w->mIndex;
    wet += inBox ? 1 : 0;
  }
  // The square's two doors are the floor's first way points.
  for (std::int16_t door : {0, 1}) EXPECT_EQ(route->getWayPoint(door)->mPosition.y, 5.0f) << door;
  EXPECT_EQ(wet, 1) << "the square's corner way point";
  // The floor's heap goes whole at the end, but its water boxes' models and
  // animators were made outside it: they go first, as a box's own end lets
  // them go.
  const auto letGo = [](Game::SeaMgr* sea) {
    if (sea == nullptr) return;
    sea->forEach([](Game::WaterBox& water) {
      auto& box = static_cast<Game::AABBWaterBox&>(water);
      delete box.mAnimator;
      box.mAnimator = nullptr;
      delete box.mModel;
      box.mModel = nullptr;
    });
  };
  letGo(Game::mapMgr->mSeaMgr);
  auto* rooms = static_cast<Game::RoomMapMgr*>(Game::mapMgr);
  for (int i = 0; rooms->mUnitMgr != nullptr && rooms->mUnitMgr->getUnit(i) != nullptr; ++i) {
    letGo(rooms->mUnitMgr->getUnit(i)->mSeaMgr);
  }
  finish();
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(VsFloorTest, TheMarblesAndTheFlowersTakeTheirOwnCarrierCounts) {
  std::string treasures = "4\n";
  for (const char* name : {"be_dama_red_l", "be_dama_blue_l", "be_dama_yellow_l", "flower_red"}) {
    treasures += std::string("name ") + name +
                 " radius 15 p_radius 18 height 30 numparticles 8 inertiascaling 1 friction 0.5 min 3 max 20 end\n";
  }
  auto files = withStandardRooms(test_support::game_boot_files());
  for (auto& [path, bytes] : files) {
    if (path == "/user/Tresh/Pellet/us/pelletlist_us.szs") bytes = test_support::pellet_lists_of("0\n", treasures, "0\n");
    // With the small appearance smoke.
    if (path == "/user/Bostrin/effect/game.qpc") bytes = test_support::game_particle_file_with({688});
  }
  kit().insertDisc(files);
  Floor floor;
  Versus* versus = start();
  int yellows = 0;
  for (Game::Pellet* yellow : versus->mYellowMarbles) yellows += yellow != nullptr ? 1 : 0;
  ASSERT_GT(yellows, 0) << "the stage places yellow marbles";
  // The flower the first drop revives, after the pool is born, in a puff
  // of the enemies' appearance smoke.
  auto emitters = [] {
    QPAEmitterManager* m = ParticleMgr::sInstance != nullptr ? ParticleMgr::sInstance->mEmitterManager : nullptr;
    if (m == nullptr) return -1;
    int n = 0;
    for (std::uint8_t g = 0; g < m->mGroupCount; ++g) n += static_cast<int>(m->getEmitterCount(g));
    return n;
  };
  const int before = emitters();
  versus->dropFlower(0.4f, 0.6f);
  EXPECT_GT(emitters(), before) << "the appearance smoke";
  Game::Pellet* revived = nullptr;
  for (Game::Pellet* flower : versus->mFlowers) {
    if (revived == nullptr && flower != nullptr && flower->isAlive()) revived = flower;
  }
  ASSERT_NE(revived, nullptr) << "the drop revives a flower";
  const struct {
    const char* what;
    Game::Pellet* pellet;
    int min, max;
  } cases[] = {
      {"red marble", versus->mRedMarble, 1, 8},
      {"blue marble", versus->mBlueMarble, 1, 8},
      {"yellow marble", versus->mYellowMarbles[0], 1, 8},
      {"pooled flower", versus->mFlowers[versus->mFlowers[0] == revived ? 1 : 0], 1, 1},
      {"revived flower", revived, 1, 1},
  };
  for (const auto& c : cases) {
    ASSERT_NE(c.pellet, nullptr) << c.what;
    EXPECT_EQ(c.pellet->getMinCarry(), c.min) << c.what;
    EXPECT_EQ(c.pellet->getMaxCarry(), c.max) << c.what;
  }
  EXPECT_EQ(panics_.only(), "");
  finish();
}

// The draws a message took: from the state before to the one after.
int drawsBetween(std::uint32_t from, std::uint32_t to) {
  qstl::rng::set_sim_state(from);
  for (int n = 0; n < 64; ++n) {
    if (qstl::rng::get_sim_state() == to) return n;
    qstl::rng::rand();
  }
  return -1;
}

// A generator state whose next draw over 32768 lies in [low, high).
std::uint32_t stateDrawing(float low, float high) {
  for (std::uint32_t state = 1;; ++state) {
    qstl::rng::set_sim_state(state);
    const float u = static_cast<float>(qstl::rng::rand()) / 32768.0f;
    if (u >= low && u < high) return state;
  }
}

// A dug-up treasure calls enemies of the floor's last listed kind: the
// team with more tufflets within 20 units is favoured (red on a tie), and
// the more its score leads the other's, the likelier and the more of them.
// Each enemy called draws its facing, after the one draw of the chance.
TEST_F(VsFloorTest, ADugUpTreasureCallsTheLastListedKindByTheFavouredTeamsLead) {
  Floor floor;
  Versus* versus = start();
  ASSERT_EQ(versus->mTekiList.getChildCount(), 7) << "the floor lists its enemy kinds";
  const std::uint32_t sure = stateDrawing(0.0f, 0.005f);
  const std::uint32_t middling = stateDrawing(0.3f, 0.45f);
  const struct {
    float red, blue;  // scores
    int redNear, blueNear;
    int count;
    std::uint32_t state;
    int called;
  } cases[] = {
      {0.9f, 0.0f, 1, 0, 1, sure, 3},      // red leads by 0.9: two more, chance 0.8
      {0.9f, 0.0f, 1, 2, 1, sure, 1},      // blue favoured, behind by 0.9: chance 0.01
      {0.6f, 0.0f, 0, 0, 2, sure, 3},      // a tie favours red, ahead by 0.6: one more
      {0.6f, 0.0f, 0, 0, 2, middling, 3},  // chance 0.5
      {0.0f, 0.0f, 0, 0, 2, middling, 0},  // level: chance 0.2
      {0.0f, 0.45f, 0, 0, 1, middling, 0}, // red behind by 0.45: chance 0.1
  };
  float x = -3000.0f;
  for (const auto& c : cases) {
    const Vector3f at(x, 0.0f, 9000.0f);
    x += 1000.0f;
    versus->mScore[0] = c.red;
    versus->mScore[1] = c.blue;
    int moved[2] = {0, 0};
    for (int i = 0; i < Game::tuffMgr->mMax; ++i) {
      if (!Game::tuffMgr->isLive(i)) continue;
      Game::Tuff& tuff = Game::tuffMgr->mArray[i];
      const int want = tuff.mColourKind == 1 ? c.redNear : c.blueNear;
      if (tuff.mColourKind > 1 || moved[tuff.mColourKind] >= want) continue;
      tuff.setPosition(at + Vector3f(5.0f * static_cast<float>(moved[tuff.mColourKind]), 0.0f, 15.0f), false);
      ++moved[tuff.mColourKind];
    }
    qstl::rng::set_sim_state(c.state);
    Game::GameMessageVsBirthTekiTreasure message(at, c.count);
    EXPECT_TRUE(versus->sendMessage(&message));
    EXPECT_EQ(drawsBetween(c.state, qstl::rng::get_sim_state()), 1 + c.called)
        << c.red << " " << c.blue << " " << c.redNear << " " << c.blueNear << " " << c.count;
  }
  // The enemies are born; the test disc gives them no motions to start.
  for (const std::string& panic : panics_.messages()) EXPECT_EQ(panic, "go to hell !\n");
  finish();
}

// A versus section in play gives each captain a sound holder of the
// floor's memory, and the floor's end takes every holder back before that
// memory goes.
TEST_F(VsFloorTest, InPlayEachCaptainHasASoundHolderOfTheFloorUntilTheFloorEnds) {
  Floor floor;
  Versus* versus = start();
  ASSERT_NE(TSM::ObjMgr::sInstance, nullptr);
  for (int i = 0; i < 2; ++i) {
    Game::Navi* navi = Game::naviMgr->getAt(i);
    ASSERT_NE(navi, nullptr) << i;
    const TSM::NaviObj* holder = navi->mSoundObj->mObject;
    ASSERT_NE(holder, nullptr) << i;
    EXPECT_EQ(holder->mCreature, navi) << i;
    const char* at = reinterpret_cast<const char*>(holder);
    EXPECT_TRUE(at >= versus->mFloatHeap->getStartAddr() && at < versus->mFloatHeap->getEndAddr()) << i;
  }
  versus->clearFloatMemory();
  for (int i = 0; i < Game::naviMgr->getCapacity(); ++i) {
    EXPECT_EQ(Game::naviMgr->mNavis[i]->mSoundObj->mObject, nullptr) << i;
  }
  for (TSM::Creature* c = TSM::Creature::sLive; c != nullptr; c = c->mNextLive) {
    EXPECT_NE(c->getKind(), TSM::Creature::kNavi) << "no captain's holder outlives its floor";
  }
  EXPECT_EQ(panics_.only(), "");
  finish();
}

// The state hashes read each tufflet's owning captain as the tufflet holds
// it (the hash feeds it once more than two captains play).
TEST_F(VsFloorTest, TheStateViewReadsEachTuffletsOwningCaptain) {
  Floor floor;
  start();
  ASSERT_NE(Game::tuffMgr, nullptr);
  std::vector<int> held;
  for (int i = 0; i < Game::tuffMgr->mMax; ++i) {
    if (!Game::tuffMgr->isLive(i)) continue;
    Game::Tuff& tuff = Game::tuffMgr->mArray[i];
    if (held.size() == 1) t2_tuff_set_navi(&tuff, Game::naviMgr->getAt(1));
    if (held.size() == 2) t2_tuff_set_navi(&tuff, Game::naviMgr->getAt(0));
    held.push_back(tuff.mOwnerNaviIndex);
  }
  ASSERT_GE(held.size(), 3u);
  EXPECT_EQ(held[1], 1);
  EXPECT_EQ(held[2], 0);
  std::vector<int> read;
  const Game::WorldStateView view;
  view.tuffs([](void* context, const qstl::checksum::TuffState& t) {
    static_cast<std::vector<int>*>(context)->push_back(t.owner);
  }, &read);
  EXPECT_EQ(read, held);
  finish();
}

TEST_F(VsFloorTest, TwoRunsFromTheSameSeedGiveTheSameStateHashesEveryTick) {
  // The boot's sound system: each run's section makes the battle's sound
  // scene, in which the captains and the tufflets they touch sound.
  sound_scene_test::openSoundSystem([this](const auto& files) { kit().insertDisc(withStandardRooms(files)); });
  Game::installGameStateView();
  auto run = [this] {
    Floor floor;
    qstl::rng::srand(11);
    Versus* versus = start();
    std::vector<std::string> ticks;
    for (int t = 0; t < 90; ++t) {
      versus->doUpdate();
      qstl::checksum::StateHashes h;
      qstl::checksum::hash_captains(h);
      qstl::checksum::hash_tuffs(h);
      qstl::checksum::hash_pellets(h);
      qstl::checksum::hash_mode(h);
      ticks.push_back(std::to_string(h.navi) + " " + std::to_string(h.tuff) + " " + std::to_string(h.n_tuff) + " " +
                      std::to_string(h.pellet) + " " + std::to_string(h.mode) + " " +
                      std::to_string(qstl::rng::get_sim_state()));
    }
    finish();
    return ticks;
  };
  const std::vector<std::string> first = run();
  const std::vector<std::string> second = run();
  ASSERT_EQ(first.size(), 90u);
  EXPECT_EQ(first, second);
  // Self-generated: the ticks' hashes as this simulation first gave them.
  EXPECT_EQ(test_support::folded_lines(first), "75a3f6355e22828a x90") << "the golden digests";
  EXPECT_NE(first.front().find(" 20 "), std::string::npos) << first.front() << ": the twenty tufflets";
  EXPECT_EQ(panics_.only(), "");
}

// A number pellet stand-in of the red team delivered to the red nest by
// script: the nest takes its five seeds and spits them as sprouts. The
// nests' fields (kind, colour, position, pending seeds), the sprouts and
// the pellets are the same every tick in two runs, a world reset between.
TEST_F(VsFloorTest, ARedNumberPelletDeliveredToTheRedNestRunsAlikeAfterAWorldReset) {
  // The seeds make their landing sounds in the versus battle's scene.
  sound_scene_test::SoundScene sound(7, [this](const auto& files) { kit().insertDisc(withStandardRooms(files)); });
  // Each section makes its own boss fader.
  delete TSM::BossBgmFader::Mgr::sInstance;
  Game::installGameStateView();
  const char* name = "number5";
  auto run = [&] {
    // The stand-in and its configuration on the test's heap, outside the
    // section's.
    auto* config = new Game::PelletConfig();
    config->mParms.mName.mData = const_cast<char*>(name);
    config->mParms.mTuffCountMin.mData = 1;
    config->mParms.mTuffCountMax.mData = 5;
    auto* standIn = new Game::Pellet();
    standIn->mListKind = 0;
    standIn->mColour = 1;
    standIn->mConfig = config;
    Floor floor;
    qstl::rng::srand(11);
    Versus* versus = start();
    Game::Onyon* red = nullptr;
    Game::ItemOnyon::mgr->forEach([&](Game::Onyon& onyon) {
      if (onyon.mKind == Game::Onyon::kOnyon && onyon.mColour == 1) red = &onyon;
    });
    EXPECT_NE(red, nullptr);
    std::vector<std::string> ticks;
    int pendingAfter = -1;
    for (int t = 0; t < 150 && red != nullptr; ++t) {
      if (t == 10) {
        Game::InteractSuckDone done(standIn);
        EXPECT_TRUE(red->stimulate(done));
        pendingAfter = red->mSeedsPending;
      }
      versus->doUpdate();
      std::string line;
      Game::ItemOnyon::mgr->forEach([&](Game::Onyon& onyon) {
        const Vector3f at = onyon.getPosition();
        line += std::to_string(onyon.mKind) + "/" + std::to_string(onyon.mColour) + "@" + std::to_string(at.x) + "," +
                std::to_string(at.y) + "," + std::to_string(at.z) + " seeds " + std::to_string(onyon.mSeedsPending) +
                "; ";
      });
      qstl::checksum::StateHashes h;
      qstl::checksum::hash_pellets(h);
      line += "sprouts " + std::to_string(Game::ItemTuffhead::mgr != nullptr ? Game::ItemTuffhead::mgr->getChildCount() : -1) +
              " pellets " + std::to_string(h.pellet) + " rng " + std::to_string(qstl::rng::get_sim_state());
      ticks.push_back(line);
    }
    finish();
    config->mParms.mName.mData = nullptr;
    delete standIn;
    delete config;
    EXPECT_EQ(pendingAfter, 5) << "the red pellet gives the red nest its most seeds";
    return ticks;
  };
  const std::vector<std::string> first = run();
  const std::vector<std::string> second = run();
  ASSERT_EQ(first.size(), 150u);
  EXPECT_EQ(first, second);
  // Self-generated: the ticks' hashes as this simulation first gave them.
  EXPECT_EQ(test_support::folded_lines(first), "689e4da8369d2441 x150") << "the golden digests";
  EXPECT_NE(first[11].find("seeds 5; "), std::string::npos) << first[11];
  EXPECT_NE(first.back().find("sprouts 5 "), std::string::npos) << "all five spat: " << first.back();
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
