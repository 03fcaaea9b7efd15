// Texture casters: the decal texture, the casters built from the map's
// triangles with their turned texture coordinates and display lists, the
// fades, and the direct-draw pass.
#include "Game/TexCaster.h"

#include "Game/MapMgr.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QKernel/QKRFileLoader.h"
#include "musl_math.h"
#include "sysCommonU/SysPanic.h"
#include "sysCommonU/TriDivider.h"
#include "sysVTU/System.h"
#include "vesper/vx/display_list.h"
#include "vesper/vx/enums.h"
#include "vesper/vx/pixel.h"
#include "vesper/vx/tev.h"
#include "vesper/vx/transform.h"
#include "vesper/vx/vertex_format.h"

namespace vx = vesper::vx;

namespace TexCaster {

// Draws fading decals laid over the map's triangles. Mgr loads one shared texture; makeCaster
// gathers the ground around a sphere, has Caster::build turn it into vertex arrays and an indexed
// display list, and hangs the caster under mRoot, whose children the manager deletes. Mgr::draw
// sets the pipeline state once and then walks mRoot, so Caster::draw relies on that state, and it
// also moves the fade forward. create and destroy manage the global instance.
Mgr* mgr = nullptr;

namespace {

constexpr const char* kFile = "TexCaster.cpp";
constexpr const char* kArchive = "user/Arvell/texCaster/arc.szs";
constexpr std::uint8_t kTriangleList = 0x90;

// The console's register values.
constexpr std::uint32_t kLessEqual = 3;
constexpr std::uint32_t kFactorSrcAlpha = 4;
constexpr std::uint32_t kFactorInvSrcAlpha = 5;
constexpr std::uint32_t kLogicCopy = 3;
constexpr std::uint32_t kTexGenMtx2x4 = 1;
constexpr std::uint32_t kTexGenSourceTex0 = 4;
constexpr std::uint32_t kTexMtxIdentity = 60;
constexpr std::uint32_t kPostIdentity = 125;
constexpr std::uint32_t kColourZero = 15;
constexpr std::uint32_t kColourTex = 8;
constexpr std::uint32_t kColourReg0 = 2;
constexpr std::uint32_t kAlphaZero = 7;
constexpr std::uint32_t kAlphaTex = 4;
constexpr std::uint32_t kAlphaReg0 = 1;
constexpr std::uint32_t kOpAdd = 0;
constexpr std::uint32_t kBiasZero = 0;
constexpr std::uint32_t kScaleHalf = 3;
constexpr std::uint32_t kTevPrev = 0;
constexpr std::uint32_t kTevReg0 = 1;

template <typename T>
T* allocArray(int count, int alignment) {
  return static_cast<T*>(QKRHeap::alloc(static_cast<std::uint32_t>(sizeof(T) * static_cast<std::size_t>(count)),
                                        alignment, nullptr));
}

}  // namespace

Caster::~Caster() {
  QKRHeap::freeFromAnyHeap(mPositions);
  QKRHeap::freeFromAnyHeap(mTexCoords);
  QKRHeap::freeFromAnyHeap(mDisplayList);
}

void Caster::build(const Sys::Sphere& sphere, float angle, const Vector3f* corners, int triangles) {
  mSphere = sphere;
  const Vector3f& c = sphere.mPosition;
  const float r = sphere.mRadius;
  Vector3f square[6];
  // Without gathered ground, two triangles form a flat square of side 2r, raised by kLift above
  // the sphere's centre.
  if (corners == nullptr || triangles <= 0) {
    const float y = c.y + Mgr::kLift;
    const Vector3f a(c.x - r, y, c.z - r);
    const Vector3f b(c.x + r, y, c.z - r);
    const Vector3f d(c.x + r, y, c.z + r);
    const Vector3f e(c.x - r, y, c.z + r);
    square[0] = a;
    square[1] = e;
    square[2] = d;
    square[3] = a;
    square[4] = d;
    square[5] = b;
    corners = square;
    triangles = 2;
  }
  const int vertices = triangles * 3;
  mPositions = allocArray<float[3]>(vertices, 32);
  mTexCoords = allocArray<float[2]>(vertices, 32);
  mDisplayListSize = listSize(triangles);
  mDisplayList = allocArray<std::uint8_t>(static_cast<int>(mDisplayListSize), 32);
  // The display list holds the vertex count and indices in 16 bits, hence the limit. A zero count
  // makes draw skip this caster, and the destructor still frees whatever was allocated.
  if (mPositions == nullptr || mTexCoords == nullptr || mDisplayList == nullptr || vertices > 0xFFFF) {
    mTriangleCount = 0;
    return;
  }
  mTriangleCount = triangles;
  const double cosA = musl_cos(static_cast<double>(angle));
  const double sinA = musl_sin(static_cast<double>(angle));
  // Texture scale is inverse to the radius: r = 30 gives 0.03125, so the texture spans 32 units
  // and a point 16 units from the centre along a texture axis lands on 1.0.
  const float s = 30.0f / r * 0.03125f;
  for (int k = 0; k < vertices; ++k) {
    const Vector3f& p = corners[k];
    mPositions[k][0] = p.x;
    mPositions[k][1] = p.y;
    mPositions[k][2] = p.z;
    const double dx = p.x - c.x;
    const double dz = p.z - c.z;
    // Turns the offset about the vertical axis, then moves the centre to 0.5. At angle 0 the first
    // coordinate follows x and the second z; at a quarter turn they follow z and -x.
    mTexCoords[k][0] = static_cast<float>(cosA * dx + sinA * dz) * s + 0.5f;
    mTexCoords[k][1] = static_cast<float>(cosA * dz - sinA * dx) * s + 0.5f;
  }
  std::uint32_t at = 0;
  mDisplayList[at++] = kTriangleList;
  // High byte first, as the graphics processor reads it.
  mDisplayList[at++] = static_cast<std::uint8_t>(vertices >> 8);
  mDisplayList[at++] = static_cast<std::uint8_t>(vertices & 0xFF);
  for (int k = 0; k < vertices; ++k) {
    // One index for the position and one for the texture coordinate, equal because both arrays run
    // in step. Vertex 258 becomes the bytes 1, 2, 1, 2. The order and width must match the
    // descriptors set in Mgr::draw.
    for (int twice = 0; twice < 2; ++twice) {
      mDisplayList[at++] = static_cast<std::uint8_t>(k >> 8);
      mDisplayList[at++] = static_cast<std::uint8_t>(k & 0xFF);
    }
  }
  while (at < mDisplayListSize) mDisplayList[at++] = 0;
  // A built caster stays invisible until show or fadeIn is called.
  hide();
}

void Caster::show() {
  mAlpha = 1.0f;
  mState = kShown;
}

void Caster::hide() {
  mAlpha = 0.0f;
  mState = kHidden;
}

void Caster::fadeIn(float seconds) {
  // The negated test also turns away NaN, which a plain "<= 0" would let through.
  if (!(seconds > 0.0f)) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  // Alpha change per second: fadeIn(0.5) gives 2, so a step of 0.1 s adds 0.2. The fade restarts
  // from zero even if the caster was partly visible.
  mFadeRate = 1.0f / seconds;
  mAlpha = 0.0f;
  mState = kFadingIn;
}

void Caster::fadeOut(float seconds) {
  if (!(seconds > 0.0f)) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  mFadeRate = 1.0f / seconds;
  mAlpha = 1.0f;
  mState = kFadingOut;
}

void Caster::advanceFade(float dt) {
  if (mState == kFadingOut) {
    mAlpha -= mFadeRate * dt;
    if (mAlpha <= 0.0f) {
      mAlpha = 0.0f;
      mState = kHidden;
    }
  } else if (mState == kFadingIn) {
    mAlpha += mFadeRate * dt;
    if (mAlpha >= 1.0f) {
      mAlpha = 1.0f;
      mState = kShown;
    }
  }
}

void Caster::draw(QUTTexture& texture) {
  // Runs before the triangle check, so a caster without triangles still finishes its fade. Fades
  // stand still while the manager does not draw.
  advanceFade(frameTime());
  if (mTriangleCount <= 0) return;
  // Truncates, so 0.5 becomes 127. The value goes into all four channels because colour and alpha
  // are both multiplied by this register.
  const auto a = static_cast<std::uint8_t>(mAlpha * 255.0f);
  vx::set_tev_color(kTevReg0, VXColor{a, a, a, a});
  texture.load(0);
  const int vertices = mTriangleCount * 3;
  vx::set_array(VX_VA_POS, mPositions, static_cast<std::uint32_t>(12 * vertices), 12, 1);
  vx::set_array(VX_VA_TEX0, mTexCoords, static_cast<std::uint32_t>(8 * vertices), 8, 1);
  vx::call_display_list(mDisplayList, mDisplayListSize);
}

void Mgr::create() {
  if (mgr != nullptr) return;
  mgr = new Mgr();
}

void Mgr::destroy() {
  delete mgr;
  mgr = nullptr;
}

Mgr::Mgr() : mRoot() {
  mRoot.setName("CasterRoot");
  mArchive = QKRArchive::mount(kArchive, QKRArchive::kMountMem, nullptr, 1);
  if (mArchive == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  void* header = QKRFileLoader::findResource("tex.bti", nullptr);
  if (header == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  // Set only after the resource is found; Mgr::draw does nothing while the count is not positive.
  mTextureCount = 1;
  const std::int32_t size = mArchive->dataSize(header);
  mTextures[0].storeImage(header, 0, size > 0 ? static_cast<std::uint32_t>(size) : 0);
}

Mgr::~Mgr() {
  CNode* node = mRoot.getChild();
  while (node != nullptr) {
    // Read the link first, since deleting the node destroys it.
    CNode* next = node->getNext();
    delete static_cast<Caster*>(node);
    node = next;
  }
  // Textures are released while the archive that supplied their header is still mounted.
  for (int i = 0; i < mTextureCount; ++i) mTextures[i].releaseOwned();
  if (mArchive != nullptr) mArchive->dismount();
  if (mgr == this) mgr = nullptr;
}

Caster* Mgr::makeCaster(const Sys::Sphere& sphere, float angle) {
  TriangleGather request;
  request.mPosition = sphere.mPosition;
  request.mRadius = sphere.mRadius;
  request.mLift = kLift;
  request.mMinNormalY = kMinNormalY;
  if (Game::mapMgr != nullptr) Game::mapMgr->gatherTriangles(request);
  auto* caster = new Caster();
  // build copies the corners into its own arrays, which is why the gathered list can be freed
  // straight after.
  caster->build(sphere, angle, request.mVertices, request.mVertices != nullptr ? request.mTriangleCount : 0);
  QKRHeap::freeFromAnyHeap(request.mVertices);
  mRoot.add(caster);
  return caster;
}

void Mgr::draw() {
  if (mTextureCount <= 0) return;
  vx::set_cull_mode(VX_CULL_NONE);
  vx::set_num_tex_gens(1);
  vx::set_tex_coord_gen2(0, kTexGenMtx2x4, kTexGenSourceTex0, kTexMtxIdentity, false, kPostIdentity);
  vx::set_num_tev_stages(1);
  vx::set_tev_order(0, 0, 0, VX_COLOR0A0);
  // Texture colour times the register, halved by the next call. As blending multiplies by the
  // faded alpha again, the decal's colour contribution follows the square of mAlpha: at 0.5 it is
  // a quarter of the fully shown amount.
  vx::set_tev_color_in(0, kColourZero, kColourTex, kColourReg0, kColourZero);
  vx::set_tev_color_op(0, kOpAdd, kBiasZero, kScaleHalf, true, kTevPrev);
  vx::set_tev_alpha_in(0, kAlphaZero, kAlphaTex, kAlphaReg0, kAlphaZero);
  vx::set_tev_alpha_op(0, kOpAdd, kBiasZero, 0, true, kTevPrev);
  vx::clear_vtx_desc();
  vx::set_vtx_desc(VX_VA_POS, VX_INDEX16);
  vx::set_vtx_desc(VX_VA_TEX0, VX_INDEX16);
  vx::set_vtx_attr_fmt(0, VX_VA_POS, VX_POS_XYZ, VX_F32, 0);
  vx::set_vtx_attr_fmt(0, VX_VA_TEX0, VX_TEX_ST, VX_F32, 0);
  vx::set_blend_mode(VX_BM_BLEND, kFactorSrcAlpha, kFactorInvSrcAlpha, kLogicCopy);
  // Depth is tested but not written, so decals are hidden by nearer geometry without blocking what
  // is drawn later.
  vx::set_z_mode(true, kLessEqual, false);
  for (CNode* node = mRoot.getChild(); node != nullptr; node = node->getNext()) {
    static_cast<Caster*>(node)->draw(mTextures[0]);
  }
}

}  // namespace TexCaster
