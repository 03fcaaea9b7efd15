// The KumaKovodizo cubs as the game runs them: a cub manager made by the
// factory beside a manager of their parents (types 76 and 35), on the
// flat floor, with captains and tuffs as prey and test motions (the wait
// and the walk loop; the bite bites at frame 10 and swallows at 15, the
// shake-off shakes at 8).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Game/EnemyBaseFSM.h"
#include "Game/EnemyFunc.h"
#include "Game/EnemyMgr.h"
#include "Game/Interaction.h"
#include "Game/KumaKovodizo.h"
#include "Game/KumaVodizo.h"
#include "plugProjectGorvathU/FamilyFixture.h"
#include "sysCommonU/SysMath.h"

namespace {

using enemy_test::FamilyTest;
using enemy_test::MotionSet;
namespace Cub = Game::KumaKovodizo;
namespace ID = Game::KumaKovodizo::StateID;

// The first number counts the rows. A row gives a motion's name, its file and pairs of frame and
// key type, closed by -1: the bite has key 2 at frame 10 and key 3 at 15. The pairs "0 0" and "19
// 1" of the walk are the start and the end of its loop.
constexpr const char* kMotions =
    "9\nbite kb.bck 10 2 15 3 -1\ndead kd.bck -1\nflick kf.bck 8 2 -1\nwalk kw.bck 0 0 19 1 -1\n"
    "press kp.bck -1\ncarcass kc.bck -1\nwait ki.bck 0 0 5 2 39 1 -1\nturn kt.bck -1\nmiss ke.bck -1\n";

constexpr const char* kParentMotions =
    "9\nbite vb.bck 10 2 15 3 -1\ndead vd.bck 10 2 -1\nflick vf.bck 8 2 -1\nwalk vw.bck 0 0 19 1 -1\n"
    "carcass vc.bck -1\nlost vl.bck -1\nturn vt.bck 0 0 11 1 -1\nmiss vm.bck 5 2 -1\nrebirth vr.bck 5 2 8 3 12 4 -1\n";

// Cubs and parents have separate managers and separate motion sets. Order matters when a test
// bears them: a cub looks for its parent as it is born, so the parent has to stand there first.
class KumaKovodizoTest : public FamilyTest {
 protected:
  void SetUp() override {
    FamilyTest::SetUp();
    insertModels({{"KumaKovodizo", {"root", "ago", "kamu", "asiL", "asiR"}},
                  {"KumaVodizo", {"root", "ago", "kamu1", "kamu2", "kamu3", "kamu4", "kamu5", "asiL", "asiR"}}});
    // Two parents are enough: the test of the nearest parent has two standing at once, and its
    // earlier cases kill theirs before the next is born.
    general()->addEnemyNum(Game::KumaVodizo::kType, 2, nullptr);
    cubs_ = make(Cub::kType, 4);
    ASSERT_NE(cubs_, nullptr);
    parents_ = general()->getEnemyMgr(Game::KumaVodizo::kType);
    ASSERT_NE(parents_, nullptr);
    animate(cubs_, motions_);
    animate(parents_, parentMotions_);
    // The parents stand where they are born unless a test moves them.
    parents_->mParms->mGeneral.mSpeed.mValue = 0.0f;
  }
  Cub::Obj* cub(const Vector3f& at, float faceDir = 0.0f) {
    return static_cast<Cub::Obj*>(bearAt(Cub::kType, at, faceDir));
  }
  Game::KumaVodizo::Obj* parent(const Vector3f& at) {
    return static_cast<Game::KumaVodizo::Obj*>(bearAt(Game::KumaVodizo::kType, at));
  }
  // The block belongs to the manager and not to one cub, so a value set through it also reaches a
  // cub already born. The test of chooseNext() relies on that.
  Game::EnemyParmsBase::Parms& g() { return cubs_->mParms->mGeneral; }
  static float flat(const Vector3f& a, const Vector3f& b) { return std::hypot(a.x - b.x, a.z - b.z); }

