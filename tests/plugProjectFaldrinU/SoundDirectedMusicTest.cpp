// Directed music: the tracks made at init, the jump requests taken on the
// root track's beats, the countdown that refuses them, the swing tempos,
// the resets at a stop and a jump, the track searches over the scene chain
// and the current scene's main and boss music.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Quarto/QAS/QASTrack.h"
#include "TSSystem/Director.h"
#include "TSSystem/TSGame.h"
#include "plugProjectFaldrinU/SoundFixture.h"

namespace {

using TSSystem::DirectedBgm;
using TSSystem::JumpBgmSeq;
using TSSystem::JumpRecord;

class SoundDirectedMusic : public sound_test::SoundTest {};

// A director manager that counts what the music asks of it.
class CountedDirectors : public TSSystem::DirectorMgrBase {
 public:
  void exec() override { ++frames; }
  void reset(DirectedBgm* music) override {
    ++resets;
    DirectorMgrBase::reset(music);
  }
  int frames = 0;
  int resets = 0;
};

// Jump music that records the jumps it reports.
class ReportingJumps : public JumpBgmSeq {
 public:
  using JumpBgmSeq::JumpBgmSeq;
  void onJump(std::int16_t jump) override { reported.push_back(jump); }
  std::vector<std::int16_t> reported;
};

TEST_F(SoundDirectedMusic, JumpRequestsWaitForABeatAndTheCountdownRefusesThem) {
  auto* directors = new CountedDirectors();
  auto* music = new ReportingJumps("forest.bms", TSSystem::mainSeqInfo(), directors);
  music->init();
  ASSERT_TRUE(music->tracksMade());
  auto* root = music->getRootTrack();
  ASSERT_NE(dynamic_cast<TSSystem::SeqTrackRoot_JumpBgm*>(root), nullptr);
  for (int i = 0; i < DirectedBgm::kChildTracks; ++i) EXPECT_NE(music->getChildTrack(i), nullptr) << i;
  EXPECT_EQ(music->getChildTrack(16), nullptr);

  // The first beat is a first-phase beat (bit 0), where request B goes
  // first; on the next only A is taken. A request stays until taken.
  music->requestJumpA(3);
  music->requestJumpB(5);
  EXPECT_EQ(music->takeJump(), JumpRecord::kNone) << "nothing pending before a beat";
  root->beat();
  EXPECT_EQ(root->mBeatFlags, 0x81);
  EXPECT_EQ(music->takeJump(), 5);
  EXPECT_EQ(music->getCurrentJump(), 5);
  EXPECT_EQ(directors->resets, 1) << "a jump taken resets the directors";
  root->beat();
  EXPECT_EQ(root->mBeatFlags, 0x80);
  music->requestJumpB(7);
  root->beat();
  EXPECT_EQ(music->takeJump(), 7) << "B waited for the first-phase beat while A was taken";
  EXPECT_EQ(music->mJumps.mLast, 7);
  EXPECT_EQ(music->mJumps.mRequestA, JumpRecord::kNone);
  EXPECT_EQ(music->takeJump(), JumpRecord::kNone);
  EXPECT_EQ(directors->resets, 2);
  EXPECT_EQ(music->reportJump(), 7);
  EXPECT_EQ(music->reported, std::vector<std::int16_t>{7});

  // A countdown refuses every request (and a second countdown) until it
  // has run out over the playing frames.
  music->setCountdown(2);
  music->setCountdown(9);
  music->requestJumpA(1);
  music->requestJumpB(2);
  music->setPendingJump(3);
  root->beat();
  EXPECT_EQ(music->takeJump(), JumpRecord::kNone);
  music->execPlaying();
  music->execPlaying();
  EXPECT_EQ(directors->frames, 2) << "the directors run each playing frame";
  EXPECT_EQ(music->mJumps.mCountdown, 0);
  music->setPendingJump(4);
  EXPECT_EQ(music->takeJump(), 4);

  // Starts: from jump 0, or from a given jump.
  music->startSeq();
  EXPECT_EQ(music->getCurrentJump(), 0);
  music->startSeqAtJump(6);
  EXPECT_EQ(music->getCurrentJump(), 6);
  EXPECT_EQ(panics_.only(), "");
  delete music;
  delete directors;
}

TEST_F(SoundDirectedMusic, TheRootTrackSwingsItsBeatsAndAgesTheBeatFlags) {
  DirectedBgm music("forest.bms", TSSystem::mainSeqInfo(), nullptr);
  music.init();
  TSSystem::SeqTrackRoot* root = music.getRootTrack();
  ASSERT_NE(root, nullptr);
  QASTrack track;
  track.mTempo = 120;
  root->bindTrack(&track);
  EXPECT_EQ(root->mLongTempo, 180);
  EXPECT_EQ(root->mShortTempo, 90);
  struct Case {
    bool swing;
    std::vector<int> tempos;
  };
  for (const Case& c : {Case{false, {120, 120, 120, 120}}, Case{true, {90, 180, 90, 180}}}) {
    SCOPED_TRACE(c.swing);
    root->setSwing(c.swing);
    root->bindTrack(&track);  // beats start again at the first phase
    track.mTempo = 120;
    root->mBaseTempo = 120;
    std::vector<int> tempos;
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(root->beat(), 60) << "the beat value";
      tempos.push_back(track.mTempo);
    }
    EXPECT_EQ(tempos, c.tempos);
  }
  // The flags of a beat age over two steps to the phase alone.
  root->mBeatFlags = 0x81;
  root->exec();
  EXPECT_EQ(root->mBeatFlags, 0xC1);
  root->exec();
  EXPECT_EQ(root->mBeatFlags, 0x01);
  root->exec();
  EXPECT_EQ(root->mBeatFlags, 0x01);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(SoundDirectedMusic, AStopResetsTheTracksAndDirectorsOnlyWhileASoundPlays) {
  CountedDirectors directors;
  DirectedBgm music("forest.bms", TSSystem::mainSeqInfo(), &directors);
  music.init();
  music.stopSeq(10);
  EXPECT_EQ(directors.resets, 0) << "nothing plays";
  TSSystem::SeqSound sound;
  music.mSound = &sound;
  music.stopSeq(10);
  EXPECT_EQ(directors.resets, 1);
  music.mSound = nullptr;
  music.execPlaying();
  EXPECT_EQ(directors.frames, 1);
}

// A sequence of a scene made to look as if it played on the given kit
// tracks (audio is off in these tests).
struct Playing {
  TSSystem::SeqSound sound;
  QASTrack root;
  QASTrack child;
  void attach(TSSystem::BgmSeq* seq) {
    root.mChildren[2] = &child;
    sound.mRoot = &root;
    seq->mSound = &sound;
    seq->mRootTrack = &root;
  }
  ~Playing() { root.mChildren[2] = nullptr; }
};

TEST_F(SoundDirectedMusic, TrackSearchesGoFromTheCurrentSceneDownThenToTheGlobalScene) {
  // current scene > its child; each scene's sequences: a stream (never
  // matched) and a music.
  TSSystem::Scene* global = scenes()->getGlobalScene();
  auto* current = new TSSystem::Scene(255);
  auto* child = new TSSystem::Scene(255);
  global->setChild(current);
  current->setChild(child);
  Playing tracks[3];
  const QASTrack stray;
  TSSystem::Scene* order[] = {current, child, global};
  std::vector<TSSystem::BgmSeq*> music;
  std::vector<TSSystem::StreamBgm*> streams;
  for (int i = 0; i < 3; ++i) {
    auto* stream = new TSSystem::StreamBgm(0xC0011000u, TSSystem::otherSeqInfo());
    stream->mStream = &tracks[i].sound;  // a stream's sound is skipped
    order[i]->appendSeq(stream);
    streams.push_back(stream);
    auto* seq = new TSSystem::BgmSeq(nullptr, TSSystem::otherSeqInfo());
    tracks[i].attach(seq);
    order[i]->appendSeq(seq);
    music.push_back(seq);
  }
  struct Case {
    const char* name;
    const QASTrack* track;
    TSSystem::SeqBase* bySound;
    TSSystem::SeqBase* byRoot;
  };
  const Case cases[] = {
      {"current root", &tracks[0].root, music[0], music[0]},
      {"current child track", &tracks[0].child, music[0], nullptr},
      {"child root", &tracks[1].root, music[1], music[1]},
      {"global child track", &tracks[2].child, music[2], nullptr},
      {"a track of no sequence", &stray, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(scenes()->findSeqBySoundTrack(c.track), c.bySound);
    EXPECT_EQ(scenes()->findSeqByRootTrack(c.track), c.byRoot);
  }
  // The same track in the child and the global scene: the child's first.
  tracks[2].sound.mRoot = &tracks[1].root;
  music[2]->mRootTrack = &tracks[1].root;
  EXPECT_EQ(scenes()->findSeqBySoundTrack(&tracks[1].root), music[1]);
  EXPECT_EQ(scenes()->findSeqByRootTrack(&tracks[1].root), music[1]);
  // A sequence whose sound has gone is not searched.
  music[1]->mSound = nullptr;
  EXPECT_EQ(scenes()->findSeqBySoundTrack(&tracks[1].root), music[2]);
  for (int i = 0; i < 3; ++i) {
    streams[i]->mStream = nullptr;
    music[i]->mSound = nullptr;
    music[i]->mRootTrack = nullptr;
  }
  scenes()->deleteCurrentScene();
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(SoundDirectedMusic, TheCurrentScenesMainAndBossMusic) {
  EXPECT_EQ(TSGame::getMainDirectedBgm(), nullptr) << "no current scene";
  EXPECT_EQ(TSGame::getMainDirectedBgmChecked(), nullptr);
  EXPECT_EQ(panics_.only(), "get sound scene at\ninvalid timming\n");
  panics_.messages().clear();

  struct Case {
    const char* name;
    int mainType;  // 0 plain music, 1 stream, 2 directed, 4 jump
    int bossType;
    const char* bossName;
    bool directed;
    bool boss;
  };
  const Case cases[] = {
      {"jump music and m_boss", 4, 4, "m_boss.bms", true, true},
      {"directed music and l_boss", 2, 4, "l_boss.bms", true, true},
      {"plain music, directed m_boss", 0, 2, "m_boss.bms", false, false},
      {"a stream, jump music of another name", 1, 4, "forest.bms", false, false},
  };
  const auto make = [](int type, const char* name) -> TSSystem::SeqBase* {
    switch (type) {
      case 1: return new TSSystem::StreamBgm(0xC0011000u, TSSystem::otherSeqInfo());
      case 2: return new DirectedBgm(name, TSSystem::otherSeqInfo(), nullptr);
      case 4: return new JumpBgmSeq(name, TSSystem::otherSeqInfo(), nullptr);
      default: return new TSSystem::BgmSeq(name, TSSystem::otherSeqInfo());
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* scene = new TSSystem::Scene(255);
    TSSystem::SeqBase* main = make(c.mainType, "forest.bms");
    main->init();
    scene->appendSeq(main);
    TSSystem::SeqBase* boss = make(c.bossType, c.bossName);
    scene->appendSeq(boss);
    scenes()->getGlobalScene()->setChild(scene);
    EXPECT_EQ(TSGame::getMainDirectedBgm(), c.directed ? main : nullptr);
    EXPECT_EQ(TSGame::getBossBgm(scene), c.boss ? boss : nullptr);
    if (c.directed) {
      EXPECT_EQ(TSGame::getMainDirectedBgmChecked(), main);
      TSGame::setMainBgmSwing(true);
      EXPECT_EQ(static_cast<DirectedBgm*>(main)->getRootTrack()->mSwing, 1);
      TSGame::setMainBgmSwing(false);
      EXPECT_EQ(static_cast<DirectedBgm*>(main)->getRootTrack()->mSwing, 0);
    } else {
      TSGame::setMainBgmSwing(true);  // nothing to swing
    }
    scenes()->deleteCurrentScene();
  }
  EXPECT_EQ(TSGame::getBossBgm(nullptr), nullptr);
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
