// Particle drawing: the group's shared VX state, each emitter's passes for
// particles and children with their VX set-up, and the constant vertex
// tables and display lists of the quads.
#include "QPA/QPADrawInternal.h"
#include "Quarto/QPA/QPAMath.h"
#include "Quarto/QPA/QPASteps.h"
#include "Quarto/math/QMath.h"
#include "vesper/mtx/mtx.h"
#include "vesper/vx/channel_color.h"
#include "vesper/vx/indirect.h"
#include "vesper/vx/pixel.h"
#include "vesper/vx/tev.h"
#include "vesper/vx/transform.h"
#include "vesper/vx/vertex_format.h"

namespace vx = vesper::vx;

namespace QPADrawData {
namespace {

// Corners of a quad 50 units wide, listed in the order the texture coordinates below use. The
// pivot variants shift them in steps of 25.
constexpr int kQuadX[4] = {0, 50, 50, 0};
constexpr int kQuadY[4] = {0, 0, -50, -50};
constexpr int kQuadZ[4] = {0, 0, 50, 50};

struct Tables {
  std::int8_t positions[108 * 3];
  std::int8_t texCoords[16 * 2];
  constexpr Tables() : positions(), texCoords() {
    for (int plane = 0; plane < 3; ++plane) {
      for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
          for (int k = 0; k < 4; ++k) {
            // Vertices are ordered by plane, row j, column i and corner k, three bytes each. The
            // centred XY quad (i = 1, j = 1) is quad 4 and starts at byte 48, the offset the TEV
            // set-up uses for a centred pivot.
            const int v = ((plane * 9 + i + 3 * j) * 4 + k) * 3;
            // Each column moves the quad 25 to the left and each row 25 up, so coordinates stay
            // within -50 to 50 and fit a signed byte.
            const int x = kQuadX[k] - 25 * i, y = kQuadY[k] + 25 * j;
            const int z = plane == 0 ? 0 : plane == 1 ? kQuadZ[k] - 25 * j : kQuadX[k] - 25 * i;
            positions[v + 0] = static_cast<std::int8_t>(plane == 2 ? 0 : x);
            positions[v + 1] = static_cast<std::int8_t>(plane == 1 ? 0 : y);
            positions[v + 2] = static_cast<std::int8_t>(z);
          }
        }
      }
    }
    for (int set = 0; set < 4; ++set) {
      // Bit 0 of the set doubles S and bit 1 doubles T. Set 3 thus runs from 0 to 2 on both axes,
      // and each set takes 8 bytes.
      const int a = (set & 1) ? 2 : 1, b = (set & 2) ? 2 : 1;
      const int st[8] = {0, 0, a, 0, a, b, 0, b};
      for (int n = 0; n < 8; ++n) texCoords[set * 8 + n] = static_cast<std::int8_t>(st[n]);
    }
  }
};

alignas(32) constexpr Tables kTables;

}  // namespace

const std::int8_t* positions() { return kTables.positions; }
const std::int8_t* texCoords() { return kTables.texCoords; }
alignas(32) const std::uint8_t kQuadList[32] = {0x80, 0, 4, 0, 0, 1, 1, 2, 2, 3, 3};
alignas(32) const std::uint8_t kCrossList[32] = {0x80, 0, 8, 0, 0, 1, 1, 2, 2, 3, 3,
                                                 72,   0, 73, 1, 74, 2, 75, 3};

