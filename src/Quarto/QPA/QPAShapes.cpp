// The shape steps: points, lines, quads facing the camera or the world,
// quads along a direction, and ribbons through an emitter's particles.
#include <initializer_list>

#include "QPA/QPADrawInternal.h"
#include "Quarto/QPA/QPAMath.h"
#include "Quarto/QPA/QPASteps.h"
#include "Quarto/math/QMath.h"
#include "vesper/mtx/mtx.h"
#include "vesper/vx/display_list.h"
#include "vesper/vx/primitive.h"
#include "vesper/vx/transform.h"
#include "vesper/vx/vertex_format.h"

namespace vx = vesper::vx;
using QPAMath::cross;
using QPAMath::kEpsilon;
using QPAMath::normalise;

namespace {

struct Quad {
  float sx, sy, s, c;
  float p[3];  // camera-space position
};

Quad quadOf(const QPAEmitterWork* w, const QPAParticle* particle) {
  Quad q;
  q.sx = w->mDrawScale[0] * particle->mScaleX;
  q.sy = w->mDrawScale[1] * particle->mScaleY;
  // The unsigned cast keeps negative angles inside the table: -16384 becomes 49152, and shifting
  // by 5 gives entry 1536 of 0 to 2047. Angles within the same 32 units share an entry.
  const std::uint32_t index = static_cast<std::uint16_t>(particle->mRotAngle) >> 5;
  q.s = QMath::sinCosTable[index][0];
  q.c = QMath::sinCosTable[index][1];
  QPAMath::mulFull(w->mViewMtx, particle->mPosition, q.p);
  return q;
}

void rows(Mtx m, float a, float b, float c, float d, int r) {
  m[r][0] = a;
  m[r][1] = b;
  m[r][2] = c;
  m[r][3] = d;
}

// The matrix must already lead to camera space, as it is loaded without further change. Loading
// and projection come before the list that draws with them.
void drawQuad(QPAEmitterWork* w, const Mtx m, bool cross) {
  vx::load_pos_mtx_imm(m, 0);
  QPADrawData::project(w, m);
  vx::call_display_list(cross ? QPADrawData::kCrossList : QPADrawData::kQuadList, 32);
}

bool hidden(const QPAParticle* p) { return (p->mFlags & QPAParticle::kHidden) != 0; }

// Used by the shapes that send their vertices inline; each of them calls indexedInputs afterwards
// to put the indexed setup back.
void directInputs() {
  vx::set_vtx_desc(VX_VA_POS, VX_DIRECT);
  vx::set_vtx_desc(VX_VA_TEX0, VX_DIRECT);
}

void indexedInputs() {
  vx::set_vtx_desc(VX_VA_POS, VX_INDEX8);
  vx::set_vtx_desc(VX_VA_TEX0, VX_INDEX8);
}

// The direction frame of a direction shape: columns f, d, e; false when
// the direction or its cross product with the base axis is too short.
bool directionFrame(QPAEmitterWork* w, QPAParticle* p, float f[3], float d[3], float e[3]) {
  QPAGetDirection(w, p, d);
  if (!normalise(d)) return false;
  cross(p->mBaseAxis, d, e);
  if (!normalise(e)) return false;
  cross(d, e, f);
  normalise(f);
  // Drawing changes the particle here: the stored axis becomes the new f, so the next frame
  // continues from this orientation. With base axis (0,1,0) and direction (1,0,0), f is (0,1,0)
  // again and nothing turns.
  for (int i = 0; i < 3; ++i) p->mBaseAxis[i] = f[i];
  return true;
}

void frameMatrix(const float f[3], const float d[3], const float e[3], const float t[3], Mtx m) {
  for (int r = 0; r < 3; ++r) rows(m, f[r], d[r], e[r], t[r], r);
}

}  // namespace

// The result is not normalised and may be zero, so callers must handle a vector without direction.
void QPAGetDirection(QPAEmitterWork* w, QPAParticle* p, float out[3]) {
  switch (w->mDirSource) {
    case 0:
      for (int i = 0; i < 3; ++i) out[i] = p->mVelocity[i];
      break;
    case 1:
      for (int i = 0; i < 3; ++i) out[i] = p->mLocalPosition[i];
      break;
    case 2:
      for (int i = 0; i < 3; ++i) out[i] = -p->mLocalPosition[i];
      break;
    case 3:
      for (int i = 0; i < 3; ++i) out[i] = w->mGlobalDirection[i];
      break;
    // Each particle points to the one before it in the list, and the first to the emitter's
    // origin. This relies on mCurrentNode, which ribbon sets for each member.
    case 4: {
      const QPAParticleNode* node = w->mCurrentNode;
      float target[3];
      if (node != nullptr && node->mPrev != nullptr) {
        for (int i = 0; i < 3; ++i) target[i] = node->mPrev->mParticle.mPosition[i];
      } else {
        w->mEmitter->getOriginPosition(target);
      }
      for (int i = 0; i < 3; ++i) out[i] = target[i] - p->mPosition[i];
      break;
    }
    default:
      out[0] = out[1] = out[2] = 0.0f;
      break;
  }
}

