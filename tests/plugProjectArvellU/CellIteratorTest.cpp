// The cell iterator over a small pyramid: each object once, the walk order,
// the rectangle errors, truncation toward zero, the distance test and the
// pass counter's wrap.
#include "Game/CellPyramid.h"

#include <gtest/gtest.h>

#include <vector>

#include "plugProjectArvellU/WorldFixture.h"

namespace {

using world_test::WorldTest;

// The pyramids here hold nothing but balls, which is what lets the query and the condition cast a
// CellObject straight back to Ball.
struct Ball : public Game::CellObject {
  Ball(float x, float z, float r) : sphere(Vector3f(x, 0.0f, z), r) {}
  Vector3f getPosition() override { return sphere.mPosition; }
  void getBoundingSphere(Sys::Sphere& out) override { out = sphere; }
  bool collisionUpdatable() override { return true; }
  const char* getTypeName() override { return "ball"; }
  std::uint16_t getObjType() override { return 1; }
  Sys::Sphere sphere;
};

struct OnlyBig : public Condition<Game::CellObject> {
  bool satisfy(Game::CellObject* o) override { return static_cast<Ball*>(o)->sphere.mRadius > 15.0f; }
};

class CellIteratorTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // 10 x 10 cells of 100 from (-500, -300): layers 10, 5, 3, 2, 1.
    const float rect[4] = {-500.0f, -300.0f, 500.0f, 700.0f};
    pyramid = new Game::CellPyramid();
    pyramid->create(rect, 100.0f);
    // The query names no pyramid, so the iterator has to find it through this global.
    Game::cellMgr = pyramid;
  }
  void TearDown() override {
    delete pyramid;
    WorldTest::TearDown();
  }
  std::vector<Ball*> query(float x, float z, float r, bool ignoreDistance = false,
                           Condition<Game::CellObject>* condition = nullptr) {
    Game::CellIteratorArg arg(Sys::Sphere(Vector3f(x, 0.0f, z), r));
    arg.mIgnoreDistance = ignoreDistance ? 1 : 0;
    arg.mCondition = condition;
    Game::CellIterator it(arg);
    std::vector<Ball*> found;
    for (it.first(); !it.isDone(); it.next()) found.push_back(static_cast<Ball*>(*it));
    return found;
  }
  Game::CellPyramid* pyramid = nullptr;
};

TEST_F(CellIteratorTest, ThePyramidHasHalvingLayersAndAnObjectSitsInTheLayerOfItsSize) {
  ASSERT_EQ(pyramid->mLayerCount, 5);
  // Each layer halves the one below and rounds up, so 5 gives 3 and 3 gives 2; layer k has cells
  // of 100 * 2^k.
  const int widths[] = {10, 5, 3, 2, 1};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(pyramid->mLayers[k].mWidth, widths[k]) << k;
    EXPECT_EQ(pyramid->mLayers[k].mScale, 1 << k) << k;
  }
  EXPECT_EQ(pyramid->mLayers[1].getCell(0, 0), pyramid->mLayers[0].getCell(1, 1)->mParent);
  Game::CellRect rect;
  // The diameter picks the layer: 100 just fits a cell of 100, 102 needs the cells of 200, and
  // 10,000 exceeds even the top cells of 1,600.
  EXPECT_EQ(pyramid->computeLayerRect(Sys::Sphere(Vector3f(0, 0, 0), 50.0f), rect), 0);
  EXPECT_EQ(pyramid->computeLayerRect(Sys::Sphere(Vector3f(0, 0, 0), 51.0f), rect), 1);
  EXPECT_EQ(pyramid->computeLayerRect(Sys::Sphere(Vector3f(0, 0, 0), 5000.0f), rect), 4) << "capped";
}

