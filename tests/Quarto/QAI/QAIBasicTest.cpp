// The audio system: sub-indices and data numbers, the table defaults, the
// delayed stops, the listener defaults, the final fade's timeline over the
// engine's sub-frames, and the switched-off system that returns at once.
#include "Quarto/QAI/QAIBasic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "Quarto/QAI/QAIAudioSettings.h"
#include "Quarto/QAI/QAIAudioSetupFile.h"
#include "Quarto/QAI/QAISe.h"
#include "Quarto/QAI/QAISeqControl.h"
#include "Quarto/QAI/QAISequence.h"
#include "Quarto/QAI/QAISoundInfo.h"
#include "Quarto/QAI/QAIStream.h"
#include "Quarto/QAI/QAIStreamControl.h"
#include "Quarto/QAS/QASTestEngine.h"
#include "Quarto/QAS/QASTrack.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QKernel/QKRFileLoader.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "support/rarc_writer.h"
#include "support/sound_setup_writer.h"
#include "vesper/mtx/mtx.h"

namespace {

using QAInter::AudioSettings;

class StopCounter : public QAISe {
 public:
  void stop(std::uint32_t frames) override {
    ++stops;
    lastFrames = frames;
  }
  int stops = 0;
  std::uint32_t lastFrames = 99;
};

bool audioOn() { return true; }
bool audioOff() { return false; }

class QAIBasicTest : public qas_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    QAIBasic::setAudioSwitch(&audioOn);
  }
};

TEST_F(QAIBasicTest, SubIndexAndDataNumber) {
  EXPECT_EQ(QAIBasic::getSubIndex(0x1000002Bu), 0xBu);
  EXPECT_EQ(QAIBasic::getSubIndex(0x2000002Bu), 0x2Bu);
  EXPECT_EQ(QAIBasic::getSubIndex(0x3000002Bu), 0u);
  EXPECT_EQ(QAIBasic::getSubIndex(0x0FFFFFFFu), 0u);

  test_support::SoundInfoTableSpec spec;
  spec.tableFlags = {0x00, 0x01, 0x00};
  spec.rows[0] = {{0, 1, 0, 77, 1.0f, 127, 0}};
  spec.rows[16] = {{0, 1, 0, 55, 1.0f, 127, 0}};
  const auto table = test_support::write_sound_info_table(spec);
  ASSERT_TRUE(QAInter::soundInfoTable().load(table.data(), static_cast<std::uint32_t>(table.size())));
  EXPECT_EQ(QAIBasic::getDataNumber(0x80000000u), 55u);  // flag bit 0: the entry's
  EXPECT_EQ(QAIBasic::getDataNumber(0x00000000u), 0u);   // effects: the id's
  EXPECT_EQ(QAIBasic::getDataNumber(0x80000005u), 5u);   // no entry: the id's
}

TEST_F(QAIBasicTest, TableDefaultsGoToMoveSlotOne) {
  test_support::SoundInfoTableSpec spec;
  spec.tableFlags = {0x0E, 0x00, 0x00};
  spec.rows[1] = {{0, 1, 0, 0, 0.75f, 64, 32}};
  const auto table = test_support::write_sound_info_table(spec);
  ASSERT_TRUE(QAInter::soundInfoTable().load(table.data(), static_cast<std::uint32_t>(table.size())));
  QAIBasic system;
  QAISe se;
  se.resetParams();
  se.init(nullptr, nullptr, 0x1000, 0, 0, QAInter::soundInfoTable().find(0x1000));
  system.applyTableEntry(&se);
  EXPECT_FLOAT_EQ(se.getVolume(1), 64.0f / 127.0f);
  EXPECT_FLOAT_EQ(se.getFxMix(1), 32.0f / 127.0f);
  EXPECT_FLOAT_EQ(se.getPitch(1), 0.75f);
  EXPECT_EQ(se.move(QAISe::kVolume, 1).stepsLeft, 0);
  EXPECT_EQ(system.getActorFx(0), 0.0f);
  EXPECT_EQ(system.getActorFx(3), 1.0f);
  EXPECT_EQ(system.getVariantOffset(3), 1u);
  EXPECT_FALSE(system.getActorFlag(0));
}

