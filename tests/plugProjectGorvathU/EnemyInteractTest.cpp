// The interactions' acts on enemies: the attack rule with the punch marks
// of each captain, the petrified damage written back, invincibility, the
// bomb before Appear, the earthquake that brings a waiting enemy out, the
// hip drop taken as a press, the farm's signs and the spray.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Game/EnemyBaseFSM.h"
#include "Game/Interaction.h"
#include "Game/Navi.h"
#include "plugProjectGorvathU/EnemyServiceFixture.h"
#include "qstl/game/navi_rules.h"
#include "sysVTU/Controller.h"
#include "sysVTU/System.h"

namespace {

using enemy_test::EnemyServiceTest;
namespace FlagA = Game::EnemyFlagA;
namespace Life = Game::EnemyLifecycle;

// Interactions are sent to probe enemies through stimulate, and each test compares the returned
// flag with what really changed: damage, flag bits, lifecycle state or the callbacks reached. The
// two can differ, since a refused act may still change the state and an accepted one may do no
// damage. The fixture fixes the frame length, turns culling off and allows two probes per test.
// Captains made by its helper stay owned by the fixture until teardown.
class EnemyInteractTest : public EnemyServiceTest {
 protected:
  void SetUp() override {
    EnemyServiceTest::SetUp();
    sys->mDeltaTime = 1.0f / 60.0f;
    Probe::config().mNoCulling = true;
    makeProbes(2);
  }
  void TearDown() override {
    // The query is shared by the whole program, so the default goes back in before the next test
    // can see this one's captain count.
    qstl::navi::set_game_query(qstl::navi::GameQuery{});
    for (Game::Navi* n : navis_) delete n;
    EnemyServiceTest::TearDown();
  }
  Game::Navi* navi(int index) {
    navis_.push_back(new Game::Navi(index));
    return navis_.back();
  }
  // One Living frame: the punch marks are cleared at its start.
  void living(Game::EnemyBase* enemy) { enemy->update(); }

