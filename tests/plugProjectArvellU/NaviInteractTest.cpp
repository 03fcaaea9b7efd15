// What a captain does with the interactions that reach him: the
// equipment's protections and the versus rules, a gust of the sender he
// still reels from, attacks that only make him flinch, the story's first
// hours, the flick record's two draws, the other captain's whistle taking
// his squad along, and a disband.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "Game/CPlate.h"
#include "Game/Interaction.h"
#include "Game/NaviState.h"
#include "Game/PlayData.h"
#include "Game/TimeMgr.h"
#include "Game/TuffAI.h"
#include "TSM/Navi.h"
#include "plugProjectArvellU/TuffWorldFixture.h"
#include "plugProjectGorvathU/EnemyProbe.h"
#include "qstl/os/rng.h"

namespace {

using namespace Game;

// Fixture for captains without models. Tests place them with `walking`, send interactions through
// `stimulate` and read back the state, the life and the flick record. There are two senders
// because the gust test must tell a repeated sender from a new one.
class NaviInteractTest : public tuff_test::TuffWorldTest {
 protected:
  void SetUp() override {
    TuffWorldTest::SetUp();
    playData_ = new PlayData();
    playData = playData_;
    // With flag 39 clear, attacks and flicks are refused, as the end of the attack test shows, so
    // it has to be set before captains are hit.
    playData->setDemoFlag(39);
    gameSystem->setFlag(GameSystem::kPlayActive);
    gameSystem->mTimeMgr->mDayCount = 1;
    // The requests are reached through a global accessor and outlive the fixture, so they are
    // reset here and again in TearDown to keep one test's switches out of the next.
    NaviRequests::get() = NaviRequests();
    enemy_ = std::make_unique<Probe::Obj>();
    enemy_->mKind = 12;
    enemy_->setAlive(true);
    other_ = std::make_unique<Probe::Obj>();
    other_->setAlive(true);
  }
  void TearDown() override {
    enemy_.reset();
    other_.reset();
    delete playData_;
    NaviRequests::get() = NaviRequests();
    TuffWorldTest::TearDown();
  }
  bool withModels() override { return false; }
  // Puts a captain in Walk at 100 times his index along x, ready to be hit. With `pad` false he
  // has no controller, which makes him the captain another one can whistle over.
  Navi* walking(int index, bool pad = true) {
    Navi* navi = captain(index, Vector3f(100.0f * static_cast<float>(index), 0.0f, 0.0f));
    navi->init(nullptr);
    navi->mController = pad ? pad_ : nullptr;
    navi->setAlive(true);
    navi->transit(NSID_Walk, nullptr);
    // Must follow the transit: leaving Damaged sets 60 invincible ticks, so a captain still hurt
    // from an earlier row would otherwise refuse the next interaction.
    navi->mInvincibleTicks = 0;
    return navi;
  }
  // Clears both flag words of the first captain before setting the item, so equipment from an
  // earlier row cannot protect him in this one. A negative item leaves him with nothing.
  void equip(int item) {
    playData->mNaviItemFlags[0][0] = playData->mNaviItemFlags[0][1] = 0;
    if (item >= 0) playData->setNaviItem(0, item);
  }

