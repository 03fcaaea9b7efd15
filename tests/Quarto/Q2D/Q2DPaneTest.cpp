// The pane tree: anchoring, placing, tree changes with their shifts,
// alpha inheritance, the draw walk, search and animation dispatch.
#include "Quarto/Q2D/Q2DPane.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

#include "Quarto/Q2D/Q2DAnimation.h"
#include "Quarto/Q2D/Q2DTestVX.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "vesper/mtx/mtx.h"

namespace {

// Panes own their children and delete them through the kit's allocator.
Q2DPane* make(Q2DPane* parent, std::uint64_t tag, Q2DBox box) {
  return new (4) Q2DPane(parent, true, tag, box);
}

TEST(Q2DPane, CentreAnchorPutsTheOriginInTheMiddle) {
  struct Anchored : Q2DPane {
    Anchored() : Q2DPane() {
      mBasePosition = 4;
      initBasePosition(nullptr, Q2DBox{0, 0, 100, 50});
    }
  } centre;
  EXPECT_FLOAT_EQ(centre.getTranslateX(), 50.0f);
  EXPECT_FLOAT_EQ(centre.getTranslateY(), 25.0f);
  EXPECT_FLOAT_EQ(centre.getLocalBounds().x0, -50.0f);
  EXPECT_FLOAT_EQ(centre.getLocalBounds().y1, 25.0f);
  EXPECT_FLOAT_EQ(centre.getRotOffsetX(), 50.0f);
  EXPECT_FLOAT_EQ(centre.getRotOffsetY(), 25.0f);
  // The box relative to the parent's corner is unchanged.
  EXPECT_FLOAT_EQ(centre.getBounds().x0, 0.0f);
  EXPECT_FLOAT_EQ(centre.getBounds().x1, 100.0f);
  // Changing the base position later moves only the centre of rotation.
  Q2DPane later(nullptr, true, 1, Q2DBox{0, 0, 100, 50});
  later.setBasePosition(8);
  EXPECT_FLOAT_EQ(later.getRotOffsetX(), 100.0f);
  EXPECT_FLOAT_EQ(later.getTranslateX(), 0.0f);
}

// A child's origin is its own anchor point, measured from its parent's:
// inside a parent anchored at its centre (100 x 50) the child's box, given
// from the parent's corner, loses the parent's (50, 25).
TEST(Q2DPane, ChildAnchorsAreMeasuredFromTheParentsAnchor) {
  struct Anchored : Q2DPane {
    Anchored(Q2DPane* parent, std::uint8_t base, const Q2DBox& box) : Q2DPane() {
      mBasePosition = base;
      initBasePosition(parent, box);
    }
  };
  Anchored parent(nullptr, 4, Q2DBox{0, 0, 100, 50});
  const struct {
    std::uint8_t base;
    float x, y;
  } rows[] = {
      {0, 10 - 50, 20 - 25},  // top left: the box's corner
      {4, 20 - 50, 25 - 25},  // centre
      {8, 30 - 50, 30 - 25},  // bottom right
  };
  for (const auto& row : rows) {
    Anchored child(&parent, row.base, Q2DBox{10, 20, 30, 30});
    EXPECT_FLOAT_EQ(child.getTranslateX(), row.x) << int(row.base);
    EXPECT_FLOAT_EQ(child.getTranslateY(), row.y) << int(row.base);
  }
  // Placing goes by the parent's bounds the same way.
  Q2DPane* placed = make(&parent, Q2DTag("plcd"), Q2DBox{0, 0, 10, 10});
  placed->place(Q2DBox{10, 20, 30, 30});
  EXPECT_FLOAT_EQ(placed->getTranslateX(), 10 - 50);
  EXPECT_FLOAT_EQ(placed->getTranslateY(), 20 - 25);
}

TEST(Q2DPane, AppendShiftsOnlyParentlessPanes) {
  Q2DPane root(nullptr, true, Q2DTag("root"), Q2DBox{0, 0, 640, 480});
  // A centre-anchored parent: its bounds start at (-50, -25).
  struct Centre : Q2DPane {
    explicit Centre(Q2DPane* parent) : Q2DPane(parent, true, Q2DTag("cent"), Q2DBox{0, 0, 100, 50}) {
      mBounds = Q2DBox{-50, -25, 50, 25};
    }
  };
  Q2DPane* centred = new (4) Centre(&root);
  Q2DPane* loose = new (4) Q2DPane(Q2DTag("lose"), Q2DBox{10, 10, 20, 20});
  ASSERT_TRUE(centred->appendChild(loose));
  EXPECT_FLOAT_EQ(loose->getTranslateX(), -40.0f);
  EXPECT_FLOAT_EQ(loose->getTranslateY(), -15.0f);
  Q2DPane* other = make(&root, Q2DTag("othr"), Q2DBox{0, 0, 10, 10});
  // Re-parenting keeps the translation.
  ASSERT_TRUE(other->appendChild(loose));
  EXPECT_FLOAT_EQ(loose->getTranslateX(), -40.0f);
  EXPECT_EQ(loose->getParentPane(), other);
  EXPECT_FALSE(other->appendChild(nullptr));
  Q2DPane stranger;
  EXPECT_FALSE(centred->insertChild(loose, &stranger));  // `loose` is not its child
  EXPECT_TRUE(other->removeChild(loose));
  EXPECT_FALSE(other->removeChild(loose));
  QKRDelete(loose);
}

TEST(Q2DPane, PlaceKeepsTheAnchorSide) {
  struct Right : Q2DPane {
    Right() { mBounds = Q2DBox{-40, 0, 0, 20}; }
  } right;
  right.place(Q2DBox{100, 0, 160, 30});
  EXPECT_FLOAT_EQ(right.getTranslateX(), 160.0f);
  EXPECT_FLOAT_EQ(right.getLocalBounds().x0, -60.0f);
  EXPECT_FLOAT_EQ(right.getLocalBounds().x1, 0.0f);
  EXPECT_FLOAT_EQ(right.getBounds().x1, 160.0f);
}

TEST(Q2DPane, DrawInheritsAlphaAndSkipsInvertedSubtrees) {
  q2d_test::DecodedVX vx;
  Q2DPane root(nullptr, true, Q2DTag("root"), Q2DBox{0, 0, 640, 480});
  Q2DPane* parent = make(&root, 1, Q2DBox{10, 10, 110, 110});
  parent->setAlpha(128);
  Q2DPane* child = make(parent, 2, Q2DBox{5, 5, 15, 15});
  child->setAlpha(128);
  Q2DPane* inverted = make(&root, 3, Q2DBox{10, 0, 5, 20});
  Q2DPane* under = make(inverted, 4, Q2DBox{0, 0, 5, 5});
  Q2DOrthoGraph graph(0, 0, 640, 480, -1, 1);
  ASSERT_TRUE(vx.run([&] { root.draw(0, 0, &graph, true, true); }));
  EXPECT_EQ(child->getEffectiveAlpha(), 64);
  EXPECT_FLOAT_EQ(child->getGlobalBounds().x0, 15.0f);
  EXPECT_FLOAT_EQ(child->getGlobalMtx()[0][3], 15.0f);
  // The inverted pane and its child were never visited.
  EXPECT_FLOAT_EQ(under->getGlobalMtx()[0][0], 0.0f);
  EXPECT_FLOAT_EQ(child->getGlobalCorner(3).x, 25.0f);
  EXPECT_FLOAT_EQ(child->getGlobalCorner(4).x, 0.0f);
}

// A matrix given from outside replaces the parent's and the pane's own:
// the pane's children are placed by it, its global box moves by its
// translation, and clearing it gives the pane back to its parent.
TEST(Q2DPane, AGivenGlobalMatrixCarriesThePaneAndItsChildren) {
  q2d_test::DecodedVX vx;
  Q2DPane root(nullptr, true, Q2DTag("root"), Q2DBox{0, 0, 640, 480});
  Q2DPane* parent = make(&root, 1, Q2DBox{10, 20, 110, 120});
  Q2DPane* pane = make(parent, 2, Q2DBox{3, 4, 43, 34});
  Q2DPane* child = make(pane, 3, Q2DBox{5, 7, 15, 17});
  // A quarter turn, scale 2 by 0.5, placed at (200, 100).
  const float given[3][4] = {{0.0f, -0.5f, 0.0f, 200.0f}, {2.0f, 0.0f, 0.0f, 100.0f}, {0.0f, 0.0f, 1.0f, 0.0f}};
  pane->setGlobalMtx(given);
  EXPECT_TRUE(pane->hasGivenGlobalMtx());
  Q2DOrthoGraph graph(0, 0, 640, 480, -1, 1);
  ASSERT_TRUE(vx.run([&] { root.draw(0, 0, &graph, false, true); }));
  float want[3][4];
  vesper::mtx::concat(given, child->getLocalMtx(), want);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) {
      EXPECT_FLOAT_EQ(pane->getGlobalMtx()[r][c], given[r][c]) << r << c;
      EXPECT_FLOAT_EQ(child->getGlobalMtx()[r][c], want[r][c]) << r << c;
    }
  }
  EXPECT_FLOAT_EQ(want[0][3], 200.0f - 0.5f * 7.0f) << "the child turned with it";
  EXPECT_FLOAT_EQ(want[1][3], 100.0f + 2.0f * 5.0f);
  EXPECT_FLOAT_EQ(pane->getGlobalBounds().x0, 200.0f);
  EXPECT_FLOAT_EQ(pane->getGlobalBounds().y0, 100.0f);
  EXPECT_FLOAT_EQ(child->getGlobalBounds().x0, 205.0f);

  pane->clearGlobalMtx();
  ASSERT_TRUE(vx.run([&] { root.draw(0, 0, &graph, false, true); }));
  EXPECT_FLOAT_EQ(pane->getGlobalMtx()[0][0], 1.0f);
  EXPECT_FLOAT_EQ(pane->getGlobalMtx()[0][3], 13.0f) << "the parent's place and its own";
  EXPECT_FLOAT_EQ(pane->getGlobalMtx()[1][3], 24.0f);
  EXPECT_FLOAT_EQ(child->getGlobalBounds().x0, 18.0f);
}

