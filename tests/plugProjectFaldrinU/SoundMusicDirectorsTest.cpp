// The game's music directors as the scene manager builds them from the
// track maps: which tracks each director drives, the volume by distance of
// event and enemy groups, the voting director, the picture book's full
// volume, the versus accessors, the shared voter and the boss theme's
// voter over the mid bosses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/EnemyBase.h"
#include "Game/Navi.h"
#include "Game/NaviParms.h"
#include "Quarto/QAI/QAIMath.h"
#include "Quarto/QAS/QASTrack.h"
#include "TSM/BossBgmFader.h"
#include "TSM/DirectorMgr.h"
#include "TSM/EnemyBoss.h"
#include "TSM/ObjBase.h"
#include "TSM/SceneMgr.h"
#include "TSM/Directors.h"
#include "TSSystem/AutoBgm.h"
#include "plugProjectFaldrinU/SoundFixture.h"
#include "sysVTU/Controller.h"

namespace {

using TSSystem::DirectorBase;

struct BossEnemy : public Game::EnemyBase {
  void doUpdate() override {}
  int getEnemyTypeID() override { return 1; }
};

class SoundMusicDirectors : public sound_test::SoundTest {
 protected:
  void TearDown() override {
    if (scenes()->getCurrentScene() != nullptr) scenes()->deleteCurrentScene();
    SoundTest::TearDown();
  }
  // The child track numbers director `i` of the music drives.
  static std::vector<int> tracksOf(TSSystem::DirectedBgm* music, int i) {
    std::vector<int> out;
    DirectorBase* d = music->mDirectors->getDirector(i);
    for (int t = 0; t < d->getTrackCount(); ++t) {
      for (int n = 0; n < TSSystem::DirectedBgm::kChildTracks; ++n) {
        if (music->getChildTrack(n) == d->getTrack(t)) out.push_back(n);
      }
      if (d->getTrack(t) == music->getRootTrack()) out.push_back(-1);
    }
    return out;
  }
  // Every track of the music bound to a kit track of its own, and a frame.
  void bindAll(TSSystem::DirectedBgm* music) {
    music->getRootTrack()->bindTrack(&kit_[16]);
    music->mDirectors->trackBound(&kit_[16]);
    for (int n = 0; n < 16; ++n) {
      kit_[n].setParamBlock(&blocks_[n]);
      music->getChildTrack(n)->bindTrack(&kit_[n]);
      music->mDirectors->trackBound(&kit_[n]);
    }
    music->mDirectors->exec();
  }
  // The volume group's target queued on child track n.
  static float queuedVolume(TSSystem::DirectedBgm* music, int n) {
    return static_cast<TSSystem::SeqTrackChild*>(music->getChildTrack(n))->mVolume.volume.mTarget;
  }
  QASTrack kit_[17];
  QASTrackParamBlock blocks_[16] = {};
};

TEST_F(SoundMusicDirectors, AreaAndAdaptiveMusicLayTheirDirectorsOutByTheTrackMap) {
  // The disc's maps: basic 2, event 1, treasure 1, presence 1, battle 2,
  // ground 1; number flags on tracks 9 and 12, mask bits 0 and 3.
  TSSystem::DirectedBgm* area = scenes()->newMainBgm("forest.bms", TSSystem::mainSeqInfo());
  TSSystem::DirectedBgm* cave =
      scenes()->newAutoBgm("caverelax_00.cnd", "caverelax.bms", TSSystem::mainSeqInfo(), 0, nullptr, nullptr);
  ASSERT_EQ(panics_.only(), "");
  for (TSSystem::DirectedBgm* music : {area, cave}) {
    SCOPED_TRACE(music->getName());
    ASSERT_NE(music->mDirectors, nullptr);
    ASSERT_EQ(music->mDirectors->getCount(), 8);
    const std::vector<std::vector<int>> expected = {{2}, {3}, {4}, {5, 6}, {7}, {9, 12}, {-1}, {-1}};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(tracksOf(music, i), expected[i]) << "director " << i;
    auto* number = dynamic_cast<TSM::TuffletNumberDirector*>(music->mDirectors->getDirector(5));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->mMask, 0x09);
  }
  EXPECT_NE(dynamic_cast<TSM::ActorDirector_Scaled*>(area->mDirectors->getDirector(4)), nullptr);
  EXPECT_NE(dynamic_cast<TSM::GroundDirector_Cave*>(cave->mDirectors->getDirector(4)), nullptr);
  EXPECT_NE(dynamic_cast<TSM::TuffletNumberDirector_AutoBgm*>(cave->mDirectors->getDirector(5)), nullptr);
  auto* adaptive = static_cast<TSAutoBgm::AutoBgm*>(cave);
  EXPECT_EQ(adaptive->mMeloArr.mTrackMask, 0x1200);
  ASSERT_NE(adaptive->mMeloArr.mList.getFirst(), nullptr) << "one random arranger";
  auto* arranger = static_cast<TSAutoBgm::MeloArr_RandomAvoid*>(adaptive->mMeloArr.mList.getFirst()->getObject());
  EXPECT_EQ(arranger->mProbability, 0.6f);
  EXPECT_EQ(arranger->mActive, 1);
  EXPECT_EQ(arranger->mEnabled, 0);

