// The SnakeCrow as the game runs it: a manager made by the factory on the
// flat floor (20), with tuffs and captains, and test motions (the strikes
// bend at key 2, bite at key 3 and end their recovery at key 4; the wait
// and the struggle loop).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Game/CollPart.h"
#include "Game/EnemyMgr.h"
#include "Game/GameSystem.h"
#include "Game/Interaction.h"
#include "Game/PlayData.h"
#include "Game/SnakeCrow.h"
#include "TSM/EnemyBase.h"
#include "plugProjectEskelinU/determinism/SceneCaveSection.h"
#include "plugProjectGorvathU/FamilyFixture.h"
#include "sysCommonU/SysMath.h"

namespace {

using enemy_test::FamilyTest;
using enemy_test::MotionSet;
namespace SC = Game::SnakeCrow;
namespace ID = Game::SnakeCrow::StateID;

std::string motions() {
  std::string list = "13\ndead sd.bck 2 2 4 3 6 4 8 5 -1\nappear1 sa.bck 3 2 -1\n"
                     "appear2 sb.bck 2 2 4 3 6 4 8 5 -1\ndive sv.bck 2 2 4 3 -1\n";
  for (int z = 0; z < 5; ++z) list += "strike" + std::to_string(z) + " s" + std::to_string(z) + ".bck 2 0 4 2 8 3 12 4 -1\n";
  list += "wait sw.bck 0 0 19 1 -1\neat se.bck 5 2 -1\nstruggle sg.bck 0 0 9 1 -1\ncarcass sx.bck -1\n";
  return list;
}

const std::vector<std::string> kJoints = {"root",     "bodyjnt2", "bodyjnt3", "bodyjnt4", "bodyjnt5",
                                          "bodyjnt6", "bodyjnt7", "bodyjnt8", "kutijnt1", "kamujnt1",
                                          "kamujnt2", "kamujnt3"};
constexpr float kFloor = 20.0f;


class SnakeCrowTest : public FamilyTest {
 protected:
  void SetUp() override {
    FamilyTest::SetUp();
    // Made before the enemies' heap, which the floors take and give back.
    section_ = scene_cave::enter(nullptr, "none", sectionHeap_);
    load();
  }
  void TearDown() override {
    if (Game::gameSystem != nullptr) {
      Game::gameSystem->mSection = nullptr;
      Game::gameSystem->mIsInCave = 0;
    }
    scene_cave::leave(Game::gameSystem, section_, sectionHeap_);
    FamilyTest::TearDown();
  }
  // `heap` above 0: the enemies' heap of that size, not the mode's.
  void load(int count = 2, int heap = -1) {
    insertModels({{"SnakeCrow", kJoints}});
    general()->addEnemyNum(SC::kType, static_cast<std::uint8_t>(count), nullptr);
    general()->allocateEnemys(0, heap);
    mgr_ = general()->getEnemyMgr(SC::kType);
    ASSERT_NE(mgr_, nullptr);
    animate(mgr_, motions_);
  }
  SC::Obj* snake(const Vector3f& home = Vector3f(0.0f, kFloor, 0.0f)) {
    return static_cast<SC::Obj*>(bearAt(SC::kType, home));
  }
  // Above ground, waiting, facing +z from its home.
  SC::Obj* surfaced(const Vector3f& home = Vector3f(0.0f, kFloor, 0.0f)) {
    SC::Obj* s = snake(home);
    s->mFsm->transit(s, ID::kWait, nullptr);
    s->mFaceDir = 0.0f;
    s->mRotation.y = 0.0f;
    s->updateStrikePoints();
    return s;
  }
  void step() {
    for (int i = 0; i < mgr_->getMaxObjects(); ++i) mgr_->getEnemy(i)->mFlagsA &= ~Game::EnemyFlagA::kCulling;
    tick();
  }
  // The section reports `id`; the play data may record another cave.
  void inCave(const char* id, Game::GameMode mode = Game::kModeStory, const char* recorded = nullptr) {
    char text[5] = {id[0], id[1], id[2], id[3], 0};
    section_->mCave = makeFourCharId(text);
    Game::gameSystem->mSection = section_;
    Game::gameSystem->mMode = mode;
    Game::gameSystem->mIsInCave = 1;
    Game::playData->mCaveSaveData.mCurrentCave.setText(recorded != nullptr ? recorded : id);
  }
  int turnSounds(SC::Obj* s) { return s->mSoundObj != nullptr ? s->mSoundObj->countOf(SC::Se::kTurn) : -1; }