TEST(Q2DPane, InheritAlphaAdjustKeepsTheVisibleAlpha) {
  Q2DPane root(nullptr, true, 1, Q2DBox{0, 0, 10, 10});
  root.setAlpha(128);
  Q2DPane* child = make(&root, 2, Q2DBox{0, 0, 5, 5});
  child->setInheritAlpha(false, false);
  child->setAlpha(64);
  // Turning on divides by the ancestors' alpha: 64 / 128 * 255.
  child->setInheritAlpha(true, true);
  EXPECT_EQ(child->getAlpha(), 127);
  child->setInheritAlpha(false, true);
  EXPECT_EQ(child->getAlpha(), 63);
}

TEST(Q2DPane, FindIsPreOrder) {
  Q2DPane root(nullptr, true, 1, Q2DBox{0, 0, 10, 10});
  Q2DPane* a = make(&root, 2, Q2DBox{});
  Q2DPane* deep = make(a, 7, Q2DBox{});
  make(&root, 7, Q2DBox{});
  EXPECT_EQ(root.findByTag(7), deep);
  deep->setUserInfo(99);
  EXPECT_EQ(root.findByUserInfo(99), deep);
}

class RecordingPane : public Q2DPane {
 public:
  void setColorAnimation(Q2DAnmBase* a) override { mLast = a, mWhich = 1; }
  void setVisibilityAnimation(Q2DAnmBase* a) override { mLast = a, mWhich = 6; }
  Q2DAnmBase* mLast = nullptr;
  int mWhich = -1;
};

