// The enemies' and bosses' sound objects as an in-game scene runs them:
// the petrified enemy's stone sounds, the nearness boxes of the kinds,
// the battle and presence links of the music directors, the bosses'
// activation and approach, and the one big boss.
#include <gtest/gtest.h>

#include "Game/EnemyBase.h"
#include "Game/Navi.h"
#include "TSM/BossBgmFader.h"
#include "TSM/BossSeq.h"
#include "TSM/DirectorMgr.h"
#include "TSM/EnemyBase.h"
#include "TSM/EnemyBoss.h"
#include "TSM/ObjBase.h"
#include "TSSystem/TSGame.h"
#include "plugProjectFaldrinU/SoundFixture.h"
#include "sysCommonU/PanicCapture.h"
#include "sysVTU/Controller.h"

namespace {

// An alive enemy of no family, at a position of the test's choice.
struct TestEnemy : public Game::EnemyBase {
  TestEnemy() { setAlive(true); }
  void doUpdate() override {}
  int getEnemyTypeID() override { return 1; }
};

// A mid boss that counts its activations.
struct CountingMidBoss : public TSM::EnemyMidBoss {
  using TSM::EnemyMidBoss::EnemyMidBoss;
  void onFirstActive() override {
    ++mFirst;
    EnemyMidBoss::onFirstActive();
  }
  void onActive() override { ++mActives; }
  int mFirst = 0;
  int mActives = 0;
};

// A ground scene of kind 2 (area music with its directors, the mid-boss
// theme) whose objects run, one captain at the origin.
class EnemySoundObject : public sound_test::SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    objects_ = new TSM::ObjMgr();
    navis_ = new Game::NaviMgr();
    captain_ = navis_->birth(0);
    pad_ = new Controller(-1);
    captain_->mController = pad_;
    captain_->mPosition = Vector3f(0.0f, 0.0f, 0.0f);
    TSGame::SceneInfo info;
    info.mKind = 2;
    const float box[6] = {-1000.0f, 0.0f, -1000.0f, 2000.0f, 0.0f, 1000.0f};
    for (int i = 0; i < 6; ++i) info.mMapBox[i] = box[i];
    scene_ = static_cast<TSM::Scene_Game*>(scenes()->newScene(info));
    ASSERT_NE(scene_, nullptr);
    scene_->startObjects();
  }
  void TearDown() override {
    for (TSM::EnemyBase* s : sounds_) delete s;
    for (TestEnemy* e : enemies_) delete e;
    scenes()->deleteCurrentScene();
    delete navis_;
    delete pad_;
    delete objects_;
    SoundTest::TearDown();
  }
  TestEnemy* enemyAt(const Vector3f& at) {
    auto* e = new TestEnemy();
    e->mPosition = at;
    enemies_.push_back(e);
    return e;
  }
  template <typename T>
  T* own(T* sound) {
    sounds_.push_back(sound);
    return sound;
  }
  static TSM::ListDirectorActor* listOf(TSSystem::DirectorBase* d) {
    auto* scaled = dynamic_cast<TSM::TrackOnDirector_Scaled*>(d);
    return scaled != nullptr ? scaled->mList : nullptr;
  }
  static bool listed(TSSystem::DirectorBase* d, const TSM::EnemyDirectorLink& link) {
    TSM::ListDirectorActor* list = listOf(d);
    return list != nullptr && link.mLink.getList() == &list->mObjects;
  }

  TSM::ObjMgr* objects_ = nullptr;
  Game::NaviMgr* navis_ = nullptr;
  Game::Navi* captain_ = nullptr;
  Controller* pad_ = nullptr;
  TSM::Scene_Game* scene_ = nullptr;
  std::vector<TestEnemy*> enemies_;
  std::vector<TSM::EnemyBase*> sounds_;
};

TEST_F(EnemySoundObject, APetrifiedEnemyLetsOnlyItsStoneSoundsThrough) {
  struct Case {
    std::uint32_t id;
    bool passes;
  };
  const Case cases[] = {{22705, true},  {22706, true},  {22707, true},  {20656, true},  {0x2000, true},
                        {0x2FFF, true}, {22704, false}, {22708, false}, {20655, false}, {0x1FFF, false},
                        {0x3000, false}, {22539, false}};
  for (const Case& c : cases) EXPECT_EQ(TSM::EnemyBase::isStoneSound(c.id), c.passes) << c.id;
}

