// What a tuff does with the interactions that reach it: the colour
// immunities of the harms, the refusals of its states, bombs and the play
// flag, the whistle's rules (enemy followers, versus teams, undiscovered
// colours, the first day's split, black tuffs into the cave), sprays,
// burying, the flick's two draws and kills.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "Game/BaseItem.h"
#include "Game/BirthMgr.h"
#include "Game/CutSceneRequest.h"
#include "Game/GameStat.h"
#include "Game/Interaction.h"
#include "Game/ItemTuffhead.h"
#include "Game/MoviePlayer.h"
#include "Game/PlayData.h"
#include "Game/TimeMgr.h"
#include "Game/TuffAI.h"
#include "Game/TuffMgr.h"
#include "TSM/Tuff.h"
#include "plugProjectArvellU/TuffWorldFixture.h"
#include "plugProjectGorvathU/EnemyProbe.h"
#include "qstl/os/rng.h"
#include "sysCommonU/PanicCapture.h"

namespace {

using namespace Game;

class TuffInteractTest : public tuff_test::TuffWorldTest {
 protected:
  void SetUp() override {
    TuffWorldTest::SetUp();
    playData_ = new PlayData();
    playData = playData_;
    gameSystem->setFlag(GameSystem::kPlayActive);
    // A later day, unless a test asks for the first.
    gameSystem->mTimeMgr->mDayCount = 1;
    enemy_ = std::make_unique<Probe::Obj>();
    enemy_->mKind = 98;
    enemy_->setAlive(true);
  }
  void TearDown() override {
    enemy_.reset();
    delete ItemCave::mgr;
    ItemCave::mgr = nullptr;
    delete playData_;
    TuffWorldTest::TearDown();
  }
  bool withModels() override { return false; }
  TuffBlowState& blowOf(Tuff* tuff) { return *static_cast<TuffBlowState*>(tuff->mCurrentState); }

