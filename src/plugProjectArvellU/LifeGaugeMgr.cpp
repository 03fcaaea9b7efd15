// The enemies' life gauges: the lists, the segment steps and the drawing.
#include <cstring>

#include "Game/LifeGaugeMgr.h"

#include "Game/CarryInfoMgr.h"
#include "Game/GameTextureArchive.h"
#include "Game/MoviePlayer.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "qstl/dvd/dvd.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"
#include "sysVTU/Viewport.h"
#include "vesper/mtx/mtx.h"
#include "vesper/vx/enums.h"
#include "vesper/vx/primitive.h"
#include "vesper/vx/tev.h"
#include "vesper/vx/transform.h"
#include "vesper/vx/vertex_format.h"

namespace Game {

// Keeps one gauge per enemy and draws the active ones as discs facing the camera. A gauge sits on
// one of two linked lists, active or free: addEnemy() creates it on the free list, and
// activeLifeGauge() and inactiveLifeGauge() move it between them. update() asks the enemies of the
// active gauges for their life and steps the segments towards it, and draw() then shows those that
// update() left visible. The list heads are members of the manager and never stand for an enemy.
LifeGaugeMgr* lifeGaugeMgr = nullptr;

namespace {

// The first gauge's mPrev is the list head, so removing it needs no special case. Both links end
// up null, ready for pushFront().
void unlink(LifeGaugeList* g) {
  if (g->mPrev != nullptr) g->mPrev->mNext = g->mNext;
  if (g->mNext != nullptr) g->mNext->mPrev = g->mPrev;
  g->mPrev = g->mNext = nullptr;
}

// After the head.
void pushFront(LifeGaugeList& head, LifeGaugeList* g) {
  g->mPrev = &head;
  g->mNext = head.mNext;
  if (head.mNext != nullptr) head.mNext->mPrev = g;
  head.mNext = g;
}

// The gauge is hidden until its next update() fetches fresh parameters.
void resetSegments(LifeGaugeList* g) {
  g->mParam.mIsVisible = false;
  g->mAccumulator = 0.0f;
  g->mShownSegments = LifeGaugeList::kSegments;
  g->mTotalSegments = LifeGaugeList::kSegments;
}

int roundPositive(float v) { return static_cast<int>(v + 0.5f); }

}  // namespace

// The bounds belong to the higher band: a ratio of exactly 0.2 gives yellow and exactly 0.5 gives
// green.
void lifeGaugeColour(float ratio, std::uint8_t out[4]) {
  out[3] = 255;
  if (ratio < 0.2f) {
    out[0] = 255, out[1] = 0, out[2] = 0;
  } else if (ratio < 0.5f) {
    out[0] = 255, out[1] = 255, out[2] = 0;
  } else {
    out[0] = 0, out[1] = 255, out[2] = 0;
  }
}

// Fetches the enemy's parameters, then moves the shown count towards the rounded target. A hidden
// gauge returns early, so its count and accumulator stand still.
void LifeGaugeList::update(float frameTime) {
  if (mEnemy != nullptr) mEnemy->getLifeGaugeParam(mParam);
  if (!mParam.mIsVisible) return;
  float ratio = mParam.mLifeRatio;
  ratio = ratio < 0.0f ? 0.0f : (ratio > 1.0f ? 1.0f : ratio);
  const int target = roundPositive(ratio * static_cast<float>(kSegments));
  int shown = mShownSegments;
  if (shown != target) {
    const int gap = target > shown ? target - shown : shown - target;
    // The speed grows with the gap. With half the segments to go and a frame of 1/30 s the step is
    // 2.5: two segments move now and 0.5 stays in the accumulator.
    const float step = frameTime * 150.0f * static_cast<float>(gap) / static_cast<float>(kSegments);
    // The floor of 0.4 keeps small gaps closing: from an empty accumulator, 0.4, 0.8 and 1.2 move
    // one segment on the third frame.
    mAccumulator += step > 0.4f ? step : 0.4f;
    if (mAccumulator > 1.0f) {
      const int d = static_cast<int>(mAccumulator);
      mAccumulator -= static_cast<float>(d);
      // Clamped at the target, so a large step cannot overshoot and swing back.
      shown = target > shown ? (shown + d > target ? target : shown + d) : (shown - d < target ? target : shown - d);
    }
  }
  // An enemy with life left keeps at least one segment, even when its ratio rounds to none.
  if (ratio > 0.0f && shown == 0) shown = 1;
  mShownSegments = static_cast<std::uint8_t>(shown);
  lifeGaugeColour(ratio, mColour);
  // A full gauge is not drawn.
  if (ratio == 1.0f) mParam.mIsVisible = false;
}

void LifeGaugeList::draw(const Matrix34& view, bool withPlate) {
  namespace vx = vesper::vx;
  float m[3][4];
  {
    float local[3][4];
    for (int r = 0; r < 3; ++r) {
      // The transposed view rotation undoes the camera's turn, so the gauge faces the viewer
      // wherever the enemy stands. The second column is then negated, which makes local -y point
      // up in the view.
      for (int c = 0; c < 3; ++c) local[r][c] = view.mMatrix[c][r];
      local[r][1] = -local[r][1];
    }
    local[0][3] = mParam.mPosition.x;
    local[1][3] = mParam.mPosition.y;
    local[2][3] = mParam.mPosition.z;
    vesper::mtx::concat(view.mMatrix, local, m);
  }
  vx::load_pos_mtx_imm(m, 0);
  vx::set_current_mtx(0);
  const float s = mParam.mSize;
  // The back plate.
  if (withPlate) {
    vx::clear_vtx_desc();
    vx::set_vtx_desc(VX_VA_POS, VX_DIRECT);
    vx::set_vtx_desc(VX_VA_CLR0, VX_DIRECT);
    vx::set_vtx_desc(VX_VA_TEX0, VX_DIRECT);
    vx::set_vtx_attr_fmt(0, VX_VA_TEX0, VX_TEX_ST, VX_U8, 0);
    vx::set_tev_op(0, 0);
    VXBegin(VX_TRIANGLESTRIP, 0, 4);
    const float corners[4][2] = {{-1.25f * s, 1.25f * s}, {1.25f * s, 1.25f * s}, {-1.25f * s, -1.25f * s},
                                 {1.25f * s, -1.25f * s}};
    // The coordinates are plain bytes without a fraction, so 0 and 1 are the texture's edges.
    const std::uint8_t uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
      vx::position3f32(corners[i][0], corners[i][1], 0.0f);
      vx::color4u8(255, 255, 255, 255);
      vx::tex_coord2u8(uv[i][0], uv[i][1]);
    }
    VXEnd();
  }
  // The segments: the vertex colour alone.
  vx::clear_vtx_desc();
  // Set again for each gauge, because the plate leaves a texture coordinate in the vertex
  // description and another TEV operation.
  vx::set_vtx_desc(VX_VA_POS, VX_DIRECT);
  vx::set_vtx_desc(VX_VA_CLR0, VX_DIRECT);
  vx::set_tev_op(0, 4);
  const float pi = 3.1415927f;
  for (int i = 0; i < mShownSegments; ++i) {
    // Segment 0 starts at -pi/2, the point (0, -s), which the flipped y axis puts at the top.
    // Segment 8 starts at -pi, the point (-s, 0), so the disc fills from the top towards -x.
    const float a0 = -2.0f * pi * static_cast<float>(i) / 32.0f - pi / 2.0f;
    const float a1 = -2.0f * pi * static_cast<float>(i + 1) / 32.0f - pi / 2.0f;
    VXBegin(VX_TRIANGLEFAN, 0, 3);
    vx::position3f32(0.0f, 0.0f, 0.0f);
    vx::color4u8(mColour[0], mColour[1], mColour[2], mColour[3]);
    vx::position3f32(s * cosByTable(a0), s * sinByTable(a0), 0.0f);
    vx::color4u8(mColour[0], mColour[1], mColour[2], mColour[3]);
    vx::position3f32(s * cosByTable(a1), s * sinByTable(a1), 0.0f);
    vx::color4u8(mColour[0], mColour[1], mColour[2], mColour[3]);
    VXEnd();
  }
}