// Moves the coordinates by the scrolled offset, rotates and scales them, then puts them back
// around the centre (hS, hT). With no offset or rotation, a scale of 2 and a centre of 0.5, S =
// 0.5 stays put while 0 and 1 go to -0.5 and 1.5.
void scrollMatrix(const QPAEmitterWork* w, float t, Mtx out) {
  const QPABaseShapeData* d = w->mResource->mBaseShape->mData;
  const float* v = w->mResource->mBaseShape->mTexScroll;
  static constexpr float kNone[10] = {0, 0, 1, 1, 0, 0, 0, 0, 0, 0};
  if (v == nullptr) v = kNone;
  // The centre follows the tiling: 1.0 for coordinates running from 0 to 2, 0.5 for 0 to 1. These
  // are the same two flag bits that pick the coordinate set in setParticleTev.
  const float hS = (d->flags & (1u << 25)) ? 1.0f : 0.5f;
  const float hT = (d->flags & (1u << 26)) ? 1.0f : 0.5f;
  // Entries 0 to 4 hold the starting offset, scale and angle, and 5 to 9 their change per unit of
  // t in the same order.
  const float sx = v[7] * t + v[2], sy = v[8] * t + v[3];
  const std::uint32_t index = static_cast<std::uint32_t>(QPAMath::truncInt(t * v[9] + v[4]) >> 5) & 2047;
  const float s = QMath::sinCosTable[index][0], c = QMath::sinCosTable[index][1];
  const float tx = v[5] * t + v[0] + hS, ty = v[6] * t + v[1] + hT;
  out[0][0] = c * sx;
  out[0][1] = -s * sx;
  out[0][2] = 0.0f;
  out[0][3] = (ty * s - tx * c) * sx + hS;
  out[1][0] = s * sy;
  out[1][1] = c * sy;
  out[1][2] = 0.0f;
  out[1][3] = hT - (c * ty + s * tx) * sy;
  out[2][0] = out[2][1] = out[2][3] = 0.0f;
  out[2][2] = 1.0f;
}

void project(QPAEmitterWork* w, const Mtx m) {
  // Type 0 loads nothing, so the texture matrix set up elsewhere stays in force.
  if (w->mProjectionType == 0) return;
  Mtx t;
  vesper::mtx::concat(w->mProjectionMtx, m, t);
  if (w->mProjectionType == 2) {
    Mtx scroll;
    scrollMatrix(w, static_cast<float>(w->mEmitter->mFrame), scroll);
    // t is both an input and the output here, so concat has to cope with overlapping arguments.
    vesper::mtx::concat(scroll, t, t);
  }
  vx::load_tex_mtx_imm(t, 30, VX_MTX3x4);
}

}  // namespace QPADrawData

void QPAEmitterManager::calcYBillboardMatrix() {
  const Mtx& v = mWork->mViewMtx;
  float y = v[1][1], z = v[2][1];
  const float s = y * y + z * z;
  // When both parts are close to zero there is no usable direction, and they are left unscaled to
  // avoid the reciprocal root of almost nothing.
  if (s > QPAMath::kEpsilon) {
    const float r = QPAMath::rsqrt(s);
    y *= r;
    z *= r;
  }
  Mtx& b = mWork->mYBillboardMtx;
  b[0][0] = 1.0f;
  b[0][1] = 0.0f;
  b[0][2] = 0.0f;
  b[0][3] = v[0][3];
  b[1][0] = 0.0f;
  b[1][1] = y;
  b[1][2] = -z;
  b[1][3] = v[1][3];
  b[2][0] = 0.0f;
  b[2][1] = z;
  b[2][2] = y;
  b[2][3] = v[2][3];
}

