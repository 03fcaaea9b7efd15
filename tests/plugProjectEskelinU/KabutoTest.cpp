// The Kabuto family as the game runs it: its three kinds made by the
// factory on the flat floor, with captains and tuffs as targets, the Rock
// manager's stones to spit and test motions (the walk, turn and wait
// loop; the spit comes at frame 4 of the attacks and the shake-off at
// frame 5 of the flicks); the fixed kind's states and its skin swap with
// a material animation.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Game/GameSystem.h"
#include "Game/Kabuto.h"
#include "Game/Rock.h"
#include "Game/TuffState.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DMaterialAnm.h"
#include "Quarto/Q3D/Q3DMaterialTable.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DShape.h"
#include "Quarto/Q3D/Q3DTevBlock.h"
#include "plugProjectGorvathU/FamilyFixture.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/LoadResource.h"

namespace {

using enemy_test::FamilyTest;
using enemy_test::MotionSet;
namespace KB = Game::Kabuto;
namespace ID = Game::Kabuto::StateID;

constexpr float kFloor = 20.0f;

constexpr const char* kMotions =
    "14\n"
    "dead kd.bck -1\n"
    "move km.bck 0 0 19 1 -1\n"
    "flick kf.bck 5 2 -1\n"
    "attack ka.bck 4 2 -1\n"
    "turn kt.bck 0 0 9 1 -1\n"
    "wait kw.bck 0 0 9 1 -1\n"
    "fixturn kr.bck 0 0 9 1 -1\n"
    "fixwait ks.bck -1\n"
    "fixattack kb.bck 4 2 -1\n"
    "fixflick kg.bck 5 2 -1\n"
    "fixdead ke.bck -1\n"
    "fixappear kp.bck -1\n"
    "fixhide kh.bck -1\n"
    "carcass kc.bck -1\n";
const std::vector<int> kFrames = {10, 20, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10};

const std::vector<std::string> kJoints = {"root", "mouth", "head", "center", "rhand2", "rleg", "lhand2", "lleg"};

using enemy_test::skinFile;

class KabutoTest : public FamilyTest {
 protected:
  void SetUp() override {
    FamilyTest::SetUp();
    const float rect[4] = {-2000.0f, -2000.0f, 2000.0f, 2000.0f};
    cellPyramid(rect, 100.0f);
    if (LoadResource::gLoadResourceMgr == nullptr) new LoadResource::Mgr();
  }
  // The shared model (its one material a skin material, textured), the
  // Rock model and the kinds' skins.
  void insertDisc(std::vector<std::string> joints = kJoints, std::vector<std::uint8_t> green = skinFile(0x11),
                  bool withRed = true, std::vector<std::string> textures = {}) {
    test_support::Q3DModelWriter writer;
    writer.joints = static_cast<std::uint16_t>(joints.size());
    writer.joint_names = joints;
    writer.material_names = {KB::kSkinMaterials[0]};
    writer.textures = true;
    writer.texture_names = std::move(textures);
    writer.tex_coords = true;
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files = {
        {"/enemy/data/Kabuto/model.szs", modelFile(writer)},
        {"/enemy/data/Rock/model.szs", modelArchive({"root"})},
        {Game::GreenKabuto::kTexturePath, std::move(green)}};
    if (withRed) files.emplace_back(Game::RedKabuto::kTexturePath, skinFile(0x77));
    kit().insertDisc(files);
  }
  // The kinds' managers (type, count); their stones come with them.
  void makeKinds(std::initializer_list<std::pair<int, int>> kinds) {
    for (const auto& [type, count] : kinds) general()->addEnemyNum(type, static_cast<std::uint8_t>(count), nullptr);
    general()->allocateEnemys(0, -1);
    for (const auto& kind : kinds) {
      if (Game::EnemyMgrBase* mgr = general()->getEnemyMgr(kind.first)) animate(mgr, motions_);
    }
    if (Game::EnemyMgrBase* r = general()->getEnemyMgr(Game::Rock::kType)) animate(r, rockMotions_);
  }
  // Each case's disc (its green skin, the red one or none) and kind: the
  // stop it reports ("" for none) and whether the kind took a skin.
  template <class Case, std::size_t N>
  void checkSkins(const Case (&cases)[N]) {
    for (const auto& c : cases) {
      dropEnemies();
      insertDisc(kJoints, c.green, c.red);
      panics_.messages().clear();
      common_test::PanicCapture::clear();
      makeKinds({{c.type, 1}});
      EXPECT_EQ(panics_.onlyWhere(), c.where) << c.what;
      auto* mgr = static_cast<KB::Mgr*>(general()->getEnemyMgr(c.type));
      ASSERT_NE(mgr, nullptr) << c.what;
      EXPECT_EQ(mgr->getChangeTexture() != nullptr, *c.where == 0) << c.what;
      panics_.messages().clear();
    }
  }
  KB::Obj* kabuto(int type = Game::GreenKabuto::kType, const Vector3f& at = Vector3f(0.0f, kFloor, 0.0f),
                  float faceDir = 0.0f) {
    return static_cast<KB::Obj*>(bearAt(type, at, faceDir));
  }
  static Game::EnemyParmsBase::Parms& g(KB::Obj* k) { return k->parms()->mGeneral; }
  void step() {
    for (int type : KB::kKinds) {
      Game::EnemyMgrBase* mgr = general()->getEnemyMgr(type);
      if (mgr == nullptr) continue;
      for (int i = 0; i < mgr->getMaxObjects(); ++i) mgr->getEnemy(i)->mFlagsA &= ~Game::EnemyFlagA::kCulling;
    }
    tick();
  }
  Game::Tuff* placedTuff(const Vector3f& at) {
    Game::Tuff* t = tuff(at);
    t->updateCell();
    return t;
  }
  // The stones in use.
  std::vector<Game::Rock::Obj*> stones() {
    std::vector<Game::Rock::Obj*> out;
    Game::EnemyMgrBase* r = general()->getEnemyMgr(Game::Rock::kType);
    if (r == nullptr) return out;
    for (int i = 0; i < r->getMaxObjects(); ++i) {
      auto* s = static_cast<Game::Rock::Obj*>(r->getEnemy(i));
      if (s->isEvent(Game::EnemyFlagA::kInUse) && s->isStone()) out.push_back(s);
    }
    return out;
  }

