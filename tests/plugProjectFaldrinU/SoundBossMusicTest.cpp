// The boss-fight music: the mid and big boss themes' request filters (the
// intense cycle, the climax's wait, the locks), and the fader's blend of
// the main music against the boss theme by the nearest captain's
// distance, with the tension track and the battle part.
#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <string>
#include <vector>

#include "Game/EnemyBase.h"

#include "Quarto/QAI/QAISequence.h"
#include "Quarto/QAS/QASTrack.h"
#include "TSM/BossBgmFader.h"
#include "TSM/EnemyBoss.h"
#include "TSM/BossSeq.h"
#include "TSM/DirectorMgr.h"
#include "TSM/ObjBase.h"
#include "plugProjectFaldrinU/SoundFixture.h"

namespace {

using TSM::MiddleBossSeq;

// An alive enemy of no family for the bosses' sound objects.
struct TestEnemy : public Game::EnemyBase {
  TestEnemy() { setAlive(true); }
  void doUpdate() override {}
  int getEnemyTypeID() override { return 1; }
};

// The fixture drives a theme by hand, with no scene playing: ask() offers a request, runOutLock()
// spends the lock and frames() moves the frame counter. The test owns music_, and TearDown deletes
// whichever theme it still holds.
class BossMusic : public sound_test::SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    objects_ = new TSM::ObjMgr();
    enemy_ = new TestEnemy();
    boss_ = new TSM::EnemyMidBoss(enemy_);
  }
  // The theme goes first because setBoss gave it boss_, and the boss goes before the enemy it was
  // built on. music_ is null here in a test that never called make(), which delete accepts.
  void TearDown() override {
    delete music_;
    music_ = nullptr;
    delete boss_;
    delete enemy_;
    delete objects_;
    SoundTest::TearDown();
  }
  // The old pointer is overwritten without a delete, so a test that makes a second theme must
  // delete the first one itself.
  MiddleBossSeq* make(const char* name) {
    music_ = dynamic_cast<MiddleBossSeq*>(scenes()->newBossBgm(name, TSSystem::bossSeqInfo()));
    EXPECT_NE(music_, nullptr);
    music_->setBoss(boss_);
    return music_;
  }
  // The request is offered to the root track's next first-phase beat: the
  // section the music jumps to (reported to it), -1 when none was taken.
  int ask(int section) {
    // The order matters: the filter judges the request, the beat makes it due, and takeJump() then
    // hands it out. Only a taken jump is reported, so a refused request leaves the intense flag
    // and the frame counter alone. Nothing here steps the lock, so several requests can be asked
    // within the same frame.
    music_->requestJumpB(static_cast<std::int16_t>(section));
    music_->mJumps.onBeat(1);
    const int taken = music_->takeJump();
    if (taken != -1) music_->reportJump();
    return taken;
  }
  int countdown() const { return music_->mJumps.mCountdown; }
  // Each execPlaying() takes one frame off the lock but does not move the frame counter, so a test
  // can spend a lock of 180 and still find the counter at 0.
  void runOutLock() {
    while (music_->mJumps.mCountdown != 0) music_->execPlaying();
  }
  // exec() is what advances the frame counter once it has been started; before that it stays at
  // kNotCounting.
  void frames(int n) {
    for (int i = 0; i < n; ++i) music_->exec();
  }

  MiddleBossSeq* music_ = nullptr;
  TSM::ObjMgr* objects_ = nullptr;
  TestEnemy* enemy_ = nullptr;
  TSM::EnemyMidBoss* boss_ = nullptr;
};