void QPAGetRotationByAxis(QPAEmitterWork* w, QPAParticle* p, Mtx m) {
  const std::uint32_t index = static_cast<std::uint16_t>(p->mRotAngle) >> 5;
  const float s = QMath::sinCosTable[index][0], c = QMath::sinCosTable[index][1];
  switch (w->mRotAxis) {
    case 1:
      rows(m, 1, 0, 0, 0, 0);
      rows(m, 0, c, -s, 0, 1);
      rows(m, 0, s, c, 0, 2);
      break;
    case 2:
      rows(m, c, -s, 0, 0, 0);
      rows(m, s, c, 0, 0, 1);
      rows(m, 0, 0, 1, 0, 2);
      break;
    case 3: {
      // Rotation about the diagonal (1,1,1): the constants are 1/3 and 1/sqrt(3). For a quarter
      // turn, s = 1 and c = 0, the first row is about 0.333, -0.244, 0.911.
      const float q = (1.0f - c) * 0.333333f, r = s * 0.57735f;
      rows(m, q + c, q - r, q + r, 0, 0);
      rows(m, q + r, q + c, q - r, 0, 1);
      rows(m, q - r, q + r, q + c, 0, 2);
      break;
    }
    default:
      rows(m, c, 0, -s, 0, 0);
      rows(m, 0, 1, 0, 0, 1);
      rows(m, s, 0, c, 0, 2);
      break;
  }
}

// Scales columns, so the size applies in the quad's own axes before any rotation held in the
// matrix. The translation column is left alone.
void QPAScaleByPlane(QPAEmitterWork* w, Mtx m, float sx, float sy) {
  for (int r = 0; r < 3; ++r) {
    m[r][0] *= sx;
    switch (w->mPlane) {
      case 1: m[r][2] *= sy; break;
      case 2:
        m[r][2] *= sx;
        m[r][1] *= sy;
        break;
      default: m[r][1] *= sy; break;
    }
  }
}

// Sends mPosition as it is and loads no matrix, so it depends on the position matrix already in
// place.
void QPADrawPoint(QPAEmitterWork*, QPAParticle* p) {
  if (hidden(p)) return;
  directInputs();
  VXBegin(VX_POINTS, 1, 1);
  vx::position3f32(p->mPosition[0], p->mPosition[1], p->mPosition[2]);
  vx::tex_coord2f32(0.0f, 0.0f);
  VXEnd();
  indexedInputs();
}

void QPADrawLine(QPAEmitterWork* w, QPAParticle* p) {
  if (hidden(p)) return;
  const float s = QPAMath::squared(p->mVelocity);
  // Written as a negation so that a NaN is turned away along with a speed too small for the
  // inverse square root.
  if (!(s > kEpsilon)) return;
  // Dividing by the speed makes the length depend on scale alone: velocity (0,3,4) with both
  // scales 1 gives k = 0.2 * 25 = 5, so the tail ends 25 units behind the particle.
  const float k = QPAMath::rsqrt(s) * w->mDrawScale[1] * p->mScaleY * 25.0f;
  directInputs();
  VXBegin(VX_LINES, 1, 2);
  vx::position3f32(p->mPosition[0], p->mPosition[1], p->mPosition[2]);
  vx::tex_coord2f32(0.0f, 0.0f);
  vx::position3f32(p->mPosition[0] - k * p->mVelocity[0], p->mPosition[1] - k * p->mVelocity[1],
                   p->mPosition[2] - k * p->mVelocity[2]);
  vx::tex_coord2f32(0.0f, 1.0f);
  VXEnd();
  indexedInputs();
}

// The matrix is written directly in camera space without any rotation, which is what keeps the
// quad facing the camera; mRotAngle has no effect here.
void QPADrawBillboard(QPAEmitterWork* w, QPAParticle* p) {
  if (hidden(p)) return;
  const Quad q = quadOf(w, p);
  Mtx m;
  rows(m, q.sx, 0, 0, q.p[0], 0);
  rows(m, 0, q.sy, 0, q.p[1], 1);
  rows(m, 0, 0, 1, q.p[2], 2);
  drawQuad(w, m, w->mCross == 1);
}

