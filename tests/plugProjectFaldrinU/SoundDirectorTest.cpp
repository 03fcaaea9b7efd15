// Music directors and the task groups they queue on a directed music's
// tracks: the on/off states, readiness once every track is bound, the
// one-shot and switcher kinds, the copy actor, fades, the pitch wobble, a
// restarted fade and the instrument random source's fade.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Quarto/QAS/QASBank.h"
#include "Quarto/QAS/QASTrack.h"
#include "TSSystem/Director.h"
#include "TSSystem/Seq.h"
#include "TSSystem/SeqTrack.h"
#include "plugProjectFaldrinU/SoundFixture.h"

namespace {

using TSSystem::DirectorBase;
using TSSystem::SeqTrackBase;
using TSSystem::SeqTrackChild;

class SoundDirector : public sound_test::SoundTest {};

// Fades its tracks in over 4 frames and out over 3.
template <typename Base>
class FadingDirector : public Base {
 public:
  using Base::Base;
  // The cast holds because newDirector() hands these directors child tracks only. Passing this
  // marks the queued tasks as the director's own, which is how it can later tell whether they are
  // still running.
  void directOnTrack(SeqTrackBase* track) override { static_cast<SeqTrackChild*>(track)->trackOn(1.0f, 4, this); }
  void directOffTrack(SeqTrackBase* track) override { static_cast<SeqTrackChild*>(track)->trackOff(3, this); }
  void execOn() override { ++onFrames; }
  // The base call must stay: the switcher re-applies its on or off state when it becomes ready,
  // and a later test relies on that.
  void onReady() override {
    ++readies;
    Base::onReady();
  }
  int onFrames = 0;
  int readies = 0;
};

// Director 0 a switcher on children 0-2, director 1 a one-shot on child 3.
class TwoDirectors : public TSSystem::DirectorMgrBase {
 public:
  TwoDirectors() : DirectorMgrBase(2) {}
  // Takes the child tracks from the music, so the music's init() must have made them before the
  // directors are created.
  DirectorBase* newDirector(int index, TSSystem::DirectedBgm* music) override {
    if (index == 0) {
      auto* d = new FadingDirector<TSSystem::SwitcherDirector>(3, "switch");
      for (int i = 0; i < 3; ++i) d->setTrack(i, music->getChildTrack(i));
      return d;
    }
    auto* d = new FadingDirector<TSSystem::OneShotDirector>(1, "once");
    d->setTrack(0, music->getChildTrack(3));
    return d;
  }
};

// Kit tracks with their own parameter blocks, volume taken over at 0.
struct KitTracks {
  QASTrack tracks[4];
  QASTrackParamBlock blocks[4] = {};
  KitTracks() {
    for (int i = 0; i < 4; ++i) {
      tracks[i].setParamBlock(&blocks[i]);
      // Bit 1 is the volume's enable bit. With it set and the volume at 0, a fade-in starts from
      // silence and its steps can be read straight from the block.
      blocks[i].mEnable = 1;
      blocks[i].mVolume = 0.0f;
    }
  }
};

// Members are initialised in the order they are declared, so directors must stay above bgm, whose
// initialiser uses it. The constructor then makes the tracks before the directors that refer to
// them.
struct Music {
  TwoDirectors* directors = new TwoDirectors();
  TSSystem::DirectedBgm bgm{"forest.bms", TSSystem::mainSeqInfo(), directors};
  Music() {
    bgm.init();
    directors->initDirectors(&bgm);
  }
  ~Music() { delete directors; }
  // Binding takes both steps. The child needs the kit track to apply its tasks to, and the
  // directors have to be told about it separately or they would not become ready.
  void bind(int child, QASTrack* track) {
    bgm.getChildTrack(child)->bindTrack(track);
    directors->trackBound(track);
  }
  // One sequence frame: every bound child runs its list once.
  void runTracks() {
    // Covers children 0 to 3, the ones the two directors use. Unbound children are skipped, since
    // a test may bind just some of them.
    for (int i = 0; i < 4; ++i) {
      if (bgm.getChildTrack(i)->getTrack() != nullptr) bgm.getChildTrack(i)->exec();
    }
  }
};

TEST_F(SoundDirector, ASwitchWaitsForEveryTrackAndOffIdlesOnceTheFadeHasRun) {
  Music music;
  KitTracks kit;
  auto* sw = static_cast<FadingDirector<TSSystem::SwitcherDirector>*>(music.directors->getDirector(0));
  music.bind(0, &kit.tracks[0]);
  music.bind(1, &kit.tracks[1]);
  music.directors->exec();
  EXPECT_FALSE(sw->isReady()) << "two of three tracks bound";
  sw->directOn();
  EXPECT_EQ(sw->getState(), DirectorBase::kIdle) << "a switch before readiness does nothing";
  music.bind(2, &kit.tracks[2]);
  EXPECT_FALSE(sw->isReady()) << "ready only at the next frame";
  music.directors->exec();
  EXPECT_TRUE(sw->isReady());
  EXPECT_EQ(sw->readies, 1);

  // Off on an idle director does nothing; on queues the on group once.
  sw->directOff();
  EXPECT_EQ(sw->getState(), DirectorBase::kIdle);
  EXPECT_EQ(music.bgm.getChildTrack(0)->groupCount(), 0u);
  sw->directOn();
  EXPECT_TRUE(sw->isOn());
  music.runTracks();  // the unmute
  music.runTracks();  // the fade's first step
  // The 4-frame fade moves 0.25 a step and its first run applies two steps, so the volume is 0.5
  // here. The next run brings 0.75. Had the second directOn() restarted the fade, that run would
  // have gone to the unmute and left 0.5.
  const float afterOne = kit.blocks[0].mVolume;
  sw->directOn();     // already on: the fade is not restarted
  music.runTracks();
  EXPECT_GT(kit.blocks[0].mVolume, afterOne);
  music.directors->exec();
  EXPECT_EQ(sw->onFrames, 1) << "execOn while its tasks run";

  // Off: the fade-out and the mute run, then the next frame idles it.
  sw->directOff();
  EXPECT_EQ(sw->getState(), DirectorBase::kOff);
  // A fade of 3 frames takes 4 runs, so 8 leave room for the mute that follows it.
  for (int i = 0; i < 8; ++i) music.runTracks();
  EXPECT_EQ(kit.blocks[0].mVolume, 0.0f);
  EXPECT_EQ(kit.tracks[0].mMute, 1);
  EXPECT_EQ(sw->getState(), DirectorBase::kOff) << "idle only at its own frame";
  for (int i = 0; i < 3; ++i) music.runTracks();  // the emptied groups leave
  music.directors->exec();
  EXPECT_EQ(sw->getState(), DirectorBase::kIdle);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(SoundDirector, AOneShotIdlesByItselfAResetForgetsTheBindingsAndASwitcherReappliesItsStateOnceReady) {
  Music music;
  KitTracks kit;
  DirectorBase* once = music.directors->getDirector(1);
  music.bind(3, &kit.tracks[3]);
  music.directors->exec();
  once->directOn();
  EXPECT_TRUE(once->isOn());
  // Running the tracks before the directors lets each frame see what that frame's tasks left. The
  // unmute takes one run and the 4-frame fade five, so 8 frames are enough for the director to
  // find its tasks gone.
  for (int i = 0; i < 8; ++i) {
    music.runTracks();
    music.directors->exec();
  }
  EXPECT_EQ(once->getState(), DirectorBase::kIdle) << "its tasks ended";
  EXPECT_NEAR(kit.blocks[3].mVolume, 1.0f, 1e-6f);

  // The music stops: not ready until the tracks are bound again.
  music.directors->reset(&music.bgm);
  EXPECT_FALSE(once->isReady());
  once->directOn();
  EXPECT_EQ(once->getState(), DirectorBase::kIdle);
  // Tells the director alone, without bind(), because it is the director's record of bound tracks
  // that the reset dropped. Readiness again comes with the next exec().
  music.directors->trackBound(&kit.tracks[3]);
  music.directors->exec();
  EXPECT_TRUE(once->isReady());

  // A switcher ready again re-applies its state to the newly bound tracks:
  // on fades them in; off (its fade-out dropped by the reset) leaves them
  // alone and idles.
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on ? "on" : "off");
    Music again;
    KitTracks first;
    // Tracks bound after the reset get their own blocks, so a volume that rises in second can only
    // come from the state applied again at readiness.
    KitTracks second;
    auto* sw = static_cast<FadingDirector<TSSystem::SwitcherDirector>*>(again.directors->getDirector(0));
    for (int i = 0; i < 3; ++i) again.bind(i, &first.tracks[i]);
    again.directors->exec();
    sw->directOn();
    // The director is switched on first in both cases, because directOff() on an idle one does
    // nothing. No tracks run before the reset, so the tasks are still queued when it comes.
    if (!on) sw->directOff();
    again.directors->reset(&again.bgm);
    for (int i = 0; i < 3; ++i) again.bind(i, &second.tracks[i]);
    again.directors->exec();
    EXPECT_EQ(sw->readies, 2);
    EXPECT_EQ(sw->getState(), on ? DirectorBase::kOn : DirectorBase::kIdle);
    // Exactly what a fade-in needs: one run for the unmute and five for the 4-frame fade, the last
    // of which sets the volume to 1.
    for (int i = 0; i < 6; ++i) again.runTracks();
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(second.blocks[i].mVolume, on ? 1.0f : 0.0f, 1e-6f) << i;
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(SoundDirector, ASlaveFollowsItsMasterAndAnActorWithoutMasterIsFatal) {
  Music master;
  Music slave;
  KitTracks kit;
  DirectorBase* m = master.directors->getDirector(1);
  DirectorBase* s = slave.directors->getDirector(1);
  master.bind(3, &kit.tracks[3]);
  slave.bind(3, &kit.tracks[2]);
  master.directors->exec();
  slave.directors->exec();
  // The actor copies when told of the slave's change, not the master's: the slave then takes over
  // the master's state, here on. Without a master there is no state to copy, which is a fatal
  // error.
  TSSystem::DirectorCopyActor actor;
  actor.mMaster = m;
  actor.mSlave = s;
  m->directOn();
  actor.onDirectorChange(m);
  EXPECT_FALSE(s->isOn()) << "the master's own change moves no slave";
  actor.onDirectorChange(s);
  EXPECT_TRUE(s->isOn());
  EXPECT_EQ(panics_.only(), "");
  TSSystem::DirectorCopyActor orphan;
  orphan.onDirectorChange(s);
  EXPECT_EQ(panics_.only(), "T2Assert");
}

// A fade that records what it applies.
class RecordedFade : public TSSystem::ModParamWithFade {
 public:
  // Ignores the track, which lets the test run the fade with a null one.
  float get(QASTrack*) override { return start; }
  void set(QASTrack*, float value) override { applied.push_back(value); }
  float start = 1.0f;
  std::vector<float> applied;
};

TEST_F(SoundDirector, FadesApplyTheirStepsThenTheTarget) {
  struct Case {
    const char* name;
    std::int32_t frames;
    std::vector<float> applied;
  };
  // The step is the distance over the frames, here -0.1. The first run applies two steps at once,
  // 1 to 0.8, the tenth overshoots to -0.1 and the eleventh sets the target exactly. So n frames
  // take n + 1 runs, and 0 frames set the target in the first.
  const Case cases[] = {
      {"10 frames from 1 to 0", 10, {0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f, 0.0f, -0.1f, 0.0f}},
      {"0 frames", 0, {0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordedFade fade;
    fade.setFade(0.0f, c.frames);
    std::int32_t result = 0;
    // The limit of 20 runs ends the loop even if the fade never reports that it is done.
    int runs = 0;
    while (runs < 20 && (result = fade.run(nullptr)) != TSSystem::TaskBase::kDone) ++runs;
    ASSERT_EQ(fade.applied.size(), c.applied.size());
    for (std::size_t i = 0; i < c.applied.size(); ++i) EXPECT_NEAR(fade.applied[i], c.applied[i], 1e-5f) << i;
  }
  // The outer parameters clamp all but the pitch.
  QASTrack track;
  QASTrackParamBlock block{};
  track.setParamBlock(&block);
  TSSystem::OuterParamTask volume(1);
  TSSystem::OuterParamTask pitch(2);
  // -0.1 is the kind of overshoot a fade to 0 produces on its last step, and the clamp turns it
  // into 0. The parameter numbers are also enable bits, so tasks 1 and 2 together leave 3 in
  // mEnable.
  volume.set(&track, -0.1f);
  pitch.set(&track, 1.5f);
  EXPECT_EQ(block.mVolume, 0.0f);
  EXPECT_EQ(block.mPitch, 1.5f);
  EXPECT_EQ(block.mEnable, 3);
  EXPECT_EQ(panics_.only(), "");
  TSSystem::OuterParamTask odd(32);
  odd.set(&track, 0.5f);
  EXPECT_EQ(panics_.only(), "T2Assert");
}

TEST_F(SoundDirector, ASecondTrackOnRestartsTheFadeFromTheCurrentVolume) {
  SeqTrackChild child;
  QASTrack track;
  QASTrackParamBlock block{};
  block.mEnable = 1;
  track.setParamBlock(&block);
  child.bindTrack(&track);
  child.trackOn(1.0f, 10, nullptr);
  child.exec();  // unmute
  child.exec();
  child.exec();
  EXPECT_NEAR(block.mVolume, 0.3f, 1e-5f);
  // The new fade starts from 0.3, with a step of 0.2 / 3. After the unmute its first run applies
  // two steps and reaches about 0.433. Had the old fade gone on, it would have reached 0.4.
  child.trackOn(0.5f, 3, nullptr);
  child.exec();  // unmute
  child.exec();
  EXPECT_NEAR(block.mVolume, 0.3f + 2.0f * (0.2f / 3.0f), 1e-5f);
}

TEST_F(SoundDirector, ThePitchWobbleRepeatsWithItsSpeedAndAWaitEndsIt) {
  for (float speed : {1.0f, 0.5f}) {
    SCOPED_TRACE(speed);
    TSSystem::SeqTrackRoot root;
    QASTrack track;
    root.bindTrack(&track);
    root.wobblePitch(0.5f, speed, 0, nullptr);
    // The wobble moves a tenth of its depth per run at speed 1: 10 runs up, 20 down and 10 back
    // make 40. At speed 0.5 the same path takes 80.
    const int period = static_cast<int>(40.0f / speed);
    std::vector<float> pitches;
    for (int i = 0; i < 3 * period; ++i) {
      root.exec();
      pitches.push_back(track.mParams[1].mValue);
    }
    // Compares for exact equality, so a pitch that gathered rounding error from one period to the
    // next would fail.
    for (int i = 0; i < 2 * period; ++i) ASSERT_EQ(pitches[i], pitches[i + period]) << i;
    EXPECT_NEAR(*std::max_element(pitches.begin(), pitches.end()), 0.5f, 1e-5f);
    EXPECT_NEAR(*std::min_element(pitches.begin(), pitches.end()), -0.5f, 1e-5f);
  }
  // With a wait: the wobble runs beside the wait, then the pitch rests.
  TSSystem::SeqTrackRoot root;
  QASTrack track;
  root.bindTrack(&track);
  root.wobblePitch(0.1f, 1.0f, 3, nullptr);
  std::vector<float> pitches;
  for (int i = 0; i < 7; ++i) {
    root.exec();
    pitches.push_back(track.mParams[1].mValue);
  }
  // Depth 0.1 gives steps of 0.01. The wait of 3 ends the wobble at 0.03, the pitch holds there
  // for two more runs and then returns to 0.
  const std::vector<float> expected = {0.01f, 0.02f, 0.03f, 0.03f, 0.03f, 0.0f, 0.0f};
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(pitches[i], expected[i], 1e-5f) << i;
  EXPECT_EQ(root.groupCount(), 0u);
}

TEST_F(SoundDirector, TheRandomBankGroupFadesTheInstrumentRandomSourceWhenThereIsOne) {
  ASSERT_NE(TSSystem::gInstRand, nullptr) << "made at start-up";
  // The random source is a global shared with other tests, so its range is saved here and put back
  // at the end. The checks in between are EXPECTs, which do not leave the test, so the restore is
  // reached.
  const float resting = TSSystem::gInstRand->mRange;
  TSSystem::gInstRand->mRange = 0.0f;
  TSSystem::SeqTrackRoot root;
  QASTrack track;
  root.bindTrack(&track);
  Music music;
  DirectorBase* director = music.directors->getDirector(0);
  root.changeBankRand(0.4f, 4, director);
  EXPECT_TRUE(root.hasTaskOf(director));
  std::vector<float> ranges;
  for (int i = 0; i < 6; ++i) {
    root.exec();
    ranges.push_back(TSSystem::gInstRand->mRange);
  }
  // From 0 to 0.4 in 4 frames the step is 0.1: two steps first, an unclamped overshoot to 0.5,
  // then the target. The sixth run changes nothing and lets the empty group leave.
  const std::vector<float> expected = {0.2f, 0.3f, 0.4f, 0.5f, 0.4f, 0.4f};
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(ranges[i], expected[i], 1e-5f) << i;
  EXPECT_EQ(root.groupCount(), 0u) << "the emptied group has left";
  EXPECT_EQ(panics_.only(), "");

  // Without the source nothing is queued.
  QASInstRand* source = TSSystem::gInstRand;
  TSSystem::gInstRand = nullptr;
  root.changeBankRand(0.1f, 2, director);
  EXPECT_EQ(panics_.only(), "T2Assert");
  EXPECT_EQ(root.groupCount(), 0u);
  TSSystem::gInstRand = source;
  TSSystem::gInstRand->mRange = resting;
}

}  // namespace
