// The game's layouts: callback nodes bound by pane tag, and the tuned
// layout's shrink about the screen centre with its wide-screen shift.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Quarto/Q2D/Q2DGrafContext.h"
#include "Quarto/Q2D/Q2DTestVX.h"
#include "Quarto/support/QSUInputStream.h"
#include "T2DScreen/T2DScreen.h"
#include "qstl/runtime/widescreen.h"
#include "runtime/widescreen_testing.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/SystemFixture.h"
#include "support/layout_writer.h"
#include "vesper/vx/transform.h"

namespace {

using test_support::LayoutWriter;

// Shared by the nodes of every test here, so SetUp empties it to keep one test's calls out of the
// next one's trace.
std::string gLog;

class LoggedNode : public T2DScreen::CallBackNode {
 public:
  explicit LoggedNode(char id) : mId(id) {}
  void init() override { gLog += std::string("init") + mId + " "; }
  void update() override { gLog += std::string("update") + mId + " "; }
  void draw(Graphics&, Q2DGrafContext&) override { gLog += std::string("draw") + mId + " "; }
  char mId;
};

template <typename Screen>
class Layout : public system_test::SystemTest {
 protected:
  void SetUp() override {
    system_test::SystemTest::SetUp();
    gLog.clear();
    LayoutWriter w;
    // A 608 by 448 layout, so its centre is (304, 224). The begin and end pair makes sub2 a child
    // of pan1.
    w.info(608, 448, 0x00000000)
        .pan1({.tag = "pan1", .x = 10, .y = 20, .width = 100, .height = 50})
        .begin()
        .pan1({.tag = "sub2", .x = 5, .y = 5, .width = 10, .height = 10})
        .end()
        .ext();
    // The bytes and the stream are locals of SetUp, so setResource must have taken what it needs
    // from them before this function returns.
    const std::vector<std::uint8_t> file = w.finish();
    QSUMemoryInputStream stream(file.data(), static_cast<std::int32_t>(file.size()));
    screen_ = std::make_unique<Screen>();
    ASSERT_TRUE(screen_->setResource(&stream, 0, nullptr));
  }
  void TearDown() override {
    // The panes live on the kit heap, which goes with the fixture.
    screen_.reset();
    // The wide-screen scale and mode are global and outlive the fixture, so they are put back to
    // an unwidened screen for the next test.
    qstl::widescreen::testing::set_scale(1.0f);
    qstl::widescreen::set_mode(false, 1, 0.0f);
    system_test::SystemTest::TearDown();
  }
  Graphics& graphics() { return graphics_; }

