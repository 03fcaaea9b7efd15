// Material animators over a stand-in animation, and the mail record.
#include "sysVTU/MaterialAnim.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Quarto/Q3D/Q3DAnm.h"
#include "sysCommonU/PanicCapture.h"
#include "sysCommonU/StreamFixtures.h"
#include "sysVTU/MailSaveData.h"

namespace {

using common_test::PanicCapture;

struct StandInAnm : Q3DAnmBase {
  std::int32_t getKind() const override { return kTevRegKey; }
};

// An animation of the given length that counts its material bindings.
struct CountingAnimation : Sys::MatBaseAnimation {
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
    repeat.step(1.5f);
    path += std::to_string(static_cast<int>(repeat.mFrame * 10)) + (repeat.mForward ? "f " : "b ");
  }
  EXPECT_EQ(path, "15f 30f 40b 25b 10b 0f 15f 30f 40b 25b 10b 0f ");
}

TEST(MatAnimator, WithoutAnAnimationAndBindingTwice) {
  PanicCapture panic;
  Sys::MatLoopAnimator idle;
  EXPECT_EQ(idle.stepFrame(1.0f), Sys::MatBaseAnimator::kNoAnimation);
  EXPECT_EQ(idle.mFrame, 0.0f);
  idle.setCurrFrame(3.0f);
  EXPECT_EQ(PanicCapture::only(), "T2Assert");
  PanicCapture::messages().clear();
  CountingAnimation animation(20);
  Q3DModelData* data = reinterpret_cast<Q3DModelData*>(&animation);  // only compared
  animation.attachResource(nullptr, 0, data);
  animation.attachResource(nullptr, 0, data);
  EXPECT_EQ(animation.attached, 1);
  EXPECT_EQ(PanicCapture::only(), "T2Assert");
  idle.start(&animation);
  idle.setCurrFrame(25.0f);
  EXPECT_EQ(idle.mFrame, 20.0f);
}

TEST(MailSaveData, NewRecordInTextAndBinary) {
  Game::MailSaveData mail;
  common_test::Writer text(true);
  mail.write(text.stream());
  std::string expected;
  for (int i = 0; i < 16; ++i) expected += "0 ";
  for (int i = 0; i < 20; ++i) expected += "255 ";
  EXPECT_EQ(text.str(), expected);
  common_test::Writer binary(false);
  mail.mFirst[3] = 7;
  mail.mSecond[19] = 9;
  mail.write(binary.stream());
  ASSERT_EQ(binary.bytes().size(), 36u);
  RamStream in = binary.reader();
  Game::MailSaveData back;
  back.read(in);
  EXPECT_EQ(back.mFirst[3], 7);
  EXPECT_EQ(back.mSecond[19], 9);
  EXPECT_EQ(back.mSecond[0], 0xFF);
}

}  // namespace
