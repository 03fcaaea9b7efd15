// Particle drawing recorded into a display list: what each billboard
// writes, line sizes, passes and callbacks, and the colour registers.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "Quarto/QPA/QPASteps.h"
#include "Quarto/QPA/QPATestScene.h"
#include "vesper/mtx/mtx.h"
#include "vesper/vx/display_list.h"

namespace {

using namespace test_support;
using qpa_test::QPASceneTest;
using Bytes = std::vector<std::uint8_t>;

Bytes record(const std::function<void()>& body) {
  static std::vector<std::uint8_t> buffer(256 * 1024);
  vesper::vx::begin_display_list(buffer.data(), static_cast<std::uint32_t>(buffer.size()));
  body();
  const std::uint32_t size = vesper::vx::end_display_list();
  return {buffer.begin(), buffer.begin() + size};
}

std::vector<std::size_t> find(const Bytes& stream, const Bytes& want) {
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i + want.size() <= stream.size(); ++i) {
    if (std::equal(want.begin(), want.end(), stream.begin() + static_cast<std::ptrdiff_t>(i))) at.push_back(i);
  }
  return at;
}

float be_float(const Bytes& s, std::size_t at) {
  const std::uint32_t v = std::uint32_t(s[at]) << 24 | std::uint32_t(s[at + 1]) << 16 |
                          std::uint32_t(s[at + 2]) << 8 | s[at + 3];
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}

