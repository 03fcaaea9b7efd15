// The studio's particle adaptor over the real emitter manager and a small
// particle resource.
#include "Quarto/QStudio/QStudioParticleAdaptor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Quarto/QPA/QPAMath.h"
#include "Quarto/QPA/QPATestScene.h"
#include "QStudioStageFakes.h"

namespace {

using QStudio_QParticle::TAdaptor_particle;

using studio_test::real;
using studio_test::word;

// Each test puts adaptors over the manager_ of the base scene, into which one resource is loaded.
// The adaptor's update moves the fade on, while the manager's calc makes the adaptor write
// placement and colour into the emitter, so the tests call the two separately.
class QStudioParticleAdaptorTest : public qpa_test::QPASceneTest {
 protected:
  void SetUp() override {
    qpa_test::QPASceneTest::SetUp();
    load({resource({})});
  }
  // The variables as a frame of the sequence leaves them after prepare.
  static void prepared(TAdaptor_particle& a) {
    a.prepare(nullptr);
    for (QStudio::TVariableValue& v : a.mValues) v.update(1, 1.0 / 30, &a);
  }
  // The code goes in as the four bytes of a number paragraph, the form in which a script delivers
  // it.
  static void code(TAdaptor_particle& a, std::uint32_t c) {
    const auto d = word(c);
    a.setEmitter(QStudio::kDataNumber, d.data(), 4);
  }
  // beginEmitterFadeIn also makes the emitter, so a test that fades in does not call beginEmitter.
  static void fadeIn(TAdaptor_particle& a, float frames) {
    const auto d = real(frames);
    a.beginEmitterFadeIn(QStudio::kDataValue, d.data(), 4);
  }
  static void fadeOut(TAdaptor_particle& a, float frames) {
    const auto d = real(frames);
    a.endEmitterFadeOut(QStudio::kDataValue, d.data(), 4);
  }
  // Both groups are summed, so an emitter that lands in the wrong group or is left over is still
  // counted.
  std::uint32_t emitters() const { return manager_->getEmitterCount(0) + manager_->getEmitterCount(1); }
  studio_test::RecordingSystem system;
};

// A row pairs an emitter code with whether an emitter should come of it; group is looked at only
// when made is true.
struct CodeRow {
  const char* name;
  std::uint32_t code;
  bool made;
  std::uint8_t group;
};

TEST_F(QStudioParticleAdaptorTest, EmitterCodeGivesGroupManagerAndResource) {
  // The top byte of a code is the group, the low half the resource, and the bits between them
  // choose the resource manager. 0x01000001 is thus resource 1 in group 1, while 0x00010001 asks
  // another manager that has nothing loaded.
  const CodeRow rows[] = {{"group 0", 0x00000001, true, 0},
                          {"group 1", 0x01000001, true, 1},
                          {"missing resource", 0x00000002, false, 0},
                          {"manager without resources", 0x00010001, false, 0},
                          {"group out of range", 0x05000001, false, 0},
                          {"unset", 0xFFFFFFFF, false, 0}};
  for (const CodeRow& row : rows) {
    SCOPED_TRACE(row.name);
    TAdaptor_particle a(manager_, &system);
    a.prepare(nullptr);
    // The unset row skips the call, so it tests the code that the adaptor itself starts with.
    if (row.code != 0xFFFFFFFF) code(a, row.code);
    a.beginEmitter(QStudio::kDataNone, nullptr, 0);
    EXPECT_EQ(a.mEmitter != nullptr, row.made);
    EXPECT_EQ(emitters(), row.made ? 1u : 0u);
    EXPECT_EQ(a.mFadeMode, row.made ? TAdaptor_particle::kFadeOn : TAdaptor_particle::kFadeNone);
    if (row.made) {
      EXPECT_EQ(manager_->getEmitterCount(row.group), 1u);
      EXPECT_TRUE(a.mEmitter->mFlags & QPAEmitter::kImmortal);
      // Through this callback manager_->calc() reaches the adaptor, which then writes its
      // variables and fade level into the emitter.
      EXPECT_EQ(a.mEmitter->mEmitterCallBack, &a.mCallback);
      EXPECT_EQ(a.mEmitter->mParticleCallBack, nullptr);
    }
    // Without an emitter the other operations and a frame do nothing.
    a.endEmitter(QStudio::kDataNone, nullptr, 0);
    manager_->calc();
  }
  EXPECT_EQ(emitters(), 0u);  // each adaptor deleted its emitter when it went
}

// Ten of 40 frames bring the level to 0.25. To fall from there to 0 in 20 frames, the fade-out is
// treated as part of a longer one: length 20 / 0.25 = 80, elapsed 80 - 20 = 60, so the level (80 -
// 60) / 80 is 0.25 again and nothing jumps.
TEST_F(QStudioParticleAdaptorTest, FadeOutContinuesFromTheLevelTheFadeInReached) {
  TAdaptor_particle a(manager_, &system);
  prepared(a);
  code(a, 1);
  fadeIn(a, 40);
  EXPECT_EQ(a.mFadeMode, TAdaptor_particle::kFadingIn);
  for (int i = 0; i < 10; ++i) a.update(nullptr, 1);
  EXPECT_FLOAT_EQ(a.fadeFactor(), 0.25f);
  fadeOut(a, 20);
  EXPECT_EQ(a.mFadeMode, TAdaptor_particle::kFadingOut);
  EXPECT_EQ(a.mFadeLength, 80u);
  EXPECT_EQ(a.mFadeElapsed, 60u);
  std::vector<int> alphas;
  // calc comes before update, so each alpha shows the level before that frame's step: pass 0 sees
  // 20/80, pass 10 sees 10/80 and pass 19 sees 1/80. The products are cut, not rounded, so 63.75
  // gives 63.
  for (int i = 0; i < 20; ++i) {
    manager_->calc();
    alphas.push_back(a.mEmitter->mGlobalPrmColour[3]);
    a.update(nullptr, 1);
  }
  EXPECT_EQ(alphas.front(), 63);  // 255 × 0.25
  EXPECT_EQ(alphas[10], 31);      // 255 × 0.125
  EXPECT_EQ(alphas.back(), 3);    // 255 × 1/80
  // The twentieth update brings the elapsed count to 80, the full length, and deletes the emitter
  // without waiting for another calc.
  EXPECT_EQ(a.mEmitter, nullptr);
  EXPECT_EQ(a.mFadeMode, TAdaptor_particle::kFadeNone);
  EXPECT_EQ(emitters(), 0u);
}

// The first fields are the fades to run and the frames between them; the last three are the fade
// state expected right after the fade-out is asked for.
struct FadeRow {
  const char* name;
  float fadeIn;
  std::uint32_t framesIn;
  float fadeOut;
  std::uint32_t mode, length, elapsed;
};

TEST_F(QStudioParticleAdaptorTest, FadeOutTable) {
  // A partial level stretches the length, but these rows have none to keep. A fade-in of 0 frames
  // is full at once, and a finished one is full too. One that has not moved has level 0, from
  // which no length could be worked out (20 / 0), so it also counts as full.
  const FadeRow rows[] = {
      {"from full", 0, 0, 20, TAdaptor_particle::kFadingOut, 20, 0},
      {"fade-in not started", 40, 0, 20, TAdaptor_particle::kFadingOut, 20, 0},
      {"fade-in complete", 10, 10, 20, TAdaptor_particle::kFadingOut, 20, 0},
      {"zero frames deletes", 40, 10, 0, TAdaptor_particle::kFadeNone, 0, 0},
  };
  for (const FadeRow& row : rows) {
    SCOPED_TRACE(row.name);
    TAdaptor_particle a(manager_, &system);
    code(a, 1);
    fadeIn(a, row.fadeIn);
    for (std::uint32_t i = 0; i < row.framesIn; ++i) a.update(nullptr, 1);
    // With 0 frames there is nothing to count down, so the emitter is gone when this call returns,
    // even in the middle of a fade-in.
    fadeOut(a, row.fadeOut);
    EXPECT_EQ(a.mFadeMode, row.mode);
    EXPECT_EQ(a.mFadeLength, row.length);
    EXPECT_EQ(a.mFadeElapsed, row.elapsed);
    EXPECT_EQ(a.mEmitter == nullptr, row.fadeOut == 0);
  }
  // A second fade-out of 10 frames half way through one of 40: the level
  // 0.5 is kept and reached 0 after 10 frames.
  TAdaptor_particle a(manager_, &system);
  code(a, 1);
  a.beginEmitter(QStudio::kDataNone, nullptr, 0);
  fadeOut(a, 40);
  for (int i = 0; i < 20; ++i) a.update(nullptr, 1);
  fadeOut(a, 10);
  // After 20 of 40 frames the level is 0.5, so the new length is 10 / 0.5 = 20 with 10 already
  // elapsed.
  EXPECT_EQ(a.mFadeLength, 20u);
  EXPECT_EQ(a.mFadeElapsed, 10u);
  EXPECT_FLOAT_EQ(a.fadeFactor(), 0.5f);
}

TEST_F(QStudioParticleAdaptorTest, ColourIsClampedAndAlphaFollowsTheFade) {
  TAdaptor_particle a(manager_, &system);
  a.prepare(nullptr);
  code(a, 1);
  fadeIn(a, 10);
  for (int i = 0; i < 5; ++i) a.update(nullptr, 1);
  // Variables 9 to 11 are red, green and blue and 12 is alpha. They are set directly, so no
  // sequence frame is needed before calc reads them.
  a.mValues[9].mValue = 300;
  a.mValues[10].mValue = -5;
  a.mValues[11].mValue = 12.7f;
  a.mValues[12].mValue = 200;
  manager_->calc();
  const std::uint8_t* prm = a.mEmitter->mGlobalPrmColour;
  const std::uint8_t* env = a.mEmitter->mGlobalEnvColour;
  // 300 and -5 are held to 0..255 and 12.7 is cut to 12. Alpha is 200 × 0.5, as 5 of the 10
  // fade-in frames have passed. The environment colour gets the same three components.
  EXPECT_EQ((std::vector<int>{prm[0], prm[1], prm[2], prm[3]}), (std::vector<int>{255, 0, 12, 100}));
  EXPECT_EQ((std::vector<int>{env[0], env[1], env[2]}), (std::vector<int>{255, 0, 12}));
  a.mValues[12].mValue = 1000;  // clamped before the fade: 255 × 0.5
  manager_->calc();
  // Had the fade been applied before the clamp, 1000 × 0.5 = 500 would have ended as 255 and
  // hidden the fade.
  EXPECT_EQ(a.mEmitter->mGlobalPrmColour[3], 127);
}

TEST_F(QStudioParticleAdaptorTest, PlacementTakesVariablesAndAnglesInSixteenBitUnits) {
  TAdaptor_particle a(manager_, &system);
  a.prepare(nullptr);
  code(a, 1);
  a.beginEmitter(QStudio::kDataNone, nullptr, 0);
  // In order: translation, rotation in degrees and scale, three variables each.
  const float values[9] = {1, 2, 3, 45.5f, -90, 200, 2, 3, 4};
  for (int i = 0; i < 9; ++i) a.mValues[i].mValue = values[i];
  manager_->calc();
  QPAEmitter* e = a.mEmitter;
  // 200 degrees gives 36408, which is past the signed 16-bit range. The cast wraps it to -29128,
  // about -160 degrees, which is the same turn.
  Mtx expected;
  // trunc(deg / 360 × 65536): 8283, -16384, 36408 (as 16 bits)
  QPAGetXYZRotateMtx(8283, -16384, static_cast<std::int16_t>(36408), expected);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(e->mGlobalRotation[r][c], expected[r][c]) << r << c;
  }
  EXPECT_EQ((std::vector<float>{e->mGlobalTranslate[0], e->mGlobalTranslate[1], e->mGlobalTranslate[2]}),
            (std::vector<float>{1, 2, 3}));
  EXPECT_EQ((std::vector<float>{e->mGlobalScale[0], e->mGlobalScale[1], e->mGlobalScale[2]}),
            (std::vector<float>{2, 3, 4}));
  // The particles' own size has two components, taken from the x and y scale.
  EXPECT_EQ((std::vector<float>{e->mGlobalParticleScale[0], e->mGlobalParticleScale[1]}),
            (std::vector<float>{2, 3}));
}

