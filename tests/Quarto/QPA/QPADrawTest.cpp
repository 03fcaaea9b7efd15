// Particle drawing recorded into a display list: what each billboard
// writes, line sizes, passes and callbacks, and the colour registers.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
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

// The buffer is static and used again by every call, so the recorded bytes are returned as a copy;
// a stream from an earlier call remains intact.
Bytes record(const std::function<void()>& body) {
  static std::vector<std::uint8_t> buffer(256 * 1024);
  vesper::vx::begin_display_list(buffer.data(), static_cast<std::uint32_t>(buffer.size()));
  body();
  const std::uint32_t size = vesper::vx::end_display_list();
  return {buffer.begin(), buffer.begin() + size};
}

// Returns the offset of every match, in ascending order, and nothing if the stream is shorter than
// the pattern. It compares bytes without following command boundaries, so a pattern must be
// distinctive enough not to turn up inside other data.
std::vector<std::size_t> find(const Bytes& stream, const Bytes& want) {
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i + want.size() <= stream.size(); ++i) {
    if (std::equal(want.begin(), want.end(), stream.begin() + static_cast<std::ptrdiff_t>(i))) at.push_back(i);
  }
  return at;
}

// The stream is big-endian, so the word is assembled byte by byte and gives the same float on any
// host: 40 00 00 00 becomes 2.0. Four bytes must be present from `at`.
float be_float(const Bytes& s, std::size_t at) {
  const std::uint32_t v = std::uint32_t(s[at]) << 24 | std::uint32_t(s[at + 1]) << 16 |
                          std::uint32_t(s[at + 2]) << 8 | s[at + 3];
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}

// Position matrix 0 loads: XF command, 12 words at address 0.
const Bytes kPosMtx0 = {0x10, 0x00, 0x0B, 0x00, 0x00};
// Draw command 0x80, quads in vertex format 0, with a count of 4. Each vertex then has two
// one-byte indices, 0,0 to 3,3, and zeros fill the 11 bytes up to 32.
const Bytes kQuadList = {0x80, 0x00, 0x04, 0, 0, 1, 1, 2, 2, 3, 3, 0, 0, 0, 0, 0,
                         0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Notes for each pass whether the child flag is set while beforeDraw runs, so `passes` shows the
// order in which child and parent particles are drawn.
class PassRecorder : public QPAEmitterCallBack {
 public:
  void beforeDraw(QPAEmitter* e) override { passes.push_back((e->mFlags & QPAEmitter::kChildPass) != 0); }
  void afterDraw(QPAEmitter*) override { ++afterDraws; }
  std::vector<bool> passes;
  int afterDraws = 0;
};

class QPADrawTest : public QPASceneTest {
 protected:
  // With identity matrices the camera adds nothing, so the loaded position matrices show the
  // particles' own scale and position.
  Bytes drawGroup() {
    Mtx view, projection;
    vesper::mtx::identity(view);
    vesper::mtx::identity(projection);
    return record([&] { manager_->draw(view, projection, 0); });
  }
};

// The 3 x 4 matrix that follows an XF load at `at`.
void readMtx(const Bytes& s, std::size_t at, Mtx out) {
  // Skips the five command bytes, then reads the floats row by row: [1][0] is at `at` + 5 + 16.
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) out[r][c] = be_float(s, at + 5 + 4 * (4 * r + c));
  }
}

// Compares with a tolerance, since the expected values are worked out by a different sequence of
// float operations and may differ in the last digits.
void expectMtx(const Mtx got, const Mtx want, const char* what) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(got[r][c], want[r][c], 1e-4f) << what << " [" << r << "][" << c << "]";
  }
}

void setRows(Mtx m, const std::array<float, 12>& v) {
  auto it = v.begin();
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) m[r][c] = *it++;
  }
}

// The position array record: escape 0x50, array base 0x10 + array 0, the
// pointer (8 bytes), then the length.
const Bytes kPositionArray = {0x50, 0x00, 0x10};
// Texture matrix 0 (slot 30) as 3 x 4.
const Bytes kTexMtx0 = {0x10, 0x00, 0x0B, 0x00, 0x78};