void QPADrawRotBillboard(QPAEmitterWork* w, QPAParticle* p) {
  if (hidden(p)) return;
  const Quad q = quadOf(w, p);
  Mtx m;
  rows(m, q.c * q.sx, -q.s * q.sy, 0, q.p[0], 0);
  rows(m, q.s * q.sx, q.c * q.sy, 0, q.p[1], 1);
  rows(m, 0, 0, 1, q.p[2], 2);
  drawQuad(w, m, w->mCross == 1);
}

void QPADrawYBillboard(QPAEmitterWork* w, QPAParticle* p) {
  if (hidden(p)) return;
  const Quad q = quadOf(w, p);
  // Only the second and third rows take the tilt of mYBillboardMtx, so the quad's X axis stays
  // level on screen.
  const float a = w->mYBillboardMtx[1][1], b = w->mYBillboardMtx[2][1];
  Mtx m;
  rows(m, q.sx, 0, 0, q.p[0], 0);
  rows(m, 0, a * q.sy, -b, q.p[1], 1);
  rows(m, 0, b * q.sy, a, q.p[2], 2);
  drawQuad(w, m, w->mCross == 1);
}

void QPADrawRotYBillboard(QPAEmitterWork* w, QPAParticle* p) {
  if (hidden(p)) return;
  const Quad q = quadOf(w, p);
  const float a = w->mYBillboardMtx[1][1], b = w->mYBillboardMtx[2][1];
  Mtx m;
  // This is the tilt multiplied by the in-plane rotation and scale, written out; with s = 0 and c
  // = 1 it equals the matrix of QPADrawYBillboard.
  rows(m, q.c * q.sx, -q.s * q.sy, 0, q.p[0], 0);
  rows(m, a * q.s * q.sx, a * q.c * q.sy, -b, q.p[1], 1);
  rows(m, b * q.s * q.sx, b * q.c * q.sy, a, q.p[2], 2);
  drawQuad(w, m, w->mCross == 1);
}

void QPADrawDirection(QPAEmitterWork* w, QPAParticle* p) {
  if (hidden(p)) return;
  float f[3], d[3], e[3];
  // Without a usable frame the particle is not drawn this time, and its stored axis is left
  // unchanged.
  if (!directionFrame(w, p, f, d, e)) return;
  const Quad q = quadOf(w, p);
  Mtx frame, m;
  frameMatrix(f, d, e, p->mPosition, frame);
  QPAScaleByPlane(w, frame, q.sx, q.sy);
  vesper::mtx::concat(w->mViewMtx, frame, m);
  drawQuad(w, m, w->mCross == 1);
}

void QPADrawRotDirection(QPAEmitterWork* w, QPAParticle* p) {
  if (hidden(p)) return;
  float f[3], d[3], e[3];
  if (!directionFrame(w, p, f, d, e)) return;
  const Quad q = quadOf(w, p);
  Mtx frame, r, m;
  frameMatrix(f, d, e, p->mPosition, frame);
  QPAGetRotationByAxis(w, p, r);
  // The scale goes on the rotation instead of the frame because r is the first matrix to act on
  // the quad; scaling the frame would stretch the rotated shape.
  QPAScaleByPlane(w, r, q.sx, q.sy);
  vesper::mtx::concat(w->mViewMtx, frame, m);
  vesper::mtx::concat(m, r, m);
  drawQuad(w, m, w->mCross == 1);
}

void QPADrawRotation(QPAEmitterWork* w, QPAParticle* p) {
  if (hidden(p)) return;
  const Quad q = quadOf(w, p);
  Mtx r, m;
  QPAGetRotationByAxis(w, p, r);
  QPAScaleByPlane(w, r, q.sx, q.sy);
  // The rotation comes with a zero translation, so the position is filled in before the view
  // matrix is applied.
  for (int i = 0; i < 3; ++i) r[i][3] = p->mPosition[i];
  vesper::mtx::concat(w->mViewMtx, r, m);
  drawQuad(w, m, w->mCross == 1);
}

void QPADrawDirBillboard(QPAEmitterWork* w, QPAParticle* p) {
  if (hidden(p)) return;
  float d[3], e[3];
  QPAGetDirection(w, p, d);
  // The third row of the view matrix is the camera's depth axis in world space. Crossing it with
  // the direction gives the quad's width axis; a direction along the line of sight has none, so
  // nothing is drawn.
  const float z[3] = {w->mViewMtx[2][0], w->mViewMtx[2][1], w->mViewMtx[2][2]};
  cross(d, z, e);
  if (!normalise(e)) return;
  QPAMath::mulSR(w->mViewMtx, e, e);
  const Quad q = quadOf(w, p);
  Mtx m;
  // Only the screen part of e is used: it forms the X column, and the same vector turned by 90
  // degrees forms the Y column.
  rows(m, e[0] * q.sx, -e[1] * q.sy, 0, q.p[0], 0);
  rows(m, e[1] * q.sx, e[0] * q.sy, 0, q.p[1], 1);
  rows(m, 0, 0, 1, q.p[2], 2);
  drawQuad(w, m, false);
}