LifeGaugeMgr::LifeGaugeMgr() { loadResource(); }

// Deletes the gauges of both lists but not their enemies, which the gauges merely point to.
LifeGaugeMgr::~LifeGaugeMgr() {
  for (LifeGaugeList* head : {&mActiveHead, &mFreeHead}) {
    while (LifeGaugeList* g = head->mNext) {
      unlink(g);
      delete g;
    }
  }
  if (mTexture != nullptr) QKRDelete(mTexture);
  if (lifeGaugeMgr == this) lifeGaugeMgr = nullptr;
}

void LifeGaugeMgr::loadResource() {
  if (mTexture == nullptr) mTexture = loadGameTexture(kTexture);
}

LifeGaugeList* LifeGaugeMgr::findGauge(Creature* enemy) const {
  for (const LifeGaugeList* head : {&mActiveHead, &mFreeHead}) {
    for (LifeGaugeList* g = head->mNext; g != nullptr; g = g->mNext) {
      if (g->mEnemy == enemy) return g;
    }
  }
  return nullptr;
}

bool LifeGaugeMgr::isActive(const LifeGaugeList* gauge) const {
  for (LifeGaugeList* g = mActiveHead.mNext; g != nullptr; g = g->mNext) {
    if (g == gauge) return true;
  }
  return false;
}

