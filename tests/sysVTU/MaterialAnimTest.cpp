// Material animators over a stand-in animation, a texture pattern bound to
// a written model's materials, and the mail record.
#include "sysVTU/MaterialAnim.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Quarto/Q3D/Q3DAnm.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DMaterialAnm.h"
#include "Quarto/Q3D/Q3DMaterialTable.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/harness/KitHarness.h"
#include "support/q3d_anim_writer.h"
#include "support/q3d_model_writer.h"
#include "sysVTU/ShapeModel.h"
#include "sysCommonU/PanicCapture.h"
#include "sysCommonU/StreamFixtures.h"
#include "sysVTU/MailSaveData.h"

namespace {

using common_test::PanicCapture;

// Drives the material animators with an animation that writes "+" to a log when applied and "-"
// when removed, so the tests can count both. A real texture pattern then goes the whole way: load
// a model, give its materials animation holders, attach the pattern, start it and step it.
// Attaching must come before starting, and starting another animation on the same animator removes
// the one before. The last test writes a mail record as text and as bytes and reads the bytes
// back.
struct StandInAnm : Q3DAnmBase {
  std::int32_t getKind() const override { return kTevRegKey; }
};

// An animation of the given length that counts its material bindings.
struct CountingAnimation : Sys::MatBaseAnimation {
  // The length is narrowed to 16 signed bits, so a test must stay at or below 32767 frames.
  explicit CountingAnimation(int frames) { anm.mFrameMax = static_cast<std::int16_t>(frames); }
  void attach(void*, std::uint32_t, Q3DModelData*) override { ++attached; }
  Q3DAnmBase* getAnimation() override { return &anm; }
  void applyToMaterials() override { log += "+"; }
  void removeFromMaterials() override { log += "-"; }
  StandInAnm anm;
  int attached = 0;
  std::string log;
};

TEST(MatAnimator, LoopsAtTheEndAndRestartsFromZero) {
  CountingAnimation animation(30);
  Sys::MatLoopAnimator loop;
  std::vector<float> frames;
  loop.start(&animation);
  // Two steps more than the length, to see past the wrap: step 29 (counted from 0) reaches 30 and
  // stores 0, step 30 stores 1 and step 31 stores 2.
  for (int i = 0; i < 32; ++i) {
    loop.animate(60.0f);  // one frame a game frame at 60 frames a second
    frames.push_back(loop.mFrame);
  }
  EXPECT_EQ(frames[28], 29.0f);
  EXPECT_EQ(frames[29], 0.0f) << "reached 30, back to 0 for the next step";
  EXPECT_EQ(animation.anm.getFrame(), frames[31]) << "the kit animation follows each step";
  EXPECT_EQ(frames[30], 1.0f);
  EXPECT_EQ(animation.log.size(), 33u) << "start and every animate apply it";
  Sys::MatBaseAnimator base;
  base.start(&animation);
  // The frame is set by hand to land between whole frames. 29.5 + 1 = 30.5 is cut to the length,
  // 30, and the base animator stays there instead of wrapping; 30 - 40 = -10 is then cut to 0.
  base.mFrame = 29.5f;
  EXPECT_EQ(base.stepFrame(1.0f), Sys::MatBaseAnimator::kReachedEnd);
  EXPECT_EQ(base.mFrame, 30.0f);
  EXPECT_EQ(base.stepFrame(-40.0f), Sys::MatBaseAnimator::kClampedLow);
  EXPECT_EQ(base.mFrame, 0.0f);
  CountingAnimation other(10);
  base.start(&other);
  EXPECT_EQ(animation.log.back(), '-') << "the previous one comes off";
}

TEST(MatAnimator, RepeatTurnsAtBothEnds) {
  CountingAnimation animation(4);
  Sys::MatRepeatAnimator repeat;
  repeat.start(&animation);
  repeat.restart();
  std::string path;
  for (int i = 0; i < 12; ++i) {
    // With length 4 and a step of 1.5 the frame goes 1.5, 3, then 4.5 cut to 4 and turned
    // backward, 2.5, 1, then -0.5 cut to 0 and turned forward. That cycle takes six steps, so
    // twelve show it twice.
    repeat.step(1.5f);
    // The direction is read after the step, so the step that hits an end already prints the new
    // direction, as in "40b" and "0f".
    path += std::to_string(static_cast<int>(repeat.mFrame * 10)) + (repeat.mForward ? "f " : "b ");
  }
  EXPECT_EQ(path, "15f 30f 40b 25b 10b 0f 15f 30f 40b 25b 10b 0f ");
}

TEST(MatAnimator, WithoutAnAnimationAndBindingTwice) {
  PanicCapture panic;
  Sys::MatLoopAnimator idle;
  // Stepping without an animation is answered by a return code and leaves the frame alone, while
  // setting the frame below stops with an assertion.
  EXPECT_EQ(idle.stepFrame(1.0f), Sys::MatBaseAnimator::kNoAnimation);
  EXPECT_EQ(idle.mFrame, 0.0f);
  idle.setCurrFrame(3.0f);
  EXPECT_EQ(common_test::PanicCapture::stops().front().file, "src\\sysVTU\\sysMaterialAnim");
  EXPECT_EQ(PanicCapture::only(), "T2Assert");
  // Cleared so that the next check sees just the assertion of the second attach.
  PanicCapture::messages().clear();
  CountingAnimation animation(20);
  Q3DModelData* data = reinterpret_cast<Q3DModelData*>(&animation);  // only compared
  animation.attachResource(nullptr, 0, data);
  // The same model data a second time asserts and does not reach attach(), so the count stays at
  // 1.
  animation.attachResource(nullptr, 0, data);
  EXPECT_EQ(animation.attached, 1);
  EXPECT_EQ(PanicCapture::only(), "T2Assert");
  idle.start(&animation);
  idle.setCurrFrame(25.0f);
  EXPECT_EQ(idle.mFrame, 20.0f);
  idle.setCurrFrame(-3.0f);
  EXPECT_EQ(idle.mFrame, 0.0f) << "below the start as past the end";
}

// Gives each test a root heap of its own as the current heap, which onHeap() allocates from.
// q3dSys is global and outlives a test, so it is reset on both sides.
class MatTexAnimationTest : public kit_test::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    QKRHeap::makeCurrent(kit().createRoot());
    q3dSys.reset();
  }
  void TearDown() override {
    q3dSys.reset();
    KitTest::TearDown();
  }
  // A copy on the current heap (the loaders convert files in place).
  static void* onHeap(const std::vector<std::uint8_t>& file) {
    void* image = QKRHeap::alloc(static_cast<std::uint32_t>(file.size()), 32, nullptr);
    std::memcpy(image, file.data(), file.size());
    return image;
  }
};