TEST_F(QStudioParticleAdaptorTest, ParentWithoutNodeMatrixSkipsTheFrameAndKeepsThePlacement) {
  studio_test::RecordingActor parent;
  system.objects["hero"] = &parent;
  TAdaptor_particle a(manager_, &system);
  // The variables run one frame here so that the scale holds its starting value 1, on which the
  // last two checks rest.
  prepared(a);
  code(a, 1);
  a.beginEmitter(QStudio::kDataNone, nullptr, 0);
  a.mValues[0].mValue = 5;
  manager_->calc();
  QPAEmitter* e = a.mEmitter;
  EXPECT_FLOAT_EQ(e->mGlobalTranslate[0], 5);
  // The size 5 counts the zero that ends the name.
  a.setParentObject(QStudio::kDataName, "hero", 5);
  const std::uint8_t on[4] = {1, 0, 0, 0};
  a.enableParent(QStudio::kDataValue, on, 4);
  a.mValues[0].mValue = 9;
  manager_->calc();
  EXPECT_TRUE(e->mFlags & QPAEmitter::kNotDrawn);
  // The variable already holds 9, but without the parent's matrix nothing is written, so the old 5
  // stays and the emitter is hidden meanwhile.
  EXPECT_FLOAT_EQ(e->mGlobalTranslate[0], 5);
  parent.hasNode = true;
  parent.node[0][0] = 2;  // scale x by 2, then move by 10
  parent.node[0][3] = 10;
  manager_->calc();
  EXPECT_FALSE(e->mFlags & QPAEmitter::kNotDrawn);
  // The variable is taken through the parent's matrix: 2 × 9 + 10.
  EXPECT_FLOAT_EQ(e->mGlobalTranslate[0], 28);
  EXPECT_FLOAT_EQ(e->mGlobalScale[0], 2);
  EXPECT_FLOAT_EQ(e->mGlobalParticleScale[0], 2);
}