// Calling it again for a known enemy returns the existing gauge unchanged, on whichever list it
// is. This keeps findGauge() unambiguous.
LifeGaugeList* LifeGaugeMgr::addEnemy(Creature* enemy) {
  if (enemy == nullptr) return nullptr;
  if (LifeGaugeList* g = findGauge(enemy)) return g;
  auto* g = new LifeGaugeList();
  if (g == nullptr) return nullptr;
  g->mEnemy = enemy;
  resetSegments(g);
  pushFront(mFreeHead, g);
  return g;
}

void LifeGaugeMgr::activeLifeGauge(Creature* enemy, float ratio) {
  LifeGaugeList* g = findGauge(enemy);
  if (g == nullptr || isActive(g)) return;
  ratio = ratio < 0.0f ? 0.0f : (ratio > 1.0f ? 1.0f : ratio);
  // The count is set straight from the ratio, so a gauge that appears at 0.5 starts at 16 segments
  // instead of creeping down from full.
  g->mShownSegments = static_cast<std::uint8_t>(roundPositive(ratio * 32.0f));
  // The gauge must leave its old list first, since pushFront() overwrites both links.
  unlink(g);
  pushFront(mActiveHead, g);
}

void LifeGaugeMgr::inactiveLifeGauge(Creature* enemy) {
  LifeGaugeList* g = findGauge(enemy);
  if (g == nullptr || !isActive(g)) return;
  // Back to a full, hidden state, so that no old count or accumulator survives until the next
  // activation.
  resetSegments(g);
  unlink(g);
  pushFront(mFreeHead, g);
}

void LifeGaugeMgr::update() {
  // Without the system object a frame counts as 1/60 s.
  const float dt = sys != nullptr ? sys->mDeltaTime : 1.0f / 60.0f;
  for (LifeGaugeList* g = mActiveHead.mNext; g != nullptr; g = g->mNext) g->update(dt);
}

void LifeGaugeMgr::draw(Graphics& graphics) {
  if (moviePlayer != nullptr && moviePlayer->isPlaying()) return;
  Viewport* viewport = graphics.mCurrentViewport;
  if (viewport == nullptr || viewport->mCamera == nullptr) return;
  if (Matrix34* view = viewport->getMatrix(false)) drawWith(*view);
}

void LifeGaugeMgr::drawWith(const Matrix34& view) {
  // With no active gauge the render state is left untouched.
  if (mActiveHead.mNext == nullptr) return;
  CarryInfoDraw::setDrawState();
  // Without its texture (a disc lacking "lifeGauge.bti") a gauge shows its
  // segments alone: texture map 0 holds whatever was drawn before.
  const bool withPlate = mTexture != nullptr;
  if (withPlate) mTexture->load(0);
  for (LifeGaugeList* g = mActiveHead.mNext; g != nullptr; g = g->mNext) {
    if (g->mParam.mIsVisible) g->draw(view, withPlate);
  }
}

}  // namespace Game