// Position matrix 0 loads: XF command, 12 words at address 0.
const Bytes kPosMtx0 = {0x10, 0x00, 0x0B, 0x00, 0x00};
const Bytes kQuadList = {0x80, 0x00, 0x04, 0, 0, 1, 1, 2, 2, 3, 3, 0, 0, 0, 0, 0,
                         0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

class PassRecorder : public QPAEmitterCallBack {
 public:
  void beforeDraw(QPAEmitter* e) override { passes.push_back((e->mFlags & QPAEmitter::kChildPass) != 0); }
  void afterDraw(QPAEmitter*) override { ++afterDraws; }
  std::vector<bool> passes;
  int afterDraws = 0;
};

class QPADrawTest : public QPASceneTest {
 protected:
  Bytes drawGroup() {
    Mtx view, projection;
    vesper::mtx::identity(view);
    vesper::mtx::identity(projection);
    return record([&] { manager_->draw(view, projection, 0); });
  }
};

TEST_F(QPADrawTest, EachBillboardLoadsOneMatrixAndCopiesTheQuadList) {
  QpaEmitter e;
  e.rate = 3;
  e.max_frame = 1;
  load({resource(e)});
  QPAEmitter* emitter = create();
  manager_->calc();
  ASSERT_EQ(emitter->getParticleCount(), 3u);
  QPAParticle& newest = emitter->mParticles.mHead->mParticle;
  newest.mScaleX = 2.0f;
  newest.mScaleY = 3.0f;
  newest.mPosition[0] = 7.0f;
  emitter->mParticles.mTail->mParticle.mFlags |= QPAParticle::kHidden;
  const Bytes stream = drawGroup();
  const auto loads = find(stream, kPosMtx0);
  ASSERT_EQ(loads.size(), 2u);  // the hidden one draws nothing
  EXPECT_EQ(find(stream, kQuadList).size(), 2u);
  // Once the shared state is out, a load is followed at once by the 32
  // bytes of the quad list.
  EXPECT_EQ(find(stream, kQuadList).back(), loads.back() + 5 + 48);
  // The newest, drawn first: 2 x 3 times the 50-unit quad, at its position.
  const std::size_t m = loads.front() + 5;
  EXPECT_EQ(be_float(stream, m + 0), 2.0f);
  EXPECT_EQ(be_float(stream, m + 12), 7.0f);
  EXPECT_EQ(be_float(stream, m + 20), 3.0f);
  EXPECT_EQ(be_float(stream, m + 40), 1.0f);
}

TEST_F(QPADrawTest, DrawScaleWidensPointsAndLines) {
  QpaShape line;
  line.flags = 1;
  load({resource({}, line)});
  QPAEmitter* emitter = create();
  manager_->calc();
  drawGroup();
  EXPECT_FLOAT_EQ(manager_->mWork->mDrawScale[0], 1.02f);
  EXPECT_FLOAT_EQ(manager_->mWork->mDrawScale[1], 0.4f);
  (void)emitter;
}

TEST_F(QPADrawTest, DrawTimesRepeatBothPassesInTheChosenOrder) {
  for (bool childrenFirst : {false, true}) {
    QpaShape s;
    s.flags = 2 | (childrenFirst ? 1u << 22 : 0);
    load({resource({}, s, {qpa_child_shape()})});
    PassRecorder cb;
    QPAEmitter* emitter = create(1, &cb);
    emitter->mDrawTimes = 2;
    manager_->calc();
    drawGroup();
    EXPECT_EQ(cb.afterDraws, 4);
    const std::vector<bool> expected =
        childrenFirst ? std::vector<bool>{true, false, true, false} : std::vector<bool>{false, true, false, true};
    EXPECT_EQ(cb.passes, expected) << childrenFirst;
  }
}

TEST_F(QPADrawTest, NotDrawnEmittersAreSkipped) {
  load({resource({})});
  PassRecorder cb;
  QPAEmitter* emitter = create(1, &cb);
  manager_->calc();
  emitter->mFlags |= QPAEmitter::kNotDrawn;
  const Bytes stream = drawGroup();
  EXPECT_TRUE(find(stream, kPosMtx0).empty());
  EXPECT_EQ(cb.afterDraws, 0);
}

struct ColourRow {
  std::uint8_t multiplier, colour, alpha;
  std::uint32_t red, regAlpha;
};

TEST_F(QPADrawTest, ColourRegistersScaleByTheGlobalColourAndParticleAlpha) {
  load({resource({})});
  QPAEmitter* emitter = create();
  QPAEmitterWork* w = manager_->mWork;
  w->mEmitter = emitter;
  w->mResource = emitter->mResource;
  const std::vector<ColourRow> rows = {
      {255, 255, 255, 255, 255},
      {0, 255, 255, 0, 0},
      {255, 255, 0, 255, 0},  // particle alpha 0 with primary alpha 255
      {127, 200, 255, 100, 128},
  };
  for (const ColourRow& row : rows) {
    for (auto& c : emitter->mGlobalPrmColour) c = row.multiplier;
    QPAParticle p{};
    for (auto& c : p.mPrmColour) c = row.colour;
    p.mPrmColour[3] = 255;
    p.mAlpha = row.alpha;
    const Bytes stream = record([&] { QPADrawColourPrmParticle(w, &p); });
    const auto at = find(stream, {0x61, 0xE2});
    ASSERT_FALSE(at.empty());
    const std::size_t v = at.back() + 2;
    const std::uint32_t word = std::uint32_t(stream[v]) << 16 | std::uint32_t(stream[v + 1]) << 8 | stream[v + 2];
    EXPECT_EQ(word & 0x7FF, row.red) << int(row.multiplier);
    const std::uint32_t expectedAlpha = ((row.multiplier + 1u) * 255u) >> 8;
    EXPECT_EQ((word >> 12) & 0x7FF, row.alpha == 255 ? expectedAlpha : ((row.alpha + 1u) * expectedAlpha) >> 8);
  }
}

TEST_F(QPADrawTest, DirectionShapesSkipShortDirectionsAndKeepTheBaseAxis) {
  QpaShape s;
  s.flags = 3;  // direction along the velocity
  load({resource({}, s)});
  QPAEmitter* emitter = create();
  manager_->calc();
  QPAParticle& p = emitter->mParticles.mHead->mParticle;
  const float axis[3] = {p.mBaseAxis[0], p.mBaseAxis[1], p.mBaseAxis[2]};
  for (auto& v : p.mVelocity) v = 0.0f;
  EXPECT_TRUE(find(drawGroup(), kPosMtx0).empty());
  EXPECT_EQ(p.mBaseAxis[1], axis[1]);
  p.mVelocity[1] = 5.0f;  // parallel to the base axis (0, 1, 0)
  EXPECT_TRUE(find(drawGroup(), kPosMtx0).empty());
  p.mVelocity[0] = 5.0f;
  EXPECT_EQ(find(drawGroup(), kPosMtx0).size(), 1u);
}

TEST_F(QPADrawTest, StripesNeedTwoMembersAndRunTheirTextureAcross) {
  QpaShape s;
  s.flags = 5;
  QpaEmitter e;
  e.max_frame = 1;
  load({resource(e, s)});
  QPAEmitter* emitter = create();
  manager_->calc();
  // One member: no strip primitive (0x98, vertex format 1).
  EXPECT_TRUE(find(drawGroup(), {0x99, 0x00, 0x02}).empty());
  emitter->createParticle();
  const Bytes stream = drawGroup();
  const auto strip = find(stream, {0x99, 0x00, 0x04});
  ASSERT_EQ(strip.size(), 1u);
  // Vertices: position (3 floats) and texture (2 floats); T = 0, 0, 1, 1.
  const std::size_t v = strip[0] + 3;
  EXPECT_EQ(be_float(stream, v + 16), 0.0f);
  EXPECT_EQ(be_float(stream, v + 20 + 16), 0.0f);
  EXPECT_EQ(be_float(stream, v + 40 + 16), 1.0f);
  EXPECT_EQ(be_float(stream, v + 60 + 12), 1.0f);  // S of the second vertex pair's right edge
}

}  // namespace
