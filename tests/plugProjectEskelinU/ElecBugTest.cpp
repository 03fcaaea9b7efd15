// The electric beetle as the game runs it: beetles of the factory's
// manager on the flat floor of a cell grid, captains and tuffs as the
// ones it shocks and the ones that press it, and test motions of 10
// frames (the discharge starts its arc at key 2, frame 3, then loops).
// Its shock does 6 damage, pushes 120 away and lifts tuffs by 90.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "Game/ElecBug.h"
#include "Game/Interaction.h"
#include "Game/NaviStateDamage.h"
#include "Game/TuffState.h"
#include "plugProjectGorvathU/FamilyFixture.h"
#include "sysCommonU/SysMath.h"

namespace {

using enemy_test::FamilyTest;
using enemy_test::MotionSet;
namespace EB = Game::ElecBug;
namespace ID = Game::ElecBug::StateID;

constexpr float kFloor = enemy_test::FlatMap::kFloor;
constexpr float kPush = 120.0f;  // fp14
constexpr float kLift = 90.0f;   // fp26
// The candidate list test needs the most beetles, 34: the charger, the farthest one, 31 on a ring
// and the nearest.
constexpr int kBeetles = 36;

class ElecBugTest : public FamilyTest {
 protected:
  void SetUp() override {
    FamilyTest::SetUp();
    // The particles are read at once; the disc then holds the model.
    startEffects({51, 52, 53, 54});
    insertModels({{"ElecBug", {"root", "body"}}});
    const float rect[4] = {-3000.0f, -3000.0f, 3000.0f, 3000.0f};
    // The grid has to cover every spot used below. The flip test walks furthest, from x = -1000 in
    // steps of 200 to 1600 for its fourteenth case.
    cellPyramid(rect, 100.0f);
    Game::gameSystem->setFlag(Game::GameSystem::kPlayActive);
    mgr_ = make(EB::kType, kBeetles);
    ASSERT_NE(mgr_, nullptr);
    animate(mgr_, motions_);
    // These are the manager's parameters, set before any beetle is born so that each starts with a
    // life of 40.
    Game::EnemyParmsBase::Parms& g = mgr_->mParms->mGeneral;
    g.mAttackDamage.mValue = 6.0f;
    // The shock takes its push from the search distance and its lift from the search height. The
    // arc test relies on this when it expects a flick of 120 sideways and 90 up.
    g.mSearchDistance.mValue = kPush;
    g.mSearchHeight.mValue = kLift;
    g.mLife.mValue = 40.0f;
  }
  // Passing kTurn asks for no transition and leaves the beetle in the state birth gave it. Any
  // other state is entered through the state machine, so its entry code runs.
  EB::Obj* beetle(const Vector3f& at, int state = ID::kWait) {
    auto* b = static_cast<EB::Obj*>(bearAt(EB::kType, at));
    if (b != nullptr && state != ID::kTurn) b->mFsm->transit(b, state, nullptr);
    return b;
  }
  static void remove(Game::EnemyBase* e) {
    Game::EnemyKillArg quiet(Game::EnemyKillOption::kRemove);
    e->kill(&quiet);
  }
  Game::Tuff* placedTuff(const Vector3f& at, int colour = 0) {
    Game::Tuff* t = tuff(at, colour);
    // Enters the tuff in the grid at once, because some tests check the arc directly with no tick
    // in between.
    t->updateCell();
    return t;
  }
  Game::Navi* placedCaptain(int index, const Vector3f& at) {
    Game::Navi* navi = captain(index, at);
    // Starts the captain afresh, so one flicked by an earlier hit can be used again. The position
    // is set once more afterwards, and the cell last, so that the grid holds the final place.
    navi->init(nullptr);
    navi->setPosition(at, false);
    navi->updateCell();
    return navi;
  }
  // The cast is valid only while the captain is in its flick state, so callers assert NSID_Flick
  // first.
  static Vector3f flickVelocity(Game::Navi* navi) {
    return static_cast<Game::NaviFlickState*>(navi->mCurrentState)->mVelocity;
  }
  // A tick with every beetle updated as one a camera sees.
  void step() {
    for (int i = 0; i < mgr_->getMaxObjects(); ++i) mgr_->getEnemy(i)->mFlagsA &= ~Game::EnemyFlagA::kCulling;
    tick();
  }
  // Returns how many ticks it took, counted from 1, or -1 if the state never came within n. A
  // beetle already in the state still gets one tick before it is checked. Callers compare with a
  // lower bound, so -1 fails them.
  int stepUntil(Game::EnemyBase* e, int id, int n) {
    for (int i = 1; i <= n; ++i) {
      step();
      if (e->getCurrStateID() == id) return i;
    }
    return -1;
  }