TEST_F(CellIteratorTest, AnObjectWithLegsInFourCellsIsReturnedOnceInLayerThenXThenZOrder) {
  // Layer 0, on the corner of cells (4, 2), (5, 2), (4, 3), (5, 3).
  Ball corner(0.0f, 0.0f, 20.0f);
  Ball a(-250.0f, -50.0f, 10.0f), b(-250.0f, 50.0f, 10.0f), c(-150.0f, -50.0f, 10.0f);
  Ball big(0.0f, 0.0f, 150.0f);  // layer 2
  for (Ball* ball : {&corner, &a, &b, &c, &big}) pyramid->enterLegs(ball, ball->sphere);
  int legs = 0;
  for (const Game::CellLeg& leg : corner.mLegs) legs += leg.mCell != nullptr;
  ASSERT_EQ(legs, 4);
  // The query covers x cells 2 to 6 and z cells 1 to 5 of layer 0. a and b share x 2 and come in z
  // order, 2 then 3. corner was entered first but is found fourth, and big comes last because its
  // layer is walked after layer 0.
  const std::vector<Ball*> found = query(-100.0f, 0.0f, 200.0f);
  // Layer 0: x from cell 1 (c at x 3) ... a, b at x 2; corner at x 4.
  EXPECT_EQ(found, (std::vector<Ball*>{&a, &b, &c, &corner, &big}));

  OnlyBig onlyBig;
  EXPECT_EQ(query(-100.0f, 0.0f, 200.0f, false, &onlyBig), (std::vector<Ball*>{&corner, &big}));
}

TEST_F(CellIteratorTest, RectanglesOf100By100CellsAndReversedRangesAreFatal) {
  // Layer 0 has cells of 100: a radius of 4,975 spans 99 or 100 cells by
  // where the square starts (a = centre - radius - origin: 0 or 60).
  struct Case {
    float x, z, r;
    const char* message;
  };
  // Both sides must span 100 cells to be fatal. From 4475 the x range is 0 to 9950, cells 0 to 99;
  // from 4535 it is 60 to 10010, cells 0 to 100. A negative radius swaps the ends: at x 500 the
  // range runs from 1010 down to 990, cell 10 to cell 9. With x at -495 both ends, 15 and -5,
  // truncate to cell 0, so x passes and the z error shows.
  const Case cases[] = {
      {4475.0f, 4675.0f, 4975.0f, ""},
      {4535.0f, 4735.0f, 4975.0f, "xy 0.000000 0.000000\n100.000000 100.000000\n"},
      {4475.0f, 4735.0f, 4975.0f, ""},  // 99 x 100 is allowed
      {500.0f, 700.0f, -10.0f, "x 10.000000>9.000000"},
      {-495.0f, 700.0f, -10.0f, "y 10.000000>9.000000"},
  };
  for (const Case& c : cases) {
    common_test::PanicCapture::messages().clear();
    query(c.x, c.z, c.r);
    EXPECT_EQ(common_test::PanicCapture::only(), c.message) << c.r;
  }
}

TEST_F(CellIteratorTest, AQueryLeftOfTheOriginCoversCellZeroAndTheDistanceTestCanBeSwitchedOff) {
  Ball edge(-490.0f, -290.0f, 5.0f);  // cell (0, 0)
  Ball far(-410.0f, -210.0f, 1.0f);    // cell (0, 0), 113 away from the query
  pyramid->enterLegs(&edge, edge.sphere);
  pyramid->enterLegs(&far, far.sphere);
  // x - r - origin = -30 (and -10): truncation toward zero gives cell 0.
  EXPECT_EQ(query(-520.0f, -300.0f, 10.0f), std::vector<Ball*>{}) << "too far for the test";
  // edge is about 11.2 away, within the radii's sum of 10 + 5; far shares the cell but lies well
  // beyond 10 + 1.
  EXPECT_EQ(query(-500.0f, -295.0f, 10.0f), std::vector<Ball*>{&edge});
  EXPECT_EQ(query(-500.0f, -295.0f, 10.0f, true), (std::vector<Ball*>{&edge, &far}))
      << "newer legs follow the head";
}

TEST_F(CellIteratorTest, ThePassCounterWrapsToZeroAfter0x3FFFFFF) {
  Ball ball(0.0f, 0.0f, 5.0f);
  pyramid->enterLegs(&ball, ball.sphere);
  // Two passes short of the wrap: the first query takes the count to its highest value and marks
  // the ball with it, and the second takes it to 0.
  pyramid->mPassCount = 0x3FFFFFE;
  EXPECT_EQ(query(0.0f, 0.0f, 10.0f).size(), 1u);
  EXPECT_EQ(pyramid->mPassCount, 0x3FFFFFF);
  EXPECT_EQ(ball.mPairMark, 0x3FFFFFFu);
  query(0.0f, 0.0f, 10.0f);
  EXPECT_EQ(pyramid->mPassCount, 0);
}

}  // namespace
