// The formation plate: its ellipse for one and for a hundred followers,
// the narrow passage, the slot requests, the listeners and the two sort
// orders, and its fatal reports.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Game/CPlate.h"
#include "plugProjectArvellU/TuffWorldFixture.h"
#include "sysCommonU/PanicCapture.h"

namespace {

using common_test::PanicCapture;

class CPlateTest : public tuff_test::TuffWorldTest {
 protected:
  bool withModels() override { return false; }
};

struct IndexListener : public Game::SlotChangeListener {
  void inform(int index) override { heard.push_back(index); }
  std::vector<int> heard;
};

TEST_F(CPlateTest, TheEllipseForOneAndAHundredFollowersAndTheNarrowPassage) {
  Game::CPlate plate(100);
  const struct {
    int n;
    float shape;
    bool narrow;
    float width;
    float depth;
  } table[] = {{1, 0.0f, false, 11.4f, 4.0209f},
               {100, 0.0f, false, 71.0879f, 64.4788f},
               {100, 1.0f, false, 35.2589f, 130.0f},
               {1, 0.0f, true, 5.7f, 2.0104f}};
  for (const auto& row : table) {
    plate.mNarrowCountdown = row.narrow ? 10 : 0;
    plate.mAngle = 0.0f;
    plate.setSlotNum(row.n, row.shape);
    EXPECT_NEAR(plate.mWidth, row.width, 1e-3f) << row.n << " " << row.shape;
    EXPECT_NEAR(plate.mDepth, row.depth, 1e-3f) << row.n << " " << row.shape;
    EXPECT_EQ(plate.mPositionCount, row.n);
  }
  // The one slot sits on the axis at -L.
  plate.mNarrowCountdown = 0;
  plate.setSlotNum(1, 0.0f);
  EXPECT_FLOAT_EQ(plate.mSlots[0].mLocal.x, 0.0f);
  EXPECT_NEAR(plate.mSlots[0].mLocal.z, -4.0209f, 1e-3f);
  // Turned by a quarter: the local z runs along +x.
  plate.mAngle = 1.5707964f;
  plate.setSlotNum(1, 0.0f);
  EXPECT_NEAR(plate.mSlots[0].mOffset.x, -4.0209f, 2e-3f);
  EXPECT_NEAR(plate.mSlots[0].mOffset.z, 0.0f, 2e-3f);
  // A narrow passage counts down by the tick.
  plate.narrow();
  for (int i = 0; i < 10; ++i) plate.tick();
  EXPECT_FLOAT_EQ(plate.getSlotSize(), 6.0f);
}

TEST_F(CPlateTest, AHundredSlotsLayOutInRowsOfAlternatingDirection) {
  Game::CPlate plate(100);
  plate.setSlotNum(100, 0.0f);
  // Every slot inside the ellipse's bounding box, two rows filled from
  // opposite ends.
  for (int i = 0; i < 100; ++i) {
    EXPECT_LE(std::fabs(plate.mSlots[i].mLocal.x), plate.mWidth + 12.0f) << i;
    EXPECT_GE(plate.mSlots[i].mLocal.z, -plate.mDepth - 1e-3f) << i;
  }
  int row1 = 0;
  while (row1 < 100 && plate.mSlots[row1].mLocal.z == plate.mSlots[0].mLocal.z) ++row1;
  ASSERT_LT(row1, 99);
  EXPECT_GE(plate.mSlots[0].mLocal.x, 0.0f) << "even rows start at +k";
  EXPECT_LE(plate.mSlots[row1].mLocal.x, 0.0f) << "odd rows start at -k";
}

TEST_F(CPlateTest, RequestsReleasesAndTheListenersHearTheirNewIndices) {
  Game::CPlate plate(100);
  Game::Tuff* tuffs[3] = {born(0), born(1), born(2)};
  IndexListener listeners[3];
  for (int i = 0; i < 3; ++i) EXPECT_EQ(plate.requestSlot(tuffs[i], &listeners[i], false), i);
  plate.releaseSlot(tuffs[0], 0);
  EXPECT_EQ(plate.mUsedCount, 2);
  EXPECT_EQ(listeners[1].heard, std::vector<int>{0});
  EXPECT_EQ(listeners[2].heard, std::vector<int>{1});
  EXPECT_EQ(plate.mSlots[0].mTuff, tuffs[1]);
  EXPECT_EQ(plate.mHeadCounts[0], 2);

  // A full plate: without must-grant -1; with it the slot past the plate is
  // never written.
  PanicCapture panics;
  plate.mUsedCount = 100;
  EXPECT_EQ(plate.requestSlot(tuffs[0], nullptr, false), -1);
  EXPECT_TRUE(PanicCapture::messages().empty());
  EXPECT_EQ(plate.requestSlot(tuffs[0], nullptr, true), -1);
  EXPECT_EQ(PanicCapture::only(), "T2Assert");
  EXPECT_EQ(plate.mUsedCount, 100);
  plate.mUsedCount = 99;
  EXPECT_EQ(plate.requestSlot(tuffs[0], nullptr, true), 99) << "must-grant past 99";
  plate.mUsedCount = 2;
}

TEST_F(CPlateTest, TheDistanceOrderShrinksItsWindowFromTheTop) {
  Game::CPlate plate(100);
  const float distances[4] = {5.0f, 3.0f, 1.0f, 2.0f};
  Game::Tuff* tuffs[4];
  for (int i = 0; i < 4; ++i) {
    tuffs[i] = born();
    tuffs[i]->setPosition(Vector3f(distances[i], 0.0f, 0.0f), false);
    plate.requestSlot(tuffs[i], nullptr, false);
  }
  plate.sortByDistance(Vector3f(0.0f, 0.0f, 0.0f));
  const float expected[4] = {1.0f, 3.0f, 5.0f, 2.0f};
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(plate.mSlots[i].mTuff->getPosition().x, expected[i]) << i;
}

TEST_F(CPlateTest, TheColourOrderStartsAtTheTuffsColourAndPrefersItsHead) {
  Game::CPlate plate(100);
  // Colours 0, 2, 1, 2 (leaf, flower, bud, leaf), sorted from a yellow flower.
  const int colours[4] = {0, 2, 1, 2};
  const int heads[4] = {0, 2, 1, 0};
  Game::Tuff* tuffs[4];
  for (int i = 0; i < 4; ++i) {
    tuffs[i] = born(colours[i]);
    tuffs[i]->changeHappa(heads[i]);
    plate.requestSlot(tuffs[i], nullptr, false);
  }
  plate.sortByColour(tuffs[1], -1);
  const int sortedColours[4] = {2, 2, 0, 1};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(plate.mSlots[i].mTuff->mColourKind, sortedColours[i]) << i;
  EXPECT_EQ(plate.mSlots[0].mTuff->mHappa, 2) << "the tuff's own head first";
  // By head kind 0: leaf before flower.
  plate.sortByColour(tuffs[1], 0);
  EXPECT_EQ(plate.mSlots[0].mTuff->mHappa, 0);
}

TEST_F(CPlateTest, WrongReleasesBadSlotsAndUnknownColoursAreFatal) {
  PanicCapture panics;
  Game::CPlate plate(100);
  Game::Tuff* a = born();
  Game::Tuff* b = born();
  plate.requestSlot(a, nullptr, false);
  plate.requestSlot(b, nullptr, false);
  plate.releaseSlot(b, 0);
  EXPECT_EQ(PanicCapture::only(), " sorry ...\n");
  EXPECT_EQ(plate.mUsedCount, 2);
  PanicCapture::messages().clear();
  plate.getSlotPosition(5);
  EXPECT_EQ(PanicCapture::only(), "invalid slot idx 5\n");
  PanicCapture::messages().clear();
  b->mColourKind = 9;
  plate.sortByColour(a, -1);
  EXPECT_EQ(PanicCapture::only(), "col 9 : sort failed !\n");
  b->mColourKind = 0;
  PanicCapture::messages().clear();
  plate.changeHead(nullptr);
  EXPECT_EQ(PanicCapture::only(), "T2Assert");
}

}  // namespace