  PlayData* playData_ = nullptr;
  std::unique_ptr<Probe::Obj> enemy_;
};

// The first generator state whose next draws are the given values.
float drawAt(std::uint32_t& state) {
  state = state * 1103515245u + 12345u;
  return static_cast<float>((state >> 16) & 0x7FFF) / 32768.0f;
}

TEST_F(TuffInteractTest, TheHarmsSpareTheirColoursAndTheStatesThatRefuseThem) {
  // Per colour 0..5: the state a walking tuff is in afterwards ('.' the
  // interaction was refused and it still walks).
  struct Row {
    const char* name;
    std::function<bool(Tuff*, Creature*)> send;
    const char* states;  // one letter per colour: P panic, E electrocuted, B blown
    const char* killer;  // '9' the enemy's type is recorded, '-' not
  } rows[] = {
      {"fire", [](Tuff* t, Creature* s) { InteractFire i(s, 0.0f); return t->stimulate(i); }, "P.PPP.", "9-999-"},
      {"water", [](Tuff* t, Creature* s) { InteractBubble i(s, 0.0f); return t->stimulate(i); }, ".PPPP.", "-9999-"},
      {"gas", [](Tuff* t, Creature* s) { InteractGas i(s); return t->stimulate(i); }, "PPPP..", "9999--"},
      {"shock", [](Tuff* t, Creature* s) { InteractDenki i(s, 0.0f, Vector3f(0, 0, 0)); return t->stimulate(i); },
       "EE.EE.", "999999"},
      {"fright", [](Tuff* t, Creature* s) { InteractAstonish i(s); return t->stimulate(i); }, "PPP.PP", "999-99"},
      {"wind", [](Tuff* t, Creature* s) { InteractWind i(s, 0.0f, Vector3f(1, 2, 3)); return t->stimulate(i); },
       "BBB.BB", "------"},
      {"petals",
       [](Tuff* t, Creature* s) { InteractHanaChirashi i(s, 0.0f, Vector3f(1, 2, 3)); return t->stimulate(i); },
       "BBB.BB", "------"},
  };
  for (const Row& row : rows) {
    for (int colour = 0; colour <= Tuff::kKovodizo; ++colour) {
      Tuff* tuff = born(colour);
      tuff->changeHappa(2);
      const bool taken = row.send(tuff, enemy_.get());
      const char want = row.states[colour];
      EXPECT_EQ(taken, want != '.') << row.name << " colour " << colour;
      const int expected = want == 'P' ? TUFF_Panic : want == 'E' ? TUFF_DenkiDying : want == 'B' ? TUFF_Blow : TUFF_Walk;
      EXPECT_EQ(tuff->getStateID(), expected) << row.name << " colour " << colour;
      EXPECT_EQ(tuff->mKillerEnemyType, row.killer[colour] == '9' ? 99 : -1) << row.name << " colour " << colour;
      if (want == 'B') {
        EXPECT_FLOAT_EQ(blowOf(tuff).mArg.mDropChance, std::string(row.name) == "petals" ? 1.0f : 0.0f);
        EXPECT_EQ(blowOf(tuff).mArg.mFlags, std::string(row.name) == "petals" ? 6 : 2) << row.name;
        EXPECT_EQ(blowOf(tuff).mArg.mAttacker, enemy_.get());
      }
      if (std::string(row.name) == "petals") {
        EXPECT_EQ(tuff->mHappa, 0) << "every flower goes; the black tuff keeps its place";
      }
      tuff->kill(nullptr);
    }
  }

  // States that ignore interactions, that are dead, or do not allow the
  // panic refuse every harm; the gas immunity refuses gas alone.
  const struct {
    int state;
    bool fire, shock, wind;
  } states[] = {
      {TUFF_DemoWait, false, false, false},
      {TUFF_Dead, false, false, false},
      {TUFF_KokeDamage, true, true, false},
  };
  for (const auto& s : states) {
    Tuff* tuff = born(Tuff::kBlue);
    tuff->mFsm->forceTransit(tuff, s.state, nullptr);
    InteractFire fire(enemy_.get(), 0.0f);
    InteractDenki shock(enemy_.get(), 0.0f, Vector3f(0, 0, 0));
    InteractWind wind(enemy_.get(), 0.0f, Vector3f(0, 0, 0));
    EXPECT_EQ(tuff->stimulate(fire), s.fire) << s.state;
    tuff->mFsm->forceTransit(tuff, s.state, nullptr);
    EXPECT_EQ(tuff->stimulate(shock), s.shock) << s.state;
    tuff->mFsm->forceTransit(tuff, s.state, nullptr);
    EXPECT_EQ(tuff->stimulate(wind), s.wind) << s.state;
    tuff->kill(nullptr);
  }
  Tuff* immune = born(Tuff::kBlue);
  immune->setPanicImmunity(90);
  InteractGas gas(enemy_.get());
  EXPECT_FALSE(immune->stimulate(gas));
  InteractFire fire(enemy_.get(), 0.0f);
  EXPECT_TRUE(immune->stimulate(fire)) << "the immunity is to gas alone";
}

TEST_F(TuffInteractTest, ABombNeedsTheRunningWorldAndKillsOnlyThePlayersTuffs) {
  Tuff* tuff = born(Tuff::kYellow);
  gameSystem->resetFlag(GameSystem::kPlayActive);
  InteractBomb bomb(enemy_.get(), 10.0f, Vector3f(5.0f, 200.0f, 0.0f));
  EXPECT_FALSE(tuff->stimulate(bomb));
  EXPECT_EQ(tuff->getStateID(), TUFF_Walk);
  gameSystem->setFlag(GameSystem::kPlayActive);
  EXPECT_TRUE(tuff->stimulate(bomb));
  ASSERT_EQ(tuff->getStateID(), TUFF_Blow);
  EXPECT_EQ(blowOf(tuff).mArg.mKill, 1);
  EXPECT_EQ(tuff->mKillerEnemyType, 99);
  // A tuff following an enemy is thrown but survives.
  Tuff* follower = born(Tuff::kRed);
  follower->mMoveFlags |= FakeTuff::kFollowsEnemy;
  EXPECT_TRUE(follower->stimulate(bomb));
  EXPECT_EQ(blowOf(follower).mArg.mKill, 0);
}

TEST_F(TuffInteractTest, TheFlickTakesItsTwoDrawsForStrengthAndLift) {
  Tuff* tuff = born(Tuff::kRed);
  tuff->mFaceDir = 0.7f;
  const std::uint32_t seed = 4242;
  qstl::rng::set_sim_state(seed);
  std::uint32_t state = seed;
  const float u1 = drawAt(state);
  const float u2 = drawAt(state);
  InteractFlick flick(enemy_.get(), 80.0f, 3.0f, -1000.0f);
  EXPECT_TRUE(tuff->stimulate(flick));
  ASSERT_EQ(tuff->getStateID(), TUFF_Blow);
  const TuffBlowInitArg& arg = blowOf(tuff).mArg;
  const float strength = 80.0f * (1.0f + u1 * 0.1f);
  // An angle below -10: the tuff's facing, 0.7, whose sine and cosine
  // the game's table gives as 0.6438316 and 0.7651672.
  EXPECT_FLOAT_EQ(arg.mVelocityX, -0.64383155f * strength);
  EXPECT_FLOAT_EQ(arg.mVelocityZ, -0.76516724f * strength);
  EXPECT_FLOAT_EQ(arg.mVerticalSpeed, 100.0f + u2 * 50.0f);
  EXPECT_FLOAT_EQ(arg.mDropChance, 0.1f);
  EXPECT_EQ(arg.mFlags, 1);
  EXPECT_EQ(arg.mKill, 0);
  EXPECT_EQ(tuff->mSoundObject->countOf(10324), 2) << "the flick's own sound and the blow's";
  // A flick does not reach a panicking tuff.
  Tuff* panicking = born(Tuff::kBlue);
  PanicStateArg fright(PanicStateArg::kStartled);
  panicking->mFsm->transit(panicking, TUFF_Panic, &fright);
  EXPECT_FALSE(panicking->stimulate(flick));
}

TEST_F(TuffInteractTest, AnEnemyFollowerAnswersTheWhistleOnlyInPanicAndCountsOnTheFieldAgain) {
  Navi* navi = captain(0, Vector3f(0.0f, 0.0f, 0.0f));
  Tuff* tuff = born(Tuff::kRed);
  InteractFueFuki call(enemy_.get());
  EXPECT_TRUE(tuff->stimulate(call));
  EXPECT_EQ(tuff->getCurrActionID(), 11);
  EXPECT_FALSE(tuff->stimulate(call)) << "already following";
  tuff->mMoveFlags |= FakeTuff::kFollowsEnemy;
  InteractFue whistle(navi, false, true);
  EXPECT_FALSE(tuff->stimulate(whistle)) << "walking behind its enemy";
  const int field = GameStat::aliveTuffs(Tuff::kRed);
  PanicStateArg panic(PanicStateArg::kFire);
  tuff->mFsm->transit(tuff, TUFF_Panic, &panic);
  EXPECT_TRUE(tuff->stimulate(whistle));
  EXPECT_EQ(tuff->getStateID(), TUFF_LookAt);
  EXPECT_EQ(tuff->mNavi, navi);
  EXPECT_EQ(tuff->mMoveFlags & FakeTuff::kFollowsEnemy, 0u);
  EXPECT_EQ(GameStat::aliveTuffs(Tuff::kRed), field + 1);
}

TEST_F(TuffInteractTest, InVersusTheOtherTeamsTuffsHearNothingOfTheWhistle) {
  gameSystem->mMode = kModeVersus;
  Navi* red = captain(0, Vector3f(0.0f, 0.0f, 0.0f));
  Navi* blue = captain(1, Vector3f(10.0f, 0.0f, 0.0f));
  const struct {
    int colour;
    Navi* navi;
    bool taken;
  } cases[] = {
      {Tuff::kBlue, red, false}, {Tuff::kRed, red, true}, {Tuff::kRed, blue, false}, {Tuff::kBlue, blue, true}};
  for (const auto& c : cases) {
    Tuff* tuff = born(c.colour);
    TuffKokeDamageArg lying(0, 5.0f);
    tuff->mFsm->transit(tuff, TUFF_KokeDamage, &lying);
    InteractFue whistle(c.navi, false, true);
    EXPECT_FALSE(tuff->stimulate(whistle)) << "lying: not callable";
    auto* koke = static_cast<TuffKokeDamageState*>(tuff->mCurrentState);
    EXPECT_EQ((koke->mFlags & TuffKokeDamageArg::kWhistled) != 0, c.taken) << "onWhistle for " << c.colour;
    Tuff* walker = born(c.colour);
    EXPECT_EQ(walker->stimulate(whistle), c.taken) << c.colour << " by " << c.navi->mNaviIndex;
    EXPECT_EQ(walker->mNavi, c.taken ? c.navi : nullptr);
  }
}

TEST_F(TuffInteractTest, GeneratedTuffsAnswerByColourAndTheFirstDaySplitsThemBetweenTheCaptains) {
  Navi* first = captain(0, Vector3f(0.0f, 0.0f, 0.0f));
  Navi* second = captain(1, Vector3f(10.0f, 0.0f, 0.0f));
  // A white tuff still where its generator put it does not answer.
  Tuff* white = born(Tuff::kWhite);
  white->setGenerated(true);
  InteractFue whistle(first, false, true);
  EXPECT_FALSE(white->stimulate(whistle));
  EXPECT_EQ(white->getStateID(), TUFF_Walk);
  // A generated blue one joins and leaves its generator's count.
  Tuff* blue = born(Tuff::kBlue);
  blue->setGenerated(true);
  GameStat::wildTuffs.incColor(Tuff::kBlue);
  EXPECT_TRUE(blue->stimulate(whistle));
  EXPECT_FALSE(blue->isGenerated());
  EXPECT_EQ(GameStat::wildTuffs(Tuff::kBlue), 0);
  EXPECT_TRUE(playData->hasContainer(Tuff::kBlue)) << "the blue nest wakes at the first meeting";
  // A generated black one jumps into the nearest cave entrance instead.
  ItemCave::mgr = new ItemCave::Mgr();
  for (const Vector3f& at : {Vector3f(300.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 100.0f)}) {
    ItemCave::mgr->birth()->setPosition(at, false);
  }
  Tuff* black = born(Tuff::kBlack);
  black->setGenerated(true);
  EXPECT_FALSE(black->stimulate(whistle));
  ASSERT_EQ(black->getStateID(), TUFF_Holein);
  auto* hole = static_cast<TuffHoleinState*>(black->mCurrentState);
  EXPECT_FLOAT_EQ(hole->mMidpoint.z, 50.0f) << "halfway to the entrance 100 away";
  EXPECT_FLOAT_EQ(hole->mMidpoint.x, 0.0f);

  // The first day: the first captain calls the tuffs that came from a
  // generator, the second the others.
  gameSystem->mTimeMgr->mDayCount = 0;
  const struct {
    Navi* navi;
    bool fromGenerator, taken;
  } split[] = {{first, true, true}, {first, false, false}, {second, true, false}, {second, false, true}};
  for (const auto& c : split) {
    Tuff* tuff = born(Tuff::kRed);
    if (c.fromGenerator) tuff->mMoveFlags |= FakeTuff::kWasGenerated;
    InteractFue call(c.navi, false, true);
    EXPECT_EQ(tuff->stimulate(call), c.taken) << c.navi->mNaviIndex << " " << c.fromGenerator;
  }
  playData->setDemoFlag(39);
  Tuff* later = born(Tuff::kRed);
  InteractFue call(first, false, true);
  EXPECT_TRUE(later->stimulate(call)) << "once the second captain has joined";
}

// The first whistle of a generated tuff whose nest sleeps meets its colour
// with that tuff as the scene's actor: the blue and yellow meetings start
// at once and count the colour as met; the red one is made ready but waits
// (for its timer), every red standing by as an extra.
TEST_F(TuffInteractTest, TheFirstWhistleOfAColourMeetsItWithTheTuffAsTheScenesActor) {
  Navi* navi = captain(0, Vector3f(0.0f, 0.0f, 0.0f));
  moviePlayer = new MoviePlayer();
  const struct {
    int colour;
    const char* scene;
  } cases[] = {{Tuff::kBlue, "g21_meet_bluetufflet"}, {Tuff::kRed, nullptr}, {Tuff::kYellow, "g1F_meet_yellowtufflet"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.colour);
    Tuff* bystander = born(Tuff::kRed);
    Tuff* tuff = born(c.colour);
    tuff->setGenerated(true);
    GameStat::wildTuffs.incColor(c.colour);
    moviePlayer->mTargetCreature = nullptr;
    cutSceneRequests().clear();
    InteractFue whistle(navi, false, true);
    EXPECT_TRUE(tuff->stimulate(whistle));
    EXPECT_EQ(moviePlayer->mTargetCreature, tuff);
    EXPECT_EQ(cutSceneRequests(), c.scene != nullptr ? std::vector<std::string>{c.scene} : std::vector<std::string>{});
    EXPECT_EQ(playData->isTuffColorMet(c.colour), c.scene != nullptr);
    EXPECT_TRUE(playData->hasContainer(c.colour));
    EXPECT_TRUE(playData->hasBootContainer(c.colour));
    EXPECT_EQ(bystander->isMovieExtra(), c.colour == Tuff::kRed) << "the reds wait as the red meeting's extras";
    bystander->movie_end(false);
  }
  delete moviePlayer;
}

TEST_F(TuffInteractTest, SpraysDopeRefreshOrBuryAndBuryingWithoutSproutsWalks) {
  Navi* navi = captain(0, Vector3f(0.0f, 0.0f, 0.0f));
  Tuff* tuff = born(Tuff::kRed);
  InteractDope dope(navi, 0);
  EXPECT_TRUE(tuff->stimulate(dope));
  EXPECT_EQ(tuff->getStateID(), TUFF_Dope);
  tuff->startDope(0);
  tuff->mDopeTimer = 1.0f;
  tuff->mFsm->forceTransit(tuff, TUFF_Walk, nullptr);
  EXPECT_FALSE(tuff->stimulate(dope)) << "doped already: the timer is refreshed";
  EXPECT_FLOAT_EQ(tuff->mDopeTimer, Tuff::getTuffParms()->mTuffParms.mP007());
  EXPECT_EQ(tuff->getStateID(), TUFF_Walk);

  gameSystem->mMode = kModeVersus;
  Tuff* own = born(Tuff::kBlue);
  Tuff* other = born(Tuff::kRed);
  InteractDope bury(navi, 1);
  EXPECT_TRUE(own->stimulate(bury)) << "team 0 owns blue in versus";
  ASSERT_EQ(own->getStateID(), TUFF_FallMeck);
  EXPECT_EQ(static_cast<TuffFallMeckState*>(own->mCurrentState)->mBury, 1);
  EXPECT_FALSE(other->stimulate(bury));
  EXPECT_EQ(other->getStateID(), TUFF_Walk);

  gameSystem->mMode = kModeStory;
  Tuff* buried = born(Tuff::kYellow);
  buried->mFsm->forceTransit(buried, TUFF_KokeDamage, nullptr);
  InteractBury ground(navi, 0.0f);
  EXPECT_FALSE(buried->stimulate(ground)) << "no sprout manager";
  EXPECT_EQ(buried->getStateID(), TUFF_Walk);

  // On a floor that allows it the tuff becomes a sprout; the birth mode
  // the bury borrowed is given back as it was (a fall's mode here).
  ItemTuffhead::mgr = new ItemTuffhead::Mgr();
  Sys::Triangle floor;
  buried->mBounceTriangle = &floor;
  TuffMgr::sBirthMode = 2;
  EXPECT_TRUE(buried->stimulate(ground));
  EXPECT_EQ(TuffMgr::sBirthMode, 2);
  EXPECT_FALSE(buried->Creature::isAlive());
  EXPECT_EQ(ItemTuffhead::mgr->getChildCount(), 1);
  TuffMgr::sBirthMode = 0;
  delete ItemTuffhead::mgr;
  ItemTuffhead::mgr = nullptr;
}

// A floor at one height everywhere, answering the ground query as the room
// map does: a floor above the caller's highest bound becomes the highest
// and is reported, and where there is none nothing is.
struct LevelFloorMap : public Game::MapMgr {
  void getBoundBox2d(float rect[4]) override {
    rect[0] = rect[1] = -2000.0f;
    rect[2] = rect[3] = 2000.0f;
  }
  void getBoundBox(BoundBox&) override {}
  bool findRayIntersection(RayProbe&) override { return false; }
  void traceMove(MoveInfo&, float) override {}
  float getHeight(const Vector3f&) override { return mLevel; }
  void getGroundInfo(TriangleProbe& probe) override {
    if (!mHasFloor || mLevel <= probe.mMaxHeight) return;
    probe.mMaxHeight = mLevel;
    probe.mTriangle = &mFloor;
    probe.mFound = 1;
  }
  void gatherTriangles(TriangleGather&) override {}
  bool mHasFloor = true;
  float mLevel = 0.0f;
  Sys::Triangle mFloor;
};

// A tuff buried where it has no floor of its own (thrown, in the air) takes
// the map's floor below it, whatever that floor's height.
TEST_F(TuffInteractTest, ABuriedTuffWithoutAFloorOfItsOwnTakesTheMapsFloorAtAnyHeight) {
  Navi* navi = captain(0, Vector3f(0.0f, 0.0f, 0.0f));
  LevelFloorMap map;
  Game::mapMgr = &map;
  ItemTuffhead::mgr = new ItemTuffhead::Mgr();
  const struct {
    bool floor;
    float level;
    bool buried;
  } cases[] = {{true, -35.0f, true}, {true, 0.0f, true}, {true, 40.0f, true}, {false, 0.0f, false}};
  int sprouts = 0;
  for (const auto& c : cases) {
    map.mHasFloor = c.floor;
    map.mLevel = c.level;
    Tuff* tuff = born(Tuff::kBlue);
    tuff->mBounceTriangle = nullptr;
    tuff->mFsm->forceTransit(tuff, TUFF_KokeDamage, nullptr);
    InteractBury bury(navi, 0.0f);
    EXPECT_EQ(tuff->stimulate(bury), c.buried) << "floor " << c.floor << " at " << c.level;
    EXPECT_EQ(tuff->Creature::isAlive(), !c.buried) << "floor " << c.floor << " at " << c.level;
    if (c.buried) ++sprouts;
    EXPECT_EQ(ItemTuffhead::mgr->getChildCount(), sprouts) << "floor " << c.floor << " at " << c.level;
  }
  TuffMgr::sBirthMode = 0;
  delete ItemTuffhead::mgr;
  ItemTuffhead::mgr = nullptr;
  Game::mapMgr = nullptr;
}

TEST_F(TuffInteractTest, AKillCountsItsCauseOnlyForThePlayersTuffsUnlessQuiet) {
  // The quiet bit is read from any kill argument, the tuffs' own or the
  // creatures' plain one.
  const struct {
    bool follower;
    int flags;
    bool plain;
    int counted;
  } cases[] = {{false, -1, false, 1}, {true, -1, false, 0}, {false, 1, false, 0},
               {false, 2, false, 1},  {false, 1, true, 0},  {false, 2, true, 1}};
  for (const auto& c : cases) {
    DeathMgr::clear();
    Tuff* tuff = born(Tuff::kBlue);
    if (c.follower) tuff->mMoveFlags |= FakeTuff::kFollowsEnemy;
    TuffKillArg arg(c.flags < 0 ? 0 : c.flags);
    CreatureKillArg plain(c.flags < 0 ? 0 : c.flags);
    CreatureKillArg* given = c.flags < 0 ? nullptr : (c.plain ? &plain : &arg);
    InteractKill kill(enemy_.get(), given);
    EXPECT_TRUE(tuff->stimulate(kill));
    EXPECT_FALSE(tuff->Creature::isAlive());
    EXPECT_EQ(DeathMgr::getDay(0), c.counted) << c.follower << " " << c.flags << " " << c.plain;
  }
}

}  // namespace
