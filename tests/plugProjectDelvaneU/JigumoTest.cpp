// The trapdoor spider and its nest as the game runs them: the spider born
// by the factory brings its lair, the nest manager draws and fades the
// nests, and the spider's test motions step the keys its states wait for.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Game/CollPart.h"
#include "Game/Jigumo.h"
#include "Game/Nest.h"
#include "plugProjectGorvathU/FamilyFixture.h"
#include "Quarto/Q2D/Q2DTestVX.h"
#include "Quarto/Q3D/Q3DJoint.h"
#include "Quarto/Q3D/Q3DJointTree.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DTevBlock.h"
#include "Quarto/QKernel/QKRAram.h"
#include "sysVTU/Viewport.h"
#include "sysVTU/AramMgr.h"

namespace {

using enemy_test::FamilyTest;
using enemy_test::MotionSet;
namespace JG = Game::Jigumo;
namespace ID = Game::Jigumo::StateID;

// Motions 0 to 16. Emerge (0) reports 2 then ends; the carry walk (2)
// loops; the short attack (11) reports 2 at 5 and 3 at 16.
constexpr const char* kMotions =
    "17\n"
    "emerge e.bck 3 2 -1\n"
    "lunge l.bck 2 2 -1\n"
    "carry c.bck 0 0 9 1 -1\n"
    "pause p.bck 0 0 9 1 -1\n"
    "dead d.bck 2 2 -1\n"
    "eat eat.bck 2 7 4 8 -1\n"
    "flickc f.bck 2 2 3 3 -1\n"
    "hidec h.bck -1\n"
    "hide h.bck -1\n"
    "flick f.bck 2 2 3 3 -1\n"
    "walk w.bck 0 0 9 1 -1\n"
    "sattack s.bck 5 2 16 3 -1\n"
    "smiss m.bck -1\n"
    "turn t.bck -1\n"
    "carcass x.bck -1\n"
    "look k.bck -1\n"
    "miss n.bck -1\n";

// Tests call makeSpiders first, then spider() for each birth; go() forces a state, and
// bodyAndHead() replaces the collision tree where a test needs known distances. The base class
// owns the managers, this class only the trees it hangs on the spiders.
class JigumoTest : public FamilyTest {
 protected:
  // The base set-up comes first because the models go into what it builds. The lair's model is
  // inserted before its path is put on the auxiliary memory's list, and a result of 0 there fails
  // the test before its body runs.
  void SetUp() override {
    FamilyTest::SetUp();
    insertModels({{"Jigumo", {"root", "body_joint1", "kamu_joint1"}},
                  {"PanHouse", {"root"}},
                  {"JigumoHouse", {"root", "house"}}},
                 {{"JigumoHouse", "house_mat"}});
    // The lair's model is read from auxiliary memory only.
    ASSERT_NE(QKRAram::create(0x100000, 0x200000, 8, 7, 6), nullptr);
    ASSERT_NE(ARAM::gAramMgr->setFileList("/enemy/data/JigumoHouse/model.szs", false), 0u);
  }
  // The trees go before the base tear-down, while the spiders that point to them still exist.
  // Clearing the pointer also makes a spider listed twice harmless, as the second delete then gets
  // null.
  void TearDown() override {
    for (Game::EnemyBase* e : trees_) {
      delete e->mCollTree;
      e->mCollTree = nullptr;
    }
    FamilyTest::TearDown();
  }
  // Spiders (each bringing a nest) and further nests.
  void makeSpiders(int spiders, int extraNests = 0) {
    // These calls only announce numbers; allocateEnemys then makes the managers, and animate has
    // to follow because it needs the spiders' manager. The counts are cast to 8 bits, so one above
    // 255 would wrap.
    general()->addEnemyNum(JG::kType, static_cast<std::uint8_t>(spiders), nullptr);
    // Announcing the spiders already accounts for one nest, since a single spider gets its lair
    // without this call. Three spiders therefore ask for 2 more here, and makeSpiders(1, 2) ends
    // with three nests: the lair and two spare ones.
    if (spiders > 1) general()->addEnemyNum(Game::Nest::kType, static_cast<std::uint8_t>(spiders - 1), nullptr);
    if (extraNests > 0) general()->addEnemyNum(Game::Nest::kType, static_cast<std::uint8_t>(extraNests), nullptr);
    general()->allocateEnemys(0, -1);
    animate(general()->getEnemyMgr(JG::kType), motions_);
  }
  JG::Obj* spider(const Vector3f& at = Vector3f(0.0f, 20.0f, 0.0f)) {
    return static_cast<JG::Obj*>(bearAt(JG::kType, at));
  }
  // Null when the nest type has no creator, as in the last test.
  Game::Nest::Mgr* nests() { return static_cast<Game::Nest::Mgr*>(general()->getEnemyMgr(Game::Nest::kType)); }
  // "body" at the spider's centre and "head" 30 ahead of it.
  void bodyAndHead(JG::Obj* s) {
    // The head is a child of the body, so the tree needs only the body as its root. Both centres
    // are set once from the present position: a spider at (0, 20, 0) gets its head at (0, 20, 30).
    // Call it after the spider stands where the test wants it.
    auto* body = new Game::CollPart(nullptr);
    body->mPartId = FourCharId(makeFourCharId("body"));
    body->mCentre = s->mPosition;
    auto* head = new Game::CollPart(nullptr);
    head->mPartId = FourCharId(makeFourCharId("head"));
    head->mCentre = s->mPosition + Vector3f(0.0f, 0.0f, 30.0f);
    body->add(head);
    s->mCollTree = new Game::CollTree();
    s->mCollTree->mPart = body;
    trees_.push_back(s);
  }
  // Enters the state directly, without the conditions that lead to it in play. Tests set fields
  // such as mTargetPoint or mNextState after this call, so that entering the state cannot
  // overwrite them.
  static void go(JG::Obj* s, int id) { s->mFsm->transit(s, id, nullptr); }