void QPAEmitterManager::draw(const Mtx view, const Mtx projection, std::uint8_t groupId) {
  if (groupId >= mGroupCount) return;
  // The matrices are copied first because calcYBillboardMatrix reads the view from the work, as do
  // later steps.
  vesper::mtx::copy(view, mWork->mViewMtx);
  vesper::mtx::copy(projection, mWork->mProjectionMtx);
  calcYBillboardMatrix();
  vx::set_tev_color_op(0, 0, 0, 0, true, 0);
  vx::set_tev_alpha_op(0, 0, 0, 0, true, 0);
  for (std::uint32_t coord = 0; coord < 3; ++coord) vx::enable_tex_offsets(coord, true, true);
  vx::set_cull_mode(VX_CULL_NONE);
  vx::set_co_planar(false);
  vx::clear_vtx_desc();
  vx::set_vtx_desc(VX_VA_POS, VX_INDEX8);
  vx::set_vtx_desc(VX_VA_TEX0, VX_INDEX8);
  // Format 0 reads the signed byte tables of the constant quads, format 1 takes floats. Defining
  // both here lets shapes choose by format number without setting it up again.
  vx::set_vtx_attr_fmt(0, VX_VA_POS, VX_POS_XYZ, VX_S8, 0);
  vx::set_vtx_attr_fmt(0, VX_VA_TEX0, VX_TEX_ST, VX_S8, 0);
  vx::set_vtx_attr_fmt(1, VX_VA_POS, VX_POS_XYZ, VX_F32, 0);
  vx::set_vtx_attr_fmt(1, VX_VA_TEX0, VX_TEX_ST, VX_F32, 0);
  vx::set_current_mtx(0);
  // Colour and alpha of both channels: unlit, ambient from the register,
  // material from the vertex, no lights, no diffuse, no attenuation (2).
  vx::set_chan_ctrl(4, false, 0, 1, 0, 0, 2);
  vx::set_chan_ctrl(5, false, 0, 1, 0, 0, 2);
  vx::set_num_chans(0);
  for (QSUPtrLink* link = mGroups[groupId].getFirst(); link != nullptr; link = link->getNext()) {
    auto* emitter = static_cast<QPAEmitter*>(link->getObject());
    if (emitter->mFlags & QPAEmitter::kNotDrawn) continue;
    // Each emitter may come from a different slot, so the manager used for texture lookups is
    // switched before its resource draws.
    mWork->mResourceManager = mSlots[emitter->mSlotId];
    emitter->mResource->draw(mWork, emitter);
  }
}

