// Draw steps other than shapes: textures, texture coordinates and scroll,
// view matrix, point and line sizes, callbacks and the colour registers.
#include "QPA/QPADrawInternal.h"
#include "Quarto/QPA/QPAMath.h"
#include "Quarto/QPA/QPASteps.h"
#include "vesper/vx/copy.h"
#include "vesper/vx/indirect.h"
#include "vesper/vx/tev.h"
#include "vesper/vx/transform.h"
#include "vesper/vx/vertex_format.h"

namespace vx = vesper::vx;

namespace {

// Feeds emitter and particle state to the graphics layer as small steps that share one
// QPAEmitterWork. Texture steps pick an index from the shape, emitter or particle and look it up
// in the resource manager; without a manager or a texture, nothing is loaded. Colour steps
// multiply a colour from the emitter, particle or child shape by the emitter's global colour and
// write it to colour register 1 or 2. Matrix, size and callback steps read the work and emitter in
// the same way.
void loadTexture(QPAEmitterWork* w, std::uint32_t index, std::uint32_t map) {
  if (w->mResourceManager == nullptr) return;
  if (QPATexture* texture = w->mResourceManager->getTexture(w->mResource, index)) texture->mTexture.load(map);
}

void texGen(std::uint32_t coord, std::uint32_t func, std::uint32_t src, std::uint32_t mtx) {
  vx::set_tex_coord_gen2(coord, func, src, mtx, false, 125);
}

// Adding 1 to the multiplier makes 255 neutral: 256 * v >> 8 is v. A multiplier of 0 always gives
// 0, and 127 with 200 gives 128 * 200 >> 8 = 100.
std::uint8_t times(std::uint8_t multiplier, std::uint8_t value) {
  return static_cast<std::uint8_t>(((static_cast<std::uint32_t>(multiplier) + 1) * value) >> 8);
}

void primary(QPAEmitterWork* w, const std::uint8_t c[4], const QPAParticle* alphaOf) {
  const std::uint8_t* g = w->mEmitter->mGlobalPrmColour;
  VXColor out{times(g[0], c[0]), times(g[1], c[1]), times(g[2], c[2]), times(g[3], c[3])};
  // Particle alpha comes on top of the global alpha already in out.a; a null alphaOf leaves that
  // value as it is.
  if (alphaOf != nullptr) out.a = times(alphaOf->mAlpha, out.a);
  vx::set_tev_color(1, out);
}

void environment(QPAEmitterWork* w, const std::uint8_t c[4]) {
  const std::uint8_t* g = w->mEmitter->mGlobalEnvColour;
  // Only red, green and blue are multiplied by the global colour; alpha passes through unchanged.
  vx::set_tev_color(2, VXColor{times(g[0], c[0]), times(g[1], c[1]), times(g[2], c[2]), c[3]});
}

// The result is one byte: a scale of 1 gives 25, and truncU8 keeps the low byte of larger
// products.
std::uint8_t size25(float v) { return QPAMath::truncU8(v * 25.0f); }

}  // namespace

void QPADrawLoadTextureFixed(QPAEmitterWork* w) { loadTexture(w, w->mResource->mBaseShape->mData->texIndex, 0); }
void QPADrawLoadTextureEmitter(QPAEmitterWork* w) { loadTexture(w, w->mEmitter->mTexIndex, 0); }
void QPADrawLoadTextureParticle(QPAEmitterWork* w, QPAParticle* p) { loadTexture(w, p->mTexIndex, 0); }

void QPADrawExtraTextures(QPAEmitterWork* w) {
  const QPAExtraTextureData* x = w->mResource->mExtraTexture->mData;
  // The second texture takes the next free coordinate, so coordinates stay contiguous: 1 when it
  // is alone, 2 after the first. The maps stay fixed at 2 and 3 in both cases.
  std::uint32_t next = 1;
  if (x->flags & 1) {
    texGen(1, 1, 4, 60);
    loadTexture(w, x->indTexIndex, 2);
    next = 2;
  }
  if (x->flags & (1u << 8)) {
    texGen(next, 1, 4, 60);
    loadTexture(w, x->subTexIndex, 3);
  }
}