  MotionSet motions_{motions(), {12, 12, 14, 12, 16, 16, 16, 16, 16, 20, 10, 10, 10}};
  Game::EnemyMgrBase* mgr_ = nullptr;
  scene_cave::Section* section_ = nullptr;
  QKRExpHeap* sectionHeap_ = nullptr;
};

TEST_F(SnakeCrowTest, ItIsBornHiddenAndAMissingJointStopsTheLoad) {
  EXPECT_STREQ(mgr_->getName(), "ヘビガラスマネージャ");
  EXPECT_EQ(mgr_->getEnemyTypeID(), 34);
  SC::Obj* s = snake();
  EXPECT_EQ(s->getCurrStateID(), ID::kStay);
  EXPECT_TRUE(s->isUnderground());
  EXPECT_EQ(s->mFsm->stateOfId(ID::kStruggle)->mName, std::string("struggle"));
  EXPECT_EQ(s->mFsm->stateOfId(9), nullptr);
  EXPECT_EQ(panics_.only(), "");
  for (const std::string& missing : std::vector<std::string>(kJoints.begin() + 1, kJoints.end())) {
    dropEnemies();
    std::vector<std::string> joints = kJoints;
    joints.erase(std::find(joints.begin(), joints.end(), missing));
    insertModels({{"SnakeCrow", joints}});
    panics_.clear();
    general()->addEnemyNum(SC::kType, 1, nullptr);
    general()->allocateEnemys(0, 0x80000);
    ASSERT_NE(general()->getEnemyMgr(SC::kType), nullptr) << missing;
    const std::vector<common_test::PanicStop> stops = panics_.stops();
    ASSERT_EQ(stops.size(), 1u) << missing;
    EXPECT_EQ(stops[0].file, "plugProjectEskelinU/SnakeCrow") << missing;
    EXPECT_EQ(stops[0].message, "T2Assert") << missing;
  }
}

TEST_F(SnakeCrowTest, ItsZonesLieNearerTheHeadThanTheSnakeWholes) {
  SC::Obj* s = surfaced();
  const struct {
    Vector3f at;
    int zone;
  } cases[] = {
      {Vector3f(0.0f, kFloor, 50.0f), 0},    {Vector3f(0.0f, kFloor, 100.0f), 1},
      {Vector3f(0.0f, kFloor, 200.0f), 2},   {Vector3f(-80.0f, kFloor, 100.0f), 3},
      {Vector3f(80.0f, kFloor, 100.0f), 4},  {Vector3f(0.0f, kFloor, 230.0f), -1},
      {Vector3f(0.0f, kFloor + 40.0f, 100.0f), -1},
      // Each zone's own limits: where zones 0 and 1, and 1 and 2, meet,
      // the far end, the sides of the middle zones and of zones 3 and 4.
      {Vector3f(0.0f, kFloor, 80.0f), -1},   {Vector3f(0.0f, kFloor, 160.0f), -1},
      {Vector3f(0.0f, kFloor, 219.0f), 2},   {Vector3f(0.0f, kFloor, 220.0f), -1},
      {Vector3f(-29.0f, kFloor, 100.0f), 1}, {Vector3f(30.0f, kFloor, 100.0f), -1},
      {Vector3f(-50.0f, kFloor, 100.0f), -1}, {Vector3f(-109.0f, kFloor, 100.0f), 3},
      {Vector3f(-80.0f, kFloor, 50.0f), -1},  {Vector3f(-80.0f, kFloor, 129.0f), 3},
      {Vector3f(110.0f, kFloor, 100.0f), -1}, {Vector3f(51.0f, kFloor, 51.0f), 4},
      {Vector3f(80.0f, kFloor, 130.0f), -1},
  };
  for (const auto& c : cases) {
    Game::Tuff* t = tuff(c.at);
    s->mZone = 7;
    EXPECT_EQ(s->findTuffInZones(5) == t, c.zone >= 0) << c.at.x << " " << c.at.z;
    EXPECT_EQ(s->mZone, c.zone >= 0 ? c.zone : 7) << c.at.x << " " << c.at.z;
    t->kill(nullptr);
  }
}

TEST_F(SnakeCrowTest, ItTurnsOnTheSpotAtMostItsLargestTurnSpinningWhileTheTurnIsWide) {
  SC::Obj* s = surfaced();
  Game::EnemyParmsBase::Parms& g = s->parms()->mGeneral;
  g.mTurnRate.mValue = 0.2f;
  g.mMaxTurnAngle.mValue = 10.0f;
  g.mSightAngle.mValue = 180.0f;
  // 90 degrees off: 0.2 x 1.5708 = 0.314, limited to 10 degrees.
  tuff(Vector3f(150.0f, kFloor, 0.0f));
  const float limit = (10.0f * 0.0055555557f) * 3.1415927f;
  s->turnToPrey();
  EXPECT_NEAR(s->mFaceDir, limit, 1e-5f);
  EXPECT_FLOAT_EQ(s->mRotation.y, s->mFaceDir);
  EXPECT_EQ(turnSounds(s), 1);
  EXPECT_FLOAT_EQ(s->mStateTimer, 0.0f);
  int wide = 1;
  for (int i = 0; i < 40; ++i) {
    const float before = s->mFaceDir;
    const float diff = angleDifference(wrapAngle(atan2ByTable(150.0f, 0.0f)), before);
    s->turnToPrey();
    if (std::abs(diff) > 0.43633235f) ++wide;
    EXPECT_EQ(turnSounds(s), wide) << "frame " << i << " diff " << diff;
    EXPECT_LE(std::abs(angleDifference(s->mFaceDir, before)), limit + 1e-5f);
  }
  EXPECT_GT(wide, 3);
  EXPECT_EQ(s->mRotFrames, wide);
  EXPECT_NEAR(angleDifference(s->mFaceDir, atan2ByTable(150.0f, 0.0f)), 0.0f, 0.01f);
}

TEST_F(SnakeCrowTest, PreyAlwaysInViewButNeverInAZoneKeepsItAboveGroundAndWithoutPreyItDives) {
  SC::Obj* s = surfaced();
  s->parms()->mGeneral.mSightDistance.mValue = 300.0f;
  // 260 ahead, beyond the farthest zone: in sight, in no zone.
  Game::Tuff* t = tuff(Vector3f(0.0f, kFloor, 260.0f));
  for (int i = 0; i < 150; ++i) step();
  EXPECT_EQ(s->getCurrStateID(), ID::kWait);
  EXPECT_LT(s->mStateTimer, 0.1f) << "restarted at every find";
  t->kill(nullptr);
  int ticks = 0;
  while (s->getCurrStateID() == ID::kWait && ticks++ < 200) step();
  EXPECT_EQ(s->getCurrStateID(), ID::kDisappear);
  EXPECT_GT(ticks, 60) << "after fp11 (2 s)";
}

TEST_F(SnakeCrowTest, ACaptainsAttackDoesNothingAndStoneTakesAQuarter) {
  SC::Obj* s = surfaced();
  Game::Tuff* t = tuff(Vector3f(0.0f, kFloor, 30.0f));
  Game::Navi* n = captain(0, Vector3f(0.0f, kFloor, 40.0f));
  Game::CollPart part(nullptr);
  const struct {
    Game::Creature* source;
    bool stone;
    float damage;
  } cases[] = {{t, false, 10.0f}, {t, true, 2.5f}, {n, false, 0.0f}, {n, true, 0.0f}};
  for (const auto& c : cases) {
    s->mDamageThisFrame = 0.0f;
    s->mFlagsA &= ~(Game::EnemyFlagA::kPetrified | Game::EnemyFlagA::kPunch1);
    if (c.stone) s->mFlagsA |= Game::EnemyFlagA::kPetrified;
    Game::InteractAttack attack(c.source, 10.0f, &part);
    s->stimulate(attack);
    EXPECT_FLOAT_EQ(s->mDamageThisFrame, c.damage) << c.stone;
  }
  s->mDamageThisFrame = 0.0f;
  s->mFlagsA &= ~Game::EnemyFlagA::kPetrified;
}

// Its own regain of 10 when it surfaces is not the enemies' every-frame
// healing (fp31 of its life a frame): a tuff's blow is taken in the frame
// after it, and the next frame heals only fp31's share.
TEST_F(SnakeCrowTest, ATuffsBlowTakesItsLifeAndOnlySurfacingGivesBackTen) {
  SC::Obj* s = surfaced();
  Game::Tuff* t = tuff(Vector3f(0.0f, kFloor, 30.0f));
  Game::CollPart part(nullptr);
  const float max = s->parms()->mGeneral.mLife();
  const float healing = s->parms()->mGeneral.mLifeRecoverRate() * max;
  ASSERT_LT(healing, 10.0f);
  Game::InteractAttack attack(t, 25.0f, &part);
  s->stimulate(attack);
  step();
  EXPECT_FLOAT_EQ(s->mLife, max - 25.0f);
  step();
  EXPECT_FLOAT_EQ(s->mLife, max - 25.0f + healing);
  for (float life : {max - 5.0f, max * 0.5f}) {
    s->mLife = life;
    s->recoverSurfacingLife();
    EXPECT_FLOAT_EQ(s->mLife, std::min(max, life + 10.0f)) << life;
  }
}

TEST_F(SnakeCrowTest, InTheStorysCaveF02EverySnakeOfTheFloorHasFp31LifeAndTheNextFloorReadsItsOwn) {
  const float normal = mgr_->mParms->mGeneral.mLife();
  ASSERT_NE(normal, 7500.0f);
  const struct {
    const char* cave;
    Game::GameMode mode;
    float life;
    bool aboveGround = false;  // "f_02" still the story's cave, but outside it
    // The cave the play data records, when not the section's: the
    // section's is the one that counts.
    const char* recorded = nullptr;
  } floors[] = {{"f_02", Game::kModeStory, 7500.0f},
                {"f_01", Game::kModeStory, normal, false, "f_02"},
                {"f_02", Game::kModeChallenge1P, normal},
                {"f_02", Game::kModeStory, 7500.0f, false, "f_01"},
                {"f_02", Game::kModeStory, normal, true}};
  for (const auto& f : floors) {
    dropEnemies();
    inCave(f.cave, f.mode, f.recorded);
    // The fifth floor's enemies in a smaller heap: the fixture keeps each
    // floor's heap till the end.
    load(2, f.aboveGround ? 0xC0000 : -1);
    if (f.aboveGround) Game::gameSystem->mIsInCave = 0;
    SC::Obj* a = snake(Vector3f(0.0f, kFloor, 0.0f));
    SC::Obj* b = snake(Vector3f(500.0f, kFloor, 0.0f));
    EXPECT_FLOAT_EQ(a->mLife, f.life) << f.cave << " " << f.mode;
    EXPECT_FLOAT_EQ(b->mLife, f.life) << f.cave << " " << f.mode;
    EXPECT_FLOAT_EQ(a->mMaxLife, f.life) << f.cave << " " << f.mode;
  }
}

}  // namespace