// The pattern drives texture map 2 of the second material and shows the
// texture numbers 4, 5, 6 over its first three frames. Starting it binds
// it there only; another animation on the same animator takes it off.
TEST_F(MatTexAnimationTest, StartingBindsTheMaterialsTextureMapAndTheNextStartUnbinds) {
  test_support::Q3DModelWriter writer;
  // Two materials, so that the first can prove the pattern leaves materials it does not name
  // alone.
  writer.material_entries = 2;
  const std::vector<std::uint8_t> model = writer.build();
  Q3DModelData* data =
      Q3DModelLoader::loadModel(onHeap(model), static_cast<std::uint32_t>(model.size()), 0);
  ASSERT_NE(data, nullptr);
  // This has to run before the pattern starts: the pattern binds into each material's
  // mMaterialAnm, which the assertions below require to be set.
  SysShape::Model::enableMaterialAnimStatic(data, 0);
  Q3DMaterialTable& table = data->getMaterialTable();
  ASSERT_EQ(table.getMaterialNum(), 2);
  auto* holder0 = static_cast<Q3DMaterialAnm*>(table.getMaterialNodePointer(0)->mMaterialAnm);
  auto* holder1 = static_cast<Q3DMaterialAnm*>(table.getMaterialNodePointer(1)->mMaterialAnm);
  ASSERT_TRUE(holder0 != nullptr && holder1 != nullptr);

  // One slot: a full track of three values from index 0, texture map 2,
  // on "material1"; 20 frames, looping.
  test_support::BeWriter slots;
  // The slot is 8 bytes: count 3, first index 0, texture map 2 and three bytes of padding. The
  // count and first index select values 0 to 2 of the table 4, 5, 6.
  slots.u16(3).u16(0).u8(2).zeros(3);
  test_support::AnimBlock block("TPT1");
  block.u8(8, 2).u16(10, 20).u16(12, 1).u16(14, 3);
  block.table(16, slots).table(20, test_support::u16s({4, 5, 6}));
  block.table(24, test_support::u16s({0})).table(28, test_support::name_table({"material1"}));
  const std::vector<std::uint8_t> file = test_support::anim_file("btp1", {block.finish()});
  Sys::MatTexAnimation pattern;
  pattern.attachResource(onHeap(file), static_cast<std::uint32_t>(file.size()), data);
  ASSERT_NE(pattern.mAnm, nullptr);
  EXPECT_EQ(holder1->mTexNo[2].mEnabled, 0) << "attaching alone binds nothing";

  Sys::MatLoopAnimator animator;
  animator.start(&pattern);
  EXPECT_EQ(holder1->mTexNo[2].mAnm, pattern.mAnm);
  EXPECT_EQ(holder1->mTexNo[2].mEnabled, 1);
  // Looks at all eight maps of both materials; map 2 of the second is the one allowed to be
  // enabled.
  for (int map = 0; map < 8; ++map) {
    if (map != 2) {
      EXPECT_EQ(holder1->mTexNo[map].mEnabled, 0) << map;
    }
    EXPECT_EQ(holder0->mTexNo[map].mEnabled, 0) << map;
  }
  std::vector<int> shown;
  for (int i = 0; i < 3; ++i) {
    std::uint16_t number = 0;
    // Read before the step, so the three passes see frames 0, 1 and 2, which give 4, 5 and 6. The
    // holder is not told the frame: it follows the animation that the animator moves.
    holder1->mTexNo[2].calc(&number);
    shown.push_back(number);
    animator.animate(60.0f);
  }
  EXPECT_EQ(shown, (std::vector<int>{4, 5, 6}));

  CountingAnimation other(10);
  animator.start(&other);
  EXPECT_EQ(holder1->mTexNo[2].mEnabled, 0) << "taken off the materials";
  // Removal clears mEnabled but leaves the pointer, so mEnabled, not a null mAnm, tells whether a
  // map is bound.
  EXPECT_EQ(holder1->mTexNo[2].mAnm, pattern.mAnm);
}

TEST(MailSaveData, NewRecordInTextAndBinary) {
  Game::MailSaveData mail;
  common_test::Writer text(true);
  mail.write(text.stream());
  std::string expected;
  // A new record holds 16 zeros and then 20 bytes of 255, and the text form puts a space after
  // each number, the last one included.
  for (int i = 0; i < 16; ++i) expected += "0 ";
  for (int i = 0; i < 20; ++i) expected += "255 ";
  EXPECT_EQ(text.str(), expected);
  common_test::Writer binary(false);
  // One changed byte in each array, the second at its last index, shows that both are read back in
  // the order they were written and to the end.
  mail.mFirst[3] = 7;
  mail.mSecond[19] = 9;
  mail.write(binary.stream());
  // Binary has no separators: 16 + 20 single bytes make 36.
  ASSERT_EQ(binary.bytes().size(), 36u);
  RamStream in = binary.reader();
  Game::MailSaveData back;
  back.read(in);
  EXPECT_EQ(back.mFirst[3], 7);
  EXPECT_EQ(back.mSecond[19], 9);
  EXPECT_EQ(back.mSecond[0], 0xFF);
}

}  // namespace