TEST_F(QPADrawTest, EachBillboardLoadsOneMatrixAndCopiesTheQuadList) {
  QpaEmitter e;
  e.rate = 3;
  e.max_frame = 1;
  load({resource(e)});
  QPAEmitter* emitter = create();
  manager_->calc();
  ASSERT_EQ(emitter->getParticleCount(), 3u);
  // The head of the list is the newest particle and the tail the oldest. Changing the head and
  // hiding the tail shows both the drawing order and the skipping.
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
  // Matrix elements are four bytes each in rows of four, so offsets 0, 20 and 40 are the diagonal
  // and 12 is the X translation.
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
  // The recorded bytes are not needed here; the checks read the scales left in the work record.
  drawGroup();
  EXPECT_FLOAT_EQ(manager_->mWork->mDrawScale[0], 1.02f);
  EXPECT_FLOAT_EQ(manager_->mWork->mDrawScale[1], 0.4f);
  (void)emitter;
}

// Two draw times with two passes each make four callbacks. The pair of passes is repeated as a
// whole, so child and parent alternate; bit 22 of the shape flags puts the children first.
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

// The flag is set after calc(), when the emitter already has something to draw. Neither a matrix
// nor a callback may follow.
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
  // Red is ((multiplier + 1) * colour) >> 8. Adding one makes 255 an exact identity, since 256 *
  // 255 >> 8 is 255, while 0 still gives 0. The last row gives 128 * 200 >> 8 = 100.
  for (const ColourRow& row : rows) {
    for (auto& c : emitter->mGlobalPrmColour) c = row.multiplier;
    QPAParticle p{};
    for (auto& c : p.mPrmColour) c = row.colour;
    p.mPrmColour[3] = 255;
    p.mAlpha = row.alpha;
    const Bytes stream = record([&] { QPADrawColourPrmParticle(w, &p); });
    // 0x61 writes a register and 0xE2 is its number; the three bytes after them are the value,
    // with red in the low 11 bits and alpha from bit 12. The last match is used, as that write is
    // the one that takes effect.
    const auto at = find(stream, {0x61, 0xE2});
    ASSERT_FALSE(at.empty());
    const std::size_t v = at.back() + 2;
    const std::uint32_t word = std::uint32_t(stream[v]) << 16 | std::uint32_t(stream[v + 1]) << 8 | stream[v + 2];
    EXPECT_EQ(word & 0x7FF, row.red) << int(row.multiplier);
    // Alpha is scaled twice, first by the global colour and then by the particle's own alpha. For
    // multiplier 127 the first step gives 128 * 255 >> 8 = 127, and a particle alpha of 255 leaves
    // that unchanged.
    const std::uint32_t expectedAlpha = ((row.multiplier + 1u) * 255u) >> 8;
    EXPECT_EQ((word >> 12) & 0x7FF, row.alpha == 255 ? expectedAlpha : ((row.alpha + 1u) * expectedAlpha) >> 8);
  }
}

// The particle is oriented by its direction and its base axis together. A zero direction, or one
// parallel to the axis, spans no plane, so no matrix is loaded.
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
  // A skipped draw must leave the base axis alone, because the next draw of the same particle
  // depends on it.
  EXPECT_EQ(p.mBaseAxis[1], axis[1]);
  p.mVelocity[1] = 5.0f;  // parallel to the base axis (0, 1, 0)
  EXPECT_TRUE(find(drawGroup(), kPosMtx0).empty());
  // The velocity is now (5, 5, 0), no longer parallel to (0, 1, 0), so the quad appears.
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
  // Adds the second member directly, without another calc(). Each member gives two vertices, so
  // the strip now has four.
  emitter->createParticle();
  const Bytes stream = drawGroup();
  const auto strip = find(stream, {0x99, 0x00, 0x04});
  ASSERT_EQ(strip.size(), 1u);
  // Vertices: position (3 floats) and texture (2 floats); T = 0, 0, 1, 1.
  const std::size_t v = strip[0] + 3;
  // A vertex takes 20 bytes and T is its last float, at 16. The first member's pair has T = 0 and
  // the second's T = 1, so the texture runs once along the stripe.
  EXPECT_EQ(be_float(stream, v + 16), 0.0f);
  EXPECT_EQ(be_float(stream, v + 20 + 16), 0.0f);
  EXPECT_EQ(be_float(stream, v + 40 + 16), 1.0f);
  EXPECT_EQ(be_float(stream, v + 60 + 12), 1.0f);  // S of the second vertex pair's right edge
}

// `offset` is the number of bytes by which the array start moves into the 324-byte position table.
// `column` and `row` count only when `extra` is set.
struct ArrayRow {
  const char* what;
  std::uint32_t shapeFlags;
  bool extra;
  std::uint32_t column, row;
  std::uint32_t offset;
};