  // Frame counts in the order of the rows of kMotions: 30 for the bite, 20 for the walk, 40 for
  // the wait. The loops end on the last frame, 19 and 39, so a count changed here has to be
  // changed there too.
  MotionSet motions_{kMotions, {30, 20, 20, 20, 15, 10, 40, 12, 20}};
  MotionSet parentMotions_{kParentMotions, {30, 20, 20, 20, 10, 20, 12, 20, 20}};
  Game::EnemyMgrBase* cubs_ = nullptr;
  Game::EnemyMgrBase* parents_ = nullptr;
};

TEST_F(KumaKovodizoTest, CubsStandInTheOrderTheyJoinedFifteenTwentyFiveAndThirtyFiveFromTheParent) {
  EXPECT_STREQ(cubs_->getName(), "チビクママネージャ");
  EXPECT_STREQ(parents_->getName(), "クマチャッピーマネージャ");
  Game::KumaVodizo::Obj* p = parent(Vector3f(0.0f, 0.0f, 0.0f));
  // Each cub faces the parent from its own side.
  const struct {
    Vector3f at;
    float face;
    float place;
    Vector3f direction;
  } cases[] = {{Vector3f(0.0f, 0.0f, -100.0f), 0.0f, 15.0f, Vector3f(0.0f, 0.0f, -1.0f)},
               {Vector3f(60.0f, 0.0f, 80.0f), std::atan2(-60.0f, -80.0f) + 2.0f * kPi, 25.0f,
                Vector3f(0.6f, 0.0f, 0.8f)},
               {Vector3f(-120.0f, 0.0f, 0.0f), kPi / 2.0f, 35.0f, Vector3f(-1.0f, 0.0f, 0.0f)}};
  std::vector<Cub::Obj*> line;
  // The order of birth is the order in the line, so the cases have to be born from first to last
  // for their places to come out as 15, 25 and 35.
  for (const auto& c : cases) line.push_back(cub(c.at, c.face));
  ASSERT_EQ(p->getVodizoRelation()->getChildCount(), 3);
  for (std::size_t i = 0; i < line.size(); ++i) {
    EXPECT_EQ(p->getVodizoRelation()->getChildAt(static_cast<int>(i)), line[i]->mRelation) << i;
    ASSERT_TRUE(line[i]->computeFollowPoint()) << i;
    // The place lies on the line from the parent towards the cub. For the second cub, 100 away at
    // (60, 80), that is (0.6, 0.8) times 25, or (15, 20). The parent stands at the origin, so
    // nothing is added.
    const Vector3f want = cases[i].direction * cases[i].place;
    EXPECT_NEAR(line[i]->mFollowPoint.x, want.x, 1e-3f) << i;
    EXPECT_NEAR(line[i]->mFollowPoint.z, want.z, 1e-3f) << i;
  }
  // A cub killed leaves the line; the ones after it move up.
  Game::EnemyKillArg quiet(Game::EnemyKillOption::kRemove);
  line[0]->kill(&quiet);
  EXPECT_EQ(p->getVodizoRelation()->getChildCount(), 2);
  // The third cub is now second in line, so its place moves in from 35 to 25. The point has to be
  // computed again, since mFollowPoint still holds the earlier one.
  ASSERT_TRUE(line[2]->computeFollowPoint());
  EXPECT_NEAR(flat(line[2]->mFollowPoint, p->mPosition), 25.0f, 1e-3f);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(KumaKovodizoTest, ACubOnItsParentsSpotTakesTheParentsPositionAsItsPlace) {
  Game::KumaVodizo::Obj* p = parent(Vector3f(30.0f, 0.0f, 40.0f));
  // With no distance between the two there is no direction along which to lay the 15, so the place
  // is the parent's position itself, compared exactly.
  Cub::Obj* c = cub(Vector3f(30.0f, 0.0f, 40.0f));
  ASSERT_TRUE(c->computeFollowPoint());
  EXPECT_EQ(c->mFollowPoint, p->mPosition);
}

TEST_F(KumaKovodizoTest, OnlyTheNearestLivingParentAheadWithinTheSearchDistanceIsFollowed) {
  // fp14 200, fp15 120 degrees; the cub at the origin faces +z.
  const struct {
    // The cases stand on both sides of both limits: 190 and 210 around the distance of 200, 110
    // and 130 degrees (1.9199 and 2.2689 radians) around the angle of 120, to the right and to the
    // left. At 110 degrees the parent is already a little behind the cub, at z = -17.
    const char* what;
    Vector3f at;
    bool followed;
  } cases[] = {{"ahead, 190 away", Vector3f(0.0f, 0.0f, 190.0f), true},
               {"ahead, 210 away", Vector3f(0.0f, 0.0f, 210.0f), false},
               {"110 degrees round", Vector3f(std::sin(1.9199f) * 50.0f, 0.0f, std::cos(1.9199f) * 50.0f), true},
               {"130 degrees round", Vector3f(std::sin(2.2689f) * 50.0f, 0.0f, std::cos(2.2689f) * 50.0f), false},
               {"110 the other way", Vector3f(-std::sin(1.9199f) * 50.0f, 0.0f, std::cos(1.9199f) * 50.0f), true},
               {"130 the other way", Vector3f(-std::sin(2.2689f) * 50.0f, 0.0f, std::cos(2.2689f) * 50.0f), false},
               {"behind", Vector3f(0.0f, 0.0f, -50.0f), false}};
  for (const auto& c : cases) {
    Game::KumaVodizo::Obj* p = parent(c.at);
    Cub::Obj* k = cub(Vector3f(0.0f, 0.0f, 0.0f));
    // Read straight after the birth with no tick between, so this is the parent found at birth.
    // Without one computeFollowPoint() returns false.
    EXPECT_EQ(k->mRelation->getParent() == p->getVodizoRelation(), c.followed) << c.what;
    EXPECT_EQ(k->computeFollowPoint(), c.followed) << c.what;
    Game::EnemyKillArg quiet(Game::EnemyKillOption::kRemove);
    k->kill(&quiet);
    p->kill(&quiet);
  }
  // Of two ahead, the nearer; a dead one is passed over.
  Game::KumaVodizo::Obj* far = parent(Vector3f(0.0f, 0.0f, 150.0f));
  Game::KumaVodizo::Obj* near = parent(Vector3f(0.0f, 0.0f, 100.0f));
  Cub::Obj* k = cub(Vector3f(0.0f, 0.0f, 0.0f));
  EXPECT_EQ(k->mRelation->getParent(), near->getVodizoRelation());
  // The parent is marked dead but not removed, so it still stands nearer than the other.
  // findParent() has to pass it over and also take the cub out of its line, which the child count
  // of 0 shows.
  near->setAlive(false);
  k->findParent();
  EXPECT_EQ(k->mRelation->getParent(), far->getVodizoRelation());
  EXPECT_EQ(near->getVodizoRelation()->getChildCount(), 0);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(KumaKovodizoTest, ACubTrotsToItsPlaceAtTheSearchHeightSpeedAndSettlesWhereItStandsWhenTheParentDies) {
  Game::KumaVodizo::Obj* p = parent(Vector3f(0.0f, 0.0f, 150.0f));
  Cub::Obj* k = cub(Vector3f(0.0f, 0.0f, 0.0f));
  ASSERT_EQ(k->getCurrStateID(), ID::kWait);
  ASSERT_GT(tickUntil(k, ID::kWalkPath, 60), 0);
  // One tick more, so that the walk has run and set its velocity before it is read.
  tick();
  // fp26 (50), not the walking speed fp06 (80).
  EXPECT_FLOAT_EQ(std::hypot(k->mTargetVelocity.x, k->mTargetVelocity.z), 50.0f);
  EXPECT_FLOAT_EQ(g().mSpeed(), 80.0f);
  // It walks until it stands within fp10 of its place, 15 short of the
  // parent, and waits.
  ASSERT_GT(tickUntil(k, ID::kWait, 600), 0);
  // Its place is at z = 135. Coming from the origin it may stop up to fp10 short of that, and the
  // 2 leaves room for a step: 50 a second at 30 ticks is about 1.7.
  EXPECT_NEAR(flat(k->mPosition, p->mPosition), 15.0f, g().mHomeRange() + 2.0f);
  EXPECT_EQ(k->mHomePosition, k->mPosition) << "home follows it";
  p->setAlive(false);
  // Three seconds, in which the cub has to notice the death by itself: nothing here calls
  // findParent().
  for (int i = 0; i < 90; ++i) tick();
  EXPECT_EQ(k->mRelation->getParent(), nullptr) << "left the dead parent's line";
  EXPECT_EQ(k->getCurrStateID(), ID::kWait);
  EXPECT_FLOAT_EQ(k->mTargetVelocity.z, 0.0f);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(KumaKovodizoTest, AfterAMotionACubBitesOrWalksToItsPreyAndTrotsToItsPlaceOnlyBeyondItsHomeRange) {
  Game::KumaVodizo::Obj* p = parent(Vector3f(0.0f, 0.0f, 150.0f));
  Cub::Obj* k = cub(Vector3f(0.0f, 0.0f, 0.0f));
  // The limits are set here so that the cases can lie just inside and just outside them, whatever
  // the defaults are.
  g().mHomeRange.mValue = 15.0f;    // fp10
  g().mAttackRange.mValue = 70.0f;  // fp20
  g().mAttackAngle.mValue = 15.0f;  // fp21
  // The cub on the z axis facing the parent, its place 15 short of it.
  const struct {
    const char* what;
    // The place is at z = 150 - 15 = 135, so a cub at 121 has 14 to go, inside the home range of
    // 15, and one at 119 has 16. In the prey cases the place is 135 away, yet the prey decides.
    // Prey at 20 degrees (0.349 radians) is near enough at 50 but outside the 15 degrees, so the
    // cub walks to it.
    float z;
    bool prey;
    Vector3f preyAt;  // from the cub
    bool parentAlive;
    int state;
  } cases[] = {
      {"prey 60 ahead", 0.0f, true, Vector3f(0.0f, 0.0f, 60.0f), true, ID::kAttack},
      {"prey 100 ahead", 0.0f, true, Vector3f(0.0f, 0.0f, 100.0f), true, ID::kWalk},
      {"prey 20 degrees aside", 0.0f, true, Vector3f(std::sin(0.349f) * 50.0f, 0.0f, std::cos(0.349f) * 50.0f), true,
       ID::kWalk},
      {"its place 14 ahead", 121.0f, false, Vector3f(), true, ID::kWait},
      {"its place 16 ahead", 119.0f, false, Vector3f(), true, ID::kWalkPath},
      {"no parent, far from any place", 0.0f, false, Vector3f(), false, ID::kWait},
  };
  for (const auto& c : cases) {
    // One cub and one parent serve all the cases, so what a case may change is set again: the
    // parent's life, the cub's place and its facing.
    p->setAlive(c.parentAlive);
    k->setPosition(Vector3f(0.0f, 0.0f, c.z), false);
    k->mFaceDir = 0.0f;
    Game::Tuff* t = nullptr;
    if (c.prey) {
      t = tuff(k->mPosition + c.preyAt);
      t->updateCell();
    }
    EXPECT_EQ(k->chooseNext(), c.state) << c.what;
    if (t != nullptr) t->kill(nullptr);
  }
  p->setAlive(true);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(KumaKovodizoTest, ABiteThatHitsNothingPlaysTheMissedBiteAndOneThatHitsACaptainDoesNot) {
  // The miss comes first, while no captain has been placed yet.
  for (const bool prey : {false, true}) {
    Cub::Obj* k = cub(Vector3f(0.0f, 0.0f, 0.0f));
    // Within fp22 (70) and fp23 ahead.
    Game::Navi* n = prey ? captain(0, Vector3f(0.0f, 0.0f, 30.0f)) : nullptr;
    // Sent into the attack directly, since without prey the cub would not choose it.
    k->mFsm->transit(k, ID::kAttack, nullptr);
    // Twelve ticks take the motion past the bite's key at frame 10 and leave it well short of its
    // 30 frames, so a bite still playing then has hit.
    for (int i = 0; i < 12 && k->getCurrAnimIndex() == Cub::Motion::kBite; ++i) tick();
    EXPECT_EQ(k->getCurrAnimIndex(), prey ? Cub::Motion::kBite : Cub::Motion::kMissedBite) << prey;
    Game::EnemyKillArg quiet(Game::EnemyKillOption::kRemove);
    k->kill(&quiet);
    if (n != nullptr) n->setPosition(Vector3f(0.0f, 0.0f, 900.0f), false);
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(KumaKovodizoTest, APressKillsALivingCubAtFullLifeAndIsRefusedWhenDeadSquashedOrPetrified) {
  Game::Tuff* t = tuff(Vector3f(0.0f, 30.0f, 0.0f));
  const struct {
    const char* what;
    int state;
    bool petrified;
    bool taken;
    // Defaults to true, so that just the last case has to say otherwise: there the state alone
    // would allow the press.
    bool alive = true;
  } cases[] = {{"waiting", ID::kWait, false, true},  {"walking", ID::kWalk, false, true},
               {"dead", ID::kDead, false, false},    {"squashed", ID::kPress, false, false},
               {"petrified", ID::kWait, true, false}, {"not alive, waiting", ID::kWait, false, false, false}};
  for (const auto& c : cases) {
    Cub::Obj* k = cub(Vector3f(0.0f, 0.0f, 0.0f));
    const float full = k->mLife;
    // Without some life to lose, the zero checked after the press would prove nothing.
    ASSERT_GT(full, 0.0f);
    if (c.state != ID::kWait) k->mFsm->transit(k, c.state, nullptr);
    if (c.petrified) k->mFlagsA |= Game::EnemyFlagA::kPetrified;
    k->setAlive(c.alive);
    EXPECT_EQ(k->pressCallback(t, 1.0f, nullptr), c.taken) << c.what;
    // Comes after the press on purpose. Where the press was taken, the cub is now in kPress and
    // refuses a second blow; in the other cases it refuses for the reason it refused the press.
    EXPECT_FALSE(k->hipdropCallback(t, 1.0f, nullptr)) << c.what << ": a squashed one refuses";
    if (c.taken) {
      EXPECT_EQ(k->getCurrStateID(), ID::kPress) << c.what;
      EXPECT_FLOAT_EQ(k->mLife, 0.0f) << c.what;
    }
    k->mFlagsA &= ~Game::EnemyFlagA::kPetrified;
    k->setAlive(true);
    Game::EnemyKillArg quiet(Game::EnemyKillOption::kRemove);
    k->kill(&quiet);
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(KumaKovodizoTest, ItsBlockFollowsTheEnemyBlock) {
  // Three blocks, each closed by _eof: an empty one, the enemy block and the cub's own. The
  // numbering starts again in each, so fp01 in the last has to land in mProperParms and not in
  // mGeneral.
  const std::string text = "_eof\nfp26 4 40.0\n_eof\nfp01 4 250.0\n_eof\n";
  Cub::Parms parms;
  parms.readText(text.data(), static_cast<int>(text.size()));
  EXPECT_FLOAT_EQ(parms.mGeneral.mSearchHeight(), 40.0f);
  EXPECT_FLOAT_EQ(parms.mProperParms.mPoisonDamage(), 250.0f);
}

}  // namespace
