// The Miulin as the game runs it: a manager made by the factory, on the
// flat floor, with captains and tuffs as prey and test motions (the
// attack's start, its end, the flick, death and the wait play once, the
// walk and the turn loop; the stamp comes at frame 5 of the attacking
// motion and its second rumble at frame 8).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Miulin.h"
#include "Game/ShijimiChou.h"
#include "plugProjectGorvathU/FamilyFixture.h"
#include "sysCommonU/SysMath.h"

namespace {

using enemy_test::FamilyTest;
using enemy_test::MotionSet;
namespace Miulin = Game::Miulin;
namespace ID = Game::Miulin::StateID;

constexpr float kPi = 3.1415927f;
// The test floor's height.
constexpr float kFloor = 20.0f;

// The first line gives the number of motions. Each line after it holds a motion's name, its file
// and pairs of frame and key type, closed by -1. Types 0 and 1 mark the ends of a loop, so the
// walk runs from frame 0 to 19 and the turn from 0 to 9. The lengths in motions_ follow the order
// of these lines.
constexpr const char* kMotions =
    "9\n"
    "attackstart ma.bck -1\n"
    "attacking mb.bck 5 2 8 3 -1\n"
    "attackend mc.bck -1\n"
    "dead md.bck 4 2 -1\n"
    "flick mf.bck 5 3 -1\n"
    "walk mw.bck 0 0 19 1 -1\n"
    "carcass mk.bck -1\n"
    "wait mi.bck -1\n"
    "turn mt.bck 0 0 9 1 -1\n";

const std::vector<std::string> kJoints = {"root", "jnt_koshi", "jnt_footR", "jnt_footL"};

class MiulinTest : public FamilyTest {
 protected:
  void SetUp() override {
    FamilyTest::SetUp();
    insertModels({{"Miulin", kJoints}, {"ShijimiChou", {"root", "body"}}}, {{"ShijimiChou", "mat_shijimi_hane_v"}});
  }
  // The butterflies are counted in before make, because their manager is looked up right after it.
  // That lookup may give null, so the one helper serves tests with and without a flock. A failing
  // ASSERT leaves just this helper, and the calling test runs on.
  void makeMiulins(bool butterflies) {
    if (butterflies) general()->addEnemyNum(Game::ShijimiChou::kType, 5, nullptr);
    mgr_ = make(Miulin::kType, 2);
    ASSERT_NE(mgr_, nullptr);
    animate(mgr_, motions_);
    if (Game::EnemyMgrBase* flock = general()->getEnemyMgr(Game::ShijimiChou::kType)) animate(flock, butterflyMotions_);
  }
  // Facing 0 looks along +z and kPi / 2 along +x; "ahead" and "behind" in the tables below are
  // meant that way.
  Miulin::Obj* miulin(const Vector3f& at = Vector3f(0.0f, kFloor, 0.0f), float faceDir = 0.0f) {
    return static_cast<Miulin::Obj*>(bearAt(Miulin::kType, at, faceDir));
  }
  static void remove(Game::EnemyBase* e) {
    Game::EnemyKillArg quiet(Game::EnemyKillOption::kRemove);
    e->kill(&quiet);
  }
  void step() {
    // The flag is cleared in every slot before the tick, so no Miulin enters it marked as culled,
    // wherever the view happens to be.
    for (int i = 0; i < mgr_->getMaxObjects(); ++i) mgr_->getEnemy(i)->mFlagsA &= ~Game::EnemyFlagA::kCulling;
    tick();
  }
  // Posts the end event by hand, so a state's answer to it can be tried at any frame without
  // playing the motion out.
  static void motionEnds(Game::EnemyBase* e) {
    e->mKeyEvent->mType = SysShape::KeyEvent::kAnimationEnd;
    e->mKeyEvent->mPending = 1;
  }