TEST_F(BossMusic, TheThemesAreTheFilteringSequences) {
  // newBossBgm picks the class by the file name, and the big boss theme is a MiddleBossSeq too.
  // The cast in make() therefore accepts both, and only the cast to BigBossSeq tells them apart.
  make("m_boss.bms");
  EXPECT_EQ(dynamic_cast<TSM::BigBossSeq*>(music_), nullptr);
  delete music_;
  make("l_boss.bms");
  EXPECT_NE(dynamic_cast<TSM::BigBossSeq*>(music_), nullptr);
  EXPECT_EQ(music_->getFrameCounter(), MiddleBossSeq::kNotCounting);
  delete music_;
  // The sections each theme counts as intense, and the one that starts its
  // frame counter.
  struct Theme {
    const char* name;
    std::vector<int> intense;
    int counting;
  };
  for (const Theme& t : {Theme{"m_boss.bms", {3, 5, 6, 7, 8}, 9}, Theme{"l_boss.bms", {3, 5, 6, 7}, 12}}) {
    make(t.name);
    for (int section = 0; section <= 13; ++section) {
      SCOPED_TRACE(testing::Message() << t.name << " section " << section);
      // Both values are put back for each section, otherwise an earlier intense or counting
      // section would make the later ones look the same.
      boss_->mIntenseHeard = 0;
      music_->mFrame = MiddleBossSeq::kNotCounting;
      // onJump is called directly, past the request filter, because the filter would refuse or
      // replace some of these sections: in the mid boss theme a request for 3 may come out as 5.
      music_->onJump(static_cast<std::int16_t>(section));
      const bool intense = std::find(t.intense.begin(), t.intense.end(), section) != t.intense.end();
      EXPECT_EQ(boss_->mIntenseHeard.load(), intense ? 1 : 0);
      EXPECT_EQ(music_->getFrameCounter(), section == t.counting ? 0 : MiddleBossSeq::kNotCounting);
    }
    // Only the first theme is deleted here, to make room for the second pass; the big boss theme
    // stays in music_ for TearDown.
    if (std::string(t.name) == "m_boss.bms") delete music_;
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(BossMusic, TheMidBossIntenseSectionsTakeTurnsAndADroppedRequestStillAdvances) {
  make("m_boss.bms");
  // A request for 3 means "the next intense section", and the cycle runs 5, 6, 7, 3 and round
  // again. Each one taken starts a lock of 50 frames, hence the runOutLock() between the requests.
  EXPECT_EQ(ask(3), 5);
  EXPECT_EQ(countdown(), 50);
  EXPECT_EQ(boss_->mIntenseHeard.load(), 1) << "an intense section was heard";
  runOutLock();
  EXPECT_EQ(ask(3), 6);
  runOutLock();
  EXPECT_EQ(ask(3), 7);
  runOutLock();
  EXPECT_EQ(ask(3), 3);
  // During the lock the request is dropped, yet the cycle moves on.
  EXPECT_EQ(ask(3), -1);
  EXPECT_EQ(countdown(), 50) << "a dropped request starts no lock";
  runOutLock();
  EXPECT_EQ(ask(3), 6) << "5 was skipped by the dropped request";
  EXPECT_EQ(panics_.only(), "");
  // The intense sections themselves are never asked for.
  runOutLock();
  EXPECT_EQ(ask(5), -1);
  EXPECT_EQ(panics_.only(), "T2Assert");
}

TEST_F(BossMusic, TheMidBossClimaxWaitsFourHundredFramesAndAnIntenseSection) {
  make("m_boss.bms");
  EXPECT_EQ(ask(9), 9) << "the first activation's section starts the counter";
  EXPECT_EQ(countdown(), 180);
  EXPECT_EQ(music_->getFrameCounter(), 0);
  // The lock of 9 has to be gone, or it could be the reason for the refusals below. Running it out
  // leaves the counter at 0, so 399 frames and then 1 more give exactly 400.
  runOutLock();
  frames(399);
  EXPECT_EQ(ask(4), -1) << "frame 399";
  frames(1);
  ASSERT_EQ(music_->getFrameCounter(), 400);
  EXPECT_EQ(ask(4), -1) << "no intense section heard yet";
  // Set by hand, since reaching an intense section through ask(3) would also start a lock of 50
  // frames.
  boss_->mIntenseHeard = 1;
  EXPECT_EQ(ask(4), 4);
  EXPECT_EQ(countdown(), 90);
  // From section 8 only 1 and 10 lead on; 10 breaks through a lock.
  music_->mJumps.mCurrent = 8;
  EXPECT_EQ(ask(9), -1);
  // No lock was run out since section 4 was taken, so its 90 frames are still in force. Section 10
  // passes all the same and replaces them with its own 180.
  EXPECT_EQ(ask(10), 10);
  EXPECT_EQ(countdown(), 180);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(BossMusic, ALockOfFiftyRefusesEveryRequestUntilItEndsButTheBreakingOnes) {
  make("m_boss.bms");
  ASSERT_EQ(ask(3), 5);
  for (int frame = 0; frame < 50; ++frame) {
    // The refused 3 still moves the intense cycle on in every frame, so what a later request for 3
    // would give depends on this loop; the test does not ask for it again.
    for (int request : {1, 3, 9, 12}) EXPECT_EQ(ask(request), -1) << "frame " << frame << " request " << request;
    // The step comes after the requests, so the last round still asks with one frame of lock left,
    // and the fiftieth step brings it to 0.
    music_->execPlaying();
  }
  EXPECT_EQ(countdown(), 0);
  EXPECT_EQ(ask(12), 12) << "other sections pass unchanged, with no lock";
  EXPECT_EQ(countdown(), 0);
  EXPECT_EQ(ask(9), 9);
  EXPECT_EQ(ask(11), 11) << "11 clears the lock of 9";
  EXPECT_EQ(countdown(), 0);
}

TEST_F(BossMusic, TheBigBossThemeFollowsItsTable) {
  make("l_boss.bms");
  struct Case {
    int current;
    int request;
    int taken;
    int lock;
  };
  // The columns are the current section, the request, the section taken and the lock afterwards.
  // For example, 12 is refused from the intense section 5 but taken from 1 with a lock of 180, and
  // 8 to 11 are each refused while they are already playing.
  const Case cases[] = {
      {5, 12, -1, 0},  {5, 13, 13, 180}, {5, 1, 1, 0},    {6, 4, -1, 0},   {7, 2, -1, 0},
      {3, 8, 8, 0},    {1, 1, -1, 0},    {1, 12, 12, 180}, {8, 8, -1, 0},  {9, 9, -1, 0},
      {10, 10, -1, 0}, {11, 11, -1, 0},  {11, 9, 9, 0},   {0, 2, 2, 0},    {0, 13, 13, 180},
      {7, 9, 9, 0},    {6, 10, 10, 0},   {3, 11, 11, 0},  {8, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "section " << c.current << " request " << c.request);
    // Lock and section are set by hand so that the rows do not depend on each other; the 180
    // frames left by the second row would otherwise still run in the third.
    music_->mJumps.mCountdown = 0;
    music_->mJumps.mCurrent = static_cast<std::int16_t>(c.current);
    EXPECT_EQ(ask(c.request), c.taken);
    EXPECT_EQ(countdown(), c.lock);
  }
  // The climax: 800 frames of the counter (from section 12) and an
  // intense section heard.
  music_->mJumps.mCountdown = 0;
  music_->mJumps.mCurrent = 0;
  ASSERT_EQ(ask(12), 12);
  EXPECT_EQ(music_->getFrameCounter(), 0);
  music_->mJumps.mCountdown = 0;
  // Here 5 can be asked for directly, while the mid boss theme refuses it with an assert. This
  // jump also marks an intense section as heard, which the climax below needs.
  ASSERT_EQ(ask(5), 5);
  EXPECT_EQ(ask(4), -1) << "never from an intense section";
  ASSERT_EQ(ask(8), 8);
  frames(799);
  EXPECT_EQ(ask(4), -1);
  frames(1);
  EXPECT_EQ(ask(4), 4);
  EXPECT_EQ(countdown(), 90);
  EXPECT_EQ(panics_.only(), "");
}

// A concert floor keeps the fader unlinked, yet a boss leaving while
// another fights still sends the theme back from section 8 or 2 to 1, and
// the last one to leave ends the theme.
TEST_F(BossMusic, AConcertFloorAsksSectionOneWhileABossStillFights) {
  auto* info = new TSGame::CaveFloorInfo();
  info->mKind = 2;
  info->mCaveId = 0x31000000u;
  info->mFloorMusic = TSGame::CaveFloorInfo::kConcentration;
  auto* cave = static_cast<TSM::Scene_Cave*>(scenes()->newSceneObj(255, info));
  ASSERT_EQ(cave->mFader, nullptr);
  cave->appendSeq(new TSSystem::BgmSeq("caveconc.bms", TSSystem::mainSeqInfo()));
  // A plain jump sequence without the boss filter is enough, because the loop below sets its
  // current section directly and reads the request from the boss.
  auto* theme = new TSSystem::JumpBgmSeq("m_boss.bms", TSSystem::bossSeqInfo(), nullptr);
  cave->appendSeq(theme);
  TSM::BossBgmFader::Mgr::sInstance->registerMidBoss(boss_);
  struct Case {
    int section;
    int requested;
  };
  for (const Case c : {Case{8, 1}, Case{2, 1}, Case{5, -1}}) {
    SCOPED_TRACE(c.section);
    // The only registered boss plays both parts: it is reported as leaving, while its own
    // mInBattle keeps a fight going.
    boss_->mInBattle = 1;
    boss_->mRequestedSection = -1;
    theme->mJumps.mCurrent = static_cast<std::int16_t>(c.section);
    cave->onBossInactive(boss_);
    EXPECT_EQ(boss_->mRequestedSection, c.requested);
  }
  boss_->mInBattle = 0;
  boss_->mRequestedSection = -1;
  theme->mJumps.mCurrent = 8;
  cave->onBossInactive(boss_);
  EXPECT_EQ(boss_->mRequestedSection, -1) << "no boss fights: the theme stops instead";
  TSM::BossBgmFader::Mgr::sInstance->remove(boss_);
  delete cave;
}

// The boss-music fader over a ground scene of kind 2 with its boss theme,
// the theme's tracks bound so its directors act.
class BossFader : public sound_test::SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    objects_ = new TSM::ObjMgr();
    TSGame::SceneInfo info;
    info.mKind = 2;
    const float box[6] = {-1000.0f, 0.0f, -1000.0f, 2000.0f, 0.0f, 1000.0f};
    for (int i = 0; i < 6; ++i) info.mMapBox[i] = box[i];
    scene_ = static_cast<TSM::Scene_Game*>(scenes()->newScene(info));
    ASSERT_NE(scene_, nullptr);
    fader_ = TSM::BossBgmFader::Mgr::sInstance;
    ASSERT_EQ(scene_->mFader, fader_);
    theme_ = TSM::getBossSeq(scene_);
    ASSERT_NE(theme_, nullptr);
    // No sound plays in this fixture, so the tracks are bound by hand: kit_[16] is the root and
    // kit_[0] to kit_[15] its children. Each binding is also told to the directors, which would
    // otherwise have no track to act on.
    theme_->getRootTrack()->bindTrack(&kit_[16]);
    theme_->mDirectors->trackBound(&kit_[16]);
    for (int n = 0; n < 16; ++n) {
      kit_[n].setParamBlock(&blocks_[n]);
      theme_->getChildTrack(n)->bindTrack(&kit_[n]);
      theme_->mDirectors->trackBound(&kit_[n]);
    }
    theme_->mDirectors->exec();
  }
  // The bosses go before the enemies they point to, and before the scene, whose boss list a
  // deleted boss leaves. A test that deletes its bosses itself must clear bosses_, or they would
  // be deleted twice.
  void TearDown() override {
    for (TSM::EnemyBoss* b : bosses_) delete b;
    enemies_.clear();
    scenes()->deleteCurrentScene();
    delete objects_;
    SoundTest::TearDown();
  }
  TSM::EnemyBoss* boss(bool inBattle) {
    enemies_.emplace_back();
    auto* b = new TSM::EnemyMidBoss(&enemies_.back());
    bosses_.push_back(b);
    b->mInBattle = inBattle ? 1 : 0;
    b->mNearestCaptain = 0;
    fader_->registerMidBoss(b);
    return b;
  }

  TSM::ObjMgr* objects_ = nullptr;
  // A list keeps its elements in place as it grows; in a vector, a second boss() call could move
  // the first enemy away from under its boss.
  std::list<TestEnemy> enemies_;
  std::vector<TSM::EnemyBoss*> bosses_;
  TSM::Scene_Game* scene_ = nullptr;
  TSM::BossBgmFader::Mgr* fader_ = nullptr;
  MiddleBossSeq* theme_ = nullptr;
  QASTrack kit_[17];
  QASTrackParamBlock blocks_[16] = {};
};

TEST_F(BossFader, TheFadeTypeAndVolumesFollowTheNearestCaptain) {
  TSM::EnemyBoss* b = boss(true);
  struct Case {
    bool inBattle;
    float distance;
    int type;
    float main;
    float theme;
  };
  // In battle, the main volume rises in a straight line from 0 at 600 to 1 at 1000, and the theme
  // takes the rest: at 700 it is 100 / 400 = 0.25 against 0.75. Types 2 and 3 begin below 600 and
  // below 300. Out of battle but nearer than 1000, type 4 silences both. The last row must stay at
  // 700 in battle, as the check after the loop expects that distance to be kept.
  const Case cases[] = {
      {true, 800.0f, 1, 0.5f, 0.5f},  {true, 600.0f, 1, 0.0f, 1.0f},  {true, 999.0f, 1, 0.9975f, 0.0025f},
      {true, 599.0f, 2, 0.0f, 1.0f},  {true, 299.0f, 3, 0.0f, 1.0f},  {true, 1000.0f, 0, 1.0f, 0.0f},
      {false, 900.0f, 4, 0.0f, 0.0f}, {false, 1000.0f, 0, 1.0f, 0.0f}, {true, 300.0f, 2, 0.0f, 1.0f},
      {true, 700.0f, 1, 0.25f, 0.75f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.inBattle ? "in battle at " : "not in battle at ") << c.distance);
    b->mInBattle = c.inBattle ? 1 : 0;
    b->mNearestDistance = c.distance;
    fader_->update();
    EXPECT_EQ(fader_->getFadeType(), c.type);
    EXPECT_NEAR(fader_->mMainVolume, c.main, 1e-6f);
    EXPECT_NEAR(fader_->mBossVolume, c.theme, 1e-6f);
  }
  // Without a captain in reach of any boss the last distance is kept.
  b->mInBattle = 1;
  b->mNearestCaptain = -1;
  b->mNearestDistance = TSM::EnemyBoss::kFarAway;
  fader_->update();
  EXPECT_EQ(fader_->getFadeType(), 1);
  EXPECT_FLOAT_EQ(fader_->mProc.mDistance, 700.0f);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(BossFader, TheNearestBossInBattleIsChosenAndTheTensionAndBattlePartFollowTheType) {
  TSM::EnemyBoss* far = boss(true);
  TSM::EnemyBoss* nearBoss = boss(true);
  // Both start beyond 1000, so the type is 0 whichever is chosen. The second boss becomes the
  // nearer one only when it moves to 500.
  far->mNearestDistance = 2000.0f;
  nearBoss->mNearestDistance = 2500.0f;
  TSSystem::DirectorBase* tension = TSM::getBossDirector(1);
  ASSERT_NE(tension, nullptr);
  fader_->update();
  ASSERT_EQ(fader_->getFadeType(), 0);

  // Type 0 → 2: the battle part on with the chosen boss entering battle.
  nearBoss->mNearestDistance = 500.0f;
  fader_->update();
  EXPECT_EQ(fader_->getFadeType(), 2);
  EXPECT_EQ(fader_->mProc.mChosen, nearBoss);
  EXPECT_TRUE(theme_->isBattleOn());
  EXPECT_EQ(nearBoss->mBattleCountdown, 0);
  EXPECT_EQ(scene_->mBosses, nearBoss) << "in the scene's boss list";
  EXPECT_FALSE(tension->isOn());
  // → 3: the tension track.
  nearBoss->mNearestDistance = 250.0f;
  fader_->update();
  EXPECT_EQ(fader_->getFadeType(), 3);
  EXPECT_TRUE(tension->isOn());
  // 3 → 1: tension off, the battle part stays.
  nearBoss->mNearestDistance = 900.0f;
  fader_->update();
  EXPECT_EQ(fader_->getFadeType(), 1);
  EXPECT_FALSE(tension->isOn());
  EXPECT_TRUE(theme_->isBattleOn());
  // → 0: the battle part off; the boss asks to leave (deferred, it fought
  // less than 180 frames).
  nearBoss->mNearestDistance = 1200.0f;
  // At 1200 this boss is still nearer than the other at 2000, so it stays the chosen one and is
  // the one asked to leave.
  fader_->update();
  EXPECT_EQ(fader_->getFadeType(), 0);
  EXPECT_FALSE(theme_->isBattleOn());
  EXPECT_NE(nearBoss->mBattleCountdown & TSM::EnemyBoss::kLeaveDeferred, 0);
  EXPECT_EQ(panics_.only(), "");
  // Deleted here rather than in TearDown, so that the scene's list can be checked while the scene
  // still exists.
  for (TSM::EnemyBoss* b : bosses_) delete b;
  bosses_.clear();
  EXPECT_EQ(scene_->mBosses, nullptr) << "a boss that goes leaves the list";
}

TEST_F(BossFader, TheSkipFlagHoldsTheBattlePartForOneFrame) {
  TSM::EnemyBoss* b = boss(true);
  b->mNearestDistance = 500.0f;
  // update() clears the flag itself, so it holds back a single update. The fade type is still
  // worked out from the distance of 500.
  fader_->mSkip = 1;
  fader_->update();
  EXPECT_EQ(fader_->getFadeType(), 2);
  EXPECT_FALSE(theme_->isBattleOn());
  EXPECT_EQ(fader_->mSkip, 0);
  EXPECT_FLOAT_EQ(fader_->mBossVolume, 1.0f) << "the volumes still follow";
}

// A battle that started at frame 0 and was asked to end at frame 60 ends
// at frame 180.
TEST_F(BossFader, ALeaveAskedSixtyFramesIntoBattleHappensAtFrame180) {
  TSM::EnemyBoss* b = boss(true);
  b->enterBattle();
  ASSERT_EQ(scene_->mBosses, b);
  int frame = 0;
  // The first 60 frames are stepped on the boss directly. After that scene_->exec() does the
  // stepping, which works because enterBattle() put the boss in the scene's list; 60 + 120 gives
  // 180.
  for (; frame < 60; ++frame) b->stepBattleCountdown();
  b->leaveBattle();
  EXPECT_TRUE(b->isInBattle()) << "deferred";
  // The bound of 400 ends the loop even if the boss never leaves, so a failure shows as a wrong
  // frame instead of a hang.
  while (b->isInBattle() && frame < 400) {
    scene_->exec();
    ++frame;
  }
  EXPECT_EQ(frame, 180);
  EXPECT_EQ(b->mBattleCountdown, TSM::EnemyBoss::kNotInBattle);
  EXPECT_EQ(b->mNearCounter, 0) << "the near counter starts again";
  EXPECT_EQ(scene_->mBosses, nullptr);
  for (int i = 0; i < 120; ++i) b->stepNearCounter();
  EXPECT_EQ(b->stepNearCounter(), TSM::EnemyBoss::kNearStopped);
}

// The fader's volumes on the handles of a playing scene.
class BossFaderPlaying : public sound_test::SoundAudioTest {
 protected:
  void SetUp() override {
    SoundAudioTest::SetUp();
    objects_ = new TSM::ObjMgr();
  }
  // TearDown also runs after a failed ASSERT, when there may be no scene yet, hence the two null
  // checks.
  void TearDown() override {
    if (scenes() != nullptr && scenes()->getCurrentScene() != nullptr) scenes()->deleteCurrentScene();
    delete objects_;
    SoundAudioTest::TearDown();
  }
  TSM::ObjMgr* objects_ = nullptr;
};

TEST_F(BossFaderPlaying, AtEightHundredTheMainMusicAndTheThemeMeetAtHalfVolumeOverFortyFrames) {
  TSGame::SceneInfo info;
  info.mKind = 2;
  const float box[6] = {-1000.0f, 0.0f, -1000.0f, 2000.0f, 0.0f, 1000.0f};
  for (int i = 0; i < 6; ++i) info.mMapBox[i] = box[i];
  auto* scene = static_cast<TSM::Scene_Game*>(scenes()->newScene(info));
  ASSERT_NE(scene, nullptr);
  // The scene must be loaded and its main sequence started first, since the handles read below
  // belong to playing sequences.
  ASSERT_TRUE(scene->loadAndWait());
  scene->startMainSeq();
  auto* mainSound = static_cast<QAISequence*>(scene->mSeqMgr.getSeq(0)->getSound());
  auto* themeSound = static_cast<QAISequence*>(scene->mSeqMgr.getSeq(1)->getSound());
  ASSERT_NE(mainSound, nullptr);
  ASSERT_NE(themeSound, nullptr);
  // Declared before the boss so that it is destroyed after it; both are gone before TearDown
  // deletes the scene.
  TestEnemy enemy;
  TSM::EnemyMidBoss b(&enemy);
  b.mNearestCaptain = 0;
  b.mNearestDistance = 800.0f;
  TSM::BossBgmFader::Mgr::sInstance->update();
  // (800 - 600) / 400 = 0.5, so both sounds head for the same volume.
  EXPECT_FLOAT_EQ(mainSound->volumeMove(0).target, 0.5f);
  EXPECT_FLOAT_EQ(themeSound->volumeMove(0).target, 0.5f);
  EXPECT_EQ(themeSound->volumeMove(0).stepsLeft, 41) << "40 frames";
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