class FixedTransform : public Q2DAnmTransform {
 public:
  void getTransform(std::uint16_t, Q2DTransformRecord* r) const override {
    r->scaleX = 2, r->scaleZ = 3;
    r->rotationY = -1;  // 65535: a whole turn
    r->translationX = 7, r->translationZ = 8;
  }
};

TEST(Q2DPane, AnimationsGoByKindAndTransformsMapTheirAxes) {
  RecordingPane pane;
  Q2DAnmBase colour(1), kind3(3), kind9(9), visibility(6);
  pane.setAnimation(&colour);
  EXPECT_EQ(pane.mWhich, 1);
  pane.mWhich = -1;
  pane.setAnimation(&kind3);
  pane.setAnimation(&kind9);
  pane.setAnimation(nullptr);
  EXPECT_EQ(pane.mWhich, -1);
  pane.setAnimation(&visibility);
  EXPECT_EQ(pane.mWhich, 6);

  struct Indexed : Q2DPane {
    Indexed() { mAnimationIndex = 0; }
  } indexed;
  FixedTransform t;
  indexed.animatePane(&t);
  EXPECT_FLOAT_EQ(indexed.getScaleX(), 2.0f);
  EXPECT_FLOAT_EQ(indexed.getScaleY(), 3.0f);
  EXPECT_FLOAT_EQ(indexed.getRotationZ(), 360.0f);
  EXPECT_FLOAT_EQ(indexed.getTranslateX(), 7.0f);
  EXPECT_FLOAT_EQ(indexed.getTranslateY(), 8.0f);
}