namespace {

// These tables translate the numbers stored in resource data to the values vx expects. Each has as
// many entries as its bit field can express, so the masked lookups below cannot run past the end.
constexpr std::uint32_t kFactors[16] = {0, 1, 2, 3, 2, 3, 4, 5, 6, 7, 0, 0, 0, 0, 0, 0};
constexpr std::uint32_t kLogic[16] = {0, 15, 3, 12, 5, 10, 1, 14, 7, 8, 6, 9, 2, 4, 11, 13};
constexpr std::uint32_t kCompare[8] = {0, 1, 3, 2, 5, 6, 4, 7};
constexpr std::uint32_t kBlendTypes[4] = {0, 1, 2, 0};
constexpr std::uint32_t kColourIn[6][4] = {{15, 8, 12, 15}, {15, 2, 8, 15}, {2, 12, 8, 15},
                                           {4, 2, 8, 15},   {15, 8, 2, 4},  {15, 15, 15, 2}};

void setGraphicsState(const QPABaseShapeData* d) {
  // The blend word packs the type in bits 0-1, the two factors in bits 2-5 and 6-9, and the logic
  // operation in bits 10-13.
  vx::set_blend_mode(kBlendTypes[d->blend & 3], kFactors[(d->blend >> 2) & 0xF], kFactors[(d->blend >> 6) & 0xF],
                     kLogic[(d->blend >> 10) & 0xF]);
  vx::set_z_mode((d->depth & 1) != 0, kCompare[(d->depth >> 1) & 7], (d->depth & 0x10) != 0);
  vx::set_alpha_compare(kCompare[d->alphaCompare & 7], d->alphaRef0, (d->alphaCompare >> 3) & 3,
                        kCompare[(d->alphaCompare >> 5) & 7], d->alphaRef1);
  const std::uint32_t mode = (d->flags >> 15) & 7;
  // Three bits can say 6 or 7, but the table has six rows; those modes fall back to row 0.
  const std::uint32_t* in = kColourIn[mode < 6 ? mode : 0];
  vx::set_tev_color_in(0, in[0], in[1], in[2], in[3]);
  if (d->flags & (1u << 18)) {
    vx::set_tev_alpha_in(0, 7, 7, 7, 1);
  } else {
    vx::set_tev_alpha_in(0, 7, 4, 1, 7);
  }
  vx::set_tev_direct(0);
  vx::set_tev_direct(1);
  vx::set_z_comp_loc((d->depth & 0x20) != 0);
}

// Unpacks the shape flags into the work for the draw steps that follow. Crosses override the plane
// bit with 2. Children have no projection; for particles bit 20 turns it on and bit 24, the scroll
// block's flag, raises it from type 1 to 2.
void selectors(QPAEmitterWork* w, std::uint32_t flags, bool child) {
  const std::uint32_t shape = flags & 0xF;
  w->mDirSource = (flags >> 4) & 7;
  w->mRotAxis = (flags >> 7) & 7;
  const bool cross = shape == 4 || shape == 8;
  w->mCross = cross ? 1 : 0;
  w->mPlane = cross ? 2 : (flags >> 10) & 1;
  w->mProjectionType = child || !(flags & (1u << 20)) ? 0 : (flags & (1u << 24)) ? 2 : 1;
}

void drawScale(QPAEmitterWork* w, std::uint32_t shape, float x, float y) {
  const QPAEmitter* e = w->mEmitter;
  w->mDrawScale[0] = e->mGlobalParticleScale[0] * x;
  w->mDrawScale[1] = e->mGlobalParticleScale[1] * y;
  // Shapes 0 and 1 are drawn slightly wider, and shape 1 is also flattened: a size of 10 by 10 at
  // global scale 1 becomes 10.2 by 4.
  if (shape == 0 || shape == 1) w->mDrawScale[0] *= 1.02f;
  if (shape == 1) w->mDrawScale[1] *= 0.4f;
}

void runList(QPAEmitterWork* w, QPAParticleList* list, bool oldestFirst, const QPAParticleStep* steps,
             std::uint32_t count) {
  QPAParticleNode* node = oldestFirst ? list->mTail : list->mHead;
  while (node != nullptr) {
    // The neighbour is read before the steps run, so the walk does not depend on the node's links
    // afterwards.
    QPAParticleNode* next = oldestFirst ? node->mPrev : node->mNext;
    w->mCurrentNode = node;
    // Steps run from the last entry to the first, so a list of three runs 2, 1, 0. Whoever fills
    // the list must put the step that runs first at the end.
    for (std::uint32_t i = count; i-- > 0;) steps[i](w, &node->mParticle);
    node = next;
  }
}

}  // namespace

void QPAResource::draw(QPAEmitterWork* w, QPAEmitter* e) {
  // The helpers and steps reach the emitter and resource through the work, so both are set before
  // anything else runs.
  w->mEmitter = e;
  w->mResource = this;
  w->mDrawPass = 0;
  Mtx local;
  // The products are cut to 16 bits on purpose of the angle format: 270 gives 49140, which becomes
  // -16396, the same angle on a circle of 65536 units.
  QPAGetXYZRotateMtx(static_cast<std::int16_t>(e->mLocalRotation[0] * 182),
                     static_cast<std::int16_t>(e->mLocalRotation[1] * 182),
                     static_cast<std::int16_t>(e->mLocalRotation[2] * 182), local);
  vesper::mtx::concat(e->mGlobalRotation, local, w->mEmitterRotation);
  QPAMath::mulSR(w->mEmitterRotation, e->mLocalDirection, w->mGlobalDirection);
  // Set once per emitter from the base shape, so particle and child passes share the same blend,
  // depth and alpha state.
  setGraphicsState(mBaseShape->mData);
  const bool childrenFirst = (mBaseShape->mData->flags & (1u << 22)) != 0;
  for (std::uint32_t n = 0; n < e->mDrawTimes; ++n) {
    // Counted up before drawing, so steps see 1 in the first pass. With mDrawTimes at 0 nothing is
    // drawn.
    ++w->mDrawPass;
    if (childrenFirst && mChildShape != nullptr) drawChildren(w);
    drawParticles(w);
    if (!childrenFirst && mChildShape != nullptr) drawChildren(w);
  }
}