TEST_F(QStudioParticleAdaptorTest, StoppedEmitterIsDeletedOnceItsParticlesAreGone) {
  TAdaptor_particle a(manager_, &system);
  a.prepare(nullptr);
  code(a, 1);
  fadeIn(a, 30);
  for (int i = 0; i < 5; ++i) manager_->calc();
  ASSERT_GT(a.mEmitter->getParticleCount(), 0u);
  // Ending does not delete an emitter that still has particles. It stops new ones and keeps the
  // pointer until a later calc finds that the last particle has died.
  a.endEmitter(QStudio::kDataNone, nullptr, 0);
  EXPECT_TRUE(a.mEmitter->mFlags & QPAEmitter::kStopEmit);
  EXPECT_EQ(a.mEmitter->mMaxFrame, 1);
  int frames = 0;
  // The limit of 1000 makes a missing deletion fail the checks below instead of looping forever.
  while (a.mEmitter != nullptr && frames < 1000) {
    manager_->calc();
    ++frames;
  }
  EXPECT_EQ(a.mEmitter, nullptr);
  EXPECT_EQ(a.mFadeMode, TAdaptor_particle::kFadeNone);
  EXPECT_EQ(emitters(), 0u);
  EXPECT_EQ(manager_->getFreeParticleCount(), 256u);
}

