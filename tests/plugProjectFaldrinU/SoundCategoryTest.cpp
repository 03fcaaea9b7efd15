// The sound categories' distance curves, the listener cameras' curve and
// their index check, and the text files' load.
#include <gtest/gtest.h>

#include "TSSystem/TSGame.h"
#include "plugProjectFaldrinU/SoundFixture.h"

namespace {

class SoundCategory : public sound_test::SoundTest {};

TEST_F(SoundCategory, TheCategoryCurvesFollowTheirSegments) {
  TSGame::SoundTable::CategoryMgr* categories = TSGame::SoundTable::CategoryMgr::sInstance;
  ASSERT_NE(categories, nullptr);
  struct Case {
    int category;
    std::uint8_t mode;
    float distance;
    float volume;
  };
  // The columns are category, mode, distance and expected volume. The mode changes how far a
  // volume reaches: category 0 is at 0.59 at 410 in mode 0 but already at 160 in mode 7. Volumes
  // between two points are linear: in category 4, 2348.25 lies halfway between 684 and 4012.5,
  // giving half of 0.197.
  const Case cases[] = {
      {0, 0, 100.0f, 1.0f},     {0, 0, 410.0f, 0.59f},    {0, 0, 1650.0f, 0.09f}, {0, 0, 2600.0f, 0.0f},
      {0, 0, 9000.0f, 0.0f},    {0, 7, 160.0f, 0.59f},    {0, 7, 200.0f, 0.18f},  {0, 3, 1400.0f, 0.18f},
      {0, 5, 350.0f, 0.18f},    {0, 6, 175.0f, 0.18f},    {0, 4, 1300.0f, 0.09f}, {4, 0, 684.0f, 0.197f},
      {4, 0, 4012.5f, 0.0f},    {5, 1, 700.0f, 0.18f},    {0, 2, 410.0f, 0.59f},
      {1, 0, 410.0f, 0.59f},    {2, 0, 1650.0f, 0.09f},   {3, 0, 410.0f, 0.59f},  {4, 0, 2348.25f, 0.0985f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.category << " mode " << int(c.mode) << " at " << c.distance);
    EXPECT_NEAR(categories->getCurve(c.category)->getVolume(c.distance, c.mode), c.volume, 1e-4f);
  }
  TSGame::SoundTable::DistanceCurve* curve = categories->getCurve(2);
  // The curve belongs to the shared manager, so the flag is put back after the check.
  curve->mDisabled = 1;
  EXPECT_FLOAT_EQ(curve->getVolume(0.0f, 0), 0.0f);
  curve->mDisabled = 0;
  EXPECT_EQ(panics_.only(), "");
  curve->getVolume(500.0f, 8);
  EXPECT_EQ(panics_.only(), "T2Assert") << "a mode above 7";
  // Cleared so that the next check sees only the assert of getCurve.
  panics_.messages().clear();
  EXPECT_EQ(categories->getCurve(6), nullptr);
  EXPECT_EQ(panics_.only(), "T2Assert");
}

TEST_F(SoundCategory, TheCameraCurveAndItsIndexCheck) {
  TSGame::CameraMgr cameras;
  struct Case {
    float distance;
    float volume;
  };
  // The points and the middle of each segment between them.
  for (const Case c : {Case{10.0f, 1.0f}, Case{96.455f, 0.9f}, Case{131.25f, 0.8f}, Case{173.145f, 0.755f},
                       Case{215.04f, 0.71f}, Case{272.61f, 0.665f}, Case{400.0f, 0.62f}}) {
    SCOPED_TRACE(c.distance);
    // For example, 173.145 lies midway between 131.25 and 215.04, so its volume is midway between
    // 0.8 and 0.71. Beyond the last point the volume stays at 0.62.
    EXPECT_NEAR(cameras.calcDistVol(c.distance), c.volume, 1e-5f);
  }
  EXPECT_FLOAT_EQ(cameras.getDistVol(1), 131.25f) << "the value before the first update";
  cameras.update(1, 400.0f);
  EXPECT_FLOAT_EQ(cameras.getDistVol(1), 0.62f);
  EXPECT_FLOAT_EQ(cameras.getBgmVolFactor(0), 1.0f);
  cameras.setDimmed(0, true);
  EXPECT_FLOAT_EQ(cameras.getBgmVolFactor(0), 0.45f);
  EXPECT_EQ(panics_.only(), "");
  // The fixture records the assert and execution goes on, so the test can also check that the
  // entry of the last camera kept its value.
  cameras.update(2, 100.0f);
  EXPECT_EQ(panics_.only(), "T2Assert") << "a listener index above 1";
  EXPECT_FLOAT_EQ(cameras.mSecondFactor[1], 1.0f) << "nothing written past the two cameras";
}

// A text file whose read is counted.
class CountedText : public TSSystem::TextDataBase {
 public:
  // The stream is ignored and the answer is always true, so the result of loadAndRead depends here
  // only on whether the file was loaded.
  bool read(RamStream&) override {
    ++reads;
    return true;
  }
  int reads = 0;
};

TEST_F(SoundCategory, AMissingTextFileIsFalseWithoutARead) {
  CountedText missing;
  EXPECT_FALSE(missing.loadAndRead("/user/Dresmer/absent.txt", 2));
  EXPECT_EQ(missing.reads, 0);
  EXPECT_EQ(missing.getData(), nullptr);
  CountedText present;
  EXPECT_TRUE(present.loadAndRead("/user/Dresmer/BgmList.txt", 2));
  EXPECT_EQ(present.reads, 1);
  EXPECT_NE(present.getData(), nullptr);
}

}  // namespace