void QPADrawTexGenIdentity(QPAEmitterWork*) { texGen(0, 1, 4, 60); }
void QPADrawTexGenTexMtx(QPAEmitterWork*) { texGen(0, 1, 4, 30); }
void QPADrawTexGenProjection(QPAEmitterWork*) { texGen(0, 0, 0, 30); }

void QPADrawTexScrollEmitter(QPAEmitterWork* w) {
  Mtx m;
  // Scrolling follows the emitter's frame count, so one matrix serves the whole emitter. It goes
  // into matrix 30, the one the texGen call below names.
  QPADrawData::scrollMatrix(w, static_cast<float>(w->mEmitter->mFrame), m);
  vx::load_tex_mtx_imm(m, 30, VX_MTX2x4);
  texGen(0, 1, 4, 30);
}

void QPADrawTexScrollParticle(QPAEmitterWork* w, QPAParticle* p) {
  Mtx m;
  // Scrolling follows the particle's own age. Only matrix 30 is loaded here, so a coordinate that
  // reads it must be set up by another step, such as QPADrawTexGenTexMtx.
  QPADrawData::scrollMatrix(w, static_cast<float>(p->mAge), m);
  vx::load_tex_mtx_imm(m, 30, VX_MTX2x4);
}

void QPADrawLoadViewMatrix(QPAEmitterWork* w) { vx::load_pos_mtx_imm(w->mViewMtx, 0); }
void QPADrawPointSize(QPAEmitterWork* w) { vx::set_point_size(size25(w->mDrawScale[0]), 5); }
void QPADrawLineWidth(QPAEmitterWork* w) { vx::set_line_width(size25(w->mDrawScale[0]), 5); }
void QPADrawPointSizeParticle(QPAEmitterWork* w, QPAParticle* p) {
  vx::set_point_size(size25(w->mDrawScale[0] * p->mScaleX), 5);
}
void QPADrawLineWidthParticle(QPAEmitterWork* w, QPAParticle* p) {
  vx::set_line_width(size25(w->mDrawScale[0] * p->mScaleX), 5);
}

void QPADrawEmitterCallBack(QPAEmitterWork* w) {
  if (w->mEmitter->mEmitterCallBack != nullptr) w->mEmitter->mEmitterCallBack->beforeDraw(w->mEmitter);
}
void QPADrawParticleCallBack(QPAEmitterWork* w, QPAParticle* p) {
  if (w->mEmitter->mParticleCallBack != nullptr) w->mEmitter->mParticleCallBack->draw(w->mEmitter, p);
}

void QPADrawColourPrmEmitter(QPAEmitterWork* w) { primary(w, w->mEmitter->mPrmColour, nullptr); }
void QPADrawColourEnvEmitter(QPAEmitterWork* w) { environment(w, w->mEmitter->mEnvColour); }
void QPADrawColourBothEmitter(QPAEmitterWork* w) {
  primary(w, w->mEmitter->mPrmColour, nullptr);
  environment(w, w->mEmitter->mEnvColour);
}
// The emitter's colour is combined with the particle's alpha, so particles can fade singly while
// sharing one colour.
void QPADrawColourPrmEmitterAlpha(QPAEmitterWork* w, QPAParticle* p) { primary(w, w->mEmitter->mPrmColour, p); }
void QPADrawColourPrmParticle(QPAEmitterWork* w, QPAParticle* p) { primary(w, p->mPrmColour, p); }
void QPADrawColourBothParticle(QPAEmitterWork* w, QPAParticle* p) {
  primary(w, p->mPrmColour, p);
  environment(w, p->mEnvColour);
}
void QPADrawColourPrmEmitterAlphaEnvParticle(QPAEmitterWork* w, QPAParticle* p) {
  primary(w, w->mEmitter->mPrmColour, p);
  environment(w, p->mEnvColour);
}
void QPADrawColourEnvParticle(QPAEmitterWork* w, QPAParticle* p) { environment(w, p->mEnvColour); }
void QPADrawColourChildConstant(QPAEmitterWork* w) {
  const QPAChildShapeData* c = w->mResource->mChildShape->mData;
  primary(w, c->prmColour, nullptr);
  environment(w, c->envColour);
}