  // A follower shares the actors: its directors copy the main ones.
  auto* main = static_cast<TSM::DirectorMgr_Scene*>(area->mDirectors);
  TSSystem::DirectedBgm* extra =
      scenes()->newAutoBgm("cavekeyget.cnd", "cavekeyget.bms", TSSystem::keyGetSeqInfo(), 0, nullptr, main);
  auto* follower = static_cast<TSM::DirectorMgr_Scene*>(extra->mDirectors);
  EXPECT_TRUE(follower->isFollower());
  EXPECT_EQ(follower->getActor(3), main->getActor(3));
  EXPECT_EQ(main->getActor(3)->mMaster, main->getDirector(3));
  EXPECT_EQ(main->getActor(3)->mSlave, follower->getDirector(3));
  EXPECT_EQ(panics_.only(), "");
  delete extra;
  delete cave;
  delete area;
}

TEST_F(SoundMusicDirectors, GroupsFollowTheDistanceOfTheNearestLinkedObject) {
  auto* navis = new Game::NaviMgr();
  Game::Navi* captain = navis->birth(0);
  Controller pad(-1);
  captain->mController = &pad;
  captain->mPosition = Vector3f(100.0f, 0.0f, 0.0f);
  TSSystem::DirectedBgm* music = scenes()->newMainBgm("forest.bms", TSSystem::mainSeqInfo());
  bindAll(music);
  auto* main = static_cast<TSM::DirectorMgr_Scene*>(music->mDirectors);
  EXPECT_EQ(kit_[2].mMute, 1) << "a track-on group is muted once bound";

  // The event group: near 200, far 1500.
  Vector3f eventAt(100.0f, 0.0f, 850.0f);
  TSM::DirectorLink event;
  event.mPosition = &eventAt;
  static_cast<TSM::ListDirectorActor*>(main->getActor(0))->link(&event);
  music->mDirectors->exec();
  DirectorBase* eventD = main->getDirector(0);
  EXPECT_TRUE(eventD->isOn()) << "the list actor switched it on";
  music->mDirectors->exec();
  EXPECT_NEAR(queuedVolume(music, 2), 0.5f, 1e-6f) << "850 units";

  // The battle group by the nearest enemy's kind-2 table: far 420, near 210.
  Vector3f enemyAt(100.0f, 0.0f, 0.0f);
  TSM::DirectorLink enemy;
  enemy.mPosition = &enemyAt;
  enemy.mSoundKind = 2;
  Vector3f fartherAt(100.0f, 0.0f, 5000.0f);
  TSM::DirectorLink farther;
  farther.mPosition = &fartherAt;
  farther.mSoundKind = 7;
  auto* battleList = static_cast<TSM::ListDirectorActor*>(main->getActor(3));
  battleList->link(&farther);
  battleList->link(&enemy);
  struct Case {
    float distance;
    float volume;
  };
  for (const Case& c : {Case{315.0f, 0.5f}, Case{420.0f, 0.0f}, Case{1000.0f, 0.0f}, Case{210.0f, 1.0f},
                        Case{50.0f, 1.0f}}) {
    SCOPED_TRACE(c.distance);
    enemyAt.z = c.distance;
    music->mDirectors->exec();
    music->mDirectors->exec();
    EXPECT_NEAR(queuedVolume(music, 5), c.volume, 1e-6f);
    EXPECT_NEAR(queuedVolume(music, 6), c.volume, 1e-6f);
  }
  // The last enemy leaves: the group fades out.
  battleList->unlink(&enemy);
  battleList->unlink(&farther);
  music->mDirectors->exec();
  EXPECT_EQ(main->getDirector(3)->getState(), DirectorBase::kOff);
  EXPECT_EQ(static_cast<TSSystem::SeqTrackChild*>(music->getChildTrack(5))->mOff.volume.mFrames, 100);
  EXPECT_EQ(panics_.only(), "");
  static_cast<TSM::ListDirectorActor*>(main->getActor(0))->unlink(&event);
  delete music;
  delete navis;
}