TEST_F(QStudioParticleAdaptorTest, BeginningAgainReplacesTheEmitterAndScriptsDriveTheAdaptor) {
  studio_test::Scene scene(&system);
  QStudio_QParticle::TCreateObject creator(manager_, &system);
  scene.factory.appendCreateObject(&creator);
  test_support::StbSequence s;
  // Command 68 sets the emitter code and command 79 begins the emitter. The second 79 comes a
  // frame later while the first emitter is alive, so a count of 1 at the end means that the old
  // one was replaced.
  s.paragraphs({test_support::stb_command_word(68, 25, 1), test_support::stb_command(79, 1)});
  s.wait(1).paragraphs({test_support::stb_command(79, 1)}).wait(1).end();
  ASSERT_TRUE(scene.parse({test_support::stb_object("QPTC", "spark", s)}));
  ASSERT_EQ(scene.control.getObjectCount(), 1u);
  auto* a = static_cast<TAdaptor_particle*>(scene.object("spark")->getAdaptor());
  // The scene is placed in the world: moved by (10, 0, 0) and turned 90 degrees about y.
  const float move[3] = {10, 0, 0};
  scene.control.setTransformOnSet(move, 90);
  scene.control.mTransformOnSet = true;
  scene.control.advance(1);
  QPAEmitter* first = a->mEmitter;
  ASSERT_NE(first, nullptr);
  // The script sets neither variable, so these are their starting values.
  EXPECT_FLOAT_EQ(a->value(6), 1.0f);
  EXPECT_FLOAT_EQ(a->value(16), 255.0f);
  manager_->calc();
  EXPECT_NEAR(first->mGlobalTranslate[0], 10, 1e-5);
  Mtx turned;
  // 90 degrees is 16384 in units of 65536 to the turn. The two elements compared are the sine
  // terms, whose signs tell the direction of the turn.
  QPAGetXYZRotateMtx(0, 16384, 0, turned);
  EXPECT_FLOAT_EQ(first->mGlobalRotation[0][2], turned[0][2]);
  EXPECT_FLOAT_EQ(first->mGlobalRotation[2][0], turned[2][0]);
  while (scene.control.advance(1)) {
  }
  EXPECT_EQ(emitters(), 1u);
  EXPECT_NE(a->mEmitter, nullptr);
}

}  // namespace
