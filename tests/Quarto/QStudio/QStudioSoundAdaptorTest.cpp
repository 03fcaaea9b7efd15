// The studio's sound adaptor over a recording sound starter and handle.
#include "Quarto/QStudio/QStudioSoundAdaptor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Quarto/QAI/QAISound.h"
#include "QStudioStageFakes.h"

namespace {

using QStudio_QAudio::TAdaptor_sound;

using studio_test::real;
using studio_test::word;

// A handle that writes down what is done to it.
class RecordingSound : public QAISound {
 public:
  void startPrepared(std::uint32_t fade) override { log.push_back("startPrepared " + std::to_string(fade)); }
  void stop(std::uint32_t fade) override { log.push_back("stop " + std::to_string(fade)); }
  void setHold(std::uint8_t flag) override { log.push_back("hold " + std::to_string(flag)); }
  void moveVolume(float v, std::uint32_t f) override { record("volume", v, f); }
  void movePan(float v, std::uint32_t f) override { record("pan", v, f); }
  void movePitch(float v, std::uint32_t f) override { record("pitch", v, f); }
  void setTempo(float v, std::uint32_t f) override { record("tempo", v, f); }
  void moveFxMix(float v, std::uint32_t f) override { record("fx", v, f); }
  // std::to_string writes six decimals, so a volume of 0.25 is logged as "volume 0.250000 0".
  void record(const char* what, float v, std::uint32_t f) {
    log.push_back(std::string(what) + " " + std::to_string(v) + " " + std::to_string(f));
  }
  std::vector<std::string> log;
};

// One request made to the starter. The position is kept as a pointer, so a test can check whose
// array was passed and not just its numbers.
struct Start {
  std::uint32_t id;
  const float* position;
  std::uint32_t fade;
};

// Starts ids it knows into the slot, as the game's sound layer does.
class RecordingStarter : public QStudio_QAudio::TSoundStarter {
 public:
  void startSoundAt(QAIBasic*, std::uint32_t id, QAISound** slot, const float* position,
                    std::uint32_t fade) override {
    // The request is noted before the id is looked at, so starts that yield no sound are listed
    // too.
    starts.push_back({id, position, fade});
    if (id == 0xFFFFFFFFu || id == 0x80000099u) return;  // not in the sound table
    *slot = &sound;
    // With the address of the slot, the sound can empty the adaptor's handle when it is released.
    sound.mHandleSlot = slot;
  }
  std::vector<Start> starts;
  // The same sound serves every start, so its log runs on from one start to the next.
  RecordingSound sound;
};

class QStudioSoundAdaptorTest : public ::testing::Test {
 protected:
  // The starter is registered globally. It is a member of this fixture, so TearDown must take it
  // out again before the fixture goes.
  void SetUp() override { QStudio_QAudio::setSoundStarter(&starter); }
  void TearDown() override { QStudio_QAudio::setSoundStarter(nullptr); }
  // What this does depends on the id: a sequence is started and held at once, while an effect is
  // only remembered until it is begun.
  void setSound(TAdaptor_sound& a, std::uint32_t id) {
    const auto d = word(id);
    a.setSound(QStudio::kDataNumber, d.data(), 4);
  }
  static void fadeIn(TAdaptor_sound& a, float frames) {
    const auto d = real(frames);
    a.beginSoundFadeIn(QStudio::kDataValue, d.data(), 4);
  }
  static void fadeOut(TAdaptor_sound& a, float frames) {
    const auto d = real(frames);
    a.endSoundFadeOut(QStudio::kDataValue, d.data(), 4);
  }
  std::vector<std::uint32_t> fades() const {
    std::vector<std::uint32_t> out;
    for (const Start& s : starter.starts) out.push_back(s.fade);
    return out;
  }

