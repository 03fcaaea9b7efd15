// The OniKurage as the game runs it: a manager made by the factory over a
// parameter archive holding its collision (a body and the "suck" part),
// on the flat floor at 20 with captains and tuffs below it, and test
// motions (the Kurage's keys; the ground flick and the dying motions run
// 40 frames, so the spitting out has room).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Game/CollPart.h"
#include "Game/EnemyMgr.h"
#include "Game/GameSystem.h"
#include "Game/Interaction.h"
#include "Game/Navi.h"
#include "Game/NaviState.h"
#include "Game/OniKurage.h"
#include "Game/ShadowMgr.h"
#include "Game/Tuff.h"
#include "TSM/EnemyBase.h"
#include "TSM/Navi.h"
#include "plugProjectArvellU/TestCreature.h"
#include "plugProjectGorvathU/FamilyFixture.h"
#include "Quarto/QKernel/QKRAram.h"
#include "support/rarc_writer.h"
#include "sysVTU/AramMgr.h"
#include "sysVTU/ShapeModel.h"

namespace {

using enemy_test::FamilyTest;
using enemy_test::MotionSet;
namespace OK = Game::OniKurage;
namespace ID = Game::OniKurage::StateID;

// The leading 10 is the number of motion lines. Each line gives a name, a file and pairs of frame
// and key ended by -1, so "flyflick ff.bck 5 2 -1" fires key 2 at frame 5. The lengths in motions_
// follow the same order and must reach past the last frame named here: "suck" has a key at frame
// 19 and runs 20 frames.
constexpr const char* kMotions =
    "10\n"
    "deadair da.bck 5 2 10 3 -1\n"
    "deadground dg.bck 5 2 10 3 -1\n"
    "flyflick ff.bck 5 2 -1\n"
    "groundflick gf.bck 3 2 6 3 -1\n"
    "ground gr.bck 0 0 9 1 -1\n"
    "float fl.bck 0 0 9 1 -1\n"
    "land ld.bck -1\n"
    "takeoff to.bck 4 2 -1\n"
    "fall fa.bck 0 0 9 1 -1\n"
    "suck sk.bck 3 2 5 0 19 1 -1\n";

// Apart from "root", leaving out any one of these stops the load, as the first test shows by
// erasing them in turn.
const std::vector<std::string> kJoints = {"root", "Ltuno2", "Rtuno2", "nyoro", "center", "koshi1", "Proom"};
// The first number on a line counts the parts below it, so "root" has 2 here and must drop to 1
// when "suck" is left out. The second number is the radius, and the first three numbers after the
// name and code are the offset: "suck" sits 10 below its parent with radius 10.
constexpr const char* kColl = "2 30.0 root ____ 0.0 0.0 0.0 0 0\n0 20.0 body ____ 0.0 10.0 0.0 0 0\n"
                              "0 10.0 suck ____ 0.0 -10.0 0.0 0 0\n";
constexpr float kFloor = 20.0f;

// A creature held in a slot that keeps the interactions it gets and the
// slot's offset at each.
struct Held : public world_test::TestCreature {
  // The offset is copied before anything else, because the bomb branch ends the stick and the slot
  // would then be lost. Letting go at the bomb also empties the slot, so further ejection calls
  // find nothing there. The cast holds only while the creature is stuck to a mouth slot; unstuck,
  // the offset is recorded as zero.
  bool stimulate(Game::Interaction& interaction) override {
    Game::MouthCollPart* slot = static_cast<Game::MouthCollPart*>(mStickPart);
    const Vector3f at = slot != nullptr ? slot->mOffset : Vector3f(0.0f, 0.0f, 0.0f);
    if (auto* flick = dynamic_cast<Game::InteractFlick*>(&interaction)) {
      flicks.push_back({at, flick->mStrength, flick->mAngle});
    } else if (auto* bomb = dynamic_cast<Game::InteractBomb*>(&interaction)) {
      bombs.push_back({at, bomb->mDamage, bomb->mVector});
      endStick();
    }
    return true;
  }
  struct Flick {
    Vector3f at;
    float strength, angle;
  };
  struct Bomb {
    Vector3f at;
    float damage;
    Vector3f push;
  };
  std::vector<Flick> flicks;
  std::vector<Bomb> bombs;
};

// Fixture with a manager of two bags over the flat floor. Tests place captains and tuffs in the
// cell grid, then either call the bag's methods directly or run whole frames with step().
class OniKurageTest : public FamilyTest {
 protected:
  // The order matters: the cell grid and the auxiliary memory must exist before disc() loads the
  // parameter archive, and the archive must be loaded before make() builds the bags that look up
  // their collision parts in it.
  void SetUp() override {
    FamilyTest::SetUp();
    // Three captains, so a third can wait for a slot.
    delete Game::naviMgr;
    Game::naviMgr = new Game::NaviMgr(3);
    Game::gameSystem->setFlag(Game::GameSystem::kPlayActive);
    // The search looks for its prey in the cell grid.
    const float rect[4] = {-3000.0f, -3000.0f, 3000.0f, 3000.0f};
    cellPyramid(rect, 100.0f);
    ASSERT_NE(QKRAram::create(0x100000, 0x200000, 8, 7, 6), nullptr);
    disc(kJoints, coll_);
    mgr_ = make(OK::kType, 2);
    ASSERT_NE(mgr_, nullptr);
    animate(mgr_, motions_);
  }
  // Puts the collision text into the parameter archive under the path of this enemy and loads that
  // archive's file list. A zero from setFileList means that it was not loaded, and the bags would
  // be built without their parts.
  void disc(const std::vector<std::string>& joints, const std::string& coll) {
    test_support::RarcWriter writer("parm");
    writer.add("onikurage/enemycoll.txt", std::vector<std::uint8_t>(coll.begin(), coll.end()));
    insertModels({{"OniKurage", joints}}, {}, {{"/enemy/parm/enemyParms.szs", writer.build()}});
    ASSERT_NE(ARAM::gAramMgr->setFileList("/enemy/parm/enemyParms.szs", false), 0u);
  }
  // Born over its home at the flying height (90 over the floor), its
  // model posed.
  OK::Obj* bag() {
    auto* k = static_cast<OK::Obj*>(bearAt(OK::kType, Vector3f(0.0f, kFloor, 0.0f)));
    // Lifted only after the birth, to 20 + 90 = 110. The frame that follows brings the joint
    // matrices and collision parts up to the new height; without it they would still be those of
    // the birth position.
    k->mPosition = Vector3f(0.0f, kFloor + 90.0f, 0.0f);
    step();
    return k;
  }
  // Clears the culling flag on all the manager's objects before each tick, so that the frame
  // treats them as not culled.
  void step() {
    for (int i = 0; i < mgr_->getMaxObjects(); ++i) mgr_->getEnemy(i)->mFlagsA &= ~Game::EnemyFlagA::kCulling;
    tick();
  }
  // The cell update comes last because the bag's search reads the grid: a creature that is moved
  // without it would be looked for in its old cell.
  Game::Navi* navi(int index, const Vector3f& at) {
    Game::Navi* n = captain(index, at);
    n->init(nullptr);
    n->setPosition(at, false);
    n->updateCell();
    return n;
  }
  // A plain tuff() is not in the grid and stays unseen by the search; this one is entered at once.
  Game::Tuff* placedTuff(const Vector3f& at) {
    Game::Tuff* t = tuff(at);
    t->updateCell();
    return t;
  }
  static Game::MouthCollPart* slot(OK::Obj* k, int i) { return k->getMouthSlots()->getSlot(i); }
  static float height(OK::Obj* k) { return k->mPosition.y - kFloor; }
  // Gives -1 for a captain without a sound object, so an expected count of 0 cannot pass merely
  // because there was nothing to count on.
  static int naviSound(Game::Navi* n, int id) { return n->mSoundObj != nullptr ? n->mSoundObj->countOf(id) : -1; }
  // Sets the slot's offset, then sticks the creature 30 to the side and 40 below the bag. The
  // height difference is there on purpose: the push expected later is purely horizontal, so the 40
  // must not leak into it.
  void hold(OK::Obj* k, Held& held, int i, const Vector3f& offset) {
    slot(k, i)->mOffset = offset;
    held.mPos = k->mPosition + Vector3f(i == 0 ? 30.0f : -30.0f, -40.0f, 0.0f);
    held.setAlive(true);
    held.startStick(k, slot(k, i));
  }