int gStartBankCalls = 0;
void countStartBanks(QAIBasic*) { ++gStartBankCalls; }

// Where the setup comes from (load mode 4: memory, 2: the disc) and what a
// missing or malformed file leaves: no controls, no sounds.
TEST_F(QAIBasicTest, SetupFromMemoryOrDisc) {
  test_support::SoundInfoTableSpec spec;
  spec.rows[QAInter::kSequenceRow] = {{0, 1, 0, 0, 1.0f, 127, 0}};
  test_support::SetupFileWriter w;
  w.block(1, test_support::write_sound_info_table(spec));
  const std::vector<std::uint8_t> good = w.finish();
  test_support::SetupFileWriter bad;
  bad.raw({1, 0x10000, 80, 0});  // the info table past the file's end
  const std::vector<std::uint8_t> pastEnd = bad.finish();
  struct Case {
    const char* name;
    std::uint8_t loadMode;
    const std::vector<std::uint8_t>* memory;
    const std::vector<std::uint8_t>* disc;
    std::uint8_t systemFlags;
    bool started;
  };
  const Case cases[] = {
      {"memory", 4, &good, nullptr, 0, true},
      {"disc", 2, nullptr, &good, 0, true},
      {"disc, no start-up banks", 2, nullptr, &good, 1, true},
      {"missing", 2, nullptr, nullptr, 0, false},
      {"malformed", 2, nullptr, &pastEnd, 0, false},
      {"malformed in memory", 4, &pastEnd, nullptr, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QAInter::soundInfoTable().unload();
    kit().insertDisc(c.disc != nullptr
                         ? std::vector<std::pair<std::string, std::vector<std::uint8_t>>>{
                               {"/AudioRes/QaiInit.aaf", *c.disc}}
                         : std::vector<std::pair<std::string, std::vector<std::uint8_t>>>{
                               {"/AudioRes/Other.bin", {1, 2, 3, 4}}});
    AudioSettings::setSetupFileName("QaiInit.aaf");
    QAIBasic::setStartBanksHook(&countStartBanks);
    gStartBankCalls = 0;
    QAIBasic system;
    system.mSystemFlags = c.systemFlags;
    std::vector<std::uint8_t> copy;
    if (c.memory != nullptr) {
      copy = *c.memory;
      system.setSetupData(copy.data(), static_cast<std::uint32_t>(copy.size()));
    }
    system.setLoadMode(c.loadMode);
    EXPECT_EQ(system.initInterface(), c.started);
    EXPECT_EQ(system.getSeqControl() != nullptr, c.started);
    EXPECT_EQ(QAInter::soundInfoTable().isLoaded(), c.started);
    EXPECT_EQ(gStartBankCalls, c.started && c.systemFlags == 0 ? 1 : 0);
  }
}

TEST_F(QAIBasicTest, DelayedStopsAndListeners) {
  QAIBasic system;
  system.setLoadMode(0);
  AudioSettings::setDelayedStopCount(2);
  ASSERT_TRUE(system.initInterface());
  EXPECT_STREQ(system.getBankPath(), "AudioRes/Banks/");
  EXPECT_STREQ(system.getStreamPath(), "AudioRes/Stream/");

  StopCounter a;
  QAIBasic::DelayedStop* e = system.addDelayedStop(3);
  ASSERT_NE(e, nullptr);
  e->sound = &a;
  ASSERT_NE(system.addDelayedStop(50), nullptr);  // holds no sound: freed next frame
  EXPECT_EQ(system.addDelayedStop(1), nullptr);   // table full
  // The system state is running only after the engine start-up; a frame in
  // any other state runs no delayed stop.
  system.processFrame();
  EXPECT_EQ(a.stops, 0);
  EXPECT_EQ(system.getFrameCount(), 1u);
  EXPECT_EQ(system.getStopState(), 2);
}

// A game's audio system makes its own handles. Each carries a part of its
// own before the kit's handle, so the kit's handle is not where the block
// starts: giving back the kit's pointer alone would free the wrong address.
enum Kind { kSequenceKind, kSeKind, kStreamKind };
int gMade[3];
int gGone[3];

struct GamePart {
  virtual ~GamePart() = default;
  std::uint64_t tag = 0x47414D45;
};

template <typename Handle, Kind K>
class GameHandle : public GamePart, public Handle {
 public:
  ~GameHandle() override { ++gGone[K]; }
};
using GameSequence = GameHandle<QAISequence, kSequenceKind>;
using GameSe = GameHandle<QAISe, kSeKind>;
using GameStream = GameHandle<QAIStream, kStreamKind>;

// Makes the handles on a heap of its own (the audio heap when none).
class GameSystem : public QAIBasic {
 public:
  explicit GameSystem(int refuse = -1, QKRHeap* heap = nullptr)
      : mRefuse(refuse), mHeap(heap) {}
  QAISequence* newSequence() override { return make<GameSequence>(kSequenceKind); }
  QAISe* newSe() override { return make<GameSe>(kSeKind); }
  QAIStream* newStream() override { return make<GameStream>(kStreamKind); }

 private:
  template <typename T>
  T* make(Kind kind) {
    if (kind == mRefuse) return nullptr;
    void* block = QKRHeap::allocFrom(sizeof(T), 32,
                                     mHeap != nullptr ? mHeap : AudioSettings::getAudioHeap());
    if (block == nullptr) return nullptr;
    ++gMade[kind];
    return new (block) T();
  }
  int mRefuse;
  QKRHeap* mHeap;
};

// One effect category; sequence 0 (the effect sequence's number) on
// player 0 and sequence 1 on player 1.
std::vector<std::uint8_t> loadFactoryTable() {
  test_support::SoundInfoTableSpec spec;
  spec.rows[0] = {{0, 1, 0, 0, 1.0f, 127, 0}};
  spec.rows[QAInter::kSequenceRow] = {{0, 1, 0, 0, 1.0f, 127, 0}, {0, 1, 1, 1, 1.0f, 127, 0}};
  auto table = test_support::write_sound_info_table(spec);
  EXPECT_TRUE(QAInter::soundInfoTable().load(table.data(),
                                             static_cast<std::uint32_t>(table.size())));
  return table;
}

TEST_F(QAIBasicTest, ControlsMakeTheirHandlesThroughTheSystemsFactories) {
  std::fill(std::begin(gMade), std::end(gMade), 0);
  std::fill(std::begin(gGone), std::end(gGone), 0);
  const auto table = loadFactoryTable();
  AudioSettings::setSequencePlayers(3);  // six sequence handles
  QKRExpHeap* handles = QKRExpHeap::create(256u << 10, heap_, false);
  ASSERT_NE(handles, nullptr);
  const std::uint32_t room = handles->getTotalFreeSize();
  {
    GameSystem system(-1, handles);
    system.setLoadMode(0);
    ASSERT_TRUE(system.initInterface());
    EXPECT_EQ(gMade[kSequenceKind], 6);
    EXPECT_EQ(system.getSeqControl()->getHandleCount(), 6u);
    EXPECT_EQ(gMade[kSeKind], static_cast<int>(AudioSettings::getEffectHandlesPerCategory()));
    EXPECT_EQ(gMade[kStreamKind], 1);
    EXPECT_NE(dynamic_cast<GameStream*>(system.getStreamControl()->getStreamHandle()), nullptr);
    // The effect sequence and a sequence started by id play on the game's
    // handles.
    EXPECT_NE(dynamic_cast<GameSequence*>(*system.getEffectSequenceSlot()), nullptr);
    QAISound* slot = nullptr;
    ASSERT_TRUE(system.startSoundById(0x80000001u, &slot, nullptr, 0, 0));
    EXPECT_NE(dynamic_cast<GameSequence*>(slot), nullptr);
  }
  // Every handle went back as the object the game made, its whole block.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(gGone[k], gMade[k]) << "kind " << k;
  EXPECT_EQ(handles->getTotalFreeSize(), room);
  handles->destroy();
}

TEST_F(QAIBasicTest, AControlWithoutHandlesFailsTheStartUp) {
  const auto table = loadFactoryTable();
  for (int refused : {kSequenceKind, kSeKind, kStreamKind}) {
    SCOPED_TRACE(refused);
    std::fill(std::begin(gMade), std::end(gMade), 0);
    std::fill(std::begin(gGone), std::end(gGone), 0);
    {
      GameSystem system(refused);
      system.setLoadMode(0);
      EXPECT_FALSE(system.initInterface());
      // No control is left half made, and no sound starts.
      EXPECT_EQ(system.getSeqControl(), nullptr);
      EXPECT_EQ(system.getSeControl(), nullptr);
      EXPECT_EQ(system.getStreamControl(), nullptr);
      EXPECT_FALSE(system.startSoundById(0x80000001u, nullptr, nullptr, 0, 0));
      EXPECT_FALSE(system.startSoundById(0x00001001u, nullptr, nullptr, 0, 0));
    }
    for (int k = 0; k < 3; ++k) EXPECT_EQ(gGone[k], gMade[k]) << "kind " << k;
  }
}

TEST_F(QAIBasicTest, TheSystemThatMountedTheSequenceArchiveUnmountsIt) {
  test_support::RarcWriter archive("seqs");
  archive.add("a.bms", std::vector<std::uint8_t>(32, 0), 0x10, 0);
  kit().insertDisc({{"/AudioRes/Seqs/QaiSeqs.arc", archive.build()}});
  for (int round = 0; round < 2; ++round) {
    {
      QAIBasic system;
      system.setLoadMode(0);
      ASSERT_TRUE(system.initInterface());
      ASSERT_NE(QAIBasic::getSequenceArchive(), nullptr);
      EXPECT_EQ(system.getSeqControl()->getArchiveCache(), QAIBasic::getSequenceArchive());
      EXPECT_EQ(QKRFileLoader::getVolumeList().getNumLinks(), 1u);
    }
    // Gone with it: the next system mounts it again.
    EXPECT_EQ(QAIBasic::getSequenceArchive(), nullptr);
    EXPECT_EQ(QKRFileLoader::getVolumeList().getNumLinks(), 0u);
  }
}

TEST_F(QAIBasicTest, ListenerDefaultsLookAtTheOrigin) {
  QAIBasic system;
  system.setLoadMode(0);
  ASSERT_TRUE(system.initInterface());
  const QAIBasic::Listener* l = system.getListener(0);
  ASSERT_NE(l, nullptr);
  EXPECT_FLOAT_EQ(l->position->z, -50.0f);
  Vec origin{0.0f, 0.0f, 0.0f};
  Vec rel{};
  vesper::mtx::mult_vec(l->matrix, &origin, &rel);
  EXPECT_NEAR(rel.x, 0.0f, 1e-5);
  EXPECT_NEAR(rel.y, 0.0f, 1e-5);
  EXPECT_NEAR(std::abs(rel.z), 50.0f, 1e-4);
  EXPECT_EQ(system.getListener(1), nullptr);
  Vec pos{1, 2, 3};
  Mtx m;
  vesper::mtx::identity(m);
  system.setListener(&pos, &pos, m, 0);
  system.setListener(&pos, &pos, m, 1);  // no such listener: ignored
  EXPECT_EQ(system.getListener(0)->position, &pos);
}

// The engine's start-up without its threads: the tests pump the output
// interrupts and sub-frames by hand.
class ThreadlessSystem : public QAIBasic {
 public:
  using QAIBasic::markRunning;
};

class QAIBasicRunningTest : public QAIBasicTest {
 protected:
  void SetUp() override {
    QAIBasicTest::SetUp();
    startVoices();
  }
  void start(ThreadlessSystem& system) {
    system.setLoadMode(0);
    ASSERT_TRUE(system.initInterface());
    QASDriver::setOutputVolumes(0.5f, 1.0f, 1.2f);
    system.markRunning();
  }
};

TEST_F(QAIBasicRunningTest, DelayedStopOfThreeFrames) {
  ThreadlessSystem system;
  start(system);
  StopCounter a;
  system.addDelayedStop(3)->sound = &a;
  system.processFrame();
  system.processFrame();
  EXPECT_EQ(a.stops, 0);
  system.processFrame();
  EXPECT_EQ(a.stops, 1);
  EXPECT_EQ(a.lastFrames, 0u);
  system.processFrame();
  EXPECT_EQ(a.stops, 1);
}

TEST_F(QAIBasicRunningTest, StopAllTimeline) {
  ThreadlessSystem system;
  start(system);
  ASSERT_EQ(system.getStopState(), 0);
  const float level = QASDriver::getMixerLevel();
  ASSERT_GT(level, 0.0f);
  system.stopAll(10, 0);
  EXPECT_EQ(system.getStopState(), 1);
  // A second call while fading changes nothing.
  system.stopAll(10, 0);

  // One output block (7 sub-frames) per game frame.
  std::vector<std::uint8_t> states;
  std::vector<float> levels;
  for (int frame = 0; frame < 12; ++frame) {
    const int before = delivered_;
    pumpBlock();
    ASSERT_EQ(delivered_ - before, 7);
    states.push_back(system.getSystemState());
    levels.push_back(QASDriver::getMixerLevel());
    system.processFrame();
  }
  // 14 sub-frames of fade: level / 14 per sub-frame.
  EXPECT_NEAR(levels[0], level / 2.0f, 1e-5);
  EXPECT_NEAR(levels[1], 0.0f, 1e-5);
  // Dropped 6 frames after the call, finished at 10.
  EXPECT_EQ(states[5], QAIBasic::kFading);
  EXPECT_EQ(states[6], QAIBasic::kSilenced);
  EXPECT_EQ(states[9], QAIBasic::kSilenced);
  EXPECT_EQ(states[10], QAIBasic::kFinished);
  EXPECT_EQ(system.getStopState(), 2);
}

// 8 frames leave no sub-frame to spread the fade over: the level is gone
// at the first step. 5 frames wrap the sub-frame count: the level barely
// moves before the voices are dropped.
TEST_F(QAIBasicRunningTest, ShortFinalFadesDoNotFault) {
  struct Case {
    std::uint32_t frames;
    bool silentAfterOneBlock;
  };
  for (const Case c : {Case{8, true}, Case{5, false}}) {
    SCOPED_TRACE(c.frames);
    ThreadlessSystem system;
    start(system);
    const float level = QASDriver::getMixerLevel();
    system.stopAll(c.frames, 0);
    pumpBlock();
    if (c.silentAfterOneBlock) {
      EXPECT_LT(QASDriver::getMixerLevel(), 1e-30f);
      EXPECT_GT(QASDriver::getMixerLevel(), 0.0f);  // 0 would be full scale
    } else {
      EXPECT_NEAR(QASDriver::getMixerLevel(), level, 1e-5f);
    }
    for (std::uint32_t f = 0; f < c.frames + 1; ++f) {
      system.processFrame();
      pumpBlock();
    }
    EXPECT_EQ(system.getStopState(), 2);
  }
}

std::vector<std::uint32_t>& startedIds() {
  static std::vector<std::uint32_t> ids;
  return ids;
}
QAISound** gLastSlot = nullptr;
bool recordStart(QAIBasic*, std::uint32_t id, QAISound** slot, const QAISoundActor*,
                 std::uint32_t, std::uint8_t) {
  startedIds().push_back(id);
  gLastSlot = slot;
  return true;
}

TEST_F(QAIBasicTest, StartDispatchByKind) {
  QAIBasic system;
  startedIds().clear();
  for (std::uint32_t kind : {0u, 1u, 2u, 3u}) QAIBasic::setStarter(kind, &recordStart);
  EXPECT_TRUE(system.startSoundById(0x00001005u, nullptr, nullptr, 0, 0));
  EXPECT_FALSE(system.startSoundById(0x40000000u, nullptr, nullptr, 0, 0));  // kind 1: never
  EXPECT_TRUE(system.startSoundById(0x80000001u, nullptr, nullptr, 0, 0));
  EXPECT_TRUE(system.startSoundById(0xC0000002u, nullptr, nullptr, 0, 0));
  system.mSystemFlags = 2;  // sequences refused
  EXPECT_FALSE(system.startSoundById(0x80000001u, nullptr, nullptr, 0, 0));
  EXPECT_TRUE(system.startSoundById(0xC0000002u, nullptr, nullptr, 0, 0));
  system.mSystemFlags = 4;  // streams refused
  EXPECT_TRUE(system.startSoundById(0x80000003u, nullptr, nullptr, 0, 0));
  EXPECT_FALSE(system.startSoundById(0xC0000002u, nullptr, nullptr, 0, 0));
  EXPECT_EQ(startedIds(), (std::vector<std::uint32_t>{0x00001005u, 0x80000001u, 0xC0000002u,
                                                      0xC0000002u, 0x80000003u}));
  // Without a module for the kind nothing starts.
  QAIBasic::setStarter(3, nullptr);
  system.mSystemFlags = 0;
  EXPECT_FALSE(system.startSoundById(0xC0000002u, nullptr, nullptr, 0, 0));
}

TEST_F(QAIBasicTest, SequenceStartsUseThePlayersSlotAndSpareTheEffectSequence) {
  // Sequence 0 (the effect sequence's number) on player 3, 1 on player 5.
  test_support::SoundInfoTableSpec spec;
  spec.rows[QAInter::kSequenceRow] = {{0, 1, 3, 0, 1.0f, 127, 0}, {0, 1, 5, 1, 1.0f, 127, 0}};
  const auto table = test_support::write_sound_info_table(spec);
  ASSERT_TRUE(QAInter::soundInfoTable().load(table.data(),
                                             static_cast<std::uint32_t>(table.size())));
  QAIBasic system;
  system.setLoadMode(0);
  ASSERT_TRUE(system.initInterface());
  // Start-up started the effect sequence into its slot.
  ASSERT_NE(*system.getEffectSequenceSlot(), nullptr);
  EXPECT_EQ((*system.getEffectSequenceSlot())->mSoundId, 0x80000800u);
  startedIds().clear();
  QAIBasic::setStarter(2, &recordStart);
  // While it plays its number is not started again.
  EXPECT_FALSE(system.startSoundById(0x80000000u, nullptr, nullptr, 0, 0));
  // Without a slot of its own a sequence plays from its player's slot.
  EXPECT_TRUE(system.startSoundById(0x80000001u, nullptr, nullptr, 0, 0));
  EXPECT_EQ(gLastSlot, system.getDefaultSequenceSlot(5));
  QAISound* own = nullptr;
  EXPECT_TRUE(system.startSoundById(0x80000001u, &own, nullptr, 0, 0));
  EXPECT_EQ(gLastSlot, &own);
  EXPECT_EQ(system.getDefaultSequenceSlot(8), nullptr);
  *system.getEffectSequenceSlot() = nullptr;
  EXPECT_TRUE(system.startSoundById(0x80000000u, nullptr, nullptr, 0, 0));
  EXPECT_EQ(gLastSlot, system.getDefaultSequenceSlot(3));
  EXPECT_EQ(startedIds(), (std::vector<std::uint32_t>{0x80000001u, 0x80000001u, 0x80000000u}));
}

TEST_F(QAIBasicTest, OutputModeAndADisabledStreamControl) {
  QAIBasic system;
  struct Case {
    std::uint8_t mode;
    std::int32_t engine;
  };
  for (const Case c : {Case{0, 0}, Case{2, 2}, Case{1, 1}, Case{7, 1}}) {
    system.setOutputMode(c.mode);
    EXPECT_EQ(system.mOutputModeCopy, c.mode);
    EXPECT_EQ(QASDriver::getOutputMode(), c.engine);
  }
  system.setOptionFlag(true);
  EXPECT_EQ(system.mSystemFlags, 0x10);
  system.setLoadMode(0);
  ASSERT_TRUE(system.initInterface());
  startedIds().clear();
  QAIBasic::setStarter(3, &recordStart);
  system.getStreamControl()->setDisabled(true);
  EXPECT_FALSE(system.startSoundById(0xC0000000u, nullptr, nullptr, 0, 0));
  system.getStreamControl()->setDisabled(false);
  EXPECT_TRUE(system.startSoundById(0xC0000000u, nullptr, nullptr, 0, 0));
  EXPECT_EQ(startedIds(), std::vector<std::uint32_t>{0xC0000000u});
}

TEST_F(QAIBasicTest, StartUpOwnsTheControlsAndStartsTheEffectSequence) {
  QAIBasic system;
  system.setLoadMode(0);
  startedIds().clear();
  ASSERT_TRUE(system.initInterface());
  ASSERT_NE(system.getSeControl(), nullptr);
  ASSERT_NE(system.getSeqControl(), nullptr);
  ASSERT_NE(system.getStreamControl(), nullptr);
  // The controls registered their starts; the default start-up hook asked
  // for the effect sequence (which this empty table does not hold).
  QAIBasic::setStarter(2, &recordStart);
  QAInter::SeqControl::startEffectSequence(&system);
  EXPECT_EQ(startedIds(), std::vector<std::uint32_t>{0x80000800u});
  EXPECT_EQ(gLastSlot, system.getEffectSequenceSlot());
  // Without an info entry nothing stops or starts, and a frame runs the
  // three controls.
  system.haltSoundsWithId(0x1000u);
  system.haltSoundsWithId(0x80000000u);
  system.haltSoundsWithId(0xC0000000u);
  system.stopSeCategory(0);
  system.processFrame();
  EXPECT_EQ(system.getFrameCount(), 1u);
}

void noStartUpSequence(QAIBasic*) {}

TEST_F(QAIBasicTest, StopsReachEveryKindThroughItsControl) {
  // Effects 0x1000 and 0x1001 in category 1, sequence 0 on player 2,
  // stream 0.
  test_support::SoundInfoTableSpec spec;
  spec.rows[1] = {{0, 1, 0, 0, 1.0f, 127, 0}, {0, 1, 0, 1, 1.0f, 127, 0}};
  spec.rows[QAInter::kSequenceRow] = {{0, 1, 2, 0, 1.0f, 127, 0}};
  spec.rows[QAInter::kStreamRow] = {{0, 1, 0, 0, 1.0f, 127, 0}};
  const auto table = test_support::write_sound_info_table(spec);
  ASSERT_TRUE(QAInter::soundInfoTable().load(table.data(),
                                             static_cast<std::uint32_t>(table.size())));
  QAIBasic::setStartSequenceHook(&noStartUpSequence);
  QAIBasic system;
  system.setLoadMode(0);
  ASSERT_TRUE(system.initInterface());
  QAInter::SeControl& effects = *system.getSeControl();
  QAISound* a = nullptr;
  QAISound* b = nullptr;
  QAISound* c = nullptr;
  const QAISoundActor actorA{&a}, actorB{&b}, actorC{&c};
  ASSERT_TRUE(system.startSoundById(0x1000u, &a, &actorA, 0, 0));
  ASSERT_TRUE(system.startSoundById(0x1001u, &b, &actorB, 0, 0));
  ASSERT_TRUE(system.startSoundById(0x1000u, &c, &actorC, 0, 0));
  EXPECT_EQ(effects.getUsedCount(1), 3u);
  system.haltSoundsWithId(0x1000u);  // both instances of that id
  EXPECT_EQ(effects.getUsedCount(1), 1u);
  EXPECT_EQ(a, nullptr);
  EXPECT_NE(b, nullptr);
  ASSERT_TRUE(system.startSoundById(0x1000u, &a, &actorA, 0, 0));
  system.stopSeCategory(1);
  EXPECT_EQ(effects.getUsedCount(1), 0u);
  EXPECT_EQ(b, nullptr);

  ASSERT_TRUE(system.startSoundById(0x80000000u, nullptr, nullptr, 0, 0));
  QAISound* seq = *system.getDefaultSequenceSlot(2);
  ASSERT_NE(seq, nullptr);
  system.haltSound(seq, 0);
  EXPECT_EQ(*system.getDefaultSequenceSlot(2), nullptr);
  ASSERT_TRUE(system.startSoundById(0x80000000u, nullptr, nullptr, 0, 0));
  system.haltSoundsWithId(0x80000001u);  // another id: kept
  EXPECT_NE(*system.getDefaultSequenceSlot(2), nullptr);
  system.haltSoundsWithId(0x80000000u);
  EXPECT_EQ(*system.getDefaultSequenceSlot(2), nullptr);

  QAISound* stream = nullptr;
  ASSERT_TRUE(system.startSoundById(0xC0000000u, &stream, nullptr, 0, 0));
  ASSERT_NE(stream, nullptr);
  system.haltSound(stream, 0);
  EXPECT_EQ(stream, nullptr);
  ASSERT_TRUE(system.startSoundById(0xC0000000u, &stream, nullptr, 0, 0));
  system.haltSoundsWithId(0xC0000000u);
  EXPECT_EQ(stream, nullptr);
}

// The sequence interpreter's calls: the category set into port 0, and an
// effect voice's last values into the calling track's parameters, the
// surround only in surround output.
TEST_F(QAIBasicTest, SequenceCallbackCodes) {
  QAIBasic system;
  system.setLoadMode(0);
  ASSERT_TRUE(system.initInterface());
  auto* last = const_cast<QAInter::SeControl::LastSent*>(system.getSeControl()->getLastSent(3));
  ASSERT_NE(last, nullptr);
  const float values[QAInter::EffectTracks::kParams] = {0.25f, 1.5f, 0.125f, 0.75f, 0.5f};
  std::copy(std::begin(values), std::end(values), last->values);
  QASTrack track;
  QASTrackParamBlock block{};
  track.setParamBlock(&block);
  track.mId = 0x10000103u;  // voice 3
  for (std::uint8_t mode : {1, 2}) {
    system.setOutputMode(mode);
    EXPECT_EQ(QAIBasic::seqCallback(&track, 1), 0);
    EXPECT_FLOAT_EQ(block.mVolume, 0.25f);
    EXPECT_FLOAT_EQ(block.mPitch, 1.5f);
    EXPECT_FLOAT_EQ(block.mFx, 0.125f);
    EXPECT_FLOAT_EQ(block.mPan, 0.75f);
    EXPECT_FLOAT_EQ(block.mSurround, mode == 2 ? 0.5f : 0.0f);
  }
  track.mPorts[0] = 99;
  EXPECT_EQ(QAIBasic::seqCallback(&track, 127), 0);
  EXPECT_EQ(track.mPorts[0], system.getSeControl()->getCurrentSet());
  // Other codes, or no track, do nothing.
  block.mVolume = 7.0f;
  EXPECT_EQ(QAIBasic::seqCallback(&track, 5), 0);
  EXPECT_EQ(QAIBasic::seqCallback(nullptr, 1), 0);
  EXPECT_FLOAT_EQ(block.mVolume, 7.0f);
}

TEST_F(QAIBasicTest, SwitchedOffEveryEntryReturnsAtOnce) {
  QAIBasic::setAudioSwitch(&audioOff);
  // A setup file on the disc is not even looked at.
  test_support::SetupFileWriter w;
  kit().insertDisc({{"/AudioRes/QaiInit.aaf", w.finish()}});
  QAIBasic system;
  EXPECT_FALSE(system.initInterface());
  EXPECT_FALSE(QAInter::soundInfoTable().isLoaded());
  system.processFrame();
  EXPECT_EQ(system.getFrameCount(), 0u);
  system.stopAll(10, 1);
  EXPECT_EQ(system.getStopState(), 2);  // never started, never fading
  EXPECT_EQ(system.addDelayedStop(3), nullptr);
  startedIds().clear();
  QAIBasic::setStarter(0, &recordStart);
  QAISound* slot = nullptr;
  EXPECT_FALSE(system.startSoundById(0x1000u, &slot, nullptr, 0, 0));
  EXPECT_FALSE(system.startSe(0x1000u, &slot, nullptr, 0, 0));
  QAIBasic::setStarter(2, &recordStart);
  EXPECT_FALSE(system.startSoundById(0x80000000u, &slot, nullptr, 0, 0));
  EXPECT_TRUE(startedIds().empty());
  StopCounter playing;
  playing.mSoundId = 0x1000u;
  system.haltSound(&playing, 0);
  system.stopSeCategory(1);
  system.haltSoundsWithId(0x1000u);
  system.loadWaveBank(0, 0);
  QAIBasic::loadBanksAtStart(&system);
  QAIBasic::loadBanksLater(&system);
  EXPECT_EQ(playing.stops, 0);
  EXPECT_EQ(system.getWaveBankState(0), 0);
  EXPECT_EQ(system.getSeControl(), nullptr);
}

}  // namespace