  MotionSet motions_{kMotions, kFrames};
  MotionSet rockMotions_{"2\nbreak rb.bck -1\nroll rr.bck 0 0 19 1 -1\n", {10, 20}};
};

TEST_F(KabutoTest, AnIdleKabutoWandersWaitTurnMoveWaitWithinItsTerritory) {
  insertDisc();
  makeKinds({{Game::GreenKabuto::kType, 1}});
  KB::Obj* k = kabuto();
  EXPECT_STREQ(general()->getEnemyMgr(75)->getName(), "グリーンカブトマネージャ");
  ASSERT_EQ(k->getCurrStateID(), ID::kWait);
  k->mAlertTimer = 100.0f;
  const Vector3f home = k->mHomePosition;
  const float dx = k->mWanderTarget.x - home.x;
  const float dz = k->mWanderTarget.z - home.z;
  const float r = std::sqrt(dx * dx + dz * dz);
  EXPECT_GE(r, g(k).mHomeRange());
  EXPECT_LE(r, g(k).mTerritory());
  std::vector<int> passed{k->getCurrStateID()};
  std::vector<int> ticks{0};
  Vector3f point(0.0f, 0.0f, 0.0f);
  float moved = 0.0f;
  for (int i = 1; i <= 900 && passed.size() < 4; ++i) {
    if (k->getCurrStateID() == ID::kMove) {
      point = k->mWanderTarget;
      moved = k->mStateTimer;
    }
    step();
    if (passed.back() != k->getCurrStateID()) {
      passed.push_back(k->getCurrStateID());
      ticks.push_back(i);
    }
  }
  EXPECT_EQ(passed, (std::vector<int>{ID::kWait, ID::kTurn, ID::kMove, ID::kWait}));
  ASSERT_EQ(ticks.size(), 4u);
  // 3 s of wait, then its loop plays out (at most one more turn of it).
  EXPECT_GE(ticks[1], 90);
  EXPECT_LE(ticks[1], 102);
  // A move ends after 6 s or within 25 of its point (its motion then
  // plays out on the spot).
  const float ex = k->mPosition.x - point.x;
  const float ez = k->mPosition.z - point.z;
  EXPECT_TRUE(moved > 6.0f || std::sqrt(ex * ex + ez * ez) < 25.0f) << moved;
  EXPECT_GT(std::sqrt((k->mPosition.x - home.x) * (k->mPosition.x - home.x) +
                      (k->mPosition.z - home.z) * (k->mPosition.z - home.z)),
            5.0f)
      << "it walked";
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(KabutoTest, TheLaneIsBelowFp25UpOrDownWithin15SidewaysAndBeyond15Ahead) {
  insertDisc();
  makeKinds({{Game::GreenKabuto::kType, 1}});
  KB::Obj* k = kabuto();
  const float up = g(k).mSightHeight();
  const float sight = g(k).mSightDistance();
  const struct {
    const char* what;
    Vector3f at;  // from the Kabuto, which faces +z
    bool in;
  } cases[] = {
      {"100 ahead", {0, 0, 100}, true},
      {"14 ahead", {0, 0, 14}, false},
      {"16 ahead", {0, 0, 16}, true},
      {"100 ahead, 14 aside", {14, 0, 100}, true},
      {"100 ahead, 16 aside", {16, 0, 100}, false},
      {"100 ahead, 14 aside the other way", {-14, 0, 100}, true},
      {"100 ahead, 16 aside the other way", {-16, 0, 100}, false},
      {"100 ahead, just below fp25 up", {0, up - 0.5f, 100}, true},
      {"100 ahead, fp25 up", {0, up, 100}, false},
      {"100 ahead, just above fp25 down", {0, -up + 0.5f, 100}, true},
      {"100 ahead, fp25 down", {0, -up, 100}, false},
      {"just short of fp12 ahead", {0, 0, sight - 1.0f}, true},
      {"just past fp12 ahead", {0, 0, sight + 1.0f}, false},
      {"100 behind", {0, 0, -100}, false},
  };
  for (const auto& c : cases) {
    Game::Tuff* t = placedTuff(k->mPosition + c.at);
    EXPECT_EQ(k->isTargetInLane(), c.in) << c.what;
    t->kill(nullptr);
  }
}

TEST_F(KabutoTest, TheSpitBirthsAStoneAtTheMouthHomingForTheRedKindAndOnlyTheEffectWithoutRocks) {
  const struct {
    const char* what;
    int type;
    bool rocks;   // the section has the Rock manager
    bool full;    // every stone already rolls
    bool mouth;
    int stones;
    bool homing;
  } cases[] = {
      {"green", Game::GreenKabuto::kType, true, false, true, 1, false},
      {"red", Game::RedKabuto::kType, true, false, true, 1, true},
      {"no Rock manager", Game::GreenKabuto::kType, false, false, true, 0, false},
      {"no free stone", Game::GreenKabuto::kType, true, true, true, 0, false},
      {"no mouth", Game::GreenKabuto::kType, true, false, false, 1, false},
  };
  for (const auto& c : cases) {
    dropEnemies();
    Game::GeneralEnemyMgr::clearCreators();
    if (!c.rocks) Game::GeneralEnemyMgr::setCreator(Game::Rock::kType, nullptr);
    std::vector<std::string> joints = kJoints;
    if (!c.mouth) joints.erase(joints.begin() + 1);
    insertDisc(joints);
    makeKinds({{c.type, 1}});
    ASSERT_EQ(general()->getEnemyMgr(Game::Rock::kType) != nullptr, c.rocks) << c.what;
    std::vector<Game::Rock::Obj*> rolling;
    if (c.full) {
      Game::EnemyBirthArg arg;
      arg.mTypeID = Game::Rock::kStoneType;
      arg.mPosition = Vector3f(-500.0f, kFloor, -500.0f);
      while (Game::EnemyBase* s = general()->getEnemyMgr(Game::Rock::kType)->birth(arg)) {
        s->init(nullptr);
        rolling.push_back(static_cast<Game::Rock::Obj*>(s));
      }
      ASSERT_FALSE(rolling.empty()) << c.what;
    }
    // Without a mouth it stands off the origin, so its own place and the
    // birth argument's differ.
    const Vector3f at = c.mouth ? Vector3f(0.0f, kFloor, 0.0f) : Vector3f(120.0f, kFloor, -80.0f);
    KB::Obj* k = kabuto(c.type, at, 0.5f);
    step();
    k->mFsm->transit(k, ID::kAttack, nullptr);
    for (int i = 0; i < 10 && k->mSpits == 0; ++i) step();
    EXPECT_EQ(k->mSpits, 1) << c.what;
    EXPECT_EQ(k->mStones, c.stones) << c.what;
    if (c.full) continue;
    const std::vector<Game::Rock::Obj*> born = stones();
    ASSERT_EQ(static_cast<int>(born.size()), c.stones) << c.what;
    if (c.stones == 0) continue;
    Game::Rock::Obj* s = born[0];
    EXPECT_EQ(s->mShooter, k) << c.what;
    EXPECT_EQ(s->mHoming, c.homing) << c.what;
    EXPECT_FLOAT_EQ(s->mFaceDir, 0.5f) << c.what;
    if (c.mouth) {
      const Vector3f mouth = k->mMouthJoint->getWorldMatrix()->getColumn(3);
      EXPECT_NEAR(s->mHomePosition.x, mouth.x, 1e-3f) << c.what;
      EXPECT_NEAR(s->mHomePosition.z, mouth.z, 1e-3f) << c.what;
      EXPECT_NEAR(s->mHomePosition.y, k->mPosition.y + 25.0f, 1e-3f) << c.what;
    } else {
      EXPECT_EQ(s->mHomePosition, Vector3f(0.0f, 0.0f, 0.0f)) << c.what << ": the birth argument's own position";
    }
  }
  Game::GeneralEnemyMgr::clearCreators();
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(KabutoTest, AfterAFlickItAlwaysSpitsAndInThePictureBookItCannotBeHurt) {
  insertDisc();
  makeKinds({{Game::GreenKabuto::kType, 2}});
  KB::Obj* k = kabuto();
  EXPECT_FALSE(k->isEvent(Game::EnemyFlagA::kInvincible));
  k->mFsm->transit(k, ID::kFlick, nullptr);
  int i = 0;
  while (k->getCurrStateID() == ID::kFlick && ++i < 30) step();
  EXPECT_EQ(k->getCurrStateID(), ID::kAttack) << "nobody in the lane";
  Game::gameSystem->mMode = Game::kModePictureBook;
  KB::Obj* book = kabuto(Game::GreenKabuto::kType, Vector3f(300.0f, kFloor, 0.0f));
  EXPECT_TRUE(book->isEvent(Game::EnemyFlagA::kInvincible));
  Game::gameSystem->mMode = Game::kModeStory;
}

TEST_F(KabutoTest, TheFixedKindSurfacesAtATargetHealingOneAndDivesWhenItLeaves) {
  insertDisc();
  makeKinds({{Game::FixKabuto::kType, 1}});
  KB::Obj* k = kabuto(Game::FixKabuto::kType);
  EXPECT_STREQ(general()->getEnemyMgr(96)->getName(), "固定カブトマネージャ");
  ASSERT_EQ(k->getCurrStateID(), ID::kFixStay);
  EXPECT_TRUE(k->isUnderground());
  EXPECT_FALSE(k->isCollisionActive());
  EXPECT_TRUE(k->isEvent(Game::EnemyFlagA::kInvincible | Game::EnemyFlagA::kNotDrawn));
  for (int i = 0; i < 5; ++i) step();
  EXPECT_EQ(k->getCurrStateID(), ID::kFixStay) << "nobody in sight";
  const float full = g(k).mLife();
  // No regeneration: only the surfacing heals.
  g(k).mLifeRecoverRate.mValue = 0.0f;
  const struct {
    float life, healed;
  } surfacings[] = {{10.0f, 11.0f}, {full - 0.5f, full}};
  for (const auto& s : surfacings) {
    k->mLife = s.life;
    Game::Tuff* t = placedTuff(Vector3f(60.0f, kFloor, 100.0f));
    step();
    EXPECT_EQ(k->getCurrStateID(), ID::kFixAppear);
    EXPECT_FLOAT_EQ(k->mLife, s.healed) << "one point back, never above fp00";
    EXPECT_FALSE(k->isUnderground());
    EXPECT_TRUE(k->isCollisionActive());
    EXPECT_FALSE(k->isEvent(Game::EnemyFlagA::kInvincible));
    // The target leaves: down at the end of the current motion.
    t->kill(nullptr);
    int i = 0;
    while (k->getCurrStateID() != ID::kFixStay && ++i < 120) step();
    EXPECT_EQ(k->getCurrStateID(), ID::kFixStay);
    EXPECT_TRUE(k->isUnderground());
  }
  EXPECT_EQ(k->mAppears, 2);
  EXPECT_EQ(k->mDives, 2);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(KabutoTest, EachKindWearsItsOwnSkinOnTheSharedModel) {
  insertDisc();
  makeKinds({{Game::GreenKabuto::kType, 1}, {Game::RedKabuto::kType, 1}});
  KB::Obj* green = kabuto(Game::GreenKabuto::kType);
  KB::Obj* red = kabuto(Game::RedKabuto::kType, Vector3f(200.0f, kFloor, 0.0f));
  ASSERT_EQ(green->mMgr->mModelData, red->mMgr->mModelData) << "one model for the kinds";
  ASSERT_NE(green->mModel->mModel->getShapePacket(0)->mDisplayList, nullptr);
  green->changeMaterial();
  const std::vector<std::uint8_t> greenList = enemy_test::firstShapeDiffList(green);
  red->changeMaterial();
  const std::vector<std::uint8_t> redList = enemy_test::firstShapeDiffList(red);
  EXPECT_NE(greenList, redList);
  EXPECT_EQ(enemy_test::firstShapeDiffList(green), greenList) << "the red one's recording leaves the green one's alone";
  EXPECT_EQ(panics_.only(), "");
}

// The model loads with the family's flags (each material with an
// indirect block); after loading every material draws in mode 2 (bits 12
// to 15 of its flag word, the others kept) and the shapes' texture-matrix
// fields stay as the file gave them.
TEST_F(KabutoTest, TheModelLoadsWithTheFamilysFlagsAndEveryMaterialDrawsInModeTwo) {
  insertDisc();
  makeKinds({{Game::GreenKabuto::kType, 1}});
  Q3DModelData* data = kabuto()->mMgr->mModelData;
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->mFlags & 0x01240030u, 0x01240030u);
  Q3DMaterialTable& table = data->getMaterialTable();
  ASSERT_GT(table.getMaterialNum(), 0);
  for (std::uint16_t i = 0; i < table.getMaterialNum(); ++i) {
    const Q3DMaterial* m = table.getMaterialNodePointer(i);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->mMode & 0xF000u, 0x2000u) << i;
    EXPECT_EQ(m->mMode & ~0xF000u, 1u) << i;
    EXPECT_NE(m->mIndBlock, nullptr) << i;
    ASSERT_NE(m->mShape, nullptr);
    EXPECT_EQ(m->mShape->getFlags() & 0xF000u, 0u) << i;
  }
}

TEST_F(KabutoTest, ASkinThatDoesNotLoadOrPointsOutsideItsFileStopsTheGame) {
  const struct {
    const char* what;
    int type;
    std::vector<std::uint8_t> green;
    bool red;
    const char* where;
  } cases[] = {
      {"no red skin", Game::RedKabuto::kType, skinFile(0x11), false, "plugProjectEskelinU/RedKabutoMgr:82 T2Assert"},
      {"green data beyond the file", Game::GreenKabuto::kType, skinFile(0x11, 0x48), true,
       "plugProjectEskelinU/GreenKabutoMgr:82 T2Assert"},
      {"the fixed kind's green skin cut short", Game::FixKabuto::kType, std::vector<std::uint8_t>(20, 0x11), true,
       "plugProjectEskelinU/FixKabutoMgr:82 T2Assert"},
  };
  checkSkins(cases);
}

TEST_F(KabutoTest, ASkinWhoseImageOrPaletteRunsPastTheFileStopsTheGame) {
  // Their offsets lie inside the file; what they address does not.
  const struct {
    const char* what;
    int type;
    std::vector<std::uint8_t> green;
    bool red;
    const char* where;
  } cases[] = {
      {"a paletted green skin inside its file", Game::GreenKabuto::kType, enemy_test::palettedSkinFile(32, 64), true,
       ""},
      {"green image running past the end", Game::GreenKabuto::kType, skinFile(0x11, 48), true,
       "plugProjectEskelinU/GreenKabutoMgr:82 T2Assert"},
      {"the fixed kind's palette running past the end", Game::FixKabuto::kType, enemy_test::palettedSkinFile(32, 80),
       true, "plugProjectEskelinU/FixKabutoMgr:82 T2Assert"},
  };
  checkSkins(cases);
}

// The fixed kind out of its hole at the origin, facing +z, in `state`.
class FixKabutoTest : public KabutoTest {
 protected:
  void SetUp() override {
    KabutoTest::SetUp();
    insertDisc();
    makeKinds({{Game::FixKabuto::kType, 4}});
  }
  KB::Obj* surfaced(int state) {
    KB::Obj* k = kabuto(Game::FixKabuto::kType);
    k->mFsm->transit(k, state, nullptr);
    return k;
  }
  // A point `distance` ahead of the Kabuto and `degrees` off its facing.
  static Vector3f off(float degrees, float distance) {
    const float a = degrees * 3.1415927f / 180.0f;
    return Vector3f(distance * std::sin(a), kFloor, distance * std::cos(a));
  }
  // Ticks while the state is `id` (at most n); the state after.
  int runOut(KB::Obj* k, int id, int n = 60) {
    for (int i = 0; i < n && k->getCurrStateID() == id; ++i) step();
    return k->getCurrStateID();
  }
};

// fp21 is 15 degrees; at 150 ahead neither target stands in the lane.
// The wait keeps waiting inside it and finishes toward a turn beyond it;
// the turn finishes toward a wait when the angle before its step is
// inside, and turns on beyond it.
TEST_F(FixKabutoTest, WaitOrTurnFollowsTheTargetsSideOfTheAttackAngle) {
  ASSERT_FLOAT_EQ(general()->getEnemyMgr(Game::FixKabuto::kType)->mParms->mGeneral.mAttackAngle(), 15.0f);
  const struct {
    int state;
    float degrees;
    int next;
    bool finishing;
  } rows[] = {
      {ID::kFixWait, 14.0f, ID::kFixWait, false}, {ID::kFixWait, -14.0f, ID::kFixWait, false},
      {ID::kFixWait, 16.0f, ID::kFixTurn, true},  {ID::kFixWait, -16.0f, ID::kFixTurn, true},
      {ID::kFixTurn, 14.0f, ID::kFixWait, true},  {ID::kFixTurn, -14.0f, ID::kFixWait, true},
      {ID::kFixTurn, 16.0f, ID::kFixTurn, false}, {ID::kFixTurn, -16.0f, ID::kFixTurn, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.state << " at " << row.degrees);
    KB::Obj* k = surfaced(row.state);
    Game::Tuff* t = placedTuff(off(row.degrees, 150.0f));
    ASSERT_FALSE(k->isTargetInLane());
    step();
    EXPECT_EQ(k->getCurrStateID(), row.state);
    EXPECT_EQ(k->mNextState, row.next);
    EXPECT_EQ(k->isFinishMotion(), row.finishing);
    t->kill(nullptr);
    Game::EnemyKillArg quiet(Game::EnemyKillOption::kRemove);
    k->kill(&quiet);
  }
  EXPECT_EQ(panics_.only(), "");
}

// The turn is already finishing toward a wait when a tuff steps into the
// lane: that same motion ends in the spit.
TEST_F(FixKabutoTest, ATargetEnteringTheLaneDuringAFinishingTurnIsSpatAtNext) {
  KB::Obj* k = surfaced(ID::kFixTurn);
  Game::Tuff* t = placedTuff(off(14.0f, 150.0f));
  step();
  ASSERT_TRUE(k->isFinishMotion());
  ASSERT_EQ(k->mNextState, ID::kFixWait);
  t->setPosition(off(0.0f, 100.0f), false);
  t->updateCell();
  EXPECT_EQ(runOut(k, ID::kFixTurn), ID::kFixAttack);
  for (int i = 0; i < 30 && k->mSpits == 0 && k->getCurrStateID() == ID::kFixAttack; ++i) step();
  EXPECT_EQ(k->mSpits, 1);
  EXPECT_EQ(panics_.only(), "");
}

// The spit comes at key 2 of its motion, once; with nobody left it dives.
// The flick throws off a tuff beside it at key 2, clears the shake-off
// count and spits next, or dies there when its life is gone.
TEST_F(FixKabutoTest, TheSpitShootsOnceAndTheFlickThrowsOffThenSpitsOrDies) {
  KB::Obj* k = surfaced(ID::kFixAttack);
  EXPECT_EQ(runOut(k, ID::kFixAttack), ID::kFixHide);
  EXPECT_EQ(k->mSpits, 1);
  EXPECT_EQ(k->mStones, 1);
  ASSERT_EQ(stones().size(), 1u);
  EXPECT_EQ(stones()[0]->mShooter, k);

  const struct {
    float life;
    int after;
  } flicks[] = {{10.0f, ID::kFixAttack}, {0.0f, ID::kDead}};
  for (const auto& f : flicks) {
    SCOPED_TRACE(f.life);
    KB::Obj* flicking = kabuto(Game::FixKabuto::kType, Vector3f(-600.0f, kFloor, 0.0f));
    flicking->mFsm->transit(flicking, ID::kFixFlick, nullptr);
    Game::Tuff* t = placedTuff(Vector3f(-580.0f, kFloor, 10.0f));
    flicking->mLife = f.life;
    flicking->mInstantDamage = 7.0f;
    EXPECT_EQ(runOut(flicking, ID::kFixFlick), f.after);
    EXPECT_EQ(t->getStateID(), Game::TUFF_Blow) << "thrown off";
    EXPECT_FLOAT_EQ(flicking->mInstantDamage, 0.0f);
    t->kill(nullptr);
  }
  EXPECT_EQ(panics_.only(), "");
}

// A texture-number animation on the skin material: the recorded skin
// swap loads texture 1 (the model's own) in place of the skin at 0.
TEST_F(KabutoTest, TheSkinSwapRecordsTheMaterialsAnimation) {
  struct SecondTexture : Q3DMaterialAnm {
    void calc(Q3DMaterial* m) const override {
      if (m->mTevBlock != nullptr) m->mTevBlock->setTexNo(0, 1);
    }
  };
  insertDisc(kJoints, skinFile(0x11), true, {"skin", "own"});
  makeKinds({{Game::GreenKabuto::kType, 1}});
  KB::Obj* k = kabuto();
  k->changeMaterial();
  const std::vector<std::uint8_t> still = enemy_test::firstShapeDiffList(k);
  ASSERT_FALSE(still.empty());
  Q3DMaterial* skin = k->mMgr->mModelData->getMaterialTable().getMaterialNodePointer(0);
  SecondTexture animation;
  void* before = skin->mMaterialAnm;
  skin->mMaterialAnm = &animation;
  k->changeMaterial();
  skin->mMaterialAnm = before;
  EXPECT_NE(enemy_test::firstShapeDiffList(k), still);
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