TEST_F(QPADrawTest, QuadVerticesStartAtTheirPivotAndPlane) {
  // A quad takes 12 bytes and a plane has nine pivots, so the offset is 12 * (column + 3 * row),
  // plus 108 for the second plane. Pivot (0, 2) gives 12 * 6 = 72; the centre (1, 1) gives 48, and
  // 156 in the second plane.
  const std::vector<ArrayRow> rows = {
      {"no extra shape: the centre", 2, false, 0, 0, 48},
      {"pivot (0, 2)", 2, true, 0, 2, 72},
      {"pivot (2, 0)", 2, true, 2, 0, 24},
      {"pivot (2, 2)", 2, true, 2, 2, 96},
      {"direction in the second plane", 3 | 1u << 10, false, 0, 0, 156},
      {"billboard ignores the plane bit", 2 | 1u << 10, false, 0, 0, 48},
  };
  for (const ArrayRow& row : rows) {
    QpaShape s;
    s.flags = row.shapeFlags;
    QpaExtraShape x;
    x.flags = row.column << 12 | row.row << 14;  // scale animation off
    std::vector<QpaBytes> extra;
    if (row.extra) extra.push_back(qpa_extra_shape(x));
    load({resource({}, s, extra)});
    create();
    manager_->calc();
    const Bytes stream = drawGroup();
    const auto at = find(stream, kPositionArray);
    ASSERT_FALSE(at.empty()) << row.what;
    const std::size_t length = at.front() + 3 + 8;
    const std::uint32_t size = std::uint32_t(stream[length]) << 24 | std::uint32_t(stream[length + 1]) << 16 |
                               std::uint32_t(stream[length + 2]) << 8 | stream[length + 3];
    // The recorded length covers only what is left of the table, so it reveals the start without
    // comparing pointers: 324 - 72 = 252 for pivot (0, 2).
    EXPECT_EQ(size, 324 - row.offset) << row.what;
    if (row.extra) {
      EXPECT_EQ(manager_->mWork->mPivot[1], 0.0f) << row.what;  // the stripe pivot stays
    }
  }
}

TEST_F(QPADrawTest, ProjectedTextureMatrixFollowsEachQuad) {
  Mtx projection;
  // Maps X to 0.5 * X + 0.5 and Y to -0.5 * Y + 0.5, which takes -1 to 1 into texture range 0 to 1
  // with T pointing down.
  setRows(projection, {0.5f, 0, 0, 0.5f, 0, -0.5f, 0, 0.5f, 0, 0, 1, 0});
  for (int type : {1, 2}) {
    QpaShape s;
    s.flags = 2 | 1u << 20 | (type == 2 ? 1u << 24 : 0u);
    if (type == 2) s.scroll = {0.25f, 0, 1, 1, 0, 0, 0, 0, 0, 0};  // S shifted a quarter
    load({resource({}, s)});
    QPAEmitter* emitter = create();
    manager_->calc();
    QPAParticle& p = emitter->mParticles.mHead->mParticle;
    p.mScaleX = 2.0f;
    p.mScaleY = 4.0f;
    p.mPosition[0] = 3.0f;
    p.mPosition[1] = -5.0f;
    p.mPosition[2] = 7.0f;
    Mtx view;
    vesper::mtx::identity(view);
    const Bytes stream = record([&] { manager_->draw(view, projection, 0); });
    const auto pos = find(stream, kPosMtx0);
    const auto tex = find(stream, kTexMtx0);
    ASSERT_EQ(pos.size(), 1u) << type;
    ASSERT_EQ(tex.size(), 1u) << type;
    EXPECT_EQ(tex[0], pos[0] + 5 + 48) << type;  // right after the quad's matrix
    Mtx m, want, got;
    setRows(m, {2, 0, 0, 3, 0, 4, 0, -5, 0, 0, 1, 7});
    // The view is the identity, so the quad's matrix is just its scale and position. The product's
    // first row is 1, 0, 0, 2: 0.5 * 2 for the scale and 0.5 * 3 + 0.5 for the translation.
    vesper::mtx::concat(projection, m, want);
    if (type == 2) {
      Mtx scroll;  // translation S: 0.25 + 0.5 (not tiled) moved back by 0.5
      setRows(scroll, {1, 0, 0, -0.25f, 0, 1, 0, 0, 0, 0, 1, 0});
      // The scroll is applied after the projection, so it shifts the finished S coordinate: the
      // translation goes from 2 to 1.75.
      vesper::mtx::concat(scroll, want, want);
    }
    readMtx(stream, tex[0], got);
    expectMtx(got, want, type == 1 ? "projection" : "scrolled projection");
  }
}

