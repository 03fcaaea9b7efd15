// The field vertex colours over a hand-written model (a strip, a fan and
// the end of the list), with the refusals of indices past their arrays and
// of vertices past the list's end; and the farms: the nearest farm, the
// plants' powers by the rocks around them and what the plants are told.
#include "Game/Farm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/BaseItem.h"
#include "Game/FieldVtxColorMgr.h"
#include "Game/Interaction.h"
#include "plugProjectArvellU/TestCreature.h"
#include "plugProjectArvellU/VtxModelDouble.h"
#include "sysVTU/SystemFixture.h"

namespace {

using Game::FieldVtxColorMgr;
using vtx_test::command;
using vtx_test::ModelDouble;

constexpr std::uint8_t kStrip = 0x98;
constexpr std::uint8_t kFan = 0xA0;

// Positions 0..5 along x at 0, 50, 100, 20, 200, 300; colours 0..5 with
// alphas 10, 20, 30, 0, 50, 60 and distinct red, green, blue.
ModelDouble fixture() {
  ModelDouble m;
  m.positions = {{0, 0, 0}, {50, 0, 0}, {100, 0, 0}, {20, 0, 0}, {200, 0, 0}, {300, 0, 0}};
  const std::uint8_t alphas[6] = {10, 20, 30, 0, 50, 60};
  for (int i = 0; i < 6; ++i) {
    m.colours.insert(m.colours.end(), {static_cast<std::uint8_t>(10 + i), static_cast<std::uint8_t>(20 + i),
                                       static_cast<std::uint8_t>(30 + i), alphas[i]});
  }
  vtx_test::Shape shape;
  shape.desc = {{9, 3}, {11, 3}};
  std::vector<std::uint8_t> list;
  command(list, kStrip, {{0, 0}, {1, 1}, {2, 2}, {3, 3}});
  // Position 0 keeps the colour it was first drawn with.
  command(list, kFan, {{4, 4}, {0, 5}, {1, 1}});
  list.push_back(0);
  command(list, kStrip, {{5, 5}});
  shape.lists.push_back(list);
  m.shapes.push_back(shape);
  return m;
}

class VtxColours : public system_test::SystemTest {};

TEST_F(VtxColours, TheWalkFindsTheDrawnColoursAndWhitensThem) {
  ModelDouble model = fixture();
  FieldVtxColorMgr mgr(&model);
  ASSERT_EQ(mgr.mEntryCount, 4) << "positions 0, 1, 2 and 4; colour 3 has no alpha";
  const int expected[4][2] = {{0, 0}, {1, 1}, {2, 2}, {4, 4}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(mgr.mEntries[i].mPositionIndex, expected[i][0]) << i;
    EXPECT_EQ(mgr.mEntries[i].mColourIndex, expected[i][1]) << i;
  }
  for (int c = 0; c < 5; ++c) {
    const std::uint8_t* rgba = model.getColour(c);
    EXPECT_EQ(rgba[0], 255) << c;
    EXPECT_EQ(rgba[2], 255) << c;
  }
  EXPECT_EQ(model.getColour(3)[3], 0) << "the alpha stays";
  EXPECT_EQ(model.getColour(4)[3], 50);
  EXPECT_EQ(model.getColour(5)[0], 15) << "colour 5 is drawn after the end of the list only";
  EXPECT_EQ(mgr.mRefusedCount, 0);
}

TEST_F(VtxColours, DirectColoursAndOtherCommandsDriveNothing) {
  const struct {
    const char* name;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> desc;
    std::uint8_t op;
  } cases[] = {{"direct colour", {{9, 3}, {11, 1}}, kStrip},
               {"8-bit position", {{9, 2}, {11, 3}}, kStrip},
               {"no colour", {{9, 3}}, kStrip},
               {"triangles", {{9, 3}, {11, 3}}, 0x90}};
  for (const auto& c : cases) {
    ModelDouble model = fixture();
    model.shapes[0].desc = c.desc;
    model.shapes[0].lists[0][0] = c.op;
    const std::vector<std::uint8_t> before = model.colours;
    FieldVtxColorMgr mgr(&model);
    EXPECT_EQ(mgr.mEntryCount, 0) << c.name;
    EXPECT_EQ(model.colours, before) << c.name;
  }
}

TEST_F(VtxColours, IndicesPastTheArraysAndVerticesPastTheListAreRefused) {
  ModelDouble model = fixture();
  std::vector<std::uint8_t> list;
  command(list, kStrip, {{0, 0}, {99, 1}, {1, 77}, {2, 2}});
  // A strip that claims five vertices but holds one and a half.
  list.insert(list.end(), {kStrip, 0x00, 0x05, 0x00, 0x04, 0x00, 0x04, 0x00});
  model.shapes[0].lists = {list};
  FieldVtxColorMgr mgr(&model);
  EXPECT_EQ(mgr.mRefusedCount, 3);
  ASSERT_EQ(mgr.mEntryCount, 2) << "positions 0 and 2";
  EXPECT_EQ(mgr.mEntries[1].mPositionIndex, 2);
  EXPECT_EQ(model.getColour(4)[0], 14) << "the cut-off strip recorded nothing";
}

TEST_F(VtxColours, ALightPointLinksStrictlyInsideItsRadiusWithThresholdsByDistance) {
  ModelDouble model = fixture();
  FieldVtxColorMgr mgr(&model);
  FieldVtxColorMgr::LightPoint* point = mgr.addLightPoint(Vector3f(0, 0, 0), 100.0f, 0.0f);
  std::vector<std::pair<int, int>> links;
  for (auto* l = point->mLinks; l != nullptr; l = l->mNext) links.push_back({l->mEntry->mPositionIndex, l->mThreshold});
  EXPECT_EQ(links, (std::vector<std::pair<int, int>>{{0, 0}, {1, 128}})) << "position 2 lies exactly at the radius";

  const struct {
    float target;
    int alphaOfHalfway;
  } cases[] = {{0.5f, 255}, {0.498f, 0}, {1.0f, 255}, {0.0f, 0}};
  for (const auto& c : cases) {
    point->mTarget = c.target;
    mgr.refreshAll();
    EXPECT_EQ(model.getColour(1)[3], c.alphaOfHalfway) << c.target;
    EXPECT_EQ(model.getColour(0)[3], 255) << c.target << ": threshold 0 always shows";
    EXPECT_EQ(model.getColour(2)[3], 0) << c.target;
  }
}

TEST_F(VtxColours, AnAlphaRisesFromZeroToFullIn37Frames) {
  ModelDouble model = fixture();
  FieldVtxColorMgr mgr(&model);
  FieldVtxColorMgr::LightPoint* point = mgr.addLightPoint(Vector3f(0, 0, 0), 100.0f, 0.0f);
  point->mLevel = 0.0f;
  mgr.refreshAll();
  ASSERT_EQ(model.getColour(0)[3], 255);
  model.getColour(0)[3] = 0;
  point->mTarget = 1.0f;
  mgr.calcColours(model.colours.data(), 6);
  EXPECT_EQ(mgr.mFadeFlags, FieldVtxColorMgr::kFading) << "the first frame only notices the change";
  EXPECT_EQ(model.getColour(0)[3], 0);
  int frames = 0;
  while (model.getColour(0)[3] < 255 && frames < 100) {
    mgr.calcColours(model.colours.data(), 6);
    ++frames;
  }
  EXPECT_EQ(frames, 37);
  // Once every point has reached its target and nothing moves, the fading
  // ends on the first frame without a change.
  for (int i = 0; i < 200; ++i) mgr.calcColours(model.colours.data(), 6);
  EXPECT_EQ(mgr.mFadeFlags, 0u);
  EXPECT_EQ(model.getColour(1)[3], 255);
}

// ---- Farms ----

// A creature that keeps the farm interactions it is sent.
struct PlantDouble : public world_test::TestCreature {
  bool stimulate(Game::Interaction& interaction) override {
    if (auto* grow = dynamic_cast<Game::InteractFarmHaero*>(&interaction)) told.push_back(grow->mAmount);
    if (auto* wither = dynamic_cast<Game::InteractFarmKarero*>(&interaction)) told.push_back(-wither->mAmount);
    return true;
  }
  const char* getCreatureName() override { return "plant"; }
  std::vector<float> told;
};

struct RockDouble : public world_test::TestCreature {
  const char* getCreatureName() override { return "rock"; }
};

class Farms : public system_test::SystemTest {
 protected:
  // Two farms, centred at x = 0 and x = 1000.
  void SetUp() override {
    SystemTest::SetUp();
    near_ = fixture();
    far_ = fixture();
    for (Vector3f& p : far_.positions) p.x += 1000.0f;
    mgr_ = new Game::Farm::FarmMgr(2);
    mgr_->createFarm(&near_);
    mgr_->createFarm(&far_);
  }
  void TearDown() override {
    delete mgr_;
    SystemTest::TearDown();
  }
  static void put(world_test::TestCreature& creature, float x, float z = 0.0f) { creature.mPos = Vector3f(x, 0.0f, z); }
  ModelDouble near_, far_;
  Game::Farm::FarmMgr* mgr_ = nullptr;
};

TEST_F(Farms, ARockWithersThePlantsItCoversAndGrowsThemOnceBroken) {
  ASSERT_EQ(mgr_->getFarmCount(), 2);
  EXPECT_FLOAT_EQ(mgr_->getFarm(1)->mCentre.x, 1000.0f + 670.0f / 6.0f);
  RockDouble rock;
  put(rock, 1100.0f);
  PlantDouble inside;
  put(inside, 1100.0f, 90.0f);
  PlantDouble edge;
  put(edge, 1100.0f, 180.0f);
  PlantDouble other;
  put(other, 100.0f);
  Game::Farm::Plant* a = mgr_->addPlant(&inside);
  Game::Farm::Plant* b = mgr_->addPlant(&edge);
  Game::Farm::Plant* c = mgr_->addPlant(&other);
  ASSERT_NE(a, nullptr);
  Game::Farm::Obstacle* obstacle = mgr_->addObstacle(&rock, 180.0f, 1.0f);
  ASSERT_NE(obstacle, nullptr);
  EXPECT_EQ(obstacle->mFarm, mgr_->getFarm(1)) << "the nearer farm";
  EXPECT_EQ(a->mPower, -1);
  EXPECT_EQ(b->mPower, 0) << "exactly at the radius";
  EXPECT_EQ(c->mPower, 0) << "another farm's plant";
  EXPECT_EQ(inside.told, std::vector<float>{-1.0f});
  EXPECT_TRUE(edge.told.empty());

  // Broken halfway, the plant at 90 is at the boundary's edge: 90 < 90 is
  // false, so it grows; fully broken, it grows too.
  obstacle->setRatio(0.5f);
  EXPECT_EQ(a->mPower, 1);
  obstacle->setRatio(0.0f);
  EXPECT_EQ(inside.told, (std::vector<float>{-1.0f, 1.0f, 1.0f}));
  EXPECT_FLOAT_EQ(obstacle->mCircle->mTarget, 0.0f) << "the colour circle follows";
}

TEST_F(Farms, AnIntactAndABrokenRockAtTheSameDistanceCancel) {
  RockDouble intact;
  put(intact, 0.0f, 50.0f);
  RockDouble broken;
  put(broken, 0.0f, -50.0f);
  PlantDouble plant;
  put(plant, 0.0f);
  Game::Farm::Obstacle* one = mgr_->addObstacle(&intact, 180.0f, 1.0f);
  Game::Farm::Obstacle* two = mgr_->addObstacle(&broken, 180.0f, 0.0f);
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  Game::Farm::Plant* p = mgr_->addPlant(&plant);
  EXPECT_EQ(p->mPower, 0);
  EXPECT_TRUE(plant.told.empty());
  // Two broken rocks give +2, sent as one growth of 2.
  one->setRatio(0.0f);
  EXPECT_EQ(plant.told, std::vector<float>{2.0f});
}

TEST_F(Farms, WithoutFarmsNothingIsAttached) {
  Game::Farm::FarmMgr empty(2);
  RockDouble rock;
  put(rock, 0.0f);
  PlantDouble plant;
  put(plant, 0.0f);
  EXPECT_EQ(empty.addObstacle(&rock, 180.0f, 1.0f), nullptr);
  EXPECT_EQ(empty.addPlant(&plant), nullptr);
  EXPECT_EQ(empty.loadFarms(nullptr), 0);
}

// The farm sound: obstacle indices over all farms, on only for a broken
// rock the active captain hears; one update a tick.
struct SoundLog : public Game::FarmSoundController {
  void setOn(int index, bool on) override { calls += std::to_string(index) + (on ? "+" : "-") + " "; }
  void update() override { calls += "u "; }
  std::string calls;
};

TEST_F(Farms, TheFarmSoundTellsEachObstacleByIndexThenUpdatesOnce) {
  RockDouble a;
  put(a, 10.0f);
  RockDouble b;
  put(b, 1010.0f);
  mgr_->addObstacle(&a, 180.0f, 0.0f);
  mgr_->addObstacle(&b, 180.0f, 1.0f);
  SoundLog sound;
  mgr_->mSoundController = &sound;
  mgr_->doAnimation();
  EXPECT_EQ(sound.calls, "0- 1- u ") << "no active captain";
  mgr_->mSoundController = nullptr;
}

}  // namespace

