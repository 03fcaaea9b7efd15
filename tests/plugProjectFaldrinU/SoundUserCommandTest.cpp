// The sequences' user commands driven by (track, command) pairs without an
// audio thread: the fixed answers of a stopped sequence, binding tracks and
// running their lists and beats, jumps, the conductor's commands, the
// captains' whistles and the play-data flag.
#include <gtest/gtest.h>

#include <vector>

#include "Game/PlayData.h"
#include "Quarto/QAI/QAIObject.h"
#include "Quarto/QAS/QASTrack.h"
#include "TSSystem/AutoBgm.h"
#include "TSSystem/Director.h"
#include "TSSystem/ObjectHandles.h"
#include "TSSystem/UserCommand.h"
#include "plugProjectFaldrinU/SoundFixture.h"
#include "support/conductor_writer.h"

namespace {

using TSSystem::userCommand;

// Stands in for a playing sequence by wiring a sound and two tracks owned by the fixture into a
// real scene. userCommand is then called directly with one of those tracks, and TearDown has to
// undo the wiring before the scene goes.
class SoundUserCommand : public sound_test::SoundTest {
 protected:
  // A scene under the global scene holding `seq` as if it played on `root`
  // (child track 5 below it).
  void play(TSSystem::BgmSeq* seq) {
    scene_ = new TSSystem::Scene(255);
    scenes()->getGlobalScene()->setChild(scene_);
    scene_->appendSeq(seq);
    // The child is linked in both directions, and its id ends in 5 to agree with its slot, so
    // commands that work from a track's own number arrive at 5.
    root_.mChildren[5] = &child_;
    child_.mParent = &root_;
    child_.mId = 0x10000005u;
    sound_.mRoot = &root_;
    // A sequence counts as playing while mSound is set; a test clears it after play() to get a
    // stopped sequence whose tracks are still linked.
    seq->mSound = &sound_;
    seq->mRootTrack = &root_;
  }
  void TearDown() override {
    // child_ is declared after root_ and so is destroyed first; unlinking it here keeps root_ from
    // pointing at a dead track.
    root_.mChildren[5] = nullptr;
    // Null when a test never called play(), as in the whistle test.
    if (scene_ != nullptr) {
      // The sound and tracks belong to the fixture, not to the kit, so each sequence must let go
      // of them before its scene is deleted.
      for (TSSystem::SeqBase* s = scene_->getSeqMgr().getFirstSeq(); s != nullptr; s = s->mNext) {
        *s->getHandle() = nullptr;
        s->mRootTrack = nullptr;
      }
      // Has to come before the base TearDown, while the scene manager is still there to use.
      scenes()->deleteCurrentScene();
    }
    SoundTest::TearDown();
  }
  TSSystem::Scene* scene_ = nullptr;
  TSSystem::SeqSound sound_;
  QASTrack root_;
  QASTrack child_;
};

// A manager without directors.
class BindCounter : public TSSystem::DirectorMgrBase {
 public:
  BindCounter() : DirectorMgrBase(1) {}
  void exec() override {}
};

TEST_F(SoundUserCommand, AStoppedSequenceGetsFixedAnswersAndItsConductorIsNotTouched) {
  auto* music = new TSAutoBgm::AutoBgm("test.cnd", "caverelax.bms", TSSystem::mainSeqInfo(), 0, nullptr);
  music->init();
  // The smallest conductor that serves here: one track with one module, both with the writer's
  // default values.
  test_support::ConductorSpec spec;
  spec.tracks = {test_support::ConductorTrackSpec{}};
  spec.tracks[0].modules = {test_support::ConductorModuleSpec{}};
  const auto bytes = test_support::write_conductor(spec);
  music->mConductors->loadData(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  ASSERT_NE(music->getConductor(), nullptr);
  play(music);
  music->mSound = nullptr;  // stopped; its tracks still run out
  struct Case {
    std::uint16_t command;
    std::uint16_t answer;
  };
  // While stopped, 0x0600 answers 10; once the sound is back, the same command from the root gives
  // 120, which comes from the conductor.
  const Case cases[] = {{0x0600, 10}, {0x0800, 10}, {0x0900, 1}, {0x0C00, 4},
                        {0x0D00, 1},  {0x2E00, 30}, {0x0300, 0}, {0x1E00, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(userCommand(&child_, c.command), c.answer);
  }
  TSAutoBgm::Track* track = music->getConductor()->getTrack(0);
  // These two checks show that the answers above came without running the conductor, since 0x0600
  // and its neighbours left its state as loaded.
  EXPECT_EQ(track->mCurrentModule, TSAutoBgm::Track::kNone) << "no module was started";
  EXPECT_EQ(music->getConductor()->mPatternTable, nullptr);
  EXPECT_EQ(panics_.only(), "");

  // Playing again, the commands reach the conductor: 0x600 asks track 5's
  // own number (the child's index, 5) of a one-track conductor: fatal.
  music->mSound = &sound_;
  EXPECT_EQ(userCommand(&root_, 0x0600), 60 * 2) << "track 0 from the root: length 1, wait 120";
  EXPECT_EQ(panics_.only(), "");
  userCommand(&child_, 0x0600);
  EXPECT_EQ(panics_.only(), "T2Assert");
}

TEST_F(SoundUserCommand, BindingRunsTheTrackListsAndBeatsAndJumpsAnswerFromTheRecord) {
  // Created and deleted by this test; the sequence only holds a pointer to it.
  auto* directors = new BindCounter();
  auto* music = new TSSystem::JumpBgmSeq("forest.bms", TSSystem::mainSeqInfo(), directors);
  music->init();
  play(music);
  root_.mTempo = 120;
  EXPECT_EQ(userCommand(&root_, 0x0E00), 0);
  EXPECT_EQ(music->getRootTrack()->getTrack(), &root_);
  EXPECT_EQ(root_.mRegs[18], 0);
  // The 0 in register 18 is a handle, not a null pointer: reading it back through ObjectHandles
  // gives the root track's object.
  EXPECT_EQ(TSSystem::ObjectHandles::read(&root_, 18, TSSystem::ObjectHandles::kTrackObject), music->getRootTrack());
  EXPECT_EQ(userCommand(&child_, 0x0F00), 0);
  EXPECT_EQ(music->getChildTrack(5)->getTrack(), &child_) << "child 5 by the track's own index";
  EXPECT_EQ(userCommand(&root_, 0x2E00), 60) << "the beat value";
  EXPECT_EQ(music->getRootTrack()->mBeatFlags, 0x81);
  // Only puts the mask (bits 2 and 3) on the child's list; the track itself gets it when command
  // 0x1F00 runs that list.
  music->getChildTrack(5)->setIdMask(0x0C, nullptr);
  EXPECT_EQ(userCommand(&child_, 0x1F00), 0);
  EXPECT_EQ(child_.mSlotMask, 0x0C) << "the child's list ran";
  // The child gets 0 along with the report, where the root got 60 from the same command.
  EXPECT_EQ(userCommand(&child_, 0x2E00), 0);
  EXPECT_EQ(panics_.only(), "T2Assert") << "only the root beats";

  common_test::PanicCapture::messages().clear();
  EXPECT_EQ(userCommand(&root_, 0x4001), 0xFFFF) << "no pending jump";
  music->setPendingJump(3);
  // 0x4001 only looks at the pending jump: 0x4000 right after it still answers 3.
  EXPECT_EQ(userCommand(&root_, 0x4001), 3);
  EXPECT_EQ(userCommand(&root_, 0x4000), 3);
  // An unknown command answers 0 and reports nothing.
  EXPECT_EQ(userCommand(&root_, 0x7777), 0);
  EXPECT_EQ(panics_.only(), "");
  // The sequence outlives the manager, as it stays in the scene until TearDown, so its pointer is
  // cleared to leave nothing dangling.
  delete directors;
  music->mDirectors = nullptr;
}

// A sound object that records its starts.
class RecordingObject : public QAInter::ObjectBase {
 public:
  RecordingObject() : ObjectBase(nullptr, 1, nullptr) {}
  // Returns null so that no kit sound is needed; the whistle has to cope with a start that yields
  // no sound.
  QAISound* startSound(std::uint32_t id, std::uint32_t) override {
    started.push_back(id);
    return nullptr;
  }
  std::vector<std::uint32_t> started;
};

TEST_F(SoundUserCommand, WhistlesAnswerTheSequenceAndAMissingCaptainIsFatal) {
  TSGame::Rappa first;
  first.setIndex(0);
  EXPECT_EQ(first.mSeId, 13);
  RecordingObject object;
  // A value set by hand, so the first row can show that a stick too near the centre leaves it
  // alone.
  first.mWhistleValue = 7;
  struct Case {
    float x, y;
    std::uint16_t value;
    std::size_t starts;
  };
  // The rows depend on their order, because starts is a running total. The value falls as the
  // stick moves out, from 16 at 0.1 to 3 at -1.2. In the row with 0.2 and -0.65, the 0.65 decides
  // and gives 8.
  const Case cases[] = {{0.05f, -0.05f, 7, 0}, {0.5f, 0.0f, 10, 1}, {0.0f, -1.2f, 3, 2},
                      {-0.5f, 0.0f, 10, 3},  {0.2f, -0.65f, 8, 4},  // the larger of the two, either sign
                      {0.1f, 0.0f, 16, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    first.update(true, c.x, c.y, &object);
    EXPECT_EQ(first.mWhistleValue, c.value);
    EXPECT_EQ(object.started.size(), c.starts);
  }
  // The stick is far out here, so it is the inactive flag that prevents a sixth start.
  first.update(false, 0.9f, 0.9f, &object);
  EXPECT_EQ(object.started, (std::vector<std::uint32_t>{13, 13, 13, 13, 13})) << "inactive: nothing";

  root_.mRegs[11] = 77;
  // 16 comes from the last active row, which also shows that the inactive update did not change
  // the value. 0x3000 instead answers with the track's own register 11.
  EXPECT_EQ(userCommand(&root_, 0x3001), 16);
  EXPECT_EQ(userCommand(&root_, 0x3000), 77);
  EXPECT_EQ(panics_.only(), "");
  userCommand(&root_, 0x3003);
  EXPECT_EQ(panics_.only(), "T2Assert") << "captain 1 has no whistle";
  {
    TSGame::Rappa second;
    second.setIndex(1);
    EXPECT_EQ(second.mSeId, 14);
    EXPECT_EQ(TSGame::Rappa::sCaptains[1], &second);
  }
  EXPECT_EQ(TSGame::Rappa::sCaptains[1], nullptr) << "the slot is cleared with it";

  // The play-data flag: bit 0 of the president byte.
  if (Game::playData != nullptr) {
    // 3 has bit 0 set and gives 1; 2 is not zero but has bit 0 clear and gives 0, so the whole
    // byte is not what is tested.
    Game::playData->mByte87 = 3;
    EXPECT_EQ(userCommand(&root_, 0x5000), 1);
    Game::playData->mByte87 = 2;
    EXPECT_EQ(userCommand(&root_, 0x5000), 0);
  }
}

}  // namespace