namespace {

// One ribbon through the list being drawn; `second` is the cross ribbon
// standing at right angles to the first.
void ribbon(QPAEmitterWork* w, bool second) {
  QPAParticleList* list = w->mDrawList;
  const bool oldestFirst = (w->mResource->mBaseShape->mData->flags & (1u << 21)) != 0;
  // A primitive holds at most 65535 vertices; further members are left out.
  const std::uint32_t n = list->mCount < 32767 ? list->mCount : 32767;
  float t = oldestFirst ? 1.0f : 0.0f;
  // stripe lets only lists of two or more through, so the divisor is at least 1. Five members give
  // steps of 0.25, running from 0 to 1, or from 1 to 0 when the oldest comes first.
  const float step = (oldestFirst ? -1.0f : 1.0f) / static_cast<float>(n - 1);
  VXBegin(VX_TRIANGLESTRIP, 1, static_cast<std::uint16_t>(2 * n));
  QPAParticleNode* node = oldestFirst ? list->mTail : list->mHead;
  for (std::uint32_t k = 0; k < n && node != nullptr; ++k) {
    QPAParticle* m = &node->mParticle;
    // QPAGetDirection looks up the neighbouring particle through this node, so it must be set
    // before that call.
    w->mCurrentNode = node;
    const float scale = second ? m->mScaleY : m->mScaleX;
    const float pivot = second ? w->mPivot[1] : w->mPivot[0];
    const float draw = second ? w->mDrawScale[1] : w->mDrawScale[0];
    // The pivot shifts both edges together: with scales of 1, pivot 0 gives -25 and 25, while
    // pivot 1 gives -50 and 0.
    const float w1 = -scale * (pivot + 1.0f) * draw * 25.0f;
    const float w2 = scale * (1.0f - pivot) * draw * 25.0f;
    const std::uint32_t index = static_cast<std::uint16_t>(m->mRotAngle) >> 5;
    const float s = QMath::sinCosTable[index][0], c = QMath::sinCosTable[index][1];
    float o1[3], o2[3];
    if (second) {
      o1[0] = -s * w1, o1[1] = 0.0f, o1[2] = c * w1;
      o2[0] = -s * w2, o2[1] = 0.0f, o2[2] = c * w2;
    } else {
      o1[0] = c * w1, o1[1] = 0.0f, o1[2] = s * w1;
      o2[0] = c * w2, o2[1] = 0.0f, o2[2] = s * w2;
    }
    float d[3], e[3], f[3];
    QPAGetDirection(w, m, d);
    // A fixed direction replaces one that is too short, as does the axis below. Skipping the
    // member would leave fewer vertices than the count already given to VXBegin.
    if (!normalise(d)) d[0] = 0.0f, d[1] = 1.0f, d[2] = 0.0f;
    cross(m->mBaseAxis, d, e);
    if (!normalise(e)) e[0] = 1.0f, e[1] = 0.0f, e[2] = 0.0f;
    cross(d, e, f);
    normalise(f);
    // The axis is carried over to the next draw, and the cross ribbon starts from what the first
    // ribbon stored.
    for (int i = 0; i < 3; ++i) m->mBaseAxis[i] = f[i];
    for (const float* o : {o1, o2}) {
      float v[3];
      for (int i = 0; i < 3; ++i) v[i] = m->mPosition[i] + e[i] * o[0] + d[i] * o[1] + f[i] * o[2];
      vx::position3f32(v[0], v[1], v[2]);
      vx::tex_coord2f32(o == o1 ? 0.0f : 1.0f, t);
    }
    t += step;
    node = oldestFirst ? node->mPrev : node->mNext;
  }
  VXEnd();
}

// Ribbon vertices are in world space, so one view matrix serves the whole strip. A list with fewer
// than two members draws nothing and leaves the vertex setup untouched.
void stripe(QPAEmitterWork* w, bool crossed) {
  if (w->mDrawList == nullptr || w->mDrawList->mCount < 2) return;
  vx::load_pos_mtx_imm(w->mViewMtx, 0);
  QPADrawData::project(w, w->mViewMtx);
  directInputs();
  ribbon(w, false);
  if (crossed) ribbon(w, true);
  indexedInputs();
}

}  // namespace

void QPADrawStripe(QPAEmitterWork* w) { stripe(w, false); }
void QPADrawStripeCross(QPAEmitterWork* w) { stripe(w, true); }