  // The discharge has its arc key at frame 3, ahead of the loop keys at frames 4 and 9, so looping
  // does not pass the arc key again. The eight lengths follow the order of the rows.
  MotionSet motions_{
      "8\ndead bd.bck -1\nwalk bw.bck 0 0 9 1 -1\nwait bi.bck 0 0 9 1 -1\ncharge bc.bck 0 0 9 1 -1\n"
      "discharge bx.bck 3 2 4 0 9 1 -1\nreverse br.bck 0 0 9 1 -1\nreturn bt.bck -1\ncarcass bz.bck -1\n",
      {10, 10, 10, 10, 10, 10, 10, 10}};
  Game::EnemyMgrBase* mgr_ = nullptr;
};

TEST_F(ElecBugTest, TwoBeetlesPairTurnTheirBacksAndDischargeAndTheArcShocksWhatStandsBetween) {
  EXPECT_STREQ(mgr_->getName(), "デンキムシマネージャ");
  EB::Obj* a = beetle(Vector3f(0.0f, kFloor, 0.0f));
  // 200 apart, inside the 300 within which a charger looks for a partner.
  EB::Obj* b = beetle(Vector3f(200.0f, kFloor, 0.0f));
  EXPECT_TRUE(a->isEvent(Game::EnemyFlagA::kInvincible));
  a->mFsm->transit(a, ID::kCharge, nullptr);
  std::vector<int> passed{a->getCurrStateID()};
  bool searched = false;
  // The limit of 95 ticks is a little over 3 seconds at 30 ticks a second. The 2 second search
  // therefore falls near tick 60, and the check below allows for a tick of slack.
  for (int i = 0; i < 95 && a->getCurrStateID() == ID::kCharge; ++i) {
    step();
    if (!searched && a->mPartner != nullptr) {
      searched = true;
      EXPECT_GT(i, 58) << "the search waits 2 s";
      EXPECT_EQ(a->mPartner, b);
      EXPECT_EQ(b->mPartner, a) << "linked both ways";
      EXPECT_EQ(b->getCurrStateID(), ID::kChildCharge);
      EXPECT_FALSE(a->isEvent(Game::EnemyFlagA::kCulling));
    }
  }
  ASSERT_TRUE(searched);
  ASSERT_EQ(a->getCurrStateID(), ID::kDischarge);
  EXPECT_EQ(b->getCurrStateID(), ID::kChildDischarge);
  for (int i = 0; i < 10 && a->mEffects.mThunderA.mEmitter == nullptr; ++i) step();
  EXPECT_NE(a->mEffects.mThunderA.mEmitter, nullptr) << "the arc starts at the discharge's key 2";
  EXPECT_NE(a->mEffects.mPartnerGlow.mEmitter, nullptr);
  // Compares addresses, not values: the effect points at the partner's own position and so follows
  // it when it moves.
  EXPECT_EQ(a->mEffects.mThunderB.mPosB, &b->mPosition);
  // Facing 0 is +z and half pi is +x. The partner lies at +x, so turning the back to it means
  // facing 1.5 pi, while the partner faces half pi, away from the charger.
  EXPECT_LT(std::fabs(angleDifference(a->mFaceDir, 1.5f * kPi)), 0.2f) << "its back to the partner at +x";
  EXPECT_LT(std::fabs(angleDifference(b->mFaceDir, 0.5f * kPi)), 0.2f);
  // The arc runs along the x axis. This tuff is 3 to its side, within the arc's width of 10, and
  // the other is 40 off.
  Game::Tuff* between = placedTuff(Vector3f(100.0f, kFloor, 3.0f));
  Game::Tuff* aside = placedTuff(Vector3f(100.0f, kFloor, 40.0f));
  step();
  EXPECT_EQ(between->getStateID(), Game::TUFF_DenkiDying);
  EXPECT_NE(aside->getStateID(), Game::TUFF_DenkiDying);
  // fp11 s of discharge; the charger lets go first and turns, the
  // partner finds no partner, ends its own and waits.
  for (int i = 0; i < 200 && a->getCurrStateID() == ID::kDischarge; ++i) step();
  EXPECT_EQ(a->getCurrStateID(), ID::kTurn);
  EXPECT_EQ(a->mPartner, nullptr);
  EXPECT_EQ(b->mPartner, nullptr);
  // The partner learns of the broken link in its own update, so it gets some ticks to end its
  // discharge.
  for (int i = 0; i < 30 && b->getCurrStateID() == ID::kChildDischarge; ++i) step();
  EXPECT_EQ(b->getCurrStateID(), ID::kWait);
  EXPECT_LT(a->mChargeTimer, 10.5f) << "a new charge timer of [0, 10)";
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(ElecBugTest, ABeetleChargingDischargingOnItsBackOrPetrifiedIsNoPartnerAndAloneItGivesUpAt3Seconds) {
  EB::Obj* charger = beetle(Vector3f(0.0f, kFloor, 0.0f));
  // Apart from the last, all stand well within 300 of the charger, the furthest about 85 away, so
  // only their state can rule them out. The last is ready to pair but stands at exactly 300, which
  // shows that the limit is strict.
  const struct {
    const char* what;
    int state;
    bool petrified;
    Vector3f at;
  } others[] = {
      {"charging", ID::kCharge, false, {50.0f, kFloor, 0.0f}},
      {"discharging", ID::kDischarge, false, {0.0f, kFloor, 50.0f}},
      {"a partner charging", ID::kChildCharge, false, {-50.0f, kFloor, 0.0f}},
      {"on its back", ID::kReverse, false, {0.0f, kFloor, -50.0f}},
      {"righting itself", ID::kReturn, false, {60.0f, kFloor, 60.0f}},
      {"petrified", ID::kWait, true, {-60.0f, kFloor, 60.0f}},
      {"waiting exactly 300 away", ID::kWait, false, {300.0f, kFloor, 0.0f}},
  };
  std::vector<EB::Obj*> beetles;
  for (const auto& o : others) {
    EB::Obj* b = beetle(o.at, o.state);
    if (o.petrified) b->mFlagsA |= Game::EnemyFlagA::kPetrified;
    beetles.push_back(b);
  }
  charger->mFsm->transit(charger, ID::kCharge, nullptr);
  EXPECT_NE(charger->mEffects.mGlow.mEmitter, nullptr) << "the charge glows";
  int ticks = 0;
  for (; ticks < 200 && charger->getCurrStateID() == ID::kCharge; ++ticks) {
    // Runs the charger's state machine alone. A full tick would also move the others on, and one
    // that fell back to waiting would become a valid partner.
    charger->mFsm->exec(charger);
    EXPECT_EQ(charger->mPartner, nullptr) << "tick " << ticks;
  }
  EXPECT_EQ(charger->getCurrStateID(), ID::kTurn);
  // 3 seconds are 90 ticks of a thirtieth, with two more allowed for float rounding and the tick
  // of the transition.
  EXPECT_GE(ticks, 90) << "gives up after 3 s";
  EXPECT_LE(ticks, 92);
  // Shows that the search did run at 2 seconds and found nobody, rather than never having been
  // made.
  EXPECT_TRUE(charger->mPartnerSearched);
  EXPECT_EQ(charger->mEffects.mGlow.mEmitter, nullptr) << "its glow faded";
  for (std::size_t i = 0; i < beetles.size(); ++i) EXPECT_EQ(beetles[i]->mPartner, nullptr) << others[i].what;
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(ElecBugTest, ThirtyThreeCandidatesNeverOverrunTheListOfThirtyTwoAndTheFarthestIsTheOneLeftOut) {
  // The farthest candidate comes first in the manager's order, the 33rd
  // (the nearest) last.
  EB::Obj* charger = beetle(Vector3f(0.0f, kFloor, 0.0f));
  EB::Obj* farthest = beetle(Vector3f(290.0f, kFloor, 0.0f));
  std::vector<EB::Obj*> near;
  for (int i = 0; i < 31; ++i) {
    // Steps of 0.2 radians end at 6.0 for the last of the 31, short of a full turn, so no two
    // beetles share a spot on the ring.
    const float angle = static_cast<float>(i) * 0.2f;
    near.push_back(beetle(Vector3f(150.0f * sinByTable(angle), kFloor, 150.0f * cosByTable(angle))));
  }
  near.push_back(beetle(Vector3f(0.0f, kFloor, -20.0f)));
  std::set<EB::Obj*> picked;
  for (int k = 0; k < EB::kMaxCandidates; ++k) {
    // The scripted value serves the next random draw, so it has to be set right before the search.
    // Each k aims at the middle of its own slot, 1/64 for the first and 63/64 for the last, so
    // rounding cannot slip into a neighbouring slot.
    enemy_test::scriptNextDraw(enemy_test::drawAt((k + 0.5) / EB::kMaxCandidates));
    charger->searchPartner();
    ASSERT_NE(charger->mPartner, nullptr) << k;
    EXPECT_NE(charger->mPartner, farthest) << k;
    picked.insert(charger->mPartner);
    // Kept in a local because dropping the link clears mPartner. The partner then goes back to
    // waiting, since a beetle left in its partner's charge would be no candidate in the next
    // round.
    EB::Obj* partner = charger->mPartner;
    charger->dropPartnerLink();
    partner->mFsm->transit(partner, ID::kWait, nullptr);
  }
  // 32 draws that yield a set of 32 beetles mean that none was picked twice and none left out.
  EXPECT_EQ(picked, std::set<EB::Obj*>(near.begin(), near.end())) << "each of the 32 nearest once";
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(ElecBugTest, OnlyATuffsPressOrQuakeTurnsItOverAndAFlipDuringADischargeShocksThePresser) {
  const struct {
    const char* what;
    int state;
    bool byTuff, quake, petrified;
    // What is expected: flipped means the beetle took the stimulus and turned over, shocked that
    // the presser was electrocuted. Only a press shocks in return; a quake during a discharge
    // turns the beetle over and leaves the tuff unharmed.
    bool flipped, shocked;
  } cases[] = {
      {"a tuff lands on it waiting", ID::kWait, true, false, false, true, false},
      {"a tuff lands on it walking", ID::kMove, true, false, false, true, false},
      {"a tuff lands on it discharging", ID::kDischarge, true, false, false, true, true},
      {"a tuff lands on its partner discharging", ID::kChildDischarge, true, false, false, true, true},
      {"a captain lands on it", ID::kWait, false, false, false, false, false},
      {"a tuff's quake", ID::kTurn, true, true, false, true, false},
      {"a captain's quake", ID::kTurn, false, true, false, false, false},
      {"a tuff lands on it on its back", ID::kReverse, true, false, false, false, false},
      {"a tuff lands on it petrified", ID::kWait, true, false, true, false, false},
      {"a tuff lands on it charging", ID::kCharge, true, false, false, true, false},
      {"a tuff lands on it righting itself", ID::kReturn, true, false, false, false, false},
      {"a tuff's quake discharging", ID::kDischarge, true, true, false, true, false},
      {"a tuff's quake on its back", ID::kReverse, true, true, false, false, false},
      {"a tuff's quake petrified", ID::kWait, true, true, true, false, false},
  };
  float x = -1000.0f;
  for (const auto& c : cases) {
    EB::Obj* b = beetle(Vector3f(x, kFloor, 0.0f), c.state);
    if (c.petrified) b->mFlagsA |= Game::EnemyFlagA::kPetrified;
    Game::Creature* presser = nullptr;
    Game::Tuff* t = nullptr;
    if (c.byTuff) {
      // Just above the beetle and slightly to the side. The tuffs are not cleared between cases,
      // so the step of 200 in x keeps them away from later beetles.
      t = placedTuff(Vector3f(x + 5.0f, kFloor + 10.0f, 0.0f));
      presser = t;
    } else {
      presser = placedCaptain(0, Vector3f(x + 5.0f, kFloor + 10.0f, 0.0f));
    }
    bool taken;
    if (c.quake) {
      Game::InteractEarthquake quake(presser, 1.0f);
      taken = b->stimulate(quake);
    } else {
      Game::InteractPress press(presser, 10.0f, nullptr);
      taken = b->stimulate(press);
    }
    EXPECT_EQ(taken, c.flipped) << c.what;
    // A beetle already on its back refuses the stimulus but stays in kReverse, so the state alone
    // does not tell whether it was flipped.
    EXPECT_EQ(b->getCurrStateID() == ID::kReverse, c.flipped || c.state == ID::kReverse) << c.what;
    if (c.flipped) {
      EXPECT_FALSE(b->isEvent(Game::EnemyFlagA::kInvincible)) << c.what << ": hurt only on its back";
    }
    if (t != nullptr) {
      EXPECT_EQ(t->getStateID() == Game::TUFF_DenkiDying, c.shocked) << c.what;
    }
    EXPECT_NE(b->getLifecycleStateID(), Game::EnemyLifecycle::kEarthquake) << c.what << ": no common quake";
    b->mFlagsA &= ~Game::EnemyFlagA::kPetrified;
    remove(b);
    x += 200.0f;
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(ElecBugTest, TheArcHitsStrictlyBetweenTheBeetlesWithinItsWidthAndHeightAndPushesAwayFromItsPlane) {
  // A at the origin, B 100 along +x: u = +x, s = -z, up = +y.
  EB::Obj* a = beetle(Vector3f(0.0f, kFloor, 0.0f));
  EB::Obj* b = beetle(Vector3f(100.0f, kFloor, 0.0f));
  // The link is set by hand on both sides, so the arc can be checked without any charge or
  // discharge state.
  a->mPartner = b;
  b->mPartner = a;
  // (along u, across along s, up).
  const struct {
    const char* what;
    float t, s, h;
    bool hit;
  } cases[] = {
      {"at the charger (u.d = 0)", 0.0f, 1.0f, 0.0f, false},
      {"just past the charger", 0.5f, 1.0f, 0.0f, true},
      {"at the partner (u.d = D)", 100.0f, 1.0f, 0.0f, false},
      {"just short of the partner", 99.5f, 1.0f, 0.0f, true},
      {"10 to the side", 50.0f, 10.0f, 0.0f, false},
      {"just within 10 to the side", 40.0f, 9.5f, 0.0f, true},
      {"10 to the other side", 60.0f, -10.0f, 0.0f, false},
      {"just within 10 to the other side", 45.0f, -9.5f, 0.0f, true},
      {"15 above", 30.0f, 0.5f, 15.0f, false},
      {"just within 15 above", 70.0f, -0.5f, 14.5f, true},
      {"15 below", 20.0f, 0.5f, -15.0f, false},
      {"just within 15 below", 80.0f, 0.5f, -14.5f, true},
  };
  std::vector<Game::Tuff*> tuffs;
  // Turns the arc's own axes into world ones. As s points to -z, a tuff at s = 9.5 is placed at z
  // = -9.5.
  for (const auto& c : cases) tuffs.push_back(placedTuff(Vector3f(c.t, kFloor + c.h, -c.s)));
  // Six of the twelve rows are marked as hits. Ends, sides and heights are all strict: 0, 100, 10
  // and 15 miss, while half a unit inside hits.
  EXPECT_EQ(a->checkArcHit(), 6);
  for (std::size_t i = 0; i < tuffs.size(); ++i) {
    EXPECT_EQ(tuffs[i]->getStateID() == Game::TUFF_DenkiDying, cases[i].hit) << cases[i].what;
    // Cleared so that the pushes below, which expect exactly one hit, count the captain alone.
    tuffs[i]->kill(nullptr);
  }
  // The push: away on each side, and from the plane itself to +s.
  const struct {
    float s, side;
  } pushes[] = {{4.0f, 1.0f}, {-4.0f, -1.0f}, {0.0f, 1.0f}};
  for (const auto& p : pushes) {
    // A captain at s = 4 stands at z = -4 and is thrown to -z at 120. At s = 0 neither side is
    // nearer, and the push goes to +s, which is again -z.
    Game::Navi* navi = placedCaptain(0, Vector3f(50.0f, kFloor, -p.s));
    EXPECT_EQ(a->checkArcHit(), 1) << p.s;
    ASSERT_EQ(navi->getStateID(), Game::NSID_Flick) << p.s;
    const Vector3f v = flickVelocity(navi);
    EXPECT_FLOAT_EQ(v.x, 0.0f) << p.s;
    EXPECT_FLOAT_EQ(v.z, -p.side * kPush) << p.s << ": s is -z";
    EXPECT_FLOAT_EQ(v.y, kLift) << p.s;
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(ElecBugTest, DamageWhileStandingIsIgnoredAndOnItsBackItDiesWhenItsLifeRunsOut) {
  EB::Obj* b = beetle(Vector3f(0.0f, kFloor, 0.0f), ID::kMove);
  Game::InteractAttack hit(nullptr, 25.0f, nullptr);
  b->stimulate(hit);
  // The life is read after a tick rather than straight after the hit, here and for the blows
  // below.
  step();
  EXPECT_FLOAT_EQ(b->mLife, 40.0f) << "standing";
  b->mFsm->transit(b, ID::kReverse, nullptr);
  b->stimulate(hit);
  step();
  EXPECT_FLOAT_EQ(b->mLife, 15.0f) << "on its back";
  EXPECT_EQ(b->getCurrStateID(), ID::kReverse);
  // The blows on its back take the life from 40 to 15, and this one of 25 is more than is left.
  // Two ticks are given for the change to kDead.
  b->stimulate(hit);
  step();
  step();
  EXPECT_EQ(b->getCurrStateID(), ID::kDead);
  // On its back long enough it rights itself and stands invincible again.
  EB::Obj* c = beetle(Vector3f(300.0f, kFloor, 0.0f), ID::kReverse);
  // 5 seconds at 30 ticks a second are 150, and the upper bound leaves 15 ticks for the way into
  // kReturn.
  const int ticks = stepUntil(c, ID::kReturn, 400);
  EXPECT_GT(ticks, 150) << "fp01 is 5 s";
  EXPECT_LT(ticks, 165);
  EXPECT_TRUE(c->isEvent(Game::EnemyFlagA::kInvincible));
  EXPECT_GT(stepUntil(c, ID::kTurn, 30), 0);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(ElecBugTest, ItsBlockFollowsTheEnemyBlockEntryByEntry) {
  // Each _eof closes a block. The first block is empty, the second holds the general enemy entry
  // fp24, and the third the beetle's own entries. The tags alone do not say which block they
  // belong to, so the order matters.
  const std::string text = "_eof\nfp24 4 8.0\n_eof\nfp01 4 2.5\nfp02 4 0.75\nfp11 4 4.5\n_eof\n";
  EB::Parms parms;
  parms.readText(text.data(), static_cast<int>(text.size()));
  EXPECT_FLOAT_EQ(parms.mGeneral.mAttackDamage(), 8.0f);
  const EB::Parms::ProperParms& p = parms.mProperParms;
  // The three values all differ, so an entry read into the wrong member shows up.
  const std::vector<std::pair<float, float>> entries = {
      {p.mReverseTime(), 2.5f}, {p.mWaitTime(), 0.75f}, {p.mDischargeTime(), 4.5f}};
  for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_FLOAT_EQ(entries[i].first, entries[i].second) << i;
}

}  // namespace