TEST_F(SoundMusicDirectors, InThePictureBookEnemyGroupsPlayAtFullVolume) {
  auto* info = new TSGame::SceneInfo();
  info->mKind = 13;
  TSSystem::Scene* book = scenes()->newSceneObj(255, info);
  scenes()->getGlobalScene()->setChild(book);
  TSSystem::DirectedBgm* music = scenes()->newMainBgm("forest.bms", TSSystem::mainSeqInfo());
  bindAll(music);
  Vector3f farAway(0.0f, 0.0f, 99999.0f);
  TSM::DirectorLink enemy;
  enemy.mPosition = &farAway;
  auto* main = static_cast<TSM::DirectorMgr_Scene*>(music->mDirectors);
  static_cast<TSM::ListDirectorActor*>(main->getActor(2))->link(&enemy);
  music->mDirectors->exec();
  music->mDirectors->exec();
  EXPECT_EQ(queuedVolume(music, 4), 1.0f);
  static_cast<TSM::ListDirectorActor*>(main->getActor(2))->unlink(&enemy);
  delete music;
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(SoundMusicDirectors, VersusScenesHaveTheirOwnDirectorsAndVotes) {
  TSGame::CaveFloorInfo info;
  info.mKind = 7;
  info.mCaveId = 't' << 24 | 'e' << 16 | 's' << 8 | 't';
  info.mFloorMusic = TSGame::CaveFloorInfo::kNormal;
  ASSERT_NE(scenes()->newScene(info), nullptr);
  TSSystem::DirectedBgm* music = TSGame::getMainDirectedBgm();
  ASSERT_NE(music, nullptr);
  EXPECT_NE(dynamic_cast<TSM::DirectorMgr_2PBattle*>(music->mDirectors), nullptr);
  EXPECT_TRUE(TSM::isVersusScene());
  EXPECT_EQ(TSM::getTreasureDirector(), nullptr);
  EXPECT_EQ(TSM::getNumberDirector(), nullptr);
  EXPECT_EQ(TSM::getDamageDirector(), nullptr);
  EXPECT_EQ(TSM::getTempoDirector(), nullptr);
  EXPECT_EQ(TSM::getGroundDirector(), nullptr);
  EXPECT_EQ(TSM::getEventDirector(), music->mDirectors->getDirector(0));
  EXPECT_EQ(TSM::getPresenceDirector(), music->mDirectors->getDirector(1));
  EXPECT_EQ(TSM::getBattleDirector(), music->mDirectors->getDirector(2));
  EXPECT_EQ(TSM::getVersusDirector(5), music->mDirectors->getDirector(5));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(tracksOf(music, i), std::vector<int>{8 + i}) << i;

  // The fighting tuffs' director: on for a frame with votes, off after one
  // without.
  auto* voting = dynamic_cast<TSM::TrackOnDirector_Voting*>(TSM::getTufBattleDirector());
  ASSERT_NE(voting, nullptr);
  bindAll(music);
  voting->vote();
  voting->vote();
  music->mDirectors->exec();
  EXPECT_TRUE(voting->isOn());
  music->mDirectors->exec();
  EXPECT_EQ(voting->getState(), DirectorBase::kOff);
  EXPECT_EQ(panics_.only(), "");

  // The shared voter: any-of turns its director on with one on-vote, all-of
  // off; a second vote of a voter in one ballot is ignored.
  DirectorBase* target = music->mDirectors->getDirector(3);
  struct Case {
    TSM::DirectorVoter::Mode mode;
    bool on;
  };
  for (const Case& c : {Case{TSM::DirectorVoter::kAny, true}, Case{TSM::DirectorVoter::kAll, false}}) {
    SCOPED_TRACE(c.mode);
    TSM::DirectorVoter voter(2, target, c.mode);
    voter.voteOn(0);
    voter.voteOff(1);
    voter.voteOn(1);  // ignored
    voter.decide();
    EXPECT_EQ(target->isOn(), c.on);
  }
  TSM::DirectorVoter none(0, target, TSM::DirectorVoter::kAny);
  EXPECT_EQ(panics_.only(), "T2Assert");
}

TEST_F(SoundMusicDirectors, TheBossThemesAttackDirectorVotesOverTheFadersMidBosses) {
  TSM::BossBgmFader::Mgr* fader = TSM::BossBgmFader::Mgr::sInstance;
  ASSERT_NE(fader, nullptr);
  TSSystem::DirectedBgm* lonely = scenes()->newBossBgm("m_boss.bms", TSSystem::bossSeqInfo());
  EXPECT_EQ(fader->getVoter(), nullptr) << "no mid boss listed: no voter";
  delete lonely;

  // Each mid boss's sound object lists itself in the fader.
  auto* objects = new TSM::ObjMgr();
  BossEnemy enemies[3];
  std::vector<TSM::EnemyMidBoss*> bosses;
  for (BossEnemy& enemy : enemies) bosses.push_back(new TSM::EnemyMidBoss(&enemy));
  ASSERT_EQ(fader->midBossCount(), 3u);
  EXPECT_EQ(bosses[2]->mFaderIndex, 2u);
  TSSystem::DirectedBgm* music = scenes()->newBossBgm("m_boss.bms", TSSystem::bossSeqInfo());
  ASSERT_EQ(panics_.only(), "");
  DirectorBase* attack = music->mDirectors->getDirector(0);
  EXPECT_NE(dynamic_cast<TSM::TufAttackDirector*>(attack), nullptr);
  EXPECT_EQ(tracksOf(music, 0), std::vector<int>{10});
  TSM::DirectorVoter* voter = fader->getVoter();
  ASSERT_NE(voter, nullptr);
  EXPECT_EQ(voter->mCount, 3);
  EXPECT_EQ(voter->mMode, TSM::DirectorVoter::kAny);
  EXPECT_EQ(voter->mDirector, attack);

  // The fader's frame lets the voter decide: one boss's on-vote is enough,
  // a frame without votes turns the director off.
  bindAll(music);
  voter->voteOff(0);
  voter->voteOn(2);
  fader->update();
  EXPECT_TRUE(attack->isOn());
  fader->update();
  EXPECT_EQ(attack->getState(), DirectorBase::kOff);
  // The music goes: the fader keeps no voter of its directors.
  delete music;
  EXPECT_EQ(fader->getVoter(), nullptr);
  for (TSM::EnemyMidBoss* boss : bosses) delete boss;
  EXPECT_EQ(fader->midBossCount(), 0u);
  delete objects;
  EXPECT_EQ(panics_.only(), "");
}

// With the two-player life alarm every living captain votes the tempo
// director on at half life or less: one such captain is enough, and a
// captain down does not count however low its life.
TEST_F(SoundMusicDirectors, TheTempoFollowsAnyLivingCaptainAtHalfLifeInTwoPlayerGames) {
  TSGame::CaveFloorInfo info;
  info.mKind = 2;
  info.mCaveId = 't' << 24 | 'e' << 16 | 's' << 8 | 't';
  info.mFloorMusic = TSGame::CaveFloorInfo::kNormal;
  ASSERT_NE(scenes()->newScene(info), nullptr);
  TSSystem::DirectedBgm* music = TSGame::getMainDirectedBgm();
  ASSERT_NE(music, nullptr);
  bindAll(music);
  TSSystem::DirectorBase* tempo = TSM::getTempoDirector();
  ASSERT_NE(tempo, nullptr);
  auto* navis = new Game::NaviMgr();
  Game::Navi* captains[2] = {navis->birth(0), navis->birth(1)};
  const float full = captains[0]->getParms()->mNaviParms.mLife();
  navis->createLifeSound();
  struct Frame {
    float life[2];  // shares of the full life
    bool secondAlive;
    bool on;
  };
  const Frame frames[] = {
      {{1.0f, 0.75f}, true, false},
      {{0.5f, 1.0f}, true, true},     // the first at half life
      {{1.0f, 0.25f}, true, true},    // the second alone
      {{1.0f, 0.25f}, false, false},  // the second is down
      {{0.5f, 0.25f}, false, true},
      {{0.75f, 1.0f}, true, false},
  };
  for (const Frame& f : frames) {
    for (int i = 0; i < 2; ++i) captains[i]->mLife = full * f.life[i];
    captains[1]->setAlive(f.secondAlive);
    navis->directLowLifeMusic();
    EXPECT_EQ(tempo->isOn(), f.on) << f.life[0] << " " << f.life[1] << " " << f.secondAlive;
  }
  delete navis;
  EXPECT_EQ(panics_.only(), "");
}

// A plant creature's random voice: a draw of the sound layer's random
// number below 0.3, and only while neither the enemy presence nor the
// battle music plays. Every ask takes one number, whatever the answer.
TEST_F(SoundMusicDirectors, ARandomVoiceNeedsADrawBelowThreeTenthsAndNoEnemyMusic) {
  TSGame::CaveFloorInfo info;
  info.mKind = 2;
  info.mCaveId = 't' << 24 | 'e' << 16 | 's' << 8 | 't';
  info.mFloorMusic = TSGame::CaveFloorInfo::kNormal;
  ASSERT_NE(scenes()->newScene(info), nullptr);
  auto* scene = dynamic_cast<TSM::Scene_Game*>(scenes()->getCurrentScene());
  ASSERT_NE(scene, nullptr);
  bindAll(TSGame::getMainDirectedBgm());
  DirectorBase* presence = TSM::getPresenceDirector();
  DirectorBase* battle = TSM::getBattleDirector();
  ASSERT_TRUE(presence != nullptr && battle != nullptr);
  // The generator's numbers from its start: 0.236, 0.279, 0.820, 0.668.
  const auto nth = [](int n) {
    std::uint32_t state = 0;
    for (int i = 0; i <= n; ++i) state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 9) / 8388608.0f;
  };
  struct Case {
    int draw;  // which number the ask takes
    bool presence, battle, allowed;
  };
  const Case cases[] = {
      {0, false, false, true},  {1, false, false, true},  {2, false, false, false}, {3, false, false, false},
      {0, true, false, false},  {1, false, true, false},  {0, true, true, false},   {2, true, false, false},
      {2, false, true, false},  {17, false, false, false},  // 0.312: just above three in ten
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(nth(c.draw)) + (c.presence ? " presence" : "") + (c.battle ? " battle" : ""));
    c.presence ? presence->directOn() : presence->directOff();
    c.battle ? battle->directOn() : battle->directOff();
    ASSERT_EQ(presence->isOn(), c.presence);
    ASSERT_EQ(battle->isOn(), c.battle);
    QAInter::resetRandom();
    for (int i = 0; i < c.draw; ++i) QAInter::random01();
    EXPECT_EQ(scene->allowRandomVoice(), c.allowed);
    EXPECT_FLOAT_EQ(QAInter::random01(), nth(c.draw + 1)) << "one number taken";
  }
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