  Graphics graphics_;
  std::unique_ptr<Screen> screen_;
};

using LayoutMgr = Layout<T2DScreen::Mgr>;
using LayoutTuning = Layout<T2DScreen::Mgr_tuning>;

TEST_F(LayoutMgr, CallBacksBindByTagAndRunInListOrder) {
  LoggedNode a('a'), b('b'), missing('m');
  EXPECT_EQ(this->screen_->addCallBack(Q2DTag("sub2"), &a), this->screen_->findByTag(Q2DTag("sub2")));
  ASSERT_NE(a.mPane, nullptr);
  EXPECT_EQ(a.mPane->getTag(), Q2DTag("sub2"));
  // No pane has this tag, so the call returns null, leaves mPane null and keeps the node out of
  // the list: the child count stays at the 1 that node a made.
  EXPECT_EQ(this->screen_->addCallBack(0x6E6F6E65ull, &missing), nullptr);
  EXPECT_EQ(missing.mPane, nullptr);
  EXPECT_EQ(this->screen_->mNodes.getChildCount(), 1);
  // A null node asserts and returns null even though pan1 exists, and the list does not grow.
  EXPECT_EQ(this->screen_->addCallBack(Q2DTag("pan1"), nullptr), nullptr);
  EXPECT_EQ(this->panics_.only(), "T2Assert") << "a missing node";
  ASSERT_FALSE(common_test::PanicCapture::stops().empty());
  EXPECT_EQ(common_test::PanicCapture::stops().back().file, "src\\sysVTU\\T2DScreen");
  EXPECT_EQ(this->screen_->mNodes.getChildCount(), 1);
  this->panics_.messages().clear();
  Q2DPane* pane1 = this->screen_->findByTag(Q2DTag("pan1"));
  // Binds to a pane already in hand, with no lookup by tag.
  this->screen_->addCallBackPane(pane1, &b);
  EXPECT_EQ(b.mPane, pane1);
  this->screen_->update();
  q2d_test::DecodedVX vx;
  Q2DOrthoGraph graph(0, 0, 608, 448, -1, 1);
  ASSERT_TRUE(vx.run([&] { this->screen_->draw(this->graphics(), graph); }));
  // Each phase goes through all the nodes before the next begins, in the order they were added.
  // Node a comes first although its pane, sub2, is a child of b's pane, so the pane tree does not
  // decide the order. The unbound node never appears.
  EXPECT_EQ(gLog, "inita initb updatea updateb drawa drawb ");
  // The nodes are locals that die before TearDown destroys the screen, so they are unlinked while
  // both still exist. The node that found no pane was never linked.
  a.remove();
  b.remove();
}

TEST_F(LayoutTuning, ShrinksAboutTheCentreAndShiftsByTheAnchor) {
  // The shift is the extra width factor times the half width: at scale 1.25, mode 1 gives 0.25 *
  // 304 = 76 and mode -1 gives -76. Modes 0 and 2 do not shift at any scale.
  struct Row {
    int mode;
    float scale;
    float shift;
  } rows[] = {
      {0, 1.0f, 0.0f}, {1, 1.0f, 0.0f},  {0, 1.25f, 0.0f},        {1, 1.25f, 0.25f * 304},
      {-1, 1.25f, -0.25f * 304}, {2, 1.25f, 0.0f},
  };
  // One screen serves all rows, so a shift that added up from draw to draw would show: after mode
  // 1 has left 60.8, mode -1 must read -15.2 - 76 = -91.2.
  for (const Row& r : rows) {
    qstl::widescreen::testing::set_scale(r.scale);
    qstl::widescreen::set_mode(false, 1, 0.0f);
    this->screen_->setAnchorMode(r.mode);
    q2d_test::DecodedVX vx;
    Q2DOrthoGraph graph(0, 0, 608, 448, -1, 1);
    ASSERT_TRUE(vx.run([&] { this->screen_->draw(this->graphics(), graph); }));
    EXPECT_FLOAT_EQ(this->screen_->getRotOffsetX(), 304.0f);
    EXPECT_FLOAT_EQ(this->screen_->getRotOffsetY(), 224.0f);
    EXPECT_EQ(this->screen_->getRotationAxis(), 'z');
    EXPECT_FLOAT_EQ(this->screen_->getScaleX(), 0.95f);
    EXPECT_FLOAT_EQ(this->screen_->getScaleY(), 0.95f);
    EXPECT_NEAR(this->screen_->getTranslateX(), -15.2f + r.shift, 1e-4f) << r.mode << " " << r.scale;
    EXPECT_FLOAT_EQ(this->screen_->getTranslateY(), -15.2f);
    // A point of the layout maps about the centre: x' = 304 + (x - 304) * 0.95 + tx.
    const float(*m)[4] = this->screen_->getGlobalMtx();
    EXPECT_NEAR(m[0][0], 0.95f, 1e-5f);
    // This is where the layout's x = 0 lands: 304 - 288.8 - 15.2 = 0 without a shift and 76 with
    // mode 1 at 1.25. In y the same sum gives 224 - 212.8 - 15.2 = -4.
    EXPECT_NEAR(m[0][3], 304.0f - 304.0f * 0.95f - 15.2f + r.shift, 1e-3f) << r.mode;
    EXPECT_NEAR(m[1][3], 224.0f - 224.0f * 0.95f - 15.2f, 1e-3f);
  }
}

// An anchored layout on a wide HUD draws inside the port's widening
// bracket, which ends with the layout: a side-anchored one (mode 1, moved by
// its shift) and a spread one (mode 2, left in place: its panes move out to
// the edges themselves). What the callback nodes draw sees the widened
// projection (x scale 1/1.25 of the layout's). Mode 0 and a frame no wider
// than the layout open no bracket.
TEST_F(LayoutTuning, AnchoredLayoutsDrawInsideTheWideningBracket) {
  // Samples the projection and the widening flag during the draw, because the bracket has closed
  // again by the time the screen's draw returns.
  struct ProjectionNode : T2DScreen::CallBackNode {
    void draw(Graphics&, Q2DGrafContext&) override {
      float p[7];
      vesper::vx::get_projectionv(p);
      scaleX = p[1];
      widened = qstl::widescreen::widening();
    }
    float scaleX = 0.0f;
    bool widened = false;
  } node;
  this->screen_->addCallBackPane(this->screen_->findByTag(Q2DTag("pan1")), &node);
  struct Row {
    int mode;
    float scale;
    bool widened;
  } rows[] = {{0, 1.25f, false}, {1, 1.25f, true}, {-1, 1.25f, true}, {2, 1.25f, true}, {2, 1.0f, false}};
  for (const Row& r : rows) {
    qstl::widescreen::testing::set_scale(r.scale);
    qstl::widescreen::set_mode(false, 1, 0.0f);
    this->screen_->setAnchorMode(r.mode);
    q2d_test::DecodedVX vx;
    Q2DOrthoGraph graph(0, 0, 608, 448, -1, 1);
    float before[7];
    float after[7];
    ASSERT_TRUE(vx.run([&] {
      // Loads the graph's own projection first, so that "before" holds the layout's unwidened one
      // and not whatever the previous row left.
      graph.setPort();
      vesper::vx::get_projectionv(before);
      this->screen_->draw(this->graphics(), graph);
      vesper::vx::get_projectionv(after);
    }));
    EXPECT_EQ(node.widened, r.widened) << r.mode << " " << r.scale;
    // At scale 1.25 a widened row expects 0.8 times the x scale read before the layout; the other
    // rows expect it unchanged.
    EXPECT_NEAR(node.scaleX, r.widened ? before[1] / r.scale : before[1], 1e-6f) << r.mode << " " << r.scale;
    EXPECT_FALSE(qstl::widescreen::widening()) << "the bracket ends with the layout";
    // Compared exactly, without a tolerance: the projection must come back as the same floats, not
    // as a value scaled down and up again.
    EXPECT_EQ(after[1], before[1]) << "the projection from before the layout";
    EXPECT_EQ(after[2], before[2]);
  }
  // The node is a local too, so it leaves the list before the fixture tears the screen down.
  node.remove();
}

}  // namespace
