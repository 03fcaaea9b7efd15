// What puts the world's creatures on the radar: a free plant creature by
// its colour (and off again when it dies), a captain by its kind when it is
// placed, and a nest by its type when it is placed.
#include <gtest/gtest.h>

#include "Game/Onyon.h"
#include "Game/Radar.h"
#include "Game/TuffAI.h"
#include "plugProjectArvellU/TuffWorldFixture.h"

namespace {

using namespace Game;

class RadarAttachTest : public tuff_test::TuffWorldTest {
 protected:
  bool withModels() override { return false; }
  void SetUp() override {
    TuffWorldTest::SetUp();
    Radar::mgr = new Radar::Mgr();
  }
  void TearDown() override {
    delete ItemOnyon::mgr;
    ItemOnyon::mgr = nullptr;
    delete Radar::mgr;
    Radar::mgr = nullptr;
    TuffWorldTest::TearDown();
  }
  // The kind of the object's point, -1 when it has none.
  static int kindOf(const void* object) {
    for (Radar::Point* p = Radar::mgr->getUsedPoints(); p != nullptr; p = static_cast<Radar::Point*>(p->getNext())) {
      if (p->shows(object)) return p->mKind;
    }
    return -1;
  }
};

TEST_F(RadarAttachTest, AFreePlantCreatureShowsTheKindOfItsColourUntilItDies) {
  struct Case {
    int colour;
    int kind;
  };
  const Case cases[] = {{Tuff::kBlue, 4},  {Tuff::kRed, 3},   {Tuff::kYellow, 5},   {Tuff::kBlack, 6},
                        {Tuff::kWhite, 7}, {Tuff::kKovodizo, 8}, {6, -1}};
  for (const Case& c : cases) {
    Tuff* tuff = born();
    // Born blue and free; then of the case's colour, free anew.
    Radar::Mgr::detach(tuff);
    tuff->changeShape(c.colour);
    tuff->mBrain->start(1, nullptr);
    EXPECT_EQ(kindOf(tuff), c.kind) << "colour " << c.colour;
    TuffKillArg quiet(1);
    tuff->kill(&quiet);
    EXPECT_EQ(kindOf(tuff), -1) << "colour " << c.colour;
  }
}

TEST_F(RadarAttachTest, ACaptainShowsItsKindAndANestItsTypeWhenPlaced) {
  Navi* first = captain(0, Vector3f(10.0f, 0.0f, 0.0f));
  Navi* second = captain(1, Vector3f(-10.0f, 0.0f, 0.0f));
  EXPECT_EQ(kindOf(first), Radar::kFirstCaptain);
  EXPECT_EQ(kindOf(second), Radar::kOtherCaptain);

  ItemOnyon::mgr = new ItemOnyon::Mgr();
  struct Case {
    int kind;
    int index;
    int radar;
  };
  const Case cases[] = {{Onyon::kOnyon, 0, Radar::kBlueNest},
                        {Onyon::kOnyon, 1, Radar::kRedNest},
                        {Onyon::kOnyon, 2, Radar::kYellowNest},
                        {Onyon::kPod, 0, Radar::kPod},
                        {Onyon::kShip, 0, Radar::kShip}};
  float x = 100.0f;
  for (const Case& c : cases) {
    Onyon* nest = ItemOnyon::mgr->birth(c.kind, c.index);
    ASSERT_NE(nest, nullptr) << c.kind << " " << c.index;
    nest->init(nullptr);
    EXPECT_EQ(kindOf(nest), -1) << "not before it is placed";
    nest->setPosition(Vector3f(x, 0.0f, 0.0f), false);
    x += 100.0f;
    EXPECT_EQ(kindOf(nest), c.radar) << c.kind << " " << c.index;
  }
}

}  // namespace
