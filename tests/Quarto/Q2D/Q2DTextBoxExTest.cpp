// The material text box: "TBX2" blocks read with material panes, black
// and white kept in the material's TEV block, and the visibility
// animation applied before the pane's own animation.
#include "Quarto/Q2D/Q2DTextBoxEx.h"

#include <gtest/gtest.h>

#include <vector>

#include "Quarto/Q2D/Q2DAnimation.h"
#include "Quarto/Q2D/Q2DAnmLoader.h"
#include "Quarto/Q2D/Q2DMaterial.h"
#include "Quarto/Q2D/Q2DScreen.h"
#include "Quarto/Q2D/Q2DTestVX.h"
#include "Quarto/Q2D/Q2DTevBlock.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/support/QSUInputStream.h"
#include "support/layout_writer.h"
#include "support/q3d_anim_writer.h"

namespace {

// Builds the shared test layout: material 0 with one TEV stage, material 1 with two, and three
// text boxes. Index 0xFFFF stands for none in both fields, so "none" has no material and "two" no
// visibility entry, while "one" follows entry 0.
std::vector<std::uint8_t> layout() {
  test_support::LayoutWriter w("blo2");
  w.info(640, 480, 0xFFFFFFFF);
  w.block(test_support::material_block({{.name = "one", .stages = 1}, {.name = "two", .stages = 2}}));
  w.tbx2({.tag = Q2DTag("none"), .width = 50, .height = 10}, {.material = 0xFFFF, .text = "x"});
  w.tbx2({.tag = Q2DTag("one"), .width = 50, .height = 10}, {.material = 0, .visibility = 0, .text = "hello"});
  w.tbx2({.tag = Q2DTag("two"), .width = 50, .height = 10}, {.material = 1, .visibility = 0xFFFF, .text = "hi"});
  w.ext();
  return w.finish();
}

// Members are destroyed in reverse order, so the file bytes outlive the screen that was read from
// them. The pointers in boxes_ are borrowed from the screen's pane tree.
class Q2DTextBoxExTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = layout();
    QSUMemoryInputStream stream(file_.data(), static_cast<std::int32_t>(file_.size()));
    ASSERT_TRUE(screen_.setResource(&stream, 0x10000, nullptr));
    // This order fixes the indices the tests use: 0 is "none", 1 is "one", 2 is "two". A missing
    // pane and a pane of another class both end as null here.
    for (const char* tag : {"none", "one", "two"}) {
      boxes_.push_back(dynamic_cast<Q2DTextBoxEx*>(screen_.findByTag(Q2DTag(tag))));
      ASSERT_NE(boxes_.back(), nullptr) << tag;
    }
  }
  std::vector<std::uint8_t> file_;
  Q2DScreen screen_;
  std::vector<Q2DTextBoxEx*> boxes_;
};

TEST_F(Q2DTextBoxExTest, WithoutMaterialThereIsNoFontAndNothingDraws) {
  Q2DTextBoxEx* none = boxes_[0];
  EXPECT_EQ(none->getMaterial(), nullptr);
  EXPECT_EQ(none->getFont(), nullptr);
  EXPECT_EQ(none->getKind(), Q2DKind("TBX2"));
  EXPECT_STREQ(none->getText(), "x");
  // Without a material there is no TEV block to hold the colours, so the setter reports false and
  // white still reads as the default.
  EXPECT_FALSE(none->setBlackWhiteColors(0, 0xFFFFFFFF));
  EXPECT_EQ(none->getWhiteColor(), 0xFFFFFFFFu);
  EXPECT_EQ(boxes_[1]->getMaterial(), screen_.getMaterial(0));
  EXPECT_EQ(boxes_[1]->getMaterial()->mOwner, boxes_[1]);
  q2d_test::DecodedVX vx;
  screen_.setAlpha(0);
  ASSERT_TRUE(vx.run([&] {
    screen_.draw(0, 0, nullptr);
    none->draw(0, 0);
  }));
  EXPECT_EQ(vx.draws().size(), 0u);
}

TEST_F(Q2DTextBoxExTest, BlackAndWhiteLiveInTheTevBlock) {
  Q2DTextBoxEx* one = boxes_[1];
  Q2DTevBlock* tev = one->getMaterial()->mTevBlock;
  ASSERT_NE(tev, nullptr);
  ASSERT_EQ(tev->getMaxStages(), 1u);
  // One stage can only hold the plain pair, black 0 and white 0xFFFFFFFF. Any other pair needs a
  // second stage, so it is refused and the earlier state stays.
  EXPECT_TRUE(one->setBlackWhiteColors(0, 0xFFFFFFFF));
  EXPECT_EQ(tev->getStageCount(), 1);
  EXPECT_FALSE(one->setBlackWhiteColors(0x00FF00FF, 0x80808080));
  EXPECT_EQ(tev->getStageCount(), 1);
  EXPECT_EQ(one->getBlackColor(), 0u);
  EXPECT_FALSE(one->setWhiteColor(0x80808080));

  Q2DTextBoxEx* two = boxes_[2];
  ASSERT_TRUE(two->setBlackWhiteColors(0x00FF00FF, 0x80808080));
  EXPECT_EQ(two->getBlackColor(), 0x00FF00FFu);
  EXPECT_EQ(two->getWhiteColor(), 0x80808080u);
  const Q2DTevBlock* tev2 = two->getMaterial()->mTevBlock;
  EXPECT_EQ(tev2->getStageCount(), 2);
  EXPECT_EQ(tev2->getStageOrder(0)->mChannel, 0xFF);
  EXPECT_EQ(tev2->getStageOrder(1)->mChannel, 4);
  const std::uint8_t* b0 = tev2->getStage(0)->mBytes;
  EXPECT_EQ(b0[2], 0x24);  // black to white by the texture
  EXPECT_EQ(b0[3], 0x8F);
  EXPECT_EQ(b0[1], 8);
  // Changing white alone keeps black at 0x00FF00FF, so the pair is still not plain. Only when
  // black also becomes 0 does the count fall from 2 to 1.
  ASSERT_TRUE(two->setWhiteColor(0xFFFFFFFF));
  EXPECT_EQ(two->getBlackColor(), 0x00FF00FFu);
  ASSERT_TRUE(two->setBlackColor(0));
  EXPECT_EQ(tev2->getStageCount(), 1);
  EXPECT_EQ(two->getBlackColor(), 0u);
}

TEST_F(Q2DTextBoxExTest, VisibilityAppliesBeforeTheTransformAndOnlyWithAnIndex) {
  std::vector<std::uint8_t> vis = test_support::sample_animation("bva1");
  Q2DAnmBase* visibility = Q2DAnmLoader::load(vis.data(), static_cast<std::uint32_t>(vis.size()));
  ASSERT_NE(visibility, nullptr);
  screen_.setAnimation(visibility);
  // setFrame only moves the animation; the panes change when animateAll runs. Returning to frame 0
  // checks that the flag is also set again, not just cleared.
  visibility->setFrame(1.0f);  // entry 0 hidden
  screen_.animateAll();
  EXPECT_FALSE(boxes_[1]->isVisible());
  EXPECT_TRUE(boxes_[2]->isVisible());  // no entry
  visibility->setFrame(0.0f);
  screen_.animateAll();
  EXPECT_TRUE(boxes_[1]->isVisible());
  // The loaded animation belongs to the test, not to the screen, and is deleted after the last
  // animateAll.
  QKRDelete(visibility);
}

}  // namespace