  RecordingStarter starter;
  studio_test::RecordingSystem system;
};

TEST_F(QStudioSoundAdaptorTest, PlainEffectIsRequestedEveryUpdateWithTheFadeOnlyOnce) {
  TAdaptor_sound a(nullptr, &system);
  a.prepare(nullptr);
  setSound(a, 0x00003005);
  // The fraction of a frame is dropped, so 10.9 is passed on as 10.
  fadeIn(a, 10.9f);
  EXPECT_TRUE(starter.starts.empty());  // plain effects start in update
  EXPECT_EQ(a.mState, TAdaptor_sound::kBegun);
  for (int i = 0; i < 3; ++i) a.update(nullptr, 1);
  // A plain effect is asked for again in each update while it is begun. The fade is used up by the
  // first request and the later ones carry 0.
  EXPECT_EQ(fades(), (std::vector<std::uint32_t>{10, 0, 0}));
  EXPECT_EQ(starter.starts[0].id, 0x00003005u);
  EXPECT_EQ(starter.starts[0].position, nullptr);
  a.endSound(QStudio::kDataNone, nullptr, 0);
  EXPECT_EQ(starter.sound.log, (std::vector<std::string>{"stop 0"}));
  // After the stop the adaptor waits for the handle to empty before it goes idle. No update from
  // here on makes a request, so the count stays at 3.
  EXPECT_EQ(a.mState, TAdaptor_sound::kEnding);
  starter.sound.releaseHandle();  // the effect has ended
  a.update(nullptr, 1);
  EXPECT_EQ(a.mState, TAdaptor_sound::kIdle);
  a.update(nullptr, 1);
  EXPECT_EQ(starter.starts.size(), 3u);
}

TEST_F(QStudioSoundAdaptorTest, SequenceIsStartedAndHeldThenReleasedAndFadedOut) {
  TAdaptor_sound a(nullptr, &system);
  a.prepare(nullptr);
  // The top bit marks a sequence. It is started with no fade and put on hold right away, so that
  // it is ready when the script begins it.
  setSound(a, 0x80000010);
  ASSERT_EQ(starter.starts.size(), 1u);
  EXPECT_EQ(starter.starts[0].fade, 0u);
  EXPECT_EQ(a.mHandle, &starter.sound);
  EXPECT_EQ(a.mState, TAdaptor_sound::kPrepared);
  fadeIn(a, 30);
  a.update(nullptr, 1);
  a.update(nullptr, 1);  // held sounds are not requested again
  fadeOut(a, 60);
  // Beginning a held sequence releases it with the fade-in, and ending it passes the fade-out on
  // to the sound. Neither goes back to the starter.
  EXPECT_EQ(starter.sound.log, (std::vector<std::string>{"hold 1", "startPrepared 30", "stop 60"}));
  EXPECT_EQ(starter.starts.size(), 1u);
  EXPECT_EQ(a.mState, TAdaptor_sound::kEnding);
  EXPECT_EQ(a.mFadeFrames, 60u);
  // A new sequence stops the held one at once before it starts.
  setSound(a, 0xC0000001);
  EXPECT_EQ(starter.sound.log.back(), "hold 1");
  // The first three entries are from the old sequence, so the stop is entry 3 and the new hold
  // comes after it. Both sequences use the adaptor's one handle, so the old must let go first.
  EXPECT_EQ(starter.sound.log[3], "stop 0");
}

struct UnknownRow {
  const char* name;
  std::uint32_t id;
};

TEST_F(QStudioSoundAdaptorTest, IdentifiersTheSoundLayerDoesNotKnowLeaveNothingToDo) {
  for (const UnknownRow& row : {UnknownRow{"unset", 0xFFFFFFFFu}, UnknownRow{"unknown sequence", 0x80000099u}}) {
    SCOPED_TRACE(row.name);
    TAdaptor_sound a(nullptr, &system);
    a.prepare(nullptr);
    // The unset row leaves the adaptor with the id it has after prepare.
    if (row.id != 0xFFFFFFFFu) setSound(a, row.id);
    fadeIn(a, 5);
    a.update(nullptr, 1);
    fadeOut(a, 5);
    EXPECT_EQ(a.mHandle, nullptr);
    EXPECT_NE(a.mState, TAdaptor_sound::kBegun);
  }
  // A held effect whose start yields no handle is not begun.
  QStudio_QAudio::setSoundStarter(nullptr);
  TAdaptor_sound held(nullptr, &system);
  setSound(held, 0x00000C01);
  held.beginSound(QStudio::kDataNone, nullptr, 0);
  // The begin is tried, but no starter is registered to fill the handle, so the adaptor stays idle
  // and later updates have nothing to repeat.
  EXPECT_EQ(held.mState, TAdaptor_sound::kIdle);
  EXPECT_TRUE(starter.sound.log.empty());
}

TEST_F(QStudioSoundAdaptorTest, HeldEffectStartsAtBeginWithTheFadeAndIsNotRepeated) {
  TAdaptor_sound a(nullptr, &system);
  a.prepare(nullptr);
  // This id and 0x00000C01 have bit 10 set, which the plain 0x00003005 has not. Such an effect
  // waits for the begin but is then held by its handle like a sequence.
  setSound(a, 0x00000401);
  EXPECT_TRUE(starter.starts.empty());
  fadeIn(a, 4);
  a.update(nullptr, 1);
  // A single entry shows that the begin made the request with its fade and that the update added
  // none.
  EXPECT_EQ(fades(), (std::vector<std::uint32_t>{4}));
  EXPECT_EQ(a.mState, TAdaptor_sound::kBegun);
}

TEST_F(QStudioSoundAdaptorTest, VariablesFiveToNineMoveTheHeldSoundAtOnce) {
  TAdaptor_sound a(nullptr, &system);
  a.prepare(nullptr);
  for (std::uint32_t i = 5; i < 10; ++i) a.mValues[i].mOutput->apply(0.5f, &a);  // no sound: nothing
  setSound(a, 0x80000010);
  // Setting the sequence has already logged its hold; without this the list below would start with
  // it.
  starter.sound.log.clear();
  const float values[5] = {0.25f, -1, 2, 1.5f, 0.75f};
  // Applying an output reaches the sound straight away, without an update of the adaptor, and with
  // 0 frames for the move.
  for (std::uint32_t i = 5; i < 10; ++i) a.mValues[i].mOutput->apply(values[i - 5], &a);
  EXPECT_EQ(starter.sound.log,
            (std::vector<std::string>{"volume 0.250000 0", "pan -1.000000 0", "pitch 2.000000 0", "tempo 1.500000 0",
                                      "fx 0.750000 0"}));
}

TEST_F(QStudioSoundAdaptorTest, LocationFollowsTheVariablesOrTheParentNode) {
  studio_test::RecordingActor parent;
  system.objects["hero"] = &parent;
  TAdaptor_sound a(nullptr, &system);
  a.prepare(nullptr);
  const std::uint8_t on[4] = {0, 0, 0, 1};
  a.enableLocation(QStudio::kDataValue, on, 4);
  a.mValues[0].mValue = 1;
  a.mValues[1].mValue = 2;
  a.mValues[2].mValue = 3;
  setSound(a, 0x00000005);
  a.beginSound(QStudio::kDataNone, nullptr, 0);
  a.update(nullptr, 1);
  ASSERT_EQ(starter.starts.size(), 1u);
  // The starter is handed the adaptor's own array, not a copy of the numbers.
  EXPECT_EQ(starter.starts[0].position, a.mPosition);
  EXPECT_FLOAT_EQ(a.mPosition[2], 3);

  a.setParentObject(QStudio::kDataName, "hero", 5);
  const auto node = word(4);
  a.setParentNode(QStudio::kDataNumber, node.data(), 4);
  EXPECT_EQ(a.mParent, &parent);
  EXPECT_EQ(a.mParentNode, 4);
  a.enableParent(QStudio::kDataValue, on, 4);
  a.mValues[0].mValue = 7;
  a.update(nullptr, 1);  // no node matrix: the position stays and nothing is requested
  EXPECT_FLOAT_EQ(a.mPosition[0], 1);
  EXPECT_EQ(starter.starts.size(), 1u);
  parent.hasNode = true;
  // The node turns by 90 degrees about x and moves by 100 along x. The variables (7, 2, 3)
  // therefore become (107, -3, 2).
  parent.node[0][3] = 100;
  parent.node[1][1] = 0;
  parent.node[1][2] = -1;
  parent.node[2][1] = 1;
  parent.node[2][2] = 0;
  a.update(nullptr, 1);
  EXPECT_FLOAT_EQ(a.mPosition[0], 107);
  EXPECT_FLOAT_EQ(a.mPosition[1], -3);
  EXPECT_FLOAT_EQ(a.mPosition[2], 2);
  const std::uint8_t off[4] = {};
  a.enableLocation(QStudio::kDataValue, off, 4);
  a.update(nullptr, 1);
  // With the location off the sound has no place, even though a parent is still set.
  EXPECT_EQ(starter.starts.back().position, nullptr);
}

TEST_F(QStudioSoundAdaptorTest, DestroyingTheAdaptorStopsTheHeldSoundAndFreesItsSlot) {
  {
    // The inner scope ends the adaptor's life while the sound and the starter live on to be
    // checked.
    TAdaptor_sound a(nullptr, &system);
    setSound(a, 0x80000010);
  }
  EXPECT_EQ(starter.sound.log.back(), "stop 0");
  // The slot was a member of the adaptor, so a sound that kept its address would later write into
  // freed memory.
  EXPECT_EQ(starter.sound.mHandleSlot, nullptr);
}

TEST_F(QStudioSoundAdaptorTest, WithoutARegisteredStarterNothingStarts) {
  QStudio_QAudio::setSoundStarter(nullptr);
  TAdaptor_sound a(nullptr, &system);
  // A sequence would normally start here, so an empty handle shows that the missing starter was
  // noticed.
  setSound(a, 0x80000010);
  EXPECT_EQ(a.mHandle, nullptr);
  EXPECT_EQ(a.mState, TAdaptor_sound::kIdle);
  EXPECT_TRUE(starter.starts.empty());
}

TEST_F(QStudioSoundAdaptorTest, SoundObjectsOfAScriptDriveTheAdaptor) {
  studio_test::Scene scene(&system);
  QStudio_QAudio::TCreateObject creator(nullptr, &system);
  scene.factory.appendCreateObject(&creator);
  test_support::StbSequence s;
  // Command 60 sets the sound id, 79 begins it and 80, two frames later, ends it without a fade.
  s.paragraphs({test_support::stb_command_word(60, 25, 0x00000007), test_support::stb_command(79, 1)});
  s.wait(2).paragraphs({test_support::stb_command(80, 1)}).wait(1).end();
  ASSERT_TRUE(scene.parse({test_support::stb_object("QSND", "bell", s)}));
  ASSERT_EQ(scene.control.getObjectCount(), 1u);
  const float move[3] = {10, 0, 5};
  scene.control.setTransformOnSet(move, 0);
  scene.control.mTransformOnSet = true;
  while (scene.control.advance(1)) {
  }
  // Id 7 is a plain effect and is requested every frame while begun. The test asks for at least
  // two requests and not for an exact number.
  ASSERT_GE(starter.starts.size(), 2u);
  EXPECT_EQ(starter.starts[0].id, 7u);
  const auto* a = static_cast<TAdaptor_sound*>(scene.object("bell")->getAdaptor());
  // The script sets no position, so the variables add nothing and the scene's move alone is left.
  EXPECT_FLOAT_EQ(a->mPosition[0], 10);  // the scene's placement moves the sound
  EXPECT_FLOAT_EQ(a->mPosition[2], 5);
  EXPECT_EQ(starter.sound.log, (std::vector<std::string>{"stop 0"}));
}

}  // namespace
