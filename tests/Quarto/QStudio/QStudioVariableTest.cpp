// Studio variables and command paragraphs: rates, immediates, switches,
// groups, function-value bindings and the factory's creators.
#include <gtest/gtest.h>

#include <cmath>

#include "QStudioStageFakes.h"

namespace {

using QStudio::TVariableValue;
using test_support::StbSequence;
using test_support::stb_command;
using test_support::stb_command_float;
using test_support::stb_command_name;
using test_support::stb_command_word;
using test_support::stb_object;

// Records each value a variable sends out, so a test can tell an output call from a mere change of
// the stored value. The vector is mutable because apply is const.
class CountingOutput : public TVariableValue::TOutput {
 public:
  void apply(float value, QStudio::TAdaptor*) const override { values.push_back(value); }
  mutable std::vector<float> values;
};

TEST(QStudioVariableTest, RatesImmediatesAndAgeFollowTheFrames) {
  const double spf = static_cast<double>(1.0f / 30.0f);
  TVariableValue rate;
  rate.setValue_time(2.0f);
  // Thirty frames of 1/30 second at a rate of 2 per second add up to 2. The tolerance is there
  // because 1/30 has no exact float form.
  for (int i = 0; i < 30; ++i) rate.update(1, spf, nullptr);
  EXPECT_NEAR(rate.getValue(), 2.0f, 1e-6);

  CountingOutput out;
  TVariableValue once;
  once.setOutput(&out);
  once.setValue_immediate(4.5f);
  once.update(0, spf, nullptr);  // also with no frames passing
  // An immediate value is sent out on the first update after it is set, even one of 0 frames, and
  // not again: two updates leave a single 4.5.
  once.update(3, spf, nullptr);
  EXPECT_EQ(out.values, (std::vector<float>{4.5f}));
  once.setValue_none();
  // With no source set, the variable keeps 4.5 but sends nothing.
  once.update(1, spf, nullptr);
  EXPECT_EQ(out.values.size(), 1u);
  EXPECT_EQ(once.getValue(), 4.5f);

  TVariableValue old;
  old.update(0xFFFFFFF0u, spf, nullptr);
  // 0xFFFFFFF0 plus 0x100 would wrap to 0xF0 in 32 bits. The age stops at the largest value
  // instead, so an old variable never looks young again.
  old.update(0x100, spf, nullptr);
  EXPECT_EQ(old.getAge(), 0xFFFFFFFFu);
  // A missing function value stops the variable instead of evaluating it.
  TVariableValue missing;
  missing.setValue_immediate(1);
  missing.update(1, spf, nullptr);
  missing.setValue_functionValue(nullptr);
  missing.update(1, spf, nullptr);
  EXPECT_EQ(missing.getValue(), 1.0f);
  EXPECT_EQ(missing.getUpdate(), TVariableValue::kNone);
}

class CommandTest : public ::testing::Test {
 protected:
  CommandTest() { system.objects = {{"hero", &hero}, {"cam", &cam}, {"base", &base}}; }
  // The cast is unchecked. A test must first parse a QACT block named "hero", or there is no
  // object or not one with this adaptor; camera() needs a QCMR block named "cam" in the same way.
  QStudio_QStage::TAdaptor_actor* actor() {
    return static_cast<QStudio_QStage::TAdaptor_actor*>(scene.object("hero")->getAdaptor());
  }
  QStudio_QStage::TAdaptor_camera* camera() {
    return static_cast<QStudio_QStage::TAdaptor_camera*>(scene.object("cam")->getAdaptor());
  }