  // One number for each motion of kMotions, in the same order, and each above that motion's last
  // key frame: 25 for the short attack, whose last key is at 16. A motion added to the text needs
  // its number at the same place here.
  MotionSet motions_{kMotions, {8, 10, 10, 10, 6, 10, 6, 4, 4, 6, 10, 25, 4, 6, 4, 6, 4}};
  // The spiders given a tree by bodyAndHead, kept for TearDown; the spiders themselves are not
  // owned here.
  std::vector<Game::EnemyBase*> trees_;
};

// Checks the same matrix twice: as the nest keeps it and as it reaches the graphics state. The
// nest is scaled by 1.5 and placed at (10, 20, 30), so a wrong order of multiplication or a lost
// scale shows in the numbers.
TEST_F(JigumoTest, ANestIsDrawnOnTheViewTimesItsPlacementWithItsAlphaInColourRegister1) {
  makeSpiders(1);
  Game::Nest::Obj* lair = spider()->mNest;
  ASSERT_NE(lair, nullptr);
  lair->mLod = 0x0C;  // in view
  lair->mLayoutLod = 0x0C;
  lair->mScaleFactor = 1.5f;
  lair->mHomePosition = Vector3f(10.0f, 20.0f, 30.0f);
  // A view turned a quarter about y and moved by (1, 2, 3).
  Matrix34 own{{{0.0f, 0.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 2.0f}, {-1.0f, 0.0f, 0.0f, 3.0f}}};
  Viewport viewport;
  viewport.mOwnMatrix = &own;
  q2d_test::DecodedVX vx;
  ASSERT_TRUE(vx.run([&] { general()->doSimpleDraw(&viewport); }));
  // The view maps (x, y, z) to (z + 1, y + 2, -x + 3), so the place (10, 20, 30) becomes (31, 22,
  // -7). The scale 1.5 lands where the view has its ones, with the sign of the -1 kept.
  const float want[3][4] = {{0.0f, 0.0f, 1.5f, 31.0f}, {0.0f, 1.5f, 0.0f, 22.0f}, {-1.5f, 0.0f, 0.0f, -7.0f}};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(lair->mViewPlacement.mMatrix[r][c], want[r][c]) << r << "," << c;
  }
  // The lair's shape, drawn once with that matrix as position and normal
  // matrix 0 and the alpha in colour register 1.
  EXPECT_EQ(vx.draws().size(), 1u);
  const auto& loaded = vx.state().pos_nrm_mtx[0];
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(loaded.pos[r * 4 + c], want[r][c]) << r << "," << c;
    // The normal matrix is stored with four values a row as well, hence r * 4, but only three are
    // compared. It carries the scale too, not a pure rotation.
    for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(loaded.nrm[r * 4 + c], want[r][c]) << r << "," << c;
  }
  const auto& reg = vx.state().tev_regs[1];
  // The registers hold colours from 0 to 1, so they are scaled back to 255. White with alpha 245
  // is expected although the fade has not begun.
  EXPECT_EQ((std::vector<float>{reg[0] * 255.0f, reg[1] * 255.0f, reg[2] * 255.0f, reg[3] * 255.0f}),
            (std::vector<float>{255.0f, 255.0f, 255.0f, 245.0f}));
  // Without a viewport matrix the placement alone is kept.
  viewport.mOwnMatrix = nullptr;
  // This draw runs outside the decoder, as only the kept matrix matters now. Element [0][0] was 0
  // under the turned view and is now the bare scale, and [2][3] is the nest's own z instead of -7.
  general()->doSimpleDraw(&viewport);
  EXPECT_FLOAT_EQ(lair->mViewPlacement.mMatrix[0][0], 1.5f);
  EXPECT_FLOAT_EQ(lair->mViewPlacement.mMatrix[2][3], 30.0f);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(JigumoTest, ANestShowsTheLairForASpiderAndFadesOnlyAfterItsOwnerDied) {
  makeSpiders(1, 2);
  JG::Obj* s = spider();
  ASSERT_NE(s->mNest, nullptr);
  // Kept in a variable of its own because the spider's death clears s->mNest while the nest lives
  // on and fades.
  Game::Nest::Obj* lair = s->mNest;
  lair->mLod = 0x0C;  // in view
  lair->mLayoutLod = 0x0C;
  EXPECT_EQ(lair->mPanHouseModel, 0) << "a Jigumo's nest shows the lair";
  EXPECT_EQ(nests()->modelOf(*lair), nests()->mLairModel);
  // The comparison above would also hold if both models were null; these two checks rule that out.
  ASSERT_NE(nests()->mModelData, nullptr) << panics_.only();
  ASSERT_NE(nests()->mLairModel, nullptr) << panics_.only();

  // The other owners' and an ownerless nest show the first model.
  const struct {
    const char* name;
    int owner;  // -1: no call
  } owners[] = {{"PanModoki", 38}, {"no owner", -1}};
  for (const auto& o : owners) {
    Game::EnemyBirthArg arg;
    auto* nest = static_cast<Game::Nest::Obj*>(general()->birth(Game::Nest::kType, arg));
    ASSERT_NE(nest, nullptr) << o.name;
    // init comes before the owner type, so the row without an owner shows what init alone leaves
    // behind.
    nest->init(nullptr);
    if (o.owner >= 0) nest->setOwnerType(o.owner);
    EXPECT_EQ(nests()->modelOf(*nest), nests()->mModelData) << o.name;
    EXPECT_FALSE(nest->isTuffletTarget());
  }

  // Without a fade the nest is drawn for ever at 245.
  for (int i = 0; i < 300; ++i) general()->doSimpleDraw(nullptr);
  // 300 draws are more than twice the 131 a whole fade takes, so a fade running without the
  // owner's death would have killed the nest by now.
  EXPECT_TRUE(lair->isAlive());
  EXPECT_EQ(lair->mDrawnAlpha, 245);
  EXPECT_EQ(lair->mDraws, 300);

  // The owner's death starts the fade: 79 draws unchanged, then -10 a draw
  // without collision, and the 131st draw kills it.
  s->kill(nullptr);
  EXPECT_EQ(s->mNest, nullptr);
  // The death sets the counter to 1 instead of 0; a nest whose owner lives does not count at all.
  EXPECT_EQ(lair->mFadeCounter, 1);
  const int before = lair->mDraws;
  std::vector<int> alpha;
  // From draw 80 on the alpha is 255 - 10 x (draw - 79). alpha[i - 1] belongs to draw i. The loop
  // runs nine draws past the death, to show that a dead nest is no longer drawn.
  for (int i = 1; i <= 140; ++i) {
    general()->doSimpleDraw(nullptr);
    alpha.push_back(lair->mAlpha);
    if (i == 79) {
      EXPECT_TRUE(lair->isCollisionActive()) << "draw 79";
    }
    if (i == 80) {
      EXPECT_FALSE(lair->isCollisionActive()) << "draw 80";
    }
  }
  EXPECT_EQ(alpha[78], 255) << "draw 79";
  EXPECT_EQ(alpha[79], 245) << "draw 80";
  EXPECT_EQ(alpha[80], 235) << "draw 81";
  // The alpha is not held at zero: 51 steps of 10 take it from 255 to -255, and the nest dies on
  // the next draw.
  EXPECT_EQ(alpha[129], -255) << "draw 130";
  EXPECT_FALSE(lair->isAlive());
  EXPECT_EQ(lair->mDraws - before, 131) << "killed by the 131st, skipped after";
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(JigumoTest, ANestOutOfViewNeitherDrawsNorAdvancesItsFade) {
  makeSpiders(1);
  JG::Obj* s = spider();
  Game::Nest::Obj* lair = s->mNest;
  s->kill(nullptr);
  lair->mFlagsA |= Game::EnemyFlagA::kCulling;
  lair->mLod = 0;
  // The rest of the test means something only if the nest really counts as out of view, so this is
  // a hard stop.
  ASSERT_FALSE(lair->isUpdatable());
  // 200 draws would be enough to finish a fade in view. Here the counter stays at the 1 which the
  // spider's death gave it.
  for (int i = 0; i < 200; ++i) general()->doSimpleDraw(nullptr);
  EXPECT_EQ(lair->mDraws, 0);
  EXPECT_EQ(lair->mFadeCounter, 1);
  EXPECT_TRUE(lair->isAlive()) << "a nest out of view never dies";
}

TEST_F(JigumoTest, ItsScaleIsOneOfFiveStepsBelowTheMaximumAndTheMouthNeverShrinksBelow25) {
  makeSpiders(1);
  std::set<int> scales;
  // One spider and one nest are reused for all the births. The set keeps distinct scales only, and
  // the final comparison needs all five to turn up within these 60 births and no other value.
  for (int i = 0; i < 60; ++i) {
    JG::Obj* s = spider();
    ASSERT_NE(s, nullptr) << i << panics_.only();
    // The cast cuts off the fraction, so half is added first; a scale of 1.04 that comes out just
    // under 104 still counts as 104.
    scales.insert(static_cast<int>(s->mScaleFactor * 100.0f + 0.5f));
    EXPECT_FLOAT_EQ(s->mMouthSlots.getSlot(0)->mRadius, 25.0f) << s->mScaleFactor;
    ASSERT_NE(s->mNest, nullptr);
    EXPECT_FLOAT_EQ(s->mNest->mScaleFactor, s->mScaleFactor) << "the nest follows";
    // With a single nest allocated, it must be free again before the next birth, or that spider
    // would get none and report a fatal stop. The 140 draws below outlast the 131 of the fade.
    s->mNest->mLod = 0x0C;  // in view: it fades and frees itself
    s->mNest->mLayoutLod = 0x0C;
    Game::EnemyKillArg noCarcass(Game::EnemyKillOption::kNoCarcass);
    s->kill(&noCarcass);
    for (int d = 0; d < 140; ++d) general()->doSimpleDraw(nullptr);
  }
  EXPECT_EQ(scales, (std::set<int>{100, 104, 108, 112, 116}));

  // A large spider's mouth grows 18 a unit of scale.
  JG::Obj* s = spider();
  // Equal bounds leave one possible scale, and initFromParms applies it to the spider already
  // born. 18 x 1.5 is 27, above the floor of 25; the scales up to 1.16 gave at most 20.88 and
  // stayed at 25.
  s->proper().mMinScale.mValue = 1.5f;
  s->proper().mMaxScale.mValue = 1.5f;
  s->initFromParms();
  EXPECT_FLOAT_EQ(s->mMouthSlots.getSlot(0)->mRadius, 27.0f);
}

TEST_F(JigumoTest, ItWaitsThirtyHiddenFramesBeforeACaptainMakesItEmerge) {
  makeSpiders(1);
  JG::Obj* s = spider();
  captain(0, Vector3f(40.0f, 20.0f, 0.0f));
  EXPECT_EQ(s->getCurrStateID(), ID::kAppear);
  EXPECT_FALSE(s->isAlive()) << "left out of searches";
  int emerged = -1;
  // Stops at the first tick on which the motion runs. The captain is near from the start, so the
  // 30 ticks before it come from the wait alone; if it never emerges, emerged stays -1.
  for (int frame = 1; frame <= 40 && emerged < 0; ++frame) {
    tick();
    if (!s->isMotionStopped()) emerged = frame;
  }
  EXPECT_EQ(emerged, 31);
  EXPECT_EQ(tickUntil(s, ID::kWait, 30) > 0, true) << "the emerge ends in Wait";
  EXPECT_TRUE(s->isAlive());
}

TEST_F(JigumoTest, InCarryAndReturnOnlyHitsFromTheBodySideCount) {
  makeSpiders(1);
  JG::Obj* s = spider();
  s->restoreMass();
  bodyAndHead(s);
  Game::Navi* hitter = captain(0, Vector3f(0.0f, 20.0f, 0.0f));
  // The body is at z 0 and the head at z 30. From z 25 the hitter is 25 from the body and 5 from
  // the head, so the hit is refused; from z 15 both are 15 away and the tie goes to the body. The
  // Search row stands on the body side and is still refused, so the state matters as well.
  const struct {
    const char* name;
    int state;
    Vector3f from;
    bool taken;
  } cases[] = {
      {"Carry, nearer the head", ID::kCarry, Vector3f(0.0f, 20.0f, 25.0f), false},
      {"Carry, nearer the body", ID::kCarry, Vector3f(0.0f, 20.0f, -5.0f), true},
      {"Carry, as near to both", ID::kCarry, Vector3f(0.0f, 20.0f, 15.0f), true},
      {"Return, nearer the head", ID::kReturn, Vector3f(5.0f, 20.0f, 30.0f), false},
      {"Return, nearer the body", ID::kReturn, Vector3f(5.0f, 20.0f, 0.0f), true},
      {"Search, nearer the body", ID::kSearch, Vector3f(5.0f, 20.0f, 0.0f), false},
  };
  for (const auto& c : cases) {
    go(s, c.state);
    hitter->setPosition(c.from, false);
    // Cleared for each row, so that a refused hit is not hidden by the 12 of an earlier one.
    s->mDamageThisFrame = 0.0f;
    EXPECT_EQ(s->damageCallback(hitter, 12.0f, nullptr), c.taken) << c.name;
    EXPECT_FLOAT_EQ(s->mDamageThisFrame, c.taken ? 12.0f : 0.0f) << c.name;
  }
}

TEST_F(JigumoTest, TheShortAttackBitesOnlyAtFrameThirteenAndMissesWithoutASwallow) {
  // One spider for each row, 1000 apart, so that the prey of one row is out of reach of the next.
  makeSpiders(3);
  const struct {
    const char* name;
    float rate;  // frames a second
    bool prey;
    int after;   // the state after the motion's key 3
  } cases[] = {
      {"nothing in reach", 30.0f, false, ID::kSMiss},
      {"a tuff at the mouth", 30.0f, true, ID::kSAttack},
      {"frames stepping past 13", 45.0f, true, ID::kSMiss},
  };
  float x = -1000.0f;
  for (const auto& c : cases) {
    JG::Obj* s = spider(Vector3f(x, 20.0f, 0.0f));
    ASSERT_NE(s, nullptr) << c.name;
    x += 1000.0f;
    s->restoreMass();
    go(s, ID::kSAttack);
    // At 45 the motion runs half as fast again as at 30, so it steps over frame 13 without landing
    // on it. The bite is then left out even with prey at the mouth, and key 3 leads to the miss.
    s->setMotionFrameRate(c.rate);
    tick();
    Game::MouthCollPart* mouth = s->mMouthSlots.getSlot(0);
    Vector3f at;
    // Read after a tick of the attack, so that the tuff is put where the mouth is now.
    mouth->getPosition(at);
    Game::Tuff* t = c.prey ? tuff(at) : nullptr;
    bool aliveBefore13 = false;
    int state = -1;
    for (int i = 0; i < 30; ++i) {
      // Looked at before each tick: the spider must stay out of searches until frame 13, whatever
      // the row.
      if (s->getMotionFrameInt() < 13.0f && s->isAlive()) aliveBefore13 = true;
      tick();
      // Key 3 comes at frame 16, so a spider still in the attack past 21 has swallowed and goes on
      // with it. A change of state ends the loop sooner. If neither happens in 30 ticks, state
      // stays -1, which matches no row.
      if (s->getMotionFrameInt() > 21.0f || s->getCurrStateID() != ID::kSAttack) {
        state = s->getCurrStateID();
        break;
      }
    }
    EXPECT_FALSE(aliveBefore13) << c.name;
    EXPECT_EQ(state, c.after) << c.name;
    (void)t;
  }
}

TEST_F(JigumoTest, CarryingHomeWithTwoStuckShakesThemOffBeforeEating) {
  makeSpiders(2);
  const struct {
    int stuck;
    int next;
  } cases[] = {{1, ID::kEat}, {2, ID::kFlick}};
  float x = -500.0f;
  for (const auto& c : cases) {
    JG::Obj* s = spider(Vector3f(x, 20.0f, 0.0f));
    x += 1000.0f;
    s->restoreMass();
    s->mCarry = 1;
    go(s, ID::kCarry);
    // The spider stands at its home, so with this target it has arrived at once and a single exec
    // makes the choice.
    s->mTargetPoint = s->mHomePosition;
    s->mStuckCount = c.stuck;
    s->mFsm->exec(s);
    EXPECT_EQ(s->getCurrStateID(), c.next) << c.stuck;
    if (c.next == ID::kFlick) {
      // The meal is put off, not dropped: the flick remembers to go on to Eat.
      EXPECT_EQ(s->mNextState, ID::kEat);
    }
  }
}

TEST_F(JigumoTest, AFlickEndingWithoutANextStateFlicksAgainRatherThanStopping) {
  makeSpiders(1);
  kit().captureReports();
  JG::Obj* s = spider();
  go(s, ID::kFlick);
  s->mNextState = -1;
  // Moved off frame 0, so that finding it at 0 afterwards proves the restart. The event set by
  // hand below stands for the motion's end.
  s->setMotionFrame(5.0f);
  s->mKeyEvent->mType = 1000;
  s->mKeyEvent->mPending = 1;
  s->mFsm->exec(s);
  EXPECT_EQ(s->getCurrStateID(), ID::kFlick);
  // Index 9 is "flick" in kMotions, not "flickc" at 6.
  EXPECT_EQ(s->getCurrAnimIndex(), 9);
  EXPECT_EQ(s->getMotionFrameInt(), 0.0f) << "the flick plays again";
  EXPECT_NE(kit().reports().find("state flick ended its motion with no next state"), std::string::npos)
      << kit().reports();
  EXPECT_EQ(panics_.only(), "") << "no transit to -1";
}

TEST_F(JigumoTest, StuckForSixtyWalkFramesItIsNudgedAndClimbs) {
  makeSpiders(1);
  JG::Obj* s = spider();
  s->restoreMass();
  go(s, ID::kReturn);
  s->mTargetPoint = s->mPosition + Vector3f(0.0f, 0.0f, 500.0f);
  s->mWalkHeading = s->mFaceDir = 0.0f;
  const Vector3f start = s->mPosition;
  // Only moveToTarget runs, without ticks, so the spider makes no way towards its target and every
  // call counts as stuck. The 60th call still changes nothing; the 61st starts the climb.
  for (int i = 0; i < 60; ++i) s->moveToTarget();
  EXPECT_EQ(s->mClimbCounter, 0);
  s->moveToTarget();
  EXPECT_EQ(s->mClimbCounter, 8) << "an 8-frame climb";
  EXPECT_FLOAT_EQ(s->mLiftFactor, 1.0f);
  EXPECT_NEAR(s->mPosition.z - start.z, -2.0f, 1e-4f) << "nudged 2 back from its heading";
  // Another 61 calls bring the next stuck check to its end while the first climb has not run out,
  // which doubles the lift.
  for (int i = 0; i < 61; ++i) s->moveToTarget();
  EXPECT_FLOAT_EQ(s->mLiftFactor, 2.0f) << "already climbing: lift 2.0";
}

TEST_F(JigumoTest, WithoutAFreeNestABirthIsAFatalReport) {
  makeSpiders(1);
  Game::Nest::Mgr* lairs = nests();
  ASSERT_NE(lairs, nullptr);
  // Every nest taken by other owners.
  for (int i = 0; i < lairs->getMaxObjects(); ++i) {
    Game::EnemyBirthArg arg;
    ASSERT_NE(general()->birth(Game::Nest::kType, arg), nullptr);
  }
  JG::Obj* s = spider();
  // The birth itself still succeeds; only the nest is lacking. Stops are recorded here instead of
  // ending the run, so exactly one is expected.
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->mNest, nullptr);
  EXPECT_EQ(panics_.only(), "T2Assert");
}

TEST_F(JigumoTest, WithoutANestManagerItLivesNestless) {
  // Must come before makeSpiders, which makes the managers; afterwards the nest manager would
  // already exist.
  Game::GeneralEnemyMgr::setCreator(Game::Nest::kType, nullptr);
  makeSpiders(1);
  ASSERT_EQ(general()->getEnemyMgr(Game::Nest::kType), nullptr);
  JG::Obj* s = spider();
  EXPECT_EQ(s->mNest, nullptr);
  // Dying has to cope with a null mNest, where it otherwise starts the nest's fade.
  s->kill(nullptr);
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