// A pane's matrix is the translation, the three turns about the centre of
// rotation and the scale, multiplied out in that order. Turns of zero are
// left out of the product, which must not change a bit of it: not the sign
// of a zero (a -0 in the translation, a mirrored scale), not the NaN an
// infinite turn spreads, not the order of three turns.
TEST(Q2DPane, AMatrixWithoutSomeTurnsIsTheFullProductToTheBit) {
  namespace mtx = vesper::mtx;
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const struct {
    float turnX, turnY, turnZ;  // the pane's three angles, in degrees
    float offset;               // the centre of rotation, on both axes
    float x, scale;
  } rows[] = {
      {0, 0, 0, 7, 20, 2},          {30, 0, 0, 7, 20, 2},     {0, 45, 0, 7, 20, 0.5f},
      {0, 0, -60, 7, 20, 0.5f},     {0, 0, 0, -0.0f, -0.0f, -1}, {0, 10, 0, -0.0f, -0.0f, -1},
      {0, kInf, 0, 7, 20, 2},       {kInf, 0, 0, 7, 20, 2},   {0, 0, kInf, 7, 20, 2},
      {30, 45, -60, 7, 20, 2},
  };
  const float kDeg = 3.14159265358979f / 180.0f;
  for (const auto& row : rows) {
    Q2DPane root(nullptr, true, 1, Q2DBox{0, 0, 100, 50});
    Q2DPane* pane = make(&root, 2, Q2DBox{0, 0, 40, 30});
    pane->setScale(row.scale, row.scale);
    pane->rotateAbout(row.offset, row.offset, 'x', row.turnX);
    pane->rotateAbout(row.offset, row.offset, 'y', row.turnY);
    pane->rotateAbout(row.offset, row.offset, 'z', row.turnZ);
    pane->makeMatrix(row.x, -0.0f, 0.0f, 0.0f);

    const float cx = row.offset, cy = row.offset;
    Mtx m, r, s, want;
    mtx::trans(m, row.x + cx, -0.0f + cy, 0.0f);
    mtx::rot_rad(r, 'y', row.turnY * kDeg);
    mtx::concat(m, r, m);
    mtx::rot_rad(r, 'z', -row.turnZ * kDeg);
    mtx::concat(m, r, m);
    mtx::rot_rad(r, 'x', row.turnX * kDeg);
    mtx::concat(m, r, m);
    mtx::trans(s, -cx, -cy, 0.0f);
    mtx::scale_apply(s, s, row.scale, row.scale, 1.0f);
    mtx::concat(m, s, want);
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(pane->getLocalMtx()[i][j]), std::bit_cast<std::uint32_t>(want[i][j]))
            << "turns " << row.turnX << " " << row.turnY << " " << row.turnZ << ", offset " << row.offset << ", entry "
            << i << "," << j << ": " << pane->getLocalMtx()[i][j] << " against " << want[i][j];
      }
    }
  }
}

}  // namespace