  // One length in frames for each line of kMotions, in its order: attacking has 12, which leaves
  // room for its keys at 5 and 8, and the walk has 20 for a loop that ends at 19.
  MotionSet motions_{kMotions, {10, 12, 10, 10, 10, 20, 10, 10, 10}};
  MotionSet butterflyMotions_{"3\ncarcass c.bck -1\ndead d.bck -1\nfly f.bck 0 0 19 1 -1\n", {10, 20, 20}};
  Game::EnemyMgrBase* mgr_ = nullptr;
};

// The tuff stands about 27 degrees off the facing and 134 away, so the Miulin has to turn before
// it walks. The states are noted only when they change, which makes the list independent of how
// many ticks each one takes.
TEST_F(MiulinTest, ItWaitsUntilATuffComesInSightThenTurnsDashesAtItAndStampsIt) {
  makeMiulins(false);
  Miulin::Obj* m = miulin();
  EXPECT_STREQ(mgr_->getName(), "ミウリンマネージャ");
  EXPECT_EQ(m->getCurrStateID(), ID::kWait);
  EXPECT_EQ(m->mMass, 0.0f) << "weightless while it waits";
  for (int i = 0; i < 5; ++i) step();
  EXPECT_EQ(m->getCurrStateID(), ID::kWait) << "nothing in sight";
  Game::Tuff* t = tuff(Vector3f(60.0f, kFloor, 120.0f));
  std::vector<int> passed{m->getCurrStateID()};
  bool dashed = false;
  // The loop ends at the first stamp, while the attacking state still runs, so that state is the
  // last one noted. The bound of 300 ticks turns a Miulin that gets stuck into a failed comparison
  // instead of an endless run.
  for (int i = 0; i < 300 && m->mStamps == 0; ++i) {
    step();
    if (passed.back() != m->getCurrStateID()) passed.push_back(m->getCurrStateID());
    // A walk alone is not enough: 60 is 30 x 2, the animation speed of a dash, and it has to be
    // seen at least once on the way.
    if (m->getCurrStateID() == ID::kWalk && m->mAnimator->mFrameRate == 60.0f) dashed = true;
  }
  EXPECT_EQ(passed, (std::vector<int>{ID::kWait, ID::kTurn, ID::kWalk, ID::kAttackStart, ID::kAttacking}));
  EXPECT_TRUE(dashed) << "a target ahead makes it dash at 30 x fp05";
  EXPECT_EQ(m->mStamps, 1);
  EXPECT_EQ(m->mTargetCreature, nullptr) << "the stamped tuff is forgotten";
  EXPECT_NE(m->mMass, 0.0f);
  EXPECT_TRUE(m->isEvent(Game::EnemyFlagA::kLifeGauge));
  t->kill(nullptr);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(MiulinTest, ItsSearchSkipsTuffsUnderItsFeetAndLooksAllRoundOnlyWhileAlerted) {
  makeMiulins(false);
  Miulin::Obj* m = miulin();
  // Each row changes what decides one rule. An alert timer of 0 is below fp29 (15) and means
  // alerted, 20 is above it and means calm. On the way home the distance from the origin counts:
  // 150 is refused and 130 accepted, so 0.7 x fp09 lies between them. A hit lifts that refusal.
  const struct {
    const char* what;
    bool isCaptain;
    Vector3f at;
    float alert;  // the alert timer; fp29 is 15
    bool returning;
    Vector3f position;  // of the Miulin, home at the origin
    float hits;         // the shake-off counter
    int wall;
    bool found;
  } cases[] = {
      {"a tuff 9 ahead", false, {0, 0, 9}, 0, false, {0, 0, 0}, 0, 0, false},
      {"a tuff 11 ahead", false, {0, 0, 11}, 0, false, {0, 0, 0}, 0, 0, true},
      {"a tuff behind, alerted", false, {0, 0, -150}, 0, false, {0, 0, 0}, 0, 0, true},
      {"a tuff behind, calm", false, {0, 0, -150}, 20, false, {0, 0, 0}, 0, 0, false},
      {"a tuff ahead, calm", false, {0, 0, 150}, 20, false, {0, 0, 0}, 0, 0, true},
      {"a captain behind, alerted", true, {0, 0, -150}, 0, false, {0, 0, 0}, 0, 0, false},
      {"a captain ahead, calm", true, {0, 0, 150}, 20, false, {0, 0, 0}, 0, 0, true},
      {"on the way home beyond 0.7 x fp09", false, {0, 0, 300}, 20, true, {0, 0, 150}, 0, 0, false},
      {"on the way home, hit meanwhile", false, {0, 0, 300}, 20, true, {0, 0, 150}, 1, 0, true},
      {"on the way home within 0.7 x fp09", false, {0, 0, 250}, 20, true, {0, 0, 130}, 0, 0, true},
      {"after a wall", false, {0, 0, 150}, 20, false, {0, 0, 0}, 0, 5, false},
  };
  for (const auto& c : cases) {
    // All the inputs are written anew for each row, so no row depends on what the search before it
    // left behind.
    m->onSetPosition(c.position);
    m->mAlertTimer = c.alert;
    m->mReturning = c.returning;
    m->mInstantDamage = c.hits;
    m->mWallTimer = c.wall;
    Game::Creature* prey = nullptr;
    Game::Tuff* t = nullptr;
    if (c.isCaptain) {
      prey = captain(0, c.at);
    } else {
      prey = t = tuff(c.at);
    }
    EXPECT_EQ(m->searchTarget(), c.found) << c.what;
    // The target is not reset between rows, so a row that finds nothing also shows that no target
    // of an earlier row is left.
    EXPECT_EQ(m->mTargetCreature, c.found ? prey : nullptr) << c.what;
    if (c.found) {
      EXPECT_EQ(m->mTargetPos, c.at) << c.what;
    }
    if (c.hits > 0.0f) {
      EXPECT_EQ(m->mInstantDamage, 0.0f) << c.what << ": the first search clears the counter";
    }
    if (t != nullptr) t->kill(nullptr);
    // A dead captain still alerts it: this one leaves.
    if (c.isCaptain) {
      prey->setAlive(false);
      prey->setPosition(Vector3f(5000.0f, 0.0f, 5000.0f), false);
    }
  }
}

// With fp22 70 and fp08 25 the band's lower bound is below 0: the whole
// cone up to a squared distance of 5525 qualifies.
TEST_F(MiulinTest, TheAttackBandReachesFromUnderItsFeetTo5525AheadAndTakesACaptainOnlyAsItsTarget) {
  // The bound is 70 x 70 + 25 x 25 = 4900 + 625 = 5525. The rows sit close on both sides of it: 74
  // squared is 5476 and 74.4 squared is 5535.
  makeMiulins(false);
  Miulin::Obj* m = miulin();
  // The sine and cosine come from the table functions, and the row built from them lies right on
  // the 25 degree edge, which counts as outside.
  const float s = sinByTable(25.0f * kPi / 180.0f);
  const float c = cosByTable(25.0f * kPi / 180.0f);
  const struct {
    const char* what;
    bool isCaptain;
    bool asTarget;
    Vector3f at;
    bool in;
  } cases[] = {
      {"a tuff 1 ahead", false, false, {0, 0, 1}, true},
      {"a tuff 74 ahead (5476)", false, false, {0, 0, 74}, true},
      {"a tuff 74.4 ahead (5535)", false, false, {0, 0, 74.4f}, false},
      {"a tuff 40 away at 25 degrees", false, false, {40 * s, 0, 40 * c}, false},
      {"a captain 40 ahead", true, false, {0, 0, 40}, false},
      {"a captain 40 ahead as the target", true, true, {0, 0, 40}, true},
  };
  for (const auto& row : cases) {
    // Starting without a target matters for both kinds of prey: it shows that a tuff is picked by
    // the check itself and that a captain is refused unless he was the target before.
    m->mTargetCreature = nullptr;
    Game::Creature* prey = nullptr;
    Game::Tuff* t = nullptr;
    if (row.isCaptain) {
      prey = captain(0, row.at);
    } else {
      prey = t = tuff(row.at);
    }
    if (row.asTarget) m->mTargetCreature = prey;
    EXPECT_EQ(m->isTargetInAttackZone(), row.in) << row.what;
    // A tuff inside the band becomes the target through the call. A captain who is the target
    // already stays so.
    EXPECT_EQ(m->mTargetCreature, row.in || row.asTarget ? prey : nullptr) << row.what;
    if (t != nullptr) t->kill(nullptr);
    if (row.isCaptain) prey->setAlive(false);
  }
}

TEST_F(MiulinTest, TheStampHurtsWhatStandsAtItsCentreAndBothOfItsRumblesSitThere) {
  makeMiulins(false);
  // Facing +x: the stamp centre is fp08 (25) ahead.
  Miulin::Obj* m = miulin(Vector3f(0.0f, kFloor, 0.0f), kPi / 2.0f);
  m->parms()->mGeneral.mShakeOffDamage.mValue = 0.0f;
  // In play: the captains can be hurt.
  Game::gameSystem->setFlag(Game::GameSystem::kPlayActive);
  // The position is set again after init, so the captain stands at the given place whatever init
  // does to it.
  auto place = [&](int index, const Vector3f& at) {
    Game::Navi* navi = captain(index, at);
    navi->init(nullptr);
    navi->setPosition(at, false);
    return navi;
  };
  Game::Navi* under = place(0, Vector3f(80.0f, kFloor, 0.0f));
  Game::Navi* above = place(1, Vector3f(25.0f, kFloor + 21.0f, 0.0f));
  Game::Tuff* target = tuff(Vector3f(40.0f, kFloor, 5.0f));
  m->mTargetCreature = target;
  // Entering the attacking state directly skips the search, the turn and the walk, so the place
  // and facing at the stamp depend on this state alone.
  m->mFsm->transit(m, ID::kAttacking, nullptr);
  int ticks = 0;
  while (m->mStamps == 0 && ++ticks < 20) step();
  // The loop above also ends when its ticks run out, so the stamp is confirmed before its centre
  // is read.
  ASSERT_EQ(m->mStamps, 1);
  // The turn toward the target moved the centre a little off +x.
  const Vector3f centre = m->mStampCentre;
  // The tuff lies about 7 degrees off +x, and the Miulin gets only part of the way round by frame
  // 5: a sideways shift of 1 at a reach of 25 is a turn of about 2.3 degrees.
  EXPECT_NEAR(centre.x, 25.0f, 0.1f);
  EXPECT_NEAR(centre.z, 1.0f, 0.1f);
  // This captain is 80 - 25 = 55 from the centre, inside fp22 (70), and goes from 100 to 95. The
  // other one stands right over the centre and is spared by his height alone.
  EXPECT_FLOAT_EQ(under->mLife, 95.0f) << "fp22 of the centre, within 20 up or down: a bury of 5";
  EXPECT_FLOAT_EQ(above->mLife, 100.0f) << "21 above the centre";
  EXPECT_NE(m->mTargetCreature, target) << "a stamped target is forgotten";
  EXPECT_EQ(m->mRumbleAt, centre);
  EXPECT_EQ(m->mStampEffects, 1);
  // The place is wiped so that the second rumble has to write it again; otherwise the value of the
  // first would pass the check below.
  m->mRumbleAt = Vector3f(0.0f, 0.0f, 0.0f);
  while (m->mStampEffects == 1 && ++ticks < 30) step();
  EXPECT_EQ(m->mStampEffects, 2) << "the key-3 effect";
  EXPECT_EQ(m->mRumbleAt, centre) << "the key-3 rumble at the stamp centre, not the origin";
  target->kill(nullptr);
}

TEST_F(MiulinTest, FiveButterfliesComeWithItWhenTheirManagerIsThereAndNoneOtherwise) {
  // The case with butterflies runs first, so the second round also shows that dropEnemies leaves
  // no flock behind for a Miulin that should come alone.
  for (bool butterflies : {true, false}) {
    makeMiulins(butterflies);
    Game::EnemyMgrBase* flock = general()->getEnemyMgr(Game::ShijimiChou::kType);
    ASSERT_EQ(flock != nullptr, butterflies);
    Miulin::Obj* m = miulin(Vector3f(30.0f, 0.0f, -40.0f), 1.0f);
    ASSERT_NE(m, nullptr);
    if (butterflies) {
      int alive = 0;
      Game::EnemyBase* leader = nullptr;
      for (int i = 0; i < flock->getMaxObjects(); ++i) {
        Game::EnemyBase* b = flock->getEnemy(i);
        // The manager's slots outnumber or equal the butterflies in play, so unused and dead ones
        // are passed over. The first live one in slot order is taken as the leader.
        if (!b->isEvent(Game::EnemyFlagA::kInUse) || !b->isAlive()) continue;
        ++alive;
        if (leader == nullptr) leader = b;
      }
      EXPECT_EQ(alive, 5);
      ASSERT_NE(leader, nullptr);
      EXPECT_EQ(leader->getPosition(), Vector3f(30.0f, 80.0f, -40.0f)) << "the leader right above it";
      EXPECT_EQ(static_cast<Game::ShijimiChou::Obj*>(leader)->mPartner, m);
    }
    dropEnemies();
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(MiulinTest, AModelWithoutItsWaistJointStopsTheGame) {
  // The archive without jnt_koshi replaces the full one from SetUp. It has to be on the disc
  // before the manager is made, or the complete model would be used.
  kit().insertDisc({{"/enemy/data/Miulin/model.szs", modelArchive({"root", "jnt_footR", "jnt_footL"})}});
  makeMiulins(false);
  miulin();
  EXPECT_EQ(panics_.onlyWhere(), "plugProjectDelvaneU/miulin:74 T2Assert");
  // The stop was expected, so it is taken out of the record once it has been checked.
  panics_.messages().clear();
}

TEST_F(MiulinTest, ATurnEndingBeforeItDecidedPlaysItsMotionAgain) {
  kit().captureReports();
  makeMiulins(false);
  Miulin::Obj* m = miulin();
  // A timer of 20 is past fp29 (15), so the Miulin is calm.
  m->mAlertTimer = 20.0f;
  // Home far behind: every wandering point lies behind it, out of one
  // turn step.
  m->mHomePosition = Vector3f(0.0f, 0.0f, -1000.0f);
  m->mNextState = -1;
  m->mFsm->transit(m, ID::kTurn, nullptr);
  ASSERT_EQ(m->getCurrAnimIndex(), Miulin::Motion::kTurn);
  // The motion is moved away from frame 0 first; without that, a motion that was never restarted
  // would look like one that was.
  m->setMotionFrame(5.0f);
  motionEnds(m);
  // The state is run directly and not through a tick, so nothing else advances the motion between
  // its restart and the check of its frame.
  m->mFsm->exec(m);
  EXPECT_EQ(m->mNextState, -1);
  EXPECT_EQ(m->getCurrStateID(), ID::kTurn);
  EXPECT_EQ(m->getMotionFrameInt(), 0.0f) << "from its first frame";
  EXPECT_NE(kit().reports().find("state turn ended its motion with no next state"), std::string::npos);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(MiulinTest, ItsBlockFollowsTheEnemyBlock) {
  const std::string text =
      "_eof\nfp22 4 60.0\n_eof\nip01 4 50\nfp03 4 30.0\nfp04 4 3.0\nfp05 4 2.5\nfp06 4 15.0\nfp07 4 40.0\nfp08 4 "
      "20.0\n_eof\n";
  Miulin::Parms parms;
  // The text holds three blocks, each closed by _eof: an empty one, the enemy block with fp22,
  // then the Miulin's own. A reader that loses count of the blocks would put fp22 or ip01 in the
  // wrong place.
  parms.readText(text.data(), static_cast<int>(text.size()));
  EXPECT_FLOAT_EQ(parms.mGeneral.mAttackHitRange(), 60.0f);
  const Miulin::Parms::ProperParms& p = parms.mProperParms;
  EXPECT_EQ(p.mReturnCount(), 50);
  // The values all differ, so two entries read into each other's place would show.
  const std::vector<std::pair<float, float>> entries = {{p.mPressAngle(), 30.0f},  {p.mDashSpeed(), 3.0f},
                                                        {p.mDashAnimSpeed(), 2.5f}, {p.mTurnEndAngle(), 15.0f},
                                                        {p.mDashAngle(), 40.0f},   {p.mAttackAhead(), 20.0f}};
  for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_FLOAT_EQ(entries[i].first, entries[i].second) << i;
}

}  // namespace