TEST_F(EnemySoundObject, TheKindsNearnessBoxesDecideWhetherACaptainIsNear) {
  struct Case {
    const char* what;
    bool big;
    Vector3f offset;
    bool nearNow;
  };
  const Case cases[] = {
      {"plain, 250 on every axis", false, {250.0f, 250.0f, 250.0f}, true},
      {"plain, 300 on one axis", false, {300.0f, 0.0f, 0.0f}, false},
      {"big, 500 on every axis: no axis within 467.99997", true, {500.0f, 500.0f, 500.0f}, false},
      {"big, 500 on two axes, 467 on the third", true, {500.0f, 500.0f, 467.0f}, true},
      {"big, 600 on one axis", true, {600.0f, 0.0f, 0.0f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestEnemy* enemy = enemyAt(c.offset);
    TSM::EnemyBase* sound = c.big ? own<TSM::EnemyBase>(new TSM::EnemyBig(enemy))
                                  : own(new TSM::EnemyBase(enemy, TSM::EnemyBase::kPlain, 3));
    EXPECT_EQ(sound->isCaptainNear(), c.nearNow);
    // The presence director's list follows on the next update.
    sound->update();
    EXPECT_EQ(listed(TSM::getPresenceDirector(), sound->mKehaiLink), c.nearNow);
  }
  // Every other kind's box, one unit inside it and at its edge on one axis.
  const std::pair<std::uint8_t, float> boxes[] = {{3, 200.0f}, {4, 1000.0f}, {5, 1000.0f}, {6, 1200.0f}, {7, 1600.0f}};
  for (const auto& [kind, outer] : boxes) {
    for (const bool inside : {true, false}) {
      TestEnemy* enemy = enemyAt(Vector3f(0.0f, 0.0f, inside ? outer - 1.0f : outer));
      EXPECT_EQ(own(new TSM::EnemyBase(enemy, kind, 3))->isCaptainNear(), inside) << int(kind) << " at " << outer;
    }
  }
  // A dead enemy has no captain near.
  TestEnemy* dead = enemyAt(Vector3f(10.0f, 0.0f, 0.0f));
  dead->setAlive(false);
  EXPECT_FALSE(own(new TSM::EnemyBase(dead, TSM::EnemyBase::kPlain, 3))->isCaptainNear());
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(EnemySoundObject, AFightingEnemyJoinsTheBattleDirectorAndADeadOneLeavesOnItsNextUpdate) {
  TestEnemy* enemy = enemyAt(Vector3f(5000.0f, 0.0f, 0.0f));
  TSM::EnemyBase* sound = own(new TSM::EnemyBase(enemy, TSM::EnemyBase::kPlain, 3));
  enemy->mBattleSoundState = 2;
  sound->update();
  EXPECT_TRUE(listed(TSM::getBattleDirector(), sound->mBattleLink));
  EXPECT_EQ(sound->mBattleLink.mSoundKind, 2) << "the distance table of its kind";
  enemy->setAlive(false);
  EXPECT_TRUE(sound->mBattleLink.isLinked()) << "until its next update";
  sound->update();
  EXPECT_FALSE(sound->mBattleLink.isLinked());
  // The enemy's own switch, and a paused battle sound.
  enemy->setAlive(true);
  sound->battleOn();
  EXPECT_TRUE(sound->mBattleLink.isLinked());
  enemy->mBattleSoundState = 1;
  sound->update();
  EXPECT_FALSE(sound->mBattleLink.isLinked());
}

TEST_F(EnemySoundObject, TheEnemysBattleSoundStatesCutTheLinkOnlyWhileASoundSceneIsCurrent) {
  TestEnemy* enemy = enemyAt(Vector3f(5000.0f, 0.0f, 0.0f));
  TSM::EnemyBase* sound = own(new TSM::EnemyBase(enemy, TSM::EnemyBase::kPlain, 3));
  enemy->mSoundObj = sound;
  using Setter = void (Game::EnemyBase::*)();
  const struct {
    const char* what;
    Setter cut;
    int state;
  } cuts[] = {{"off", &Game::EnemyBase::setBattleSoundOff, 0}, {"paused", &Game::EnemyBase::setBattleSoundPaused, 1}};
  for (const auto& c : cuts) {
    SCOPED_TRACE(c.what);
    enemy->setBattleSoundLinked();
    EXPECT_EQ(enemy->mBattleSoundState, 2);
    EXPECT_TRUE(listed(TSM::getBattleDirector(), sound->mBattleLink));
    // Between scenes (none current) the director's list is left alone.
    TSSystem::Scene* current = scenes()->mGlobal->mChild;
    scenes()->mGlobal->mChild = nullptr;
    (enemy->*c.cut)();
    EXPECT_EQ(enemy->mBattleSoundState, c.state);
    EXPECT_TRUE(sound->mBattleLink.isLinked());
    scenes()->mGlobal->mChild = current;
    (enemy->*c.cut)();
    EXPECT_FALSE(sound->mBattleLink.isLinked());
  }
  enemy->mSoundObj = nullptr;
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(EnemySoundObject, TheThrottledPlayerTakesOneSoundPerDrawnWaitAndStopsTheGameWithoutItsManager) {
  TSGame::SeMgr* effects = TSGame::SeMgr::sInstance;
  ASSERT_NE(effects, nullptr) << "the sound system makes it";
  TSGame::RepeatGuard& guard = effects->mGuards[0];
  TSM::EnemyBase* sound = own(new TSM::EnemyBase(enemyAt(Vector3f(0, 0, 0)), TSM::EnemyBase::kPlain, 3));
  // Over a few waits: each start is followed by refusals until the wait
  // (0 to 3 frames) has passed, and the next ask starts again.
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(guard.isFree());
    sound->startThrottled(22705);
    EXPECT_EQ(guard.mLastId, 22705);
    ASSERT_LE(guard.mWait, 3);
    const int wait = guard.mWait;
    int frames = 0;
    while (!guard.isFree() && frames < 10) {
      sound->startThrottled(22706);
      EXPECT_EQ(guard.mLastId, 22705) << "refused while the guard waits";
      effects->frameWork();
      ++frames;
    }
    EXPECT_EQ(frames, wait + 2) << "free once more frames than the wait have passed";
  }
  EXPECT_EQ(sound->countOf(22705) + sound->countOf(22706), sound->mAsked) << "every ask is journaled";

  TSGame::SeMgr::sInstance = nullptr;
  EXPECT_EQ(sound->startThrottled(22705), nullptr);
  TSGame::SeMgr::sInstance = effects;
  EXPECT_EQ(panics_.only(), "T2Assert");
}

// Becoming audible again, the object takes the sound data of the
// enemy's current animation (here none: no motion plays).
TEST_F(EnemySoundObject, TheReloadTakesTheSoundDataOfTheEnemysCurrentAnimation) {
  TestEnemy* enemy = enemyAt(Vector3f(10.0f, 0.0f, 10.0f));
  TSM::EnemyBase* sound = own(new TSM::EnemyBase(enemy, TSM::EnemyBase::kPlain, 3));
  TSM::EnemyBase* before = enemy->mSoundObj;
  enemy->mSoundObj = sound;
  static const std::uint8_t kEarlier = 0;
  sound->mAnimData = &kEarlier;
  sound->reloadAnimSound();
  EXPECT_EQ(sound->mAnimData, nullptr);
  enemy->mSoundObj = before;
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(EnemySoundObject, ANotAggressiveEnemyIsNeverInADirectorsList) {
  TestEnemy* enemy = enemyAt(Vector3f(10.0f, 0.0f, 10.0f));
  TSM::EnemyBase* sound = own(new TSM::EnemyNotAggressive(enemy));
  EXPECT_EQ(sound->getKind(), 9);
  enemy->mBattleSoundState = 2;
  sound->battleOn();
  sound->update();
  sound->reloadAnimSound();
  EXPECT_FALSE(sound->mBattleLink.isLinked());
  EXPECT_FALSE(sound->mKehaiLink.isLinked());
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(EnemySoundObject, TheFactoryGivesEachCategoryItsKindAndSlots) {
  struct Case {
    int category;
    int type;
    int kind;
    int slots;
  };
  const Case cases[] = {{0, 1, 3, 2}, {1, 1, 2, 3}, {2, 1, 8, 4}, {4, 1, 9, 2},
                        {7, 1, 6, 4}, {8, 1, 7, 4}, {1, 33, 8, 4}, {0, 35, 8, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "category " << c.category << " type " << c.type);
    TSM::EnemyBase* sound = own(TSM::createEnemySound(enemyAt(Vector3f(0, 0, 0)), c.category, c.type));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->getKind(), c.kind);
    EXPECT_EQ(sound->getHolder()->mSlotCount, c.slots);
  }
  EXPECT_EQ(TSM::createEnemySound(enemyAt(Vector3f(0, 0, 0)), 5, 1), nullptr);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(EnemySoundObject, SetActiveTwiceStartsTheBossMusicOnceAndActivatesTwice) {
  auto* boss = own(new CountingMidBoss(enemyAt(Vector3f(0, 0, 0))));
  boss->setActive(true);
  boss->setActive(true);
  EXPECT_EQ(boss->mFirst, 1);
  EXPECT_EQ(boss->mActives, 2);
  EXPECT_EQ(boss->mRequestedSection, 9) << "the boss theme from section 9";
  boss->setActive(false);
  EXPECT_FALSE(boss->isActive());
  // While the scene's objects do not run nothing is called.
  scene_->mObjectsRunning = 0;
  boss->setActive(true);
  EXPECT_EQ(boss->mActives, 2);
  EXPECT_TRUE(boss->isActive());
}

TEST_F(EnemySoundObject, AMidBossWaitingForApproachActivatesWithin500OnlyWhileTheObjectsRun) {
  auto* boss = own(new CountingMidBoss(enemyAt(Vector3f(600.0f, 0.0f, 0.0f))));
  EXPECT_EQ(boss->mFaderIndex, 0u) << "listed first in the fader";
  EXPECT_EQ(TSM::BossBgmFader::Mgr::sInstance->firstBoss(), boss);
  boss->mActivateOnApproach = 1;
  boss->update();
  EXPECT_FLOAT_EQ(boss->mNearestDistance, 600.0f);
  EXPECT_EQ(boss->mNearestCaptain, 0);
  EXPECT_FALSE(boss->isActive());
  captain_->mPosition = Vector3f(101.0f, 0.0f, 0.0f);
  scene_->mObjectsRunning = 0;
  boss->update();
  EXPECT_FALSE(boss->isActive()) << "the scene's objects are not running";
  scene_->mObjectsRunning = 1;
  boss->update();
  EXPECT_TRUE(boss->isActive());
  EXPECT_EQ(boss->mFirst, 1);
  EXPECT_EQ(boss->mActives, 1);
  EXPECT_EQ(boss->mActivateOnApproach, 0);
  // The boss is near while its nearest captain is within the outer box.
  EXPECT_TRUE(boss->isCaptainNear());
}

TEST_F(EnemySoundObject, ABigBossAliveWithAMidBossMakesTheBigBossThemeChosen) {
  auto* mid = own(new TSM::EnemyMidBoss(enemyAt(Vector3f(0, 0, 0))));
  EXPECT_FALSE(scenes()->isBigBoss());
  auto* big = new TSM::EnemyBigBoss(enemyAt(Vector3f(0, 0, 0)));
  EXPECT_TRUE(scenes()->isBigBoss());
  EXPECT_EQ(TSM::BossBgmFader::Mgr::sInstance->midBossCount(), 1u) << "only mid bosses list themselves";
  delete big;
  EXPECT_FALSE(scenes()->isBigBoss());
  EXPECT_EQ(mid->getKind(), 6);
}

// A boss family reaches its sound object as a boss: the mid and big boss
// kinds pass, an enemy's plain or hekoi kind stops the game where the
// sound layer checks the kind; an enemy without sound has no boss.
TEST_F(EnemySoundObject, OnlyTheBossKindsAreReachedAsABoss) {
  common_test::PanicCapture panics;
  struct Row {
    TSM::EnemyBase* sound;
    bool boss;
  };
  const Row rows[] = {
      {own(new TSM::EnemyMidBoss(enemyAt(Vector3f(0, 0, 0)))), true},
      {own(new TSM::EnemyBigBoss(enemyAt(Vector3f(0, 0, 0)))), true},
      {own(new TSM::EnemyBase(enemyAt(Vector3f(0, 0, 0)))), false},
      {own(new TSM::EnemyBase(enemyAt(Vector3f(0, 0, 0)), TSM::Creature::kEnemyHekoi)), false},
  };
  for (const Row& row : rows) {
    panics.clear();
    TSM::EnemyBoss* boss = TSM::EnemyBoss::of(row.sound);
    EXPECT_EQ(boss != nullptr, row.boss) << int(row.sound->getKind());
    EXPECT_EQ(panics.onlyWhere(), row.boss ? "" : "TSSystem/TSMainSide_ObjSound:1108 T2Assert") << int(row.sound->getKind());
  }
  panics.clear();
  EXPECT_EQ(TSM::EnemyBoss::of(nullptr), nullptr);
  EXPECT_EQ(panics.onlyWhere(), "");
}

// A boss event is the phase asked of the boss music; the stuck flag
// follows each tick's word.
TEST_F(EnemySoundObject, ABossEventAsksItsPhaseAndTheStuckFlagFollowsEachWord) {
  auto* boss = own(new TSM::EnemyMidBoss(enemyAt(Vector3f(0, 0, 0))));
  TSM::EnemyBoss::of(boss)->postEvent(4);
  EXPECT_EQ(boss->mRequestedSection, 4);
  boss->setStuckFlag(true);
  EXPECT_EQ(boss->mStuck, 1);
  boss->setStuckFlag(false);
  EXPECT_EQ(boss->mStuck, 0);
}

// A boss's music cue is the section asked of the current scene's boss
// theme, by the boss that sends it: the mid-boss theme turns an attack cue
// into its next intense section, the big-boss theme (chosen while a big
// boss lives) keeps it; without a scene the cue goes nowhere.
TEST_F(EnemySoundObject, AMusicCueIsAskedOfTheCurrentBossThemeByTheBossSendingIt) {
  auto taken = [](TSM::MiddleBossSeq* theme) {
    theme->mJumps.onBeat(1);
    return static_cast<int>(theme->takeJump());
  };
  auto* mid = own(new TSM::EnemyMidBoss(enemyAt(Vector3f(0, 0, 0))));
  TSM::MiddleBossSeq* theme = TSM::getBossSeq(scene_);
  ASSERT_NE(theme, nullptr);
  ASSERT_EQ(dynamic_cast<TSM::BigBossSeq*>(theme), nullptr);
  mid->sendMusicCue(3);
  EXPECT_EQ(theme->getBoss(), mid);
  EXPECT_EQ(taken(theme), 5);

  auto* big = own(new TSM::EnemyBigBoss(enemyAt(Vector3f(0, 0, 0))));
  scenes()->deleteCurrentScene();
  TSGame::SceneInfo info;
  info.mKind = 2;
  const float box[6] = {-1000.0f, 0.0f, -1000.0f, 2000.0f, 0.0f, 1000.0f};
  for (int i = 0; i < 6; ++i) info.mMapBox[i] = box[i];
  scene_ = static_cast<TSM::Scene_Game*>(scenes()->newScene(info));
  ASSERT_NE(scene_, nullptr);
  theme = TSM::getBossSeq(scene_);
  ASSERT_NE(dynamic_cast<TSM::BigBossSeq*>(theme), nullptr);
  big->sendMusicCue(3);
  EXPECT_EQ(theme->getBoss(), big);
  EXPECT_EQ(taken(theme), 3);

  scenes()->deleteCurrentScene();
  big->sendMusicCue(4);
  EXPECT_EQ(big->mRequestedSection, 4);
}

}  // namespace