  // A member rather than the constant itself, so that a derived fixture can swap the collision
  // before SetUp() writes it to the disc.
  std::string coll_ = kColl;
  MotionSet motions_{kMotions, {40, 40, 15, 40, 10, 10, 8, 20, 10, 20}};
  Game::EnemyMgrBase* mgr_ = nullptr;
};

// Its collision without the "suck" part.
class OniKurageWithoutSuckTest : public OniKurageTest {
 protected:
  // The text has to be replaced before the base SetUp() runs, since that is where the archive is
  // built and the bags are made.
  void SetUp() override {
    coll_ = "1 30.0 root ____ 0.0 0.0 0.0 0 0\n0 20.0 body ____ 0.0 10.0 0.0 0 0\n";
    OniKurageTest::SetUp();
  }
};

TEST_F(OniKurageTest, ItsManagerTablesAndSlotsAreItsOwnAndAMissingPartStopsTheLoadOnItsOwnLine) {
  EXPECT_STREQ(mgr_->getName(), "オニクラゲマネージャ");
  EXPECT_EQ(mgr_->getEnemyTypeID(), 72);
  OK::Obj* k = bag();
  struct Row {
    int id;
    const char* name;
  };
  // Pairs of state id and name; ids 2 and 3 are not checked here.
  for (const Row& r : {Row{0, "dead"}, Row{1, "wait"}, Row{4, "attack"}, Row{5, "fall"}, Row{6, "drop"},
                       Row{7, "land"}, Row{8, "ground"}, Row{9, "takeoff"}, Row{10, "flyflick"},
                       Row{11, "groundflick"}}) {
    EXPECT_STREQ(k->mFsm->stateOfId(r.id)->mName, r.name) << r.id;
  }
  // The shake-off in the air is state 10, the fall 5.
  k->mStickTimer = k->proper().mShakeTime() + 1.0f;
  // With the timer already past the shake time, a single creature stuck on is enough for the
  // shake-off. Raising the count to the fall number then gives the fall, although the timer is
  // still past its limit: the count takes precedence.
  k->mStuckCount = 1;
  EXPECT_EQ(k->getStickStateID(), ID::kFlyFlick);
  k->mStuckCount = k->proper().mFallStickNum();
  EXPECT_EQ(k->getStickStateID(), ID::kFall);
  // The counts above were set by hand with no creature behind them, so the count goes back to zero
  // before the bag is used further.
  k->mStuckCount = 0;
  for (int i = 0; i < 2; ++i) {
    EXPECT_FLOAT_EQ(slot(k, i)->mOffset.x, i == 0 ? 7.5f : -7.5f);
    EXPECT_FLOAT_EQ(slot(k, i)->mBaseRadius, 1.0f);
    EXPECT_EQ(slot(k, i)->mIsScaled, 1);
  }
  EXPECT_EQ(panics_.only(), "");

  // The complete bags must go before the loop, which builds a new manager from a model lacking one
  // joint in each pass.
  dropEnemies();
  std::vector<int> lines;
  for (const char* missing : {"Ltuno2", "Rtuno2", "nyoro", "center", "koshi1", "Proom"}) {
    std::vector<std::string> joints = kJoints;
    joints.erase(std::find(joints.begin(), joints.end(), missing));
    insertModels({{"OniKurage", joints}});
    panics_.clear();
    // One object is enough here and gives exactly one stop; the fixture's two would report the
    // same stop twice.
    general()->addEnemyNum(OK::kType, 1, nullptr);
    general()->allocateEnemys(0, 0x80000);
    // The stop is recorded and the load carries on, so the manager still exists and the next joint
    // can be tried.
    ASSERT_NE(general()->getEnemyMgr(OK::kType), nullptr) << missing;
    const std::vector<common_test::PanicStop> stops = panics_.stops();
    ASSERT_EQ(stops.size(), 1u) << missing;
    EXPECT_EQ(stops[0].file, "plugProjectEskelinU/OniKurage") << missing;
    EXPECT_EQ(stops[0].message, "T2Assert") << missing;
    lines.push_back(stops[0].line);
    dropEnemies();
  }
  std::sort(lines.begin(), lines.end());
  // After sorting, equal line numbers would be neighbours and std::unique would return an earlier
  // end. Getting the old end back proves that the six lines all differ.
  EXPECT_EQ(std::unique(lines.begin(), lines.end()), lines.end()) << "each its own line";
}

TEST_F(OniKurageWithoutSuckTest, ACollisionWithoutTheSuckPartStopsTheLoadAndNoCaptainIsSnatched) {
  const std::vector<common_test::PanicStop> stops = panics_.stops();
  // The fixture builds two bags, and each looks for the part.
  ASSERT_EQ(stops.size(), 2u) << "one for each object";
  EXPECT_EQ(stops[0].file, "plugProjectEskelinU/OniKurage");
  EXPECT_EQ(stops[0].message, "T2Assert");
  OK::Obj* k = bag();
  // The same spot from which a captain is snatched when the part exists, so the refusal comes from
  // the missing part and not from the distance.
  navi(0, Vector3f(10.0f, kFloor, 5.0f));
  EXPECT_FALSE(k->suckNavi(height(k)));
}

TEST_F(OniKurageTest, ACaptainBelowIsFoundLikeATuffAndAtOnceWithinTheAttackRangeAtAnyAngle) {
  OK::Obj* k = bag();
  const Game::EnemyParmsBase::Parms& g = k->parms()->mGeneral;
  const float attack = g.mAttackRange();
  const float h = height(k);
  // Facing 0 looks along +z, which is why the rows use a negative z for "behind" and seen() takes
  // the sine for x and the cosine for z.
  k->mFaceDir = 0.0f;
  struct Row {
    Vector3f at;
    bool found;
    const char* what;
  };
  // Halfway between the attack range and the sight distance, so that the angle rows are decided by
  // the angle alone and not by either distance limit.
  const float midSight = (attack + g.mSightDistance()) * 0.5f;
  const float view = g.mSightAngle();
  // Keeps view + 2 well short of 180 degrees. With a wider view the "outside" rows could wrap
  // round, and a captain straight behind might be inside the view.
  ASSERT_LT(view, 170.0f);
  const auto seen = [&](float degrees) {
    const float a = degrees * 3.1415927f / 180.0f;
    return Vector3f(std::sin(a) * midSight, kFloor, std::cos(a) * midSight);
  };
  // The rows step 5 units or 2 degrees to either side of a limit. In the last two the captain is
  // only 10 away horizontally, so height alone rejects him: 5 above the bag, or 55 under the floor
  // (110 - 90 - 55 = -35).
  for (const Row& r : {Row{Vector3f(0.0f, kFloor, -(attack - 5.0f)), true, "behind, in attack range"},
                       Row{Vector3f(0.0f, kFloor, -(attack + 5.0f)), false, "behind, just beyond attack range"},
                       Row{Vector3f(0.0f, kFloor, g.mSightDistance() - 5.0f), true, "ahead, just within sight"},
                       Row{Vector3f(0.0f, kFloor, g.mSightDistance() + 5.0f), false, "ahead, just beyond sight"},
                       Row{seen(view - 2.0f), true, "just inside the view angle"},
                       Row{seen(2.0f - view), true, "just inside the view angle, other side"},
                       Row{seen(view + 2.0f), false, "just outside the view angle"},
                       Row{seen(-2.0f - view), false, "just outside the view angle, other side"},
                       Row{Vector3f(0.0f, kFloor, -midSight), false, "behind, beyond attack range"},
                       Row{Vector3f(0.0f, kFloor, midSight), true, "ahead in sight"},
                       Row{Vector3f(0.0f, k->mPosition.y + 5.0f, 10.0f), false, "above the bag"},
                       Row{Vector3f(0.0f, k->mPosition.y - h - 55.0f, 10.0f), false, "below the window"}}) {
    Game::Navi* n = navi(0, r.at);
    EXPECT_EQ(k->searchTarget(h) == n, r.found) << r.what;
    // Being found is not enough to be attackable: a captain ahead at midSight is found but lies
    // outside the attack range. The distance is measured horizontally and compared as squares.
    EXPECT_EQ(k->isAttackable(h, nullptr), r.found && r.at.x * r.at.x + r.at.z * r.at.z < attack * attack) << r.what;
  }
  // A captain in attack range wins over a nearer tuff in sight.
  Game::Navi* n = navi(0, Vector3f(0.0f, kFloor, -(attack - 5.0f)));
  // The tuff stands ahead at attack + 5, outside the attack range, while the captain is behind the
  // bag at attack - 5. Being inside the range decides, whatever the angle.
  placedTuff(Vector3f(0.0f, kFloor, attack + 5.0f));
  EXPECT_EQ(k->searchTarget(h), n);
}

TEST_F(OniKurageTest, WithSeveralInAttackRangeTheCellGridsOrderPicksNotTheManagers) {
  OK::Obj* k = bag();
  const float h = height(k);
  k->mFaceDir = 0.0f;
  // Both creatures stand 30 from the bag, so a range above 40 makes sure that both are candidates
  // and only their order is being tested.
  ASSERT_GT(k->parms()->mGeneral.mAttackRange(), 40.0f);
  // The grid's cells run from low x to high x; the managers hold the
  // captain first. Each side of the pair is taken once.
  Game::Navi* n = navi(0, Vector3f(30.0f, kFloor, 0.0f));
  // With cells of 100 counted from -3000, x = -30 falls in cell 29 and x = 30 in cell 30, so the
  // tuff is met first.
  Game::Tuff* t = placedTuff(Vector3f(-30.0f, kFloor, 0.0f));
  EXPECT_EQ(k->searchTarget(h), t) << "the tuff in the lower cell";
  // The two swap sides and both are entered in the grid again. If the kind of creature decided,
  // the result would stay the same; it changes with the cell.
  n->setPosition(Vector3f(-30.0f, kFloor, 0.0f), false);
  n->updateCell();
  t->setPosition(Vector3f(30.0f, kFloor, 0.0f), false);
  t->updateCell();
  EXPECT_EQ(k->searchTarget(h), n) << "the captain in the lower cell";
  // A creature left out of the grid is not seen.
  Game::Tuff* unplaced = tuff(Vector3f(0.0f, kFloor, 10.0f));
  // The two placed creatures are taken out of the search, which leaves the unplaced tuff as the
  // sole candidate.
  n->setAlive(false);
  t->setAlive(false);
  EXPECT_EQ(k->searchTarget(h), nullptr);
  EXPECT_FALSE(k->isAttackable(h, nullptr));
  // Nothing but the cell entry changes between the two searches, so the grid alone makes the tuff
  // visible.
  unplaced->updateCell();
  EXPECT_EQ(k->searchTarget(h), unplaced);
  EXPECT_TRUE(k->isAttackable(h, nullptr));
}

TEST_F(OniKurageTest, ItsShadowAndLandingSmokeAreItsOwnSize) {
  OK::Obj* k = bag();
  EXPECT_FLOAT_EQ(k->getDownSmokeScale(), 0.85f);
  struct Row {
    bool flying;
    float above, height;
  };
  // The bag hangs at 110 in both rows; only the flying flag changes. The shadow position is
  // measured from the floor, giving 45 when flying and 25 when not.
  for (const Row& r : {Row{true, 25.0f, 100.0f}, Row{false, 5.0f, 50.0f}}) {
    if (r.flying) {
      k->mFlagsA |= Game::EnemyFlagA::kFlying;
    } else {
      k->mFlagsA &= ~Game::EnemyFlagA::kFlying;
    }
    Game::ShadowParam p;
    k->getShadowParam(p);
    EXPECT_FLOAT_EQ(p.mPosition.y, kFloor + r.above) << r.flying;
    EXPECT_FLOAT_EQ(p.mNormal.y, 1.0f) << r.flying;
    EXPECT_FLOAT_EQ(p.mHeight, r.height) << r.flying;
    EXPECT_FLOAT_EQ(p.mRadius, 25.0f) << r.flying;
  }
}

TEST_F(OniKurageTest, TheSnatchDrawsNothingFillsFreeSlotsAndATakesAThirdCaptainOnlyOnceASlotEmpties) {
  OK::Obj* k = bag();
  const float h = height(k);
  Game::Navi* a = navi(0, Vector3f(10.0f, kFloor, 5.0f));
  Game::Navi* b = navi(1, Vector3f(-10.0f, kFloor, 0.0f));
  Game::Navi* c = navi(2, Vector3f(0.0f, kFloor, -10.0f));
  // "Proom" turned a quarter about y and scaled by 2: the offset is in
  // its unit axes.
  Matrix34* room = k->mRoomJoint->getWorldMatrix();
  room->setColumn(0, Vector3f(0.0f, 0.0f, -2.0f));
  room->setColumn(1, Vector3f(0.0f, 2.0f, 0.0f));
  room->setColumn(2, Vector3f(2.0f, 0.0f, 0.0f));
  // The offset is the captain's place relative to the suck part, projected on the joint's axes
  // after their scale of 2 is removed. Those axes are x = (0, 0, -1), y = (0, 1, 0) and z = (1, 0,
  // 0), so a v of (10, -50, 5) becomes (-5, -50, 10).
  const Vector3f v = Vector3f(10.0f, kFloor, 5.0f) - k->mSuckPart->mCentre;
  // Counting starts after the set-up, so that only draws made inside suckNavi() are measured.
  markDraws();
  EXPECT_TRUE(k->suckNavi(h));
  EXPECT_EQ(draws(), 0);
  EXPECT_EQ(slot(k, 0)->mStuckCreature, a);
  EXPECT_EQ(slot(k, 1)->mStuckCreature, b);
  EXPECT_EQ(k->mHeldNavi[0], a);
  EXPECT_EQ(k->mHeldNavi[1], b);
  EXPECT_FALSE(c->isStickTo()) << "both slots full";
  EXPECT_EQ(a->getStateID(), Game::NSID_Sarai);
  EXPECT_NEAR(slot(k, 0)->mOffset.x, -v.z, 1e-4f);
  EXPECT_NEAR(slot(k, 0)->mOffset.y, v.y, 1e-4f);
  EXPECT_NEAR(slot(k, 0)->mOffset.z, v.x, 1e-4f);
  // A repeated snatch with both slots taken must leave the third captain alone.
  k->suckNavi(h);
  EXPECT_FALSE(c->isStickTo());
  // One gets free: the bag notices, then the third fits.
  a->endStick();
  // The stick has already ended; this call compares the remembered captain with the slot, forgets
  // him, and gives the puff and the sound once.
  k->checkReleasedNavi();
  EXPECT_EQ(k->mHeldNavi[0], nullptr);
  EXPECT_EQ(k->mGepus, 1);
  EXPECT_EQ(naviSound(a, OK::Se::kNaviReleased), 1);
  // Moved out of reach, or the captain just freed could take the empty slot again instead of the
  // third one.
  a->setPosition(Vector3f(200.0f, kFloor, 0.0f), false);
  k->suckNavi(h);
  EXPECT_EQ(slot(k, 0)->mStuckCreature, c);
  EXPECT_EQ(k->mHeldNavi[0], c);
}

TEST_F(OniKurageTest, ACaptainCarriedByAnotherEnemyIsNotCountedAsHeld) {
  OK::Obj* k = bag();
  OK::Obj* other = static_cast<OK::Obj*>(bearAt(OK::kType, Vector3f(500.0f, kFloor, 0.0f)));
  Game::Navi* a = navi(0, Vector3f(10.0f, kFloor, 5.0f));
  // Held by the other bag, the captain still answers the snatch.
  ASSERT_TRUE(a->startStick(other, other->getMouthSlots()->getSlot(0)));
  // Put back under the first bag after the stick, so that he is within its reach and only his
  // being held elsewhere can refuse him.
  a->setPosition(Vector3f(10.0f, kFloor, 5.0f), false);
  EXPECT_FALSE(k->suckNavi(height(k)));
  EXPECT_EQ(k->mHeldNavi[0], nullptr);
  EXPECT_EQ(slot(k, 0)->mStuckCreature, nullptr);
  a->endStick();
}

TEST_F(OniKurageTest, AHeldSlotConvergesOnItsRestAndReportsTheArrivalOnce) {
  OK::Obj* k = bag();
  const float h = height(k);
  Game::Navi* a = navi(0, Vector3f(10.0f, kFloor, 5.0f));
  Game::Navi* b = navi(1, Vector3f(-10.0f, kFloor, 0.0f));
  ASSERT_TRUE(k->suckNavi(h));
  ASSERT_TRUE(b->isStickTo());
  // The rest is (7.5, -20, 0) for slot 0 and (-7.5, -20, 0) for slot 1. One call takes x from 27.5
  // to 22 + 1.5 = 23.5, y from 40 to 32.5 and z from 10 to 8. Slot 1 starts 4 below its rest
  // height, within one step of 7.5, so its y lands there at once.
  slot(k, 0)->mOffset = Vector3f(27.5f, 40.0f, 10.0f);
  slot(k, 1)->mOffset = Vector3f(-27.5f, -24.0f, -10.0f);
  EXPECT_FALSE(k->isNaviSettled());
  k->settleNavi();
  EXPECT_FLOAT_EQ(slot(k, 0)->mOffset.x, 0.8f * 27.5f + 0.2f * 7.5f);
  EXPECT_FLOAT_EQ(slot(k, 0)->mOffset.y, 32.5f) << "7.5 a frame";
  EXPECT_FLOAT_EQ(slot(k, 0)->mOffset.z, 8.0f);
  EXPECT_FLOAT_EQ(slot(k, 1)->mOffset.x, 0.8f * -27.5f + 0.2f * -7.5f);
  EXPECT_FLOAT_EQ(slot(k, 1)->mOffset.y, -20.0f) << "within 7.5 it snaps";
  for (int i = 0; i < 40 && !k->isNaviSettled(); ++i) k->settleNavi();
  ASSERT_TRUE(k->isNaviSettled());
  // Extra calls after the arrival, to show that a settled slot does not report again.
  for (int i = 0; i < 5; ++i) k->settleNavi();
  EXPECT_EQ(k->mSettles, 2) << "once for each slot";
  EXPECT_EQ(naviSound(a, OK::Se::kNaviSettled), 1);
  EXPECT_EQ(naviSound(b, OK::Se::kNaviSettled), 1);
}

TEST_F(OniKurageTest, EjectionPushesEachSlotToItsSpitPointThenFlicksAndBlowsTheCaptainAway) {
  struct Row {
    bool dying;
    float x0, x1, y;
  };
  // The spit point depends on whether the bag is dying: straight down to -75 when it is, or down
  // to -50 and out to 10 on either side when it is not.
  for (const Row& r : {Row{true, 7.5f, -7.5f, -75.0f}, Row{false, 10.0f, -10.0f, -50.0f}}) {
    OK::Obj* k = bag();
    Held left, right;
    hold(k, left, 0, Vector3f(7.5f, -20.0f, 0.0f));
    hold(k, right, 1, Vector3f(-7.5f, -20.0f, 0.0f));
    // The slots move a little with each call, so this repeats until both have let go; the limit of
    // 20 keeps a stuck slot from hanging the test.
    for (int i = 0; i < 20 && !(left.bombs.size() && right.bombs.size()); ++i) k->ejectNavi(r.dying);
    ASSERT_EQ(left.flicks.size(), 1u) << r.dying;
    ASSERT_EQ(right.bombs.size(), 1u) << r.dying;
    // The offset noted at the bomb is where the slot stood at release, so it must equal the spit
    // point.
    EXPECT_FLOAT_EQ(left.bombs[0].at.x, r.x0) << r.dying;
    EXPECT_FLOAT_EQ(right.bombs[0].at.x, r.x1) << r.dying;
    EXPECT_FLOAT_EQ(left.bombs[0].at.y, r.y) << r.dying;
    EXPECT_FLOAT_EQ(left.flicks[0].strength, 0.0f);
    EXPECT_FLOAT_EQ(left.flicks[0].angle, -1000.0f);
    EXPECT_FLOAT_EQ(left.bombs[0].damage, k->parms()->mGeneral.mAttackDamage());
    EXPECT_NEAR(left.bombs[0].push.x, 50.0f, 1e-3f) << "away from the bag";
    EXPECT_NEAR(right.bombs[0].push.x, -50.0f, 1e-3f);
    EXPECT_FLOAT_EQ(left.bombs[0].push.y, 0.0f);
    // Both held creatures let go at their bombs, so the bag can be removed before they leave
    // scope. The next row starts with a new one.
    Game::EnemyKillArg quiet(Game::EnemyKillOption::kRemove);
    k->kill(&quiet);
  }
}

TEST_F(OniKurageTest, ACaptainGettingFreeWhileTheBagIsStoneKillsItWithoutThePuff) {
  OK::Obj* k = bag();
  Game::Navi* a = navi(0, Vector3f(10.0f, kFloor, 5.0f));
  ASSERT_TRUE(k->suckNavi(height(k)));
  // Turned to stone only after the catch, so that the release is the first thing the bag notices
  // in that condition.
  k->mFlagsA |= Game::EnemyFlagA::kPetrified;
  a->endStick();
  k->checkReleasedNavi();
  // The release costs the bag its whole life here, and the puff count and captain's sound stay at
  // 0, where an ordinary release gives 1 of each. The captain is still forgotten.
  EXPECT_FLOAT_EQ(k->mLife, 0.0f);
  EXPECT_EQ(k->mGepus, 0);
  EXPECT_EQ(naviSound(a, OK::Se::kNaviReleased), 0);
  EXPECT_EQ(k->mHeldNavi[0], nullptr);
}

TEST_F(OniKurageTest, AfterACatchItDropsLandsRestsAndFlicksAndTakesOffOnlyWithNothingHeld) {
  OK::Obj* k = bag();
  // A captain right below: chase skipped, the suction takes him.
  Game::Navi* a = navi(0, Vector3f(5.0f, kFloor, 0.0f));
  ASSERT_GT(tickUntil(k, ID::kAttack, 60), 0);
  std::vector<int> seen;
  // Notes a state only when it differs from the last one, so a state lasting many frames appears
  // once. The loop begins in the attack, which is therefore the first entry, and stops after
  // recording the wait.
  for (int i = 0; i < 900 && k->getCurrStateID() != ID::kWait; ++i) {
    step();
    if (seen.empty() || seen.back() != k->getCurrStateID()) seen.push_back(k->getCurrStateID());
  }
  EXPECT_EQ(seen, (std::vector<int>{ID::kAttack, ID::kDrop, ID::kLand, ID::kGround, ID::kGroundFlick, ID::kTakeOff,
                                    ID::kWait}));
  EXPECT_FALSE(a->isStickTo()) << "spat out";
  EXPECT_FALSE(k->hasNavi());
}

TEST_F(OniKurageTest, ADropNearTheFloorOrWhileRisingEndsAtOnceAndAHeldCaptainSendsTheGroundToTheFlick) {
  OK::Obj* k = bag();
  struct Row {
    float above, vy;
    bool atOnce;
  };
  // At 20 above the floor the drop ends though the bag is falling, and at 60 it ends if the bag is
  // rising. Only high up and falling does it go on.
  for (const Row& r : {Row{20.0f, -5.0f, true}, Row{60.0f, 3.0f, true}, Row{60.0f, -5.0f, false}}) {
    k->mFsm->transit(k, ID::kDrop, nullptr);
    // Height and speed are set after the transit and the state is run directly, so no movement of
    // a full frame alters them before the check.
    k->mPosition.y = kFloor + r.above;
    k->mVelocity = Vector3f(0.0f, r.vy, 0.0f);
    k->mFsm->exec(k);
    EXPECT_EQ(k->isFinishMotion(), r.atOnce) << r.above << " " << r.vy;
  }
  // Resting with a captain and no tuff: the rest ends at once, into the
  // flick.
  Game::Navi* a = navi(0, k->mPosition + Vector3f(5.0f, -60.0f, 0.0f));
  // The captain was placed from the height left by the last row, 80 - 60 = 20, on the floor. The
  // bag then goes back to its flying height for the snatch.
  k->mPosition.y = kFloor + 90.0f;
  ASSERT_TRUE(k->suckNavi(height(k)));
  ASSERT_TRUE(a->isStickTo());
  k->mFsm->transit(k, ID::kGround, nullptr);
  EXPECT_GT(tickUntil(k, ID::kGroundFlick, 30), 0) << "long before fp10";
}

TEST_F(OniKurageTest, AZeroScaleRoomJointGivesNoSlotOffsetAndNoNaN) {
  OK::Obj* k = bag();
  Matrix34* room = k->mRoomJoint->getWorldMatrix();
  ASSERT_NE(room, nullptr);
  const Vector3f at = room->getColumn(3);
  // Axes of zero length cannot be normalised by dividing by their length. The snatch must still
  // succeed and leave a zero offset; the joint's position is kept.
  for (int c = 0; c < 3; ++c) room->setColumn(c, Vector3f(0.0f, 0.0f, 0.0f));
  room->setColumn(3, at);
  navi(0, Vector3f(10.0f, kFloor, 5.0f));
  ASSERT_TRUE(k->suckNavi(height(k)));
  const Vector3f o = slot(k, 0)->mOffset;
  EXPECT_FALSE(std::isnan(o.x) || std::isnan(o.y) || std::isnan(o.z));
  EXPECT_FLOAT_EQ(o.x, 0.0f);
  EXPECT_FLOAT_EQ(o.y, 0.0f);
  EXPECT_FLOAT_EQ(o.z, 0.0f);
}

}  // namespace