TEST_F(QPADrawTest, RotatedUprightAndDirectionBillboardsLoadTheirMatrices) {
  // A camera tilted 30 degrees about X, so that the upright billboards
  // differ from plain ones.
  Mtx view;
  vesper::mtx::rot_rad(view, 'x', 0.5235988f);
  view[0][3] = 1.0f;
  view[1][3] = 2.0f;
  view[2][3] = -3.0f;
  // These are the cosine and sine of the tilt, about 0.866 and 0.5. In camera space the world's Y
  // axis is (0, a, b), the direction that upright billboards keep.
  const float a = view[1][1], b = view[2][1];
  const float pos[3] = {3.0f, -5.0f, 7.0f};
  float P[3];
  // Every shape places its quad at the position carried through the view, here about (4, -5.83,
  // 0.56).
  for (int r = 0; r < 3; ++r) P[r] = view[r][0] * pos[0] + view[r][1] * pos[1] + view[r][2] * pos[2] + view[r][3];
  const float sx = 2.0f, sy = 4.0f;
  const float k = std::sqrt(0.5f);  // the angle 0x2000 is 45 degrees
  // Direction billboard: velocity (0, 0, 1) crossed with the camera's Z row.
  const float z[3] = {view[2][0], view[2][1], view[2][2]};
  // Here z is about (0, 0.5, 0.866), so the cross product is (-0.5, 0, 0) and has to be normalised
  // to (-1, 0, 0). That makes ex = -1 and ey = 0: the quad is turned by half a circle.
  float e[3] = {0 * z[2] - 1 * z[1], 1 * z[0] - 0 * z[2], 0 * z[1] - 0 * z[0]};
  const float len = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
  for (float& v : e) v /= len;
  const float ex = view[0][0] * e[0] + view[0][1] * e[1] + view[0][2] * e[2];
  const float ey = view[1][0] * e[0] + view[1][1] * e[1] + view[1][2] * e[2];
  struct Row {
    const char* what;
    std::uint32_t shape;
    bool rotation;
    std::array<float, 12> want;
  };
  // Plain and direction billboards face the camera, so their third row is 0, 0, 1 and the depth.
  // The Y billboards keep the tilt, so a and b appear in the second and third rows.
  const std::vector<Row> rows = {
      {"rotated billboard", 2, true,
       {k * sx, -k * sy, 0, P[0], k * sx, k * sy, 0, P[1], 0, 0, 1, P[2]}},
      {"Y billboard", 10, false, {sx, 0, 0, P[0], 0, a * sy, -b, P[1], 0, b * sy, a, P[2]}},
      {"rotated Y billboard", 10, true,
       {k * sx, -k * sy, 0, P[0], a * k * sx, a * k * sy, -b, P[1], b * k * sx, b * k * sy, a, P[2]}},
      {"direction billboard", 9, false,
       {ex * sx, -ey * sy, 0, P[0], ey * sx, ex * sy, 0, P[1], 0, 0, 1, P[2]}},
  };
  for (const Row& row : rows) {
    QpaShape s;
    s.flags = row.shape;  // direction source 0: the velocity
    QpaExtraShape x;
    x.flags = 1u << 24;  // rotation on
    std::vector<QpaBytes> extra;
    if (row.rotation) extra.push_back(qpa_extra_shape(x));
    load({resource({}, s, extra)});
    QPAEmitter* emitter = create();
    manager_->calc();
    ASSERT_EQ(emitter->getParticleCount(), 1u) << row.what;
    QPAParticle& p = emitter->mParticles.mHead->mParticle;
    p.mScaleX = sx;
    p.mScaleY = sy;
    for (int i = 0; i < 3; ++i) p.mPosition[i] = pos[i];
    p.mVelocity[0] = p.mVelocity[1] = 0.0f;
    p.mVelocity[2] = 1.0f;
    // Set for every row, but only shapes with the extra block have rotation on; the others must
    // ignore the angle.
    p.mRotAngle = 0x2000;
    const Bytes stream = record([&] { manager_->draw(view, view, 0); });
    const auto loads = find(stream, kPosMtx0);
    ASSERT_EQ(loads.size(), 1u) << row.what;
    EXPECT_EQ(find(stream, kQuadList).size(), 1u) << row.what;
    Mtx want, got;
    setRows(want, row.want);
    readMtx(stream, loads[0], got);
    expectMtx(got, want, row.what);
  }
}

}  // namespace
