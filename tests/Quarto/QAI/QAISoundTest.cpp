// Sound handles: start-up state, the listener-relative position through
// the listener's view, the 3D curves (distance volume, pan, surround,
// doppler), the effect's move groups with their combination and
// variation, and the per-frame 3D update.
#include "Quarto/QAI/QAISe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Quarto/QAI/QAIAudioSettings.h"
#include "Quarto/QAI/QAIBasic.h"
#include "Quarto/QAI/QAIMath.h"
#include "Quarto/QAI/QAITestAudio.h"
#include "Quarto/QAS/QASTestEngine.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/harness/KitHarness.h"
#include "support/sound_setup_writer.h"
#include "vesper/mtx/mtx.h"

namespace {

using QAInter::AudioSettings;

// Builds effects without a running audio system. Tests write listener-relative positions straight
// into a sound with place() and read back the curves or moves computed from them.
class QAISoundTest : public kit_test::KitHeapTest {
 protected:
  void SetUp() override {
    KitHeapTest::SetUp();
    // The handles take their listener slots when they are constructed, so the audio heap is set
    // before a test body builds one.
    AudioSettings::setAudioHeap(heap_);
  }
  // One info entry with these flags, kept for the test's life.
  const QAInter::SoundInfo* info(std::uint32_t flags) {
    test_support::SoundInfoTableSpec spec;
    spec.rows[0] = {{flags, 10, 0, 0, 1.0f, 127, 0}};
    table_ = test_support::write_sound_info_table(spec);
    // The first entry of row 0 follows the 80-byte header. The pointer leads into table_, so the
    // next call of info() invalidates it and a sound has to be given the new one through init().
    return reinterpret_cast<const QAInter::SoundInfo*>(table_.data() + 80);
  }
  // Shifts the current coordinates into the previous ones before writing the new ones, as a frame
  // would. Two calls in a row therefore describe a movement, which the doppler cases rely on; one
  // call is enough for the curves that read only the current position.
  void place(QAISound& s, std::uint32_t listener, float x, float y, float z) {
    QAIListenerPosition& p = s.mListenerPositions[listener];
    p.prevX = p.x;
    p.prevY = p.y;
    p.prevZ = p.z;
    p.x = x;
    p.y = y;
    p.z = z;
    p.distance = std::sqrt(x * x + y * y + z * z);
  }
  std::vector<std::uint8_t> table_;
  // Stays at the origin: its address is what marks a sound as positioned, while the coordinates
  // under test come from place().
  float position_[3] = {0, 0, 0};
};

TEST_F(QAISoundTest, InitTakesTheActorRecord) {
  QAISe se;
  ASSERT_NE(se.mListenerPositions, nullptr);
  QAISound* slot = nullptr;
  int holder = 0;
  QAISoundActor actor{&holder, position_, nullptr, 7, 1};
  AudioSettings::setDefaultMoveFrames(5);
  // A leftover from an earlier use of the handle, which init() has to clear.
  se.mPriorityOffset = 9;
  se.init(&slot, &actor, 0x1234, 30, 0, nullptr);
  EXPECT_EQ(se.mActor, &holder);
  EXPECT_EQ(se.mPosition, position_);
  EXPECT_EQ(se.mActorInfo, 7u);
  EXPECT_EQ(se.mHolderDriven, 1);
  EXPECT_EQ(se.mMoveFrames, 5);
  EXPECT_EQ(se.mPriorityOffset, 0);
  EXPECT_EQ(se.mFadeFrames, 30u);
  // A positioned sound starts far away until its first 3D update.
  EXPECT_FLOAT_EQ(se.mListenerPositions[0].distance, 50000.0f);
  // Without an actor the position is not taken.
  QAISoundActor loose{nullptr, position_, nullptr, 3, 1};
  // The same handle is started again, so the 50000 of the first start must also be taken back to
  // 0.
  se.init(&slot, &loose, 0x1234, 0, 0, nullptr);
  EXPECT_EQ(se.mPosition, nullptr);
  EXPECT_FLOAT_EQ(se.mListenerPositions[0].distance, 0.0f);
  se.init(&slot, nullptr, 0x1234, 0, 0, nullptr);
  EXPECT_EQ(se.mActorInfo, 0u);
  // The test fills the caller's slot by hand. Releasing must clear both ends, the caller's pointer
  // and the sound's link to it, or the caller would keep a pointer to a sound it no longer owns.
  slot = &se;
  se.releaseHandle();
  EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(se.mHandleSlot, nullptr);
  EXPECT_TRUE(se.isPrepared());
}

// Up to 1000 the volume is 1, then it falls linearly to the far volume at the given range. Curves
// 1 to 3 stretch the falling part by 2, 4 and 8; curves 4 to 7 shorten it by 2, 4, 8 and 16. With
// a range of 5000 that part is 4000 long: at 3000, curve 1 gives 1 - 2000 / 8000 = 0.75, and curve
// 7 ends after 250, at 1250.
TEST_F(QAISoundTest, DistanceVolumeCurves) {
  QAISe se;
  struct Case {
    float distance;
    std::uint8_t curve;
    float volume;
  } cases[] = {
      {999.0f, 0, 1.0f},  {1000.0f, 0, 1.0f},  {1000.0f, 5, 1.0f}, {3000.0f, 0, 0.5f},
      {3000.0f, 1, 0.75f}, {3000.0f, 3, 0.9375f}, {5000.0f, 0, 0.0f}, {9000.0f, 2, 0.5f},
      {3000.0f, 4, 0.0f}, {1500.0f, 5, 0.5f},  {1250.0f, 7, 0.0f},  {1125.0f, 7, 0.5f},
  };
  for (const Case& c : cases) {
    se.mListenerPositions[0].distance = c.distance;
    EXPECT_FLOAT_EQ(se.calcDistanceVolume(5000.0f, c.curve), c.volume)
        << c.distance << " curve " << int(c.curve);
  }
  // The far volume is the floor of the curve, so the fall is scaled to what lies above it:
  // halfway, 1 - 0.5 * 0.8 = 0.6.
  AudioSettings::setFarVolume(0.2f);
  se.mListenerPositions[0].distance = 3000.0f;
  EXPECT_FLOAT_EQ(se.calcDistanceVolume(5000.0f, 0), 0.6f);
  se.mListenerPositions[0].distance = 8000.0f;
  EXPECT_FLOAT_EQ(se.calcDistanceVolume(5000.0f, 0), 0.2f);
}

TEST_F(QAISoundTest, ListenerFourTakesTheNearest) {
  // The count must be set before the sound is built, since its number of listener slots is fixed
  // from it then.
  AudioSettings::setListenerCount(2);
  QAISe se;
  ASSERT_EQ(se.mListenerSlots, 2u);
  se.mListenerPositions[0].distance = 4000.0f;
  se.mListenerPositions[1].distance = 3000.0f;
  // 4 stands for no single listener: the nearest one counts, here listener 1 at 3000. Listener 0
  // alone is at 4000 and gives 0.25.
  se.mListener = 4;
  EXPECT_FLOAT_EQ(se.calcDistanceVolume(5000.0f, 0), 0.5f);
  se.mListener = 0;
  EXPECT_FLOAT_EQ(se.calcDistanceVolume(5000.0f, 0), 0.25f);
  // With two listeners the pan names the listener's side.
  EXPECT_FLOAT_EQ(se.calcPan(), 0.0f);
  se.mListener = 1;
  EXPECT_FLOAT_EQ(se.calcPan(), 1.0f);
  se.mListener = 4;
  EXPECT_FLOAT_EQ(se.calcPan(), 0.5f);
}

// With one listener, x and z are limited to 500 either way. Where x is the larger, pan is 1 -
// (1000 - |x|) / (12 * (1000 - |z|)), mirrored for the left: x 200 and z 100 give 1 - 800 / 10800.
// Where z is the larger, pan is 0.5 + x / (2.4 * |z|), with the default pan divisor. Positions
// very close to the listener are centred, which also avoids dividing by zero at the origin.
TEST_F(QAISoundTest, PanCurve) {
  QAISe se;
  struct Case {
    float x, z, pan;
  } cases[] = {
      {200.0f, 100.0f, 1.0f - 800.0f / 10800.0f},  // 0.92593
      {-200.0f, 100.0f, 800.0f / 10800.0f},
      {0.5f, -0.5f, 0.5f},
      {0.0f, 0.0f, 0.5f},
      {100.0f, 400.0f, 100.0f / 960.0f + 0.5f},
      {-100.0f, -400.0f, -100.0f / 960.0f + 0.5f},
      {3000.0f, 2000.0f, 1.0f - 500.0f / 6000.0f},  // both clamped to 500
      {100.0f, 3000.0f, 100.0f / 1200.0f + 0.5f},
  };
  for (const Case& c : cases) {
    place(se, 0, c.x, 0.0f, c.z);
    EXPECT_NEAR(se.calcPan(), c.pan, 1e-6) << c.x << "," << c.z;
  }
  place(se, 0, 200.0f, 0.0f, 100.0f);
  EXPECT_NEAR(se.calcPan(), 0.92593f, 1e-5);
}

// The result runs from 0 to 127 in two straight pieces that meet at the default base of 30: from z
// -300 up to 0 it rises to 30, then by 97 more up to z 1000. At -150 that is 15, at 500 it is 30 +
// 48.5.
TEST_F(QAISoundTest, DolbyCurve) {
  QAISe se;
  EXPECT_FLOAT_EQ(se.calcDolby(), 0.0f);  // no position
  int holder = 0;
  QAISoundActor actor{&holder, position_, nullptr, 0, 0};
  se.init(nullptr, &actor, 1, 0, 0, nullptr);
  const std::pair<float, float> cases[] = {
      {-400.0f, 0.0f}, {-300.0f, 0.0f}, {-150.0f, 15.0f}, {0.0f, 30.0f},
      {500.0f, 78.5f}, {999.0f, 999.0f / 1000.0f * 97.0f + 30.0f}, {1000.0f, 127.0f},
  };
  for (const auto& [z, dolby] : cases) {
    place(se, 0, 0.0f, 0.0f, z);
    EXPECT_NEAR(se.calcDolby(), dolby, 1e-4) << z;
  }
}

// Pitch is 1 / (1 - v * s * s / 3200), where v is how much closer the sound came in one frame and
// s is the strength from bits 8 and 9. The result is kept between 0.1 and 2. The upper limit also
// covers a divisor of zero or below: 4000 per frame would give 1 - 1.25.
TEST_F(QAISoundTest, DopplerPitchAndItsLimits) {
  QAISe se;
  struct Case {
    float prevZ, z;
    std::uint32_t strength;
    float pitch;
  } cases[] = {
      {1100.0f, 1000.0f, 0x100, 1.0f / (1.0f - 100.0f / 3200.0f)},
      {1100.0f, 1000.0f, 0x200, 1.0f / (1.0f - 100.0f / 800.0f)},
      {1000.0f, 1100.0f, 0x300, 1.0f / (1.0f + 100.0f * 9.0f / 3200.0f)},
      {8000.0f, 4000.0f, 0x100, 2.0f},     // approaching faster than sound
      {4000.0f, 3500.0f, 0x300, 2.0f},     // 500 per frame against 3200/9
      {0.0f, 40000.0f, 0x100, 0.1f},       // receding very fast
      {500.0f, 500.0f, 0x100, 1.0f},
  };
  for (const Case& c : cases) {
    place(se, 0, 0.0f, 0.0f, c.prevZ);
    place(se, 0, 0.0f, 0.0f, c.z);
    EXPECT_NEAR(se.calcDopplerPitch(c.strength), c.pitch, 1e-5) << c.prevZ << "->" << c.z;
  }
}

// Each value group has moves 0 to 7. Volumes multiply, while pans add up their distances from the
// centre 0.5. Move 7 overrides the rest once it is set, and -1 marks it as unset.
TEST_F(QAISoundTest, EffectMovesCombine) {
  QAISe se;
  se.resetParams();
  EXPECT_EQ(se.mState, 1);
  EXPECT_EQ(se.mTrack, 0xFF);
  EXPECT_FLOAT_EQ(se.combine(QAISe::kVolume), 1.0f);
  EXPECT_FLOAT_EQ(se.combine(QAISe::kPan), 0.5f);
  EXPECT_FLOAT_EQ(se.combine(QAISe::kDolby), 30.0f / 127.0f);
  EXPECT_FLOAT_EQ(se.move(QAISe::kVolume, 7).current, -1.0f);

  se.moveVolume(0.5f, 0);
  se.fadeVolume(0.5f, 0);
  EXPECT_FLOAT_EQ(se.combine(QAISe::kVolume), 0.25f);
  se.movePan(0.8f, 0);
  se.setPan(0.9f, 0, 4);
  EXPECT_FLOAT_EQ(se.combine(QAISe::kPan), 1.0f);  // 0.5 + 0.3 + 0.4, limited
  // 0.5 + 0.3 - 0.4: the 0.8 from movePan() still counts.
  se.setPan(0.1f, 0, 4);
  EXPECT_FLOAT_EQ(se.combine(QAISe::kPan), 0.4f);
  // An external value replaces move 0; the override replaces everything.
  const float outside = 0.5f;
  se.external(QAISe::kVolume) = &outside;
  // The outside 0.5 times the 0.5 left from moveVolume() gives 0.25, with the fade back at 1.
  se.fadeVolume(1.0f, 0);
  EXPECT_FLOAT_EQ(se.combine(QAISe::kVolume), 0.25f);
  se.setVolume(0.9f, 0, 7);
  EXPECT_FLOAT_EQ(se.combine(QAISe::kVolume), 0.9f);

  se.moveVolumeU7(127, 0);
  EXPECT_EQ(se.getVolumeU7(2), 127);
  se.moveFxMixU7(64, 0);
  EXPECT_EQ(se.getFxMixU7(2), 64);
  se.fadeVolume(0.0f, 10);
  EXPECT_EQ(se.getFadeFramesLeft(), 10);
  se.stepMoves();
  EXPECT_EQ(se.getFadeFramesLeft(), 9);
  se.setVolume(0.3f, 0, 8);  // no such move: ignored
}

// A varied value is the base plus r times variation / 127, with r from -0.999 to 1, limited to the
// value range. Resetting the generator just before the first draw makes that draw predictable.
TEST_F(QAISoundTest, VariedValuesDrawFromTheSharedGenerator) {
  QAISe se;
  se.resetParams();
  QAInter::resetRandom();
  // First draw: 1013903872 mod 2000 = 1872, r = (1872 + 1 − 1000) / 1000.
  se.setVolumeVaried(2, 0.0f, 0, 127);
  EXPECT_FLOAT_EQ(se.getVolume(2), 0.873f);
  // A variation of 0 leaves the base exact.
  se.setPanVaried(2, 0.5f, 0, 0);
  EXPECT_FLOAT_EQ(se.getPan(2), 0.5f);
  // The base 0.95 with full variation would reach from about -0.05 to 1.95, so repeated draws test
  // both limits.
  for (int i = 0; i < 50; ++i) {
    se.setDolbyVaried(2, 0.95f, 0, 127);
    EXPECT_GE(se.getDolby(2), 0.0f);
    EXPECT_LE(se.getDolby(2), 1.0f);
  }
}

TEST_F(QAISoundTest, UpdateParamsFromPositionAndFlags) {
  QAISe se;
  se.resetParams();
  int holder = 0;
  QAISoundActor actor{&holder, position_, nullptr, 2, 0};
  // Curve 1 (bits 16..18), no actor fx.
  se.init(nullptr, &actor, 1, 0, 0, info(0x10400u | 0x4000u));
  se.mState = 2;
  place(se, 0, 3000.0f, 0.0f, 0.0f);
  se.updateParams();
  // State 2: every value jumps.
  EXPECT_FLOAT_EQ(se.getVolume(4), 0.75f);
  // The x of 3000 is limited to 500 and z is 0, so the pan curve gives 1 - 500 / 12000.
  EXPECT_NEAR(se.getPan(4), 1.0f - 500.0f / 12000.0f, 1e-6);
  EXPECT_FLOAT_EQ(se.getPitch(4), 1.0f + 0.2f * 3000.0f / 5000.0f);
  EXPECT_FLOAT_EQ(se.getFxMix(4), 90.0f / 127.0f);
  EXPECT_FLOAT_EQ(se.getFxMix(3), 0.0f);
  EXPECT_FLOAT_EQ(se.getDolby(4), 30.0f / 127.0f);  // z = 0

  // Later frames move over the move frames; the actor fx lands in move 3.
  QAISe::setActorFxHook([](std::uint32_t actorInfo) { return actorInfo * 0.25f; });
  se.init(nullptr, &actor, 1, 0, 0, info(0x2u | 0x4u));
  se.mState = 4;
  place(se, 0, 0.0f, 0.0f, 6000.0f);
  se.updateParams();
  // The tests from here read targets, because in state 4 the current values are still on their
  // way. Flag 2 keeps the volume at 1, although 6000 lies beyond the range where curve 0 reaches
  // 0.
  EXPECT_FLOAT_EQ(se.move(QAISe::kVolume, 4).target, 1.0f);
  EXPECT_EQ(se.move(QAISe::kPan, 4).stepsLeft, 4);  // 3 frames: 4 steps
  // The hook gets the actor's info value from init(): 2 * 0.25. It is in place at once, unlike the
  // gliding position values.
  EXPECT_FLOAT_EQ(se.getFxMix(3), 0.5f);
  EXPECT_FLOAT_EQ(se.move(QAISe::kFx, 4).target, 0.0f);  // flag 4
  EXPECT_FLOAT_EQ(se.move(QAISe::kDolby, 4).target, 1.0f);
}

TEST_F(QAISoundTest, DopplerAndHolderValues) {
  QAISe se;
  se.resetParams();
  int holder = 0;
  QAISoundActor actor{&holder, position_, nullptr, 0, 1};
  se.init(nullptr, &actor, 1, 0, 0, info(0x100u | 0x400u));
  // For a holder-driven sound, pan and dolby come from these two hooks instead of the position,
  // which would give 0.5 and 127 here. The dolby value loses its fraction, so 64.9 counts as 64.
  QAISe::setHolderHooks([](void*) { return 0.25f; }, [](void*) { return 64.9f; });
  place(se, 0, 0.0f, 0.0f, 1100.0f);
  place(se, 0, 0.0f, 0.0f, 1000.0f);
  se.mState = 2;
  se.updateParams();
  // Starting: the doppler pitch moves over one frame, later over 15.
  EXPECT_EQ(se.move(QAISe::kPitch, 1).stepsLeft, 2);
  EXPECT_NEAR(se.move(QAISe::kPitch, 1).target, 1.0f / (1.0f - 100.0f / 3200.0f), 1e-5);
  EXPECT_FLOAT_EQ(se.getPan(4), 0.25f);
  EXPECT_FLOAT_EQ(se.getDolby(4), 64.0f / 127.0f);
  se.mState = 4;
  // One call is enough now, since the last placement at 1000 becomes the previous position.
  place(se, 0, 0.0f, 0.0f, 950.0f);
  se.updateParams();
  EXPECT_EQ(se.move(QAISe::kPitch, 1).stepsLeft, 16);
}

// A running audio system whose listener 0 the test places.
class QAISoundListenerTest : public qas_test::EngineTest {
 protected:
  // The process state is reset first, so that the audio switch and load mode set after it hold
  // when the interface starts.
  void SetUp() override {
    EngineTest::SetUp();
    QAInter::resetProcessState();
    QAIBasic::setAudioSwitch(&qai_test::audioOn);
    system_ = std::make_unique<QAIBasic>();
    system_->setLoadMode(0);
    ASSERT_TRUE(system_->initInterface());
  }
  void TearDown() override {
    // The system goes before the state and the engine it was started on.
    system_.reset();
    QAInter::resetProcessState();
    EngineTest::TearDown();
  }
  std::unique_ptr<QAIBasic> system_;
};

TEST_F(QAISoundListenerTest, PositionGoesThroughTheListenersViewAndKeepsTheLastFrame) {
  Mtx view;
  // Only the view shifts the sound: the world point (3, 4, 0) becomes (3, 4, -12), at distance
  // sqrt(9 + 16 + 144) = 13.
  vesper::mtx::trans(view, 0.0f, 0.0f, -12.0f);
  const Vec at{0.0f, 0.0f, 0.0f};
  system_->setListener(&at, &at, view, 0);
  float world[3] = {3.0f, 4.0f, 0.0f};
  QAISe se;
  ASSERT_GE(se.mListenerSlots, 1u);
  se.mPosition = world;
  const QAIListenerPosition& p = se.mListenerPositions[0];
  se.refreshListenerPosition(0);
  EXPECT_FLOAT_EQ(p.x, 3.0f);
  EXPECT_FLOAT_EQ(p.y, 4.0f);
  EXPECT_FLOAT_EQ(p.z, -12.0f);
  EXPECT_FLOAT_EQ(p.distance, 13.0f);
  EXPECT_FLOAT_EQ(p.prevZ, 0.0f);
  // The next frame keeps this one's as the previous.
  world[0] = world[1] = 0.0f;
  se.refreshListenerPosition(0);
  EXPECT_FLOAT_EQ(p.x, 0.0f);
  EXPECT_FLOAT_EQ(p.distance, 12.0f);
  EXPECT_FLOAT_EQ(p.prevX, 3.0f);
  EXPECT_FLOAT_EQ(p.prevY, 4.0f);
  EXPECT_FLOAT_EQ(p.prevZ, -12.0f);
  // A listener past the sound's slots is ignored; a holder-driven sound's
  // position is its holder's to write.
  se.refreshListenerPosition(se.mListenerSlots);
  se.mHolderDriven = 1;
  // A refresh would turn this into z -7 and would move x 0 into prevX. Both stay as they were, so
  // not even the shift to the previous frame runs.
  world[2] = 5.0f;
  se.refreshListenerPosition(0);
  EXPECT_FLOAT_EQ(p.z, -12.0f);
  EXPECT_FLOAT_EQ(p.prevX, 3.0f);
  // Without a world position it is cleared.
  se.mHolderDriven = 0;
  se.mPosition = nullptr;
  // The previous coordinates are cleared along with the current ones, so no old position is left
  // to be read as movement.
  se.refreshListenerPosition(0);
  EXPECT_FLOAT_EQ(p.z, 0.0f);
  EXPECT_FLOAT_EQ(p.prevX, 0.0f);
  EXPECT_FLOAT_EQ(p.distance, 0.0f);
}

}  // namespace