void QPAResource::drawParticles(QPAEmitterWork* w) {
  QPAEmitter* e = w->mEmitter;
  const QPABaseShapeData* d = mBaseShape->mData;
  // Clearing the flag here and setting it in drawChildren lets steps and the callback tell the
  // passes apart; afterDraw is called once at the end of each.
  e->mFlags &= ~QPAEmitter::kChildPass;
  drawScale(w, d->flags & 0xF, d->baseSizeX, d->baseSizeY);
  w->mPivot[0] = w->mPivot[1] = 0.0f;
  if (mExtraShape != nullptr && (mExtraShape->mData->flags & 1)) {
    // Each two-bit field holds 0, 1 or 2 and becomes a pivot of -1, 0 or 1.
    w->mPivot[0] = static_cast<float>(static_cast<int>((mExtraShape->mData->flags >> 12) & 3) - 1);
    w->mPivot[1] = static_cast<float>(static_cast<int>((mExtraShape->mData->flags >> 14) & 3) - 1);
  }
  selectors(w, d->flags, false);
  w->mDrawList = &e->mParticles;
  setParticleTev(w);
  // Emitter steps run after the TEV set-up and before the particles, so the state they change
  // holds for the whole list.
  for (std::uint32_t i = mEmitterDrawCount; i-- > 0;) mEmitterDraw[i](w);
  runList(w, &e->mParticles, (d->flags & (1u << 21)) != 0, mParticleDraw, mParticleDrawCount);
  if (e->mEmitterCallBack != nullptr) e->mEmitterCallBack->afterDraw(e);
}

void QPAResource::drawChildren(QPAEmitterWork* w) {
  QPAEmitter* e = w->mEmitter;
  const QPABaseShapeData* d = mBaseShape->mData;
  const QPAChildShapeData* c = mChildShape->mData;
  e->mFlags |= QPAEmitter::kChildPass;
  // With bit 16 set the child takes the parent's base size in place of its own.
  const bool inherit = (c->flags & (1u << 16)) != 0;
  drawScale(w, c->flags & 0xF, inherit ? d->baseSizeX : c->sizeX, inherit ? d->baseSizeY : c->sizeY);
  w->mPivot[0] = w->mPivot[1] = 0.0f;
  selectors(w, c->flags, true);
  w->mDrawList = &e->mChildren;
  setChildTev(w);
  for (std::uint32_t i = mEmitterChildDrawCount; i-- > 0;) mEmitterChildDraw[i](w);
  // The walking direction comes from the base shape's flags, not the child's, so children are
  // drawn in the same order as the particles.
  runList(w, &e->mChildren, (d->flags & (1u << 21)) != 0, mChildDraw, mChildDrawCount);
  if (e->mEmitterCallBack != nullptr) e->mEmitterCallBack->afterDraw(e);
}

namespace {

// Nine quads of 12 bytes make a plane, so 108 moves from the XY to the XZ quads. Only shapes 3 and
// 7 with bit 10 set use it.
std::uint32_t planeOffset(std::uint32_t flags) {
  const std::uint32_t shape = flags & 0xF;
  return (shape == 3 || shape == 7) && (flags & (1u << 10)) ? 108 : 0;
}

void texGen(std::uint32_t coord, std::uint32_t func, std::uint32_t src, std::uint32_t mtx) {
  vx::set_tex_coord_gen2(coord, func, src, mtx, false, 125);
}

}  // namespace