namespace {

// The rock and plant items keep what the farms answer: with farms they
// tie in and the plant withers under the intact rock and asks to revive as
// it breaks; without farms they hold null and breaking the rock tells
// nobody.
TEST_F(Farms, RocksAndPlantsGuardAMissingFarm) {
  Game::ItemRock::Item rock;
  rock.setPosition(Vector3f(1100.0f, 0.0f, 0.0f), false);
  Game::ItemPlant::Plant plant;
  plant.init(nullptr);
  Game::Farm::farmMgr = nullptr;
  plant.setPosition(Vector3f(1100.0f, 0.0f, 100.0f), false);
  rock.attachFarm();
  EXPECT_EQ(rock.mFarmObstacle, nullptr);
  EXPECT_EQ(plant.mFarmPlant, nullptr);
  rock.setBreakStage(2, 4);
  EXPECT_EQ(plant.getStateID(), Game::ItemPlant::FSM::kNormal);

  Game::Farm::farmMgr = mgr_;
  plant.attachFarm();
  rock.attachFarm();
  ASSERT_NE(rock.mFarmObstacle, nullptr);
  EXPECT_EQ(plant.getStateID(), Game::ItemPlant::FSM::kKareru) << "withers under the intact rock";
  EXPECT_EQ(plant.mStage, Game::ItemPlant::Item::kWithered);
  rock.setBreakStage(3, 4);
  EXPECT_FLOAT_EQ(rock.mFarmObstacle->mRatio, 0.25f);
  auto* kareru = static_cast<Game::ItemPlant::KareruState*>(plant.getCurrState());
  EXPECT_EQ(kareru->mReviveRequest, 1) << "100 is beyond 180 x 0.25: it asks to revive";
  Game::Farm::farmMgr = nullptr;
}

}  // namespace