  std::vector<Game::Navi*> navis_;
};

TEST_F(EnemyInteractTest, EachCaptainPunchesOnceAFrameThroughItsOwnMark) {
  Game::EnemyBase* enemy = bear();
  // Every row adds two hits of 4 and runs whole frames, so the enemy needs far more life than the
  // 40 this comes to, or it could die partway through the table.
  enemy->mLife = 1000.0f;
  const struct {
    const char* what;
    int captains;  // the captain count the game reports
    int index;
  } cases[] = {
      {"first captain: flags A bit 16", 2, 0},
      {"second captain: bit 17", 2, 1},
      {"third captain of two-player rules: bit 17", 2, 2},
      {"third of four: its own mark", 4, 2},
      {"seventh of four (index 7): its own mark", 4, 7},
  };
  for (const auto& c : cases) {
    // The lambda captures nothing, so the count has to reach it through a static, assigned anew
    // for each row.
    static int reported;
    reported = c.captains;
    qstl::navi::set_game_query({[] { return reported; }, nullptr});
    living(enemy);
    Game::Navi* captain = navi(c.index);
    // Both attacks come from the same captain. The second is refused while the mark stands and is
    // sent again after the next frame, when the same object must be accepted.
    Game::InteractAttack first(captain, 4.0f, nullptr);
    Game::InteractAttack second(captain, 4.0f, nullptr);
    const float before = enemy->mDamageThisFrame;
    EXPECT_TRUE(enemy->stimulate(first)) << c.what;
    EXPECT_FALSE(enemy->stimulate(second)) << c.what;
    EXPECT_FLOAT_EQ(enemy->mDamageThisFrame - before, 4.0f) << c.what;
    // A separate mark is used only with more than two captains and an index of 2 or higher. Index
    // 7 of four sets 1 << 7, or 128, and neither flag bit. Index 2 under two-captain rules shares
    // the second flag bit, and the separate marks stay 0.
    const bool ownMark = c.captains > 2 && c.index >= 2;
    EXPECT_EQ(enemy->mPunchMarks, ownMark ? 1u << c.index : 0u) << c.what;
    EXPECT_EQ((enemy->mFlagsA & FlagA::kPunch1) != 0, c.index == 0) << c.what;
    EXPECT_EQ((enemy->mFlagsA & FlagA::kPunch2) != 0, c.index != 0 && !ownMark) << c.what;
    living(enemy);
    EXPECT_TRUE(enemy->stimulate(second)) << "the next frame: " << c.what;
  }
  // Sources that are no captain ignore the marks.
  living(enemy);
  // Three hits within one frame all count, because the source is another enemy and not a captain.
  Game::EnemyBase* other = bear();
  for (int i = 0; i < 3; ++i) {
    Game::InteractAttack hit(other, 1.0f, nullptr);
    EXPECT_TRUE(enemy->stimulate(hit)) << i;
  }
  EXPECT_EQ(enemy->mFlagsA & (FlagA::kPunch1 | FlagA::kPunch2), 0u);
  EXPECT_EQ(panics_.only(), "");
}

// The captain an enemy goes for: with more than two captains the living
// one nearest in all three axes (a tie to the lower index), none when all
// are down; with two captains the active one, however far.
TEST_F(EnemyInteractTest, WithFourCaptainsAnEnemyTargetsTheNearestLivingCaptain) {
  Game::EnemyBase* enemy = bear();
  enemy->mPosition = Vector3f(100.0f, 0.0f, 100.0f);
  auto* captains = new Game::NaviMgr(4);
  Controller pad(-1);
  Game::Navi* navis[4] = {};
  for (int i = 0; i < 4; ++i) navis[i] = captains->birth(i);
  // Captain 0 is the one given a pad, and the two-captain row expects it at 300 away although
  // captain 1 stands at 5.
  navis[0]->mController = &pad;
  // Positions are offsets from the enemy. In the first row captain 2 is 5 away on the ground but
  // about 25.5 in space, so captain 1 at 20 wins. An expected index of -1 stands for a null
  // result.
  struct Case {
    const char* what;
    int count;
    Vector3f at[4];
    bool alive[4];
    int expected;
  } cases[] = {
      {"captain 2 is nearer on the ground, captain 1 in space", 4,
       {{30, 0, 0}, {0, 0, 20}, {0, 25, 5}, {50, 0, 0}}, {true, true, true, true}, 1},
      {"a tie", 4, {{20, 0, 0}, {90, 0, 0}, {0, 0, 20}, {90, 0, 0}}, {true, true, true, true}, 0},
      {"the nearest is down", 4, {{30, 0, 0}, {0, 0, 20}, {0, 0, 5}, {50, 0, 0}}, {true, true, false, true}, 1},
      {"all down", 4, {{30, 0, 0}, {0, 0, 20}, {0, 0, 5}, {50, 0, 0}}, {false, false, false, false}, -1},
      {"two captains: the active one", 2, {{300, 0, 0}, {0, 0, 5}, {}, {}}, {true, true, true, true}, 0},
  };
  for (const Case& c : cases) {
    static int reported;
    reported = c.count;
    qstl::navi::set_game_query({[] { return reported; }, nullptr});
    for (int i = 0; i < 4; ++i) {
      // The enemy stands away from the origin, so a search that measured from the origin would
      // choose by the wrong distances.
      navis[i]->mPosition = enemy->mPosition + c.at[i];
      navis[i]->setAlive(c.alive[i]);
    }
    EXPECT_EQ(Game::t2_nearest_navi(enemy), c.expected < 0 ? nullptr : navis[c.expected]) << c.what;
  }
  delete captains;
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(EnemyInteractTest, APetrifiedEnemyTakesHalfAgainWrittenBackAndAnInvincibleOneIgnoresEverything) {
  Game::EnemyBase* enemy = bear();
  enemy->mFlagsA |= FlagA::kPetrified;
  Game::InteractAttack attack(navi(0), 10.0f, nullptr);
  EXPECT_TRUE(enemy->stimulate(attack));
  EXPECT_FLOAT_EQ(enemy->mDamageThisFrame, 15.0f);
  // The interaction object itself is changed, 10 times 1.5 giving 15, so sending it again would
  // start from the raised amount.
  EXPECT_FLOAT_EQ(attack.mDamage, 15.0f) << "the source sees the damage dealt";

  Game::EnemyBase* guarded = bear();
  // With both flags set, an unchanged damage of 10 shows that invincibility is tested before the
  // petrified increase is applied.
  guarded->mFlagsA |= FlagA::kInvincible | FlagA::kPetrified;
  Game::InteractAttack refused(navi(0), 10.0f, nullptr);
  EXPECT_FALSE(guarded->stimulate(refused));
  EXPECT_EQ(guarded->mFlagsA & FlagA::kPunch1, 0u) << "not even the punch mark";
  EXPECT_FLOAT_EQ(refused.mDamage, 10.0f);
  EXPECT_EQ(guarded->mDamageThisFrame, 0.0f);
  Game::InteractBomb bomb(nullptr, 5.0f, Vector3f(0.0f, 0.0f, 1.0f));
  // An accepted bomb does not mean damage was dealt, so the damage and the damaged flag have to be
  // checked separately.
  EXPECT_TRUE(guarded->stimulate(bomb)) << "the bomb's callback answers; addDamage refuses";
  EXPECT_EQ(guarded->mDamageThisFrame, 0.0f);
  EXPECT_EQ(guarded->mFlagsA & FlagA::kDamaged, 0u);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(EnemyInteractTest, EveryKindReachesItsCallbackWithItsOwnResult) {
  // A probe whose callbacks log their arguments; presses taken as told.
  struct Callbacks : Probe::Obj {
    bool pressCallback(Game::Creature*, float damage, Game::CollPart*) override {
      log.push_back("press " + std::to_string(static_cast<int>(damage)));
      return takesPress;
    }
    // Logs the call and then hands over to the probe's own version, so the result tested is the
    // inherited one. The log also shows the order: the press is tried first, and this runs only
    // when the press is refused.
    bool hipdropCallback(Game::Creature* s, float damage, Game::CollPart* p) override {
      log.push_back("hipdrop " + std::to_string(static_cast<int>(damage)));
      return Probe::Obj::hipdropCallback(s, damage, p);
    }
    bool farmCallback(Game::Creature*, float value) override {
      log.push_back("farm " + std::to_string(static_cast<int>(value)));
      return true;
    }
    bool dropCallback(Game::Creature*) override {
      log.push_back("drop");
      return true;
    }
    bool flyCollisionCallback(Game::Creature*, float value, Game::CollPart*) override {
      log.push_back("fly " + std::to_string(static_cast<int>(value)));
      return false;
    }
    std::vector<std::string> log;
    bool takesPress = false;
  };
  // The probe's array holds plain objects; this one is placed by hand.
  Game::EnemyBase* holder = bear();
  Callbacks probe;
  // This probe sits on the stack and belongs to no manager, so it borrows the parameters of a
  // probe that was properly born. They are set before init, and the lifecycle is then started in
  // Living by hand.
  probe.mParms = holder->mParms;
  probe.mMgr = nullptr;
  probe.init(nullptr);
  probe.mLifecycle->start(&probe, Life::kLiving, nullptr);
  const struct {
    const char* what;
    // Each interaction is a different type, so every row builds and sends its own behind one
    // common signature. The two farm rows send the same 2, and the log shows that Karero arrives
    // as -2 and Haero as 2.
    std::function<bool(Game::EnemyBase*)> send;
    bool takesPress;
    bool result;
    std::vector<std::string> log;
  } cases[] = {
      {"hip drop refused as a press", [](Game::EnemyBase* e) { Game::InteractHipdrop i(nullptr, 9.0f, nullptr); return e->stimulate(i); },
       false, false, {"press 9", "hipdrop 9"}},
      {"hip drop taken as a press", [](Game::EnemyBase* e) { Game::InteractHipdrop i(nullptr, 9.0f, nullptr); return e->stimulate(i); },
       true, true, {"press 9"}},
      {"press", [](Game::EnemyBase* e) { Game::InteractPress i(nullptr, 3.0f, nullptr); return e->stimulate(i); }, true,
       true, {"press 3"}},
      {"fly collision", [](Game::EnemyBase* e) { Game::InteractFlyCollision i(nullptr, 6.0f, nullptr); return e->stimulate(i); },
       false, false, {"fly 6"}},
      {"Karero 2", [](Game::EnemyBase* e) { Game::InteractFarmKarero i(nullptr, 2.0f); return e->stimulate(i); }, false,
       true, {"farm -2"}},
      {"Haero 2", [](Game::EnemyBase* e) { Game::InteractFarmHaero i(nullptr, 2.0f); return e->stimulate(i); }, false,
       true, {"farm 2"}},
      {"drop", [](Game::EnemyBase* e) { Game::InteractDrop i(nullptr); return e->stimulate(i); }, false, true, {"drop"}},
  };
  for (const auto& c : cases) {
    probe.log.clear();
    probe.takesPress = c.takesPress;
    EXPECT_EQ(c.send(&probe), c.result) << c.what;
    EXPECT_EQ(probe.log, c.log) << c.what;
  }
  // Leaves the lifecycle without a current state before the local probe is destroyed at the end of
  // the test.
  probe.mLifecycle->mCurrent = nullptr;
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(EnemyInteractTest, ABombWaitsForTheAppearanceAndAnEarthquakeBringsAWaitingEnemyOutUnhurt) {
  flatMap();
  // Birth type 5 puts the enemy in the state that waits for an earthquake, which the assertion
  // confirms before anything is sent.
  Game::EnemyBase* waiting = bear(5);
  ASSERT_EQ(waiting->getLifecycleStateID(), Life::kDropEarthquake);
  Game::InteractBomb bomb(nullptr, 50.0f, Vector3f(1.0f, 0.0f, 0.0f));
  EXPECT_FALSE(waiting->stimulate(bomb));
  EXPECT_EQ(waiting->mDamageThisFrame, 0.0f);
  Game::InteractEarthquake quake(nullptr, 20.0f);
  // The return value is false although the state moves on to Appear, so a caller cannot take false
  // to mean that nothing happened.
  EXPECT_FALSE(waiting->stimulate(quake)) << "the appearance is the whole act";
  EXPECT_EQ(waiting->getLifecycleStateID(), Life::kAppear);
  EXPECT_EQ(waiting->mDamageThisFrame, 0.0f);
  // No frame runs in between, so the enemy already takes damage in Appear. The same bomb object
  // delivers its full 50, which shows that the earlier refusal did not change it.
  EXPECT_TRUE(waiting->stimulate(bomb)) << "after the appearance";
  EXPECT_FLOAT_EQ(waiting->mDamageThisFrame, 50.0f);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(EnemyInteractTest, TheSprayPetrifiesAnAcceptingLivingEnemyOrKeepsTheRequest) {
  Game::EnemyBase* enemy = bear();
  enemy->mLife = 10.0f;
  const struct {
    const char* what;
    int kind;
    std::uint32_t flags;
    int state;
    bool requested;
  } cases[] = {
      {"kind 0 does nothing", 0, 0, Life::kLiving, false},
      {"kind 2 does nothing", 2, 0, Life::kLiving, false},
      {"cannot be petrified", 1, FlagA::kNoStone, Life::kLiving, false},
      {"cannot be petrified, though deferred", 1, FlagA::kNoStone | FlagA::kStoneDeferred, Life::kLiving, false},
      {"deferred: requested", 1, FlagA::kStoneDeferred, Life::kLiving, true},
      {"kind 1 petrifies", 1, 0, Life::kStone, false},
  };
  for (const auto& c : cases) {
    // Clears the three stone flags before setting the row's own, so a request left by one row
    // cannot leak into the next. The petrified state is not undone, which is why the row that
    // petrifies has to come last.
    enemy->mFlagsA = (enemy->mFlagsA & ~(FlagA::kNoStone | FlagA::kStoneDeferred | FlagA::kStoneRequested)) | c.flags;
    Game::InteractDope spray(nullptr, c.kind);
    // The spray returns false in every row, even when it petrifies, so the outcome can be read
    // only from the state and the flags.
    EXPECT_FALSE(enemy->stimulate(spray)) << c.what;
    EXPECT_EQ(enemy->getLifecycleStateID(), c.state) << c.what;
    EXPECT_EQ((enemy->mFlagsA & FlagA::kStoneRequested) != 0, c.requested) << c.what;
  }
  EXPECT_NE(enemy->mFlagsA & FlagA::kPetrified, 0u);
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