  studio_test::RecordingActor hero;
  studio_test::RecordingActor base;
  studio_test::RecordingCamera cam;
  studio_test::RecordingSystem system;
  // Declared last, so it is built after the system it points to and destroyed before the system
  // and the recording objects.
  studio_test::Scene scene{&system};
};

TEST_F(CommandTest, SwitchCallsAtOnceOrFollowsAFunctionValue) {
  const std::vector<std::uint8_t> fvb = test_support::write_fvb(
      {test_support::fvb_list("onoff", 1, {0, 1, 0}, test_support::FvbRange{true, 0, 10, -1, 0, -1, -1, 1})});
  StbSequence s;
  // Commands 48 and 49 set the parent "base" and node 4 but do not call the actor themselves; the
  // switch, command 50, does. They have to come before it, so that it has something to hand over.
  s.paragraphs({stb_command_word(81, 2, 1), stb_command_name(48, 24, "base"), stb_command_word(49, 25, 4),
                stb_command_word(50, 2, 1), stb_command_word(50, 2, 1)});
  // Here the switch takes its state from function value 0 of the resource parsed in front of the
  // object, in place of a fixed word.
  s.wait(1).paragraphs({stb_command_word(50, 18, 0)}).wait(60).end();
  ASSERT_TRUE(scene.parse({test_support::stb_function_values(fvb), stb_object("QACT", "hero", s)}));
  // Mode 1: switching on twice hands parent and node to the actor once;
  // then the function value (0 at first) switches it off in the same frame.
  scene.control.advance(1);
  ASSERT_EQ(hero.parents.size(), 2u);
  EXPECT_EQ(hero.parents[0].first, &base);
  EXPECT_EQ(hero.parents[0].second, 4);
  EXPECT_EQ(hero.parents[1].first, nullptr);
  EXPECT_EQ(hero.parents[1].second, -1);
  // It rises through 0.5 (on) and falls through it again (off).
  for (int i = 0; i < 60; ++i) scene.control.advance(1);
  // Two more calls on top of the first two: 60 frames in which the value stays on one side of the
  // threshold add none.
  ASSERT_EQ(hero.parents.size(), 4u);
  EXPECT_EQ(hero.parents[2].first, &base);
  EXPECT_EQ(hero.parents[3].first, nullptr);
}

TEST_F(CommandTest, CameraParentSwitchCallsEveryTime) {
  StbSequence s;
  // The same pair of switch words as for the actor, but the camera does not skip the repeated one,
  // so two calls are expected.
  s.paragraphs({stb_command_word(81, 2, 1), stb_command_name(48, 24, "base"), stb_command_word(50, 2, 1),
                stb_command_word(50, 2, 1)});
  s.end();
  ASSERT_TRUE(scene.parse({stb_object("QCMR", "cam", s)}));
  scene.control.advance(1);
  EXPECT_EQ(cam.parents.size(), 2u);
}

TEST_F(CommandTest, GroupsTakeConsecutiveItemsAndIgnoreNames) {
  StbSequence s;
  // The first command packs the big-endian floats 1, 2 and 3 into one paragraph, and they land in
  // values 3, 4 and 5. The last carries only 0x41200000, which is 10, for a group with room for
  // three.
  s.paragraphs({stb_command(12, 2, {0x3F, 0x80, 0, 0, 0x40, 0, 0, 0, 0x40, 0x40, 0, 0}),
                stb_command(20, 16, {'a', 'b', 'c'}), stb_command(16, 2, {0x41, 0x20, 0, 0})});
  s.wait(2).end();
  ASSERT_TRUE(scene.parse({stb_object("QACT", "hero", s)}));
  scene.control.advance(1);
  EXPECT_EQ(actor()->value(3), 1.0f);
  EXPECT_EQ(actor()->value(4), 2.0f);
  EXPECT_EQ(actor()->value(5), 3.0f);
  EXPECT_EQ(actor()->value(6), 10.0f);  // a group of three with one item: only the first
  EXPECT_EQ(actor()->value(7), 20.0f);  // the rest keep what begin read
  EXPECT_EQ(actor()->value(9), 1.0f);   // names leave the scaling alone
}

TEST_F(CommandTest, MissingFunctionValuesAndStrayCommandsAreSafe) {
  StbSequence s;
  // Tries a name and an index with no function value behind them, a command number that is not
  // handled, and an item of one byte where a float needs four. None may stop the sequence.
  s.paragraphs({stb_command_name(9, 16, "nowhere"), stb_command_word(10, 18, 99), stb_command_float(100, 2, 1),
                stb_command_float(9, 2, 5), stb_command_float(11, 3, 1), stb_command(11, 3, {1})});
  s.wait(3).end();
  // The same sequence goes to an actor and a camera, so both adaptors meet commands that do not
  // fit them.
  ASSERT_TRUE(scene.parse({stb_object("QACT", "hero", s), stb_object("QCMR", "cam", s)}));
  // Runs until every sequence has ended; the wait of 3 frames gives the variables several updates
  // in which a wrong evaluation would show.
  while (scene.control.advance(1)) {
  }
  EXPECT_EQ(hero.translations.back().x, 5.0f);  // set by value after the missing name
  // The missing index replaced begin's immediate before it was applied: the
  // variable keeps its last value and is never evaluated.
  EXPECT_EQ(hero.translations.back().y, 0.0f);
  // The roll read at begin is an immediate value, so it is sent once however many frames follow.
  EXPECT_EQ(cam.rollCalls, 1);                   // the camera's roll from begin, once
}

TEST_F(CommandTest, StudioHeaderAndCreators) {
  const std::vector<std::uint8_t> v5 =
      test_support::write_stb({stb_object("QACT", "hero", StbSequence().end())}, 3, 5);
  std::vector<std::uint8_t> copy = v5;
  // Version 5 in the studio part of the header is refused, and so is the changed tag "qstudi"
  // below.
  EXPECT_FALSE(scene.parser.parse(copy.data(), static_cast<std::uint32_t>(copy.size()), 0x40));
  copy = test_support::write_stb({stb_object("QACT", "hero", StbSequence().end())}, 3, 4, "qstudi");
  EXPECT_FALSE(scene.parser.parse(copy.data(), static_cast<std::uint32_t>(copy.size()), 0x40));
  QStudio::stb::TControl plain;
  QStudio::stb::TParse sequenceOnly(&plain);
  // The plain sequence parser accepts the same version 5 file, so the check belongs to the studio
  // parser. Flag 0x20 keeps it from creating objects, which is why it needs no factory.
  EXPECT_TRUE(sequenceOnly.parse(v5.data(), static_cast<std::uint32_t>(v5.size()), 0x20));

  // The first creator that handles a block wins, also with no object.
  struct Declines : QStudio::TCreateObject {
    bool create(QStudio::stb::TObject** object, const QStudio::stb::TBlock&) override {
      ++asked;
      *object = nullptr;
      // False means not handled, so the factory goes on to the next creator.
      return false;
    }
    int asked = 0;
  } declines;
  struct Swallows : QStudio::TCreateObject {
    bool create(QStudio::stb::TObject** object, const QStudio::stb::TBlock&) override {
      *object = nullptr;
      // True with a null object means handled but nothing made, which must end the search.
      return true;
    }
  } swallows;
  QStudio::TFactory factory;
  factory.appendCreateObject(&declines);
  factory.appendCreateObject(&swallows);
  // Appended last and able to create the actor. It would look "hero" up in the system, so an empty
  // lookup list shows that it was not asked.
  factory.appendCreateObject(&scene.creator);
  const std::vector<std::uint8_t> file = test_support::write_stb({stb_object("QACT", "hero", StbSequence().end())});
  // Skips the 32-byte file header, so the block begins at its own first byte.
  const QStudio::stb::TBlock block{file.data() + 32, static_cast<std::uint32_t>(file.size() - 32)};
  EXPECT_EQ(factory.create(block), nullptr);
  EXPECT_EQ(declines.asked, 1);
  EXPECT_TRUE(system.lookups.empty());
}

TEST(QStudioStageTest, DefaultsAndPlacementRoundTrip) {
  struct Actor : QStage::TActor {
  } actor;
  struct Camera : QStage::TCamera {
  } camera;
  QStage::TSystem system;
  EXPECT_EQ(actor.getShape(), -1);
  EXPECT_EQ(actor.getAnimation(), -1);
  EXPECT_EQ(actor.getAnimationFrame(), 0.0f);
  EXPECT_EQ(actor.getNodeIndex("joint"), -1);
  float m[3][4];
  // Fills the matrix with large nonzero floats first, so the zeros checked below must have been
  // written by the call.
  std::memset(m, 0x7F, sizeof m);
  EXPECT_FALSE(actor.getNodeMatrix(0, m));
  for (auto& row : m) {
    for (float v : row) EXPECT_EQ(v, 0.0f);
  }
  // This is the largest finite float.
  EXPECT_EQ(camera.getFar(), 3.4028235e38f);
  EXPECT_EQ(camera.getNear(), 0.0f);
  QStage::TObject* found = &actor;
  EXPECT_EQ(system.QSGFindObject(&found, "anything", 0), 1);

  // A scene placed at 90 degrees: begin reads y minus 90, sending it back
  // unchanged restores the actor's own y.
  studio_test::RecordingActor hero;
  hero.rotation = {0, 33, 0};
  studio_test::RecordingSystem scene;
  scene.objects = {{"hero", &hero}};
  studio_test::Scene studio(&scene);
  const float origin[3] = {5, 1, 2};
  studio.control.setTransformOnSet(origin, 90);
  studio.control.setTransformOnGet(origin, 90);
  studio.control.mTransformOnSet = studio.control.mTransformOnGet = true;
  ASSERT_TRUE(studio.parse({stb_object("QACT", "hero", StbSequence().wait(1).end())}));
  studio.control.advance(1);
  auto* adaptor = static_cast<QStudio_QStage::TAdaptor_actor*>(studio.object("hero")->getAdaptor());
  // Begin reads 33 through the get transform and stores -57; the set transform adds the 90 degrees
  // back, so the actor ends at 33.
  EXPECT_EQ(adaptor->value(7), 33.0f - 90.0f);
  EXPECT_EQ(hero.rotation.y, 33.0f);
  // The position is turned and moved there and back as well, so it is compared with a small
  // tolerance for rounding.
  EXPECT_NEAR(hero.translation.x, 1, 1e-5);
  EXPECT_NEAR(hero.translation.y, 2, 1e-5);
  EXPECT_NEAR(hero.translation.z, 3, 1e-5);
}

TEST(QStudioStageTest, AnimationFrameModesAndDecomposition) {
  studio_test::RecordingActor hero;
  QStudio_QStage::TAdaptor_actor adaptor(nullptr, &hero);
  adaptor.prepare(nullptr);
  // Low byte 1 wraps (40 of 30 gives 10), 2 runs back from the end (60 - 40 = 20) and 3 stops at
  // the end (30). Bit 0x100 counts from the end, 30 - 10 = 20. An end of 0 leaves the value as it
  // is.
  struct Case {
    std::uint32_t mode;
    float end, value, expected;
  } cases[] = {{0x101, 30, 10, 20}, {3, 30, 40, 30}, {1, 30, 40, 10}, {2, 30, 40, 20}, {3, 0, 40, 40}, {0x201, 30, 10, 10}};
  for (const Case& c : cases) {
    adaptor.mAnimationFrameMode = c.mode;
    hero.frameMax = c.end;
    // Calls the output directly, without a variable update, so only the frame mode and the end
    // affect the result.
    adaptor.mValues[0].mOutput->apply(c.value, &adaptor);
    EXPECT_EQ(hero.frame, c.expected) << "mode " << c.mode << " end " << c.end;
  }
  // Third-row first element 1: rotation y -90 and z 0.
  const float gimbal[3][4] = {{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}};
  QStage::TVec3 t, r, s;
  QStudio_QStage::decomposeMatrix(gimbal, &t, &r, &s);
  // At -90 degrees the x and z rotations turn about the same axis and cannot be told apart. Fixing
  // z at 0 leaves the whole turn to x.
  EXPECT_EQ(r.y, -90.0f);
  EXPECT_EQ(r.z, 0.0f);
  // Composing and taking apart again gives the parts back.
  float m[3][4];
  // The scales differ per axis, so a mix-up of rows and columns would show in the parts that come
  // back.
  QStudio_QStage::composeMatrix({1, 2, 3}, {10, -20, 30}, {2, 3, 4}, m);
  QStudio_QStage::decomposeMatrix(m, &t, &r, &s);
  EXPECT_NEAR(r.x, 10, 1e-3);
  EXPECT_NEAR(r.y, -20, 1e-3);
  EXPECT_NEAR(r.z, 30, 1e-3);
  EXPECT_NEAR(s.y, 3, 1e-5);
  EXPECT_EQ(t.z, 3.0f);
}

}  // namespace