  PlayData* playData_ = nullptr;
  std::unique_ptr<Probe::Obj> enemy_;
  std::unique_ptr<Probe::Obj> other_;
};

// Repeats the generator step so a test can predict the draws. It advances `state` in place and
// returns 15 bits, 0 to 32767: from 777 the first call gives 8932 and the second 4962.
float drawAt(std::uint32_t& state) {
  state = state * 1103515245u + 12345u;
  return static_cast<float>((state >> 16) & 0x7FFF);
}

// Each row sends one interaction to a fresh walker. Item 1 stops shock, 6 stops fire, and 7 stops
// wind and petals, while versus stops fire and water even without equipment. A refusal must return
// false and leave both Walk and the life untouched.
TEST_F(NaviInteractTest, TheEquipmentAndTheVersusRulesKeepHarmAway) {
  using Send = std::function<bool(Navi*, Creature*)>;
  const Send shock = [](Navi* n, Creature* s) { InteractDenki i(s, 5.0f, Vector3f(10, 0, 0)); return n->stimulate(i); };
  const Send fire = [](Navi* n, Creature* s) { InteractFire i(s, 5.0f); return n->stimulate(i); };
  const Send water = [](Navi* n, Creature* s) { InteractBubble i(s, 5.0f); return n->stimulate(i); };
  const Send wind = [](Navi* n, Creature* s) { InteractWind i(s, 5.0f, Vector3f(10, 0, 0)); return n->stimulate(i); };
  const Send petals = [](Navi* n, Creature* s) {
    InteractHanaChirashi i(s, 5.0f, Vector3f(10, 0, 0));
    return n->stimulate(i);
  };
  const struct {
    const char* name;
    Send send;
    int item;
    bool versus;
    int state;  // -1: refused, the captain still walks
  } rows[] = {
      {"shock", shock, -1, false, NSID_Flick},  {"shock", shock, 1, false, -1},
      {"fire", fire, -1, false, NSID_Damaged},   {"fire", fire, 6, false, -1},
      {"fire", fire, -1, true, -1},              {"water", water, -1, false, NSID_Damaged},
      {"water", water, -1, true, -1},            {"wind", wind, -1, false, NSID_Flick},
      {"wind", wind, 7, false, -1},              {"petals", petals, -1, false, NSID_Flick},
      {"petals", petals, 7, false, -1},         {"shock", shock, -1, true, NSID_Flick},
      {"wind", wind, -1, true, NSID_Flick},      {"petals", petals, -1, true, NSID_Flick},
  };
  for (const auto& row : rows) {
    gameSystem->mMode = row.versus ? kModeVersus : kModeStory;
    equip(row.item);
    Navi* navi = walking(0);
    navi->mLife = 100.0f;
    // The sound log is not cleared between rows, so the check below compares the count before and
    // after the send.
    const int fires = navi->mSoundObj->countOf(2064);
    EXPECT_EQ(row.send(navi, enemy_.get()), row.state != -1) << row.name << " " << row.item << " " << row.versus;
    EXPECT_EQ(navi->getStateID(), row.state == -1 ? NSID_Walk : row.state) << row.name << " " << row.item;
    // Damaged rows lose the 5 sent (100 to 95) and refused rows lose nothing. Rows ending in Flick
    // fall through, so their life is not checked here.
    if (row.state == NSID_Damaged) {
      EXPECT_FLOAT_EQ(navi->mLife, 95.0f) << row.name;
    } else if (row.state == -1) {
      EXPECT_FLOAT_EQ(navi->mLife, 100.0f) << row.name;
    }
    // Comparing with a std::string compares the text, not the pointers. One more 2064 is expected
    // for a fire that was taken, and none for any other row.
    EXPECT_EQ(navi->mSoundObj->countOf(2064) - fires, row.name == std::string("fire") && row.state != -1 ? 1 : 0);
  }
  // Equipment and mode are put back first, so the gas is refused without help from an item or the
  // versus rules.
  equip(-1);
  gameSystem->mMode = kModeStory;
  Navi* navi = walking(0);
  InteractGas gas(enemy_.get());
  EXPECT_FALSE(navi->stimulate(gas));
}

// The sender is remembered in both reeling states, so the rule is checked from Flick and from
// KokeDamage.
TEST_F(NaviInteractTest, AGustOfTheSenderHeReelsFromIsIgnoredAndAnotherSendersTaken) {
  for (int reeling : {NSID_Flick, NSID_KokeDamage}) {
    Navi* navi = walking(0);
    InteractWind first(enemy_.get(), 0.0f, Vector3f(30.0f, 0.0f, 0.0f));
    ASSERT_TRUE(navi->stimulate(first));
    if (reeling == NSID_KokeDamage) {
      // The first gust leads to Flick, so the second case is forced from there, naming the same
      // enemy as the sender to be remembered.
      NaviKokeDamageInitArg lie(enemy_.get(), 0.0f, 1.0f, 0);
      navi->transit(NSID_KokeDamage, &lie);
    }
    ASSERT_EQ(navi->getStateID(), reeling);
    InteractWind again(enemy_.get(), 0.0f, Vector3f(0.0f, 0.0f, 30.0f));
    EXPECT_FALSE(navi->stimulate(again)) << reeling;
    InteractWind fresh(other_.get(), 0.0f, Vector3f(0.0f, 0.0f, 30.0f));
    EXPECT_TRUE(navi->stimulate(fresh)) << reeling;
    ASSERT_EQ(navi->getStateID(), NSID_Flick);
    // A new sender replaces the record even when the captain is already in Flick: both the sender
    // and the velocity now come from the last gust.
    EXPECT_EQ(static_cast<NaviFlickState*>(navi->mCurrentState)->mFrom, other_.get());
    EXPECT_FLOAT_EQ(static_cast<NaviFlickState*>(navi->mCurrentState)->mVelocity.z, 30.0f);
  }
}

TEST_F(NaviInteractTest, AttacksHurtAfterTheSecondCaptainJoinedAndATuffsOnlyMakesHimFlinch) {
  Navi* navi = walking(0);
  Tuff* tuff = born(Tuff::kRed);
  navi->mLife = 100.0f;
  // A tuff's bite is accepted and leads to Damaged, but its damage is set to 0 in the interaction
  // itself, so the sender can read that nothing was lost.
  InteractAttack bite(tuff, 7.0f, nullptr);
  EXPECT_TRUE(navi->stimulate(bite));
  EXPECT_EQ(navi->getStateID(), NSID_Damaged);
  EXPECT_FLOAT_EQ(navi->mLife, 100.0f);
  EXPECT_FLOAT_EQ(bite.mDamage, 0.0f) << "written back";
  navi->transit(NSID_Walk, nullptr);
  EXPECT_EQ(navi->mInvincibleTicks, 60) << "Damaged leaves its invincibility";
  InteractAttack hit(enemy_.get(), 7.0f, nullptr);
  EXPECT_FALSE(navi->stimulate(hit)) << "still invincible";
  navi->mInvincibleTicks = 0;
  // The same object is sent again. The refusal left its damage at 7, so the life goes from 100 to
  // 93.
  EXPECT_TRUE(navi->stimulate(hit));
  EXPECT_FLOAT_EQ(navi->mLife, 93.0f);

  // Before demo flag 39 neither attacks nor flicks reach him.
  playData->mDemoFlags.resetFlag(39);
  Navi* early = walking(1);
  early->mLife = 100.0f;
  InteractAttack blow(enemy_.get(), 7.0f, nullptr);
  InteractFlick flick(enemy_.get(), 100.0f, 5.0f, 0.0f);
  EXPECT_FALSE(early->stimulate(blow));
  EXPECT_FALSE(early->stimulate(flick));
  EXPECT_EQ(early->getStateID(), NSID_Walk);
  EXPECT_FLOAT_EQ(early->mLife, 100.0f);
}

TEST_F(NaviInteractTest, TheFlickRecordTakesTwoDrawsInOrder) {
  Navi* navi = walking(0);
  navi->mFaceDir = 1.1f;
  const std::uint32_t seed = 777;
  // Seeded after the captain is set up, so draws made during the setup cannot shift the two that
  // are compared.
  qstl::rng::set_sim_state(seed);
  std::uint32_t state = seed;
  const float r1 = drawAt(state);
  const float r2 = drawAt(state);
  InteractFlick flick(enemy_.get(), 200.0f, 6.0f, -1000.0f);
  ASSERT_TRUE(navi->stimulate(flick));
  ASSERT_EQ(navi->getStateID(), NSID_Flick);
  auto* state12 = static_cast<NaviFlickState*>(navi->mCurrentState);
  // The first draw adds up to a tenth of the strength: 8932 / 32768 * 20 is about 5.45, so f is
  // about 205.45. It pushes against the facing, hence the minus signs below.
  const float f = 200.0f + r1 / 32768.0f * (200.0f * 0.1f);
  // Facing 1.1 through the game's sine table: (0.8904487, 0.4550836).
  EXPECT_FLOAT_EQ(state12->mVelocity.x, -0.89044875f * f);
  // The second draw gives the height, 100 to just under 150, here about 107.57. Swapping the draws
  // would change all three components.
  EXPECT_FLOAT_EQ(state12->mVelocity.y, r2 / 32768.0f * 50.0f + 100.0f);
  EXPECT_FLOAT_EQ(state12->mVelocity.z, -0.45508358f * f);
  EXPECT_FLOAT_EQ(state12->mDamage, 6.0f);
  EXPECT_FLOAT_EQ(navi->mVelocity.y, 0.0f) << "the flick never lifts";
}

TEST_F(NaviInteractTest, WhistlingTheAICaptainTakesHisSquadAlongAndTheFollowerIsDisbanded) {
  Navi* player = walking(0);
  Navi* ai = walking(1, false);
  std::vector<Tuff*> squad;
  for (int i = 0; i < 3; ++i) {
    Tuff* tuff = born(i);
    tuff->setPosition(Vector3f(100.0f, 0.0f, 10.0f * static_cast<float>(i + 1)), false);
    tuff->mNavi = ai;
    // The squad must really be in formation with the second captain, because the whistle is
    // expected to hand over the members of his plate.
    TuffAI::ActFormationInitArg arg(ai, 0, 0);
    tuff->mBrain->start(0, &arg);
    squad.push_back(tuff);
  }
  ASSERT_EQ(ai->mPlate->mUsedCount, 3);
  InteractFue whistle(player, false, true);
  EXPECT_TRUE(ai->stimulate(whistle));
  EXPECT_EQ(ai->getStateID(), NSID_Follow);
  for (Tuff* tuff : squad) {
    EXPECT_EQ(tuff->mNavi, player);
    EXPECT_EQ(tuff->getStateID(), TUFF_LookAt);
  }
  EXPECT_FALSE(ai->stimulate(whistle)) << "following: Follow cannot be called";
  InteractFue back(ai, false, true);
  EXPECT_FALSE(player->stimulate(back)) << "a captain with a pad is not called";
  InteractKaisan disband(player);
  // The disband frees only a captain who is following: the walking player refuses it, while the
  // other one goes back to Walk.
  EXPECT_FALSE(player->stimulate(disband));
  EXPECT_TRUE(ai->stimulate(disband));
  EXPECT_EQ(ai->getStateID(), NSID_Walk);
}

}  // namespace