void QPAResource::setParticleTev(QPAEmitterWork*) {
  const QPABaseShapeData* d = mBaseShape->mData;
  // Byte 48 is the centred quad, used when there is no extra shape.
  std::uint32_t p = 48;
  if (mExtraShape != nullptr) {
    // A column is 12 bytes and a row three quads, 36 bytes. Column 1, row 1 gives 48 again; column
    // 2, row 0 gives 24.
    p = 12 * ((mExtraShape->mData->flags >> 12) & 3) + 36 * ((mExtraShape->mData->flags >> 14) & 3);
  }
  const std::uint32_t o = p + planeOffset(d->flags);
  // The array starts at the chosen quad, so a display list can keep using indices from 0. The size
  // shrinks by the same offset to end with the table.
  vx::set_array(VX_VA_POS, QPADrawData::positions() + o, 324 - o, 3, 1);
  const std::uint32_t t = 8 * ((d->flags >> 25) & 3);
  vx::set_array(VX_VA_TEX0, QPADrawData::texCoords() + t, 32 - t, 2, 1);
  vx::set_tev_order(0, 0, 0, 0xFF);
  std::uint32_t stages = 1, gens = 1, indStages = 0;
  if (mExtraTexture != nullptr) {
    const QPAExtraTextureData* x = mExtraTexture->mData;
    if (x->flags & 1) {
      vx::set_ind_tex_order(0, 1, 2);
      vx::set_ind_tex_coord_scale(0, 0, 0);
      vx::set_ind_tex_mtx(1, x->indMtx, x->scaleExp);
      vx::set_tev_indirect(0, 0, 0, 7, 1, 0, 0, false, false, 0);
      // The indirect texture takes coordinate 1, so a second texture moves on to coordinate 2.
      gens = 2;
      indStages = 1;
    }
    if (x->flags & (1u << 8)) {
      // gens is still the number of coordinates in use, which makes it the index of the next free
      // one: 1 alone, 2 after an indirect texture. It is raised only after this use.
      vx::set_tev_order(1, gens, 3, 0xFF);
      vx::set_tev_color_in(1, 15, 8, 0, 15);
      vx::set_tev_alpha_in(1, 7, 4, 0, 7);
      vx::set_tev_color_op(1, 0, 0, 0, true, 0);
      vx::set_tev_alpha_op(1, 0, 0, 0, true, 0);
      stages = 2;
      ++gens;
    }
  }
  // The counts go in last, once the optional stages have been added up.
  vx::set_num_tev_stages(stages);
  vx::set_num_ind_stages(indStages);
  vx::set_clip_mode((d->flags & (1u << 23)) ? 0 : 1);
  vx::set_num_tex_gens(gens);
}

// Children use the centred quad and the untiled coordinate set whatever the base shape has chosen.
void QPAResource::setChildTev(QPAEmitterWork* w) {
  const QPAChildShapeData* c = mChildShape->mData;
  const std::uint32_t q = planeOffset(c->flags);
  vx::set_array(VX_VA_POS, QPADrawData::positions() + 48 + q, 324 - 48 - q, 3, 1);
  vx::set_array(VX_VA_TEX0, QPADrawData::texCoords(), 32, 2, 1);
  vx::set_tev_order(0, 0, 1, 0xFF);
  texGen(0, 1, 4, 60);
  // A particle pass before this one may have left stage 0 with an indirect lookup, which children
  // must not inherit.
  vx::set_tev_direct(0);
  vx::set_num_tev_stages(1);
  vx::set_num_ind_stages(0);
  vx::set_clip_mode((c->flags & (1u << 20)) ? 0 : 1);
  vx::set_num_tex_gens(1);
  // Without a manager or a matching texture nothing is loaded, and slot 1 keeps its former
  // contents.
  if (w->mResourceManager != nullptr) {
    if (QPATexture* texture = w->mResourceManager->getTexture(this, c->texIndex)) texture->mTexture.load(1);
  }
}
