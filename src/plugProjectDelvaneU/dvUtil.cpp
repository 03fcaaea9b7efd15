// The Delvane screens' shared object base, layout holder, warp quad,
// pop-up counter and numbered message ids.
#include "Delvane/dvUtil.h"

#include <algorithm>
#include <cstring>

#include "Quarto/Q2D/Q2DGrafContext.h"
#include "Quarto/Q2D/Q2DMaterial.h"
#include "Quarto/Q2D/Q2DPicture.h"
#include "Quarto/Q2D/Q2DPictureEx.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "TSSystem/SysIF.h"
#include "cw/MessageCallback.h"
#include "cw/ScreenAnimators.h"
#include "cw/ScreenTags.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/System.h"
#include "vesper/mtx/mtx.h"
#include "vesper/vx/enums.h"
#include "vesper/vx/indirect.h"
#include "vesper/vx/pixel.h"
#include "vesper/vx/primitive.h"
#include "vesper/vx/tev.h"
#include "vesper/vx/transform.h"
#include "vesper/vx/vertex_format.h"

namespace Delvane {

namespace {
constexpr const char* kFile = "dvUtil";
namespace vx = vesper::vx;
}  // namespace

// --- TTestBase ---

TTestBase::TTestBase(const char* name) {
  std::strncpy(mNameBuffer, name != nullptr ? name : "", kNameSize - 1);
  // strncpy adds no terminator when the name fills the buffer, so the last byte is set by hand.
  mNameBuffer[kNameSize - 1] = '\0';
  setName(mNameBuffer);
}

bool TTestBase::onStart(const ::Screen::StartSceneArg*) {
  mFadeTime = 0.0f;
  mFadeRatio = 0.0f;
  mFadeAlpha = 0;
  mFadeInDone = false;
  return true;
}

// Only the clock restarts. The ratio and alpha keep their last values until the first fade-out
// step works them out again.
bool TTestBase::onEnd(const ::Screen::EndSceneArg*) {
  mFadeTime = 0.0f;
  return true;
}

// Shared by both fades. The clock is capped at the duration, so the ratio ends on exactly 1 or 0,
// and a duration of zero finishes on the first step. A quarter of the way through, fading in gives
// ratio 0.25 and alpha 63, fading out 0.75 and 191.
bool TTestBase::stepFade(bool in) {
  mFadeTime = std::min(mFadeTime + frameTime(), mFadeDuration);
  const float done = mFadeDuration > 0.0f ? mFadeTime / mFadeDuration : 1.0f;
  mFadeRatio = in ? done : 1.0f - done;
  mFadeAlpha = static_cast<std::uint8_t>(static_cast<int>(mFadeRatio * 255.0f));
  // Runs after the ratio is set, so the screen draws on this frame's fade. Its result is ignored
  // here: the clock alone ends a fade.
  updateMain();
  return mFadeTime >= mFadeDuration;
}

bool TTestBase::updateFadeIn() { return stepFade(true); }
bool TTestBase::updateFadeOut() { return stepFade(false); }

// --- TScreenBase ---

TScreenBase::TScreenBase(QKRArchive* archive, int maxAnims) : mArchive(archive), mMaxAnims(std::max(maxAnims, 0)) {}

// The count must match the allocation in create, which is mMaxAnims and not the number of
// animations added.
TScreenBase::~TScreenBase() { deleteHeapArray(mAnims, mMaxAnims); }

// mScreen is assigned only after the layout has loaded, so the other methods can take a null
// mScreen to mean there is nothing to do. The animation array is also made here, so create has to
// come before addAnim.
void TScreenBase::create(const char* fileName, std::uint32_t flags) {
  auto* screen = new (4) T2DScreen::Mgr_tuning();
  if (screen == nullptr || !screen->set(fileName, flags, mArchive)) {
    Sys::panic(kFile, 180, "T2Assert");
    QKRDelete(screen);
    return;
  }
  mScreen = screen;
  cw::Screen::attachMessageCallbacks(mScreen);
  mAnims = newHeapArray<TTestAnimScreen*>(mMaxAnims);
  cw::Screen::setInheritAlphaAll(mScreen);
}

// Does nothing before create, or once mMaxAnims animations are held. The caller gets no sign that
// a file was dropped.
void TScreenBase::addAnim(const char* fileName) {
  if (mScreen == nullptr || mAnims == nullptr || mAnimCount >= mMaxAnims) return;
  auto* anim = new (4) TTestAnimScreen();
  if (anim == nullptr) return;
  anim->load(mArchive, mScreen, fileName);
  anim->mSpeed = 0.5f;
  // Counted only after the load, so the slots fill from 0 without gaps.
  mAnims[mAnimCount++] = anim;
}

// The order is the screen, then each animation's step, then animateAll, which therefore comes
// after all of them have moved on. Empty slots are skipped.
void TScreenBase::update() {
  if (mScreen == nullptr) return;
  mScreen->update();
  for (int i = 0; i < mMaxAnims && mAnims != nullptr; ++i) {
    if (mAnims[i] != nullptr) mAnims[i]->step();
  }
  mScreen->animateAll();
}

void TScreenBase::draw(Graphics& graphics, Q2DGrafContext& graph) {
  if (mScreen != nullptr) mScreen->draw(graphics, graph);
}

// --- TIndPane ---

namespace {
// A null name, an unknown resource and a failed allocation all end as null. For the two textures
// it needs, TIndPane::draw tests for that before using them.
QUTTexture* textureNamed(const char* name) {
  const void* image = name != nullptr ? Q2DFindResource(name) : nullptr;
  if (image == nullptr) return nullptr;
  auto* texture = new (4) QUTTexture();
  if (texture != nullptr) texture->storeImage(image, 0);
  return texture;
}
}  // namespace

// width and height are stored as the right and bottom edges, so they equal the quad's size only
// while mLeft and mTop are zero.
TIndPane::TIndPane(const char* textureName, float width, float height)
    : CNode("indpane"), mTexture(textureNamed(textureName)), mRight(width), mBottom(height) {}

namespace {
// A texture's own buffers go with it.
void dropTexture(QUTTexture*& texture) {
  if (texture == nullptr) return;
  // The buffers must go before the object that holds them is deleted.
  texture->releaseOwned();
  QKRDelete(texture);
  // The pointer is passed by reference and cleared, so dropping the same texture twice is harmless
  // and the field can be filled again.
  texture = nullptr;
}
}  // namespace

TIndPane::~TIndPane() {
  dropTexture(mTexture);
  dropTexture(mIndTexture);
  dropTexture(mCaptureTexture);
}

// The old texture is dropped before the lookup, so a name that is not found leaves the pane
// without one, and draw then panics and returns.
void TIndPane::setIndTexture(const char* name) {
  dropTexture(mIndTexture);
  mIndTexture = textureNamed(name);
}

// Allocates once: later calls return at once, even with another format. The sides are clamped to 0
// to 1024 before they are narrowed to 16 bits, so a pane 2000 wide gets a buffer 1024 wide.
void TIndPane::createCaptureTexture(std::uint8_t format) {
  if (mCaptureTexture != nullptr) return;
  mCaptureTexture = new (4) QUTTexture();
  const int w = std::clamp(static_cast<int>(mRight), 0, 1024), h = std::clamp(static_cast<int>(mBottom), 0, 1024);
  if (mCaptureTexture != nullptr) {
    mCaptureTexture->createBuffer(static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h), format);
  }
}

// Draws mTexture on a quad, with each lookup shifted by values read from mIndTexture through a 2
// by 3 matrix. Both textures are required. The port is set first, so the edges are in 640 by 480
// screen units.
void TIndPane::draw() {
  Q2DOrthoGraph port(0.0f, 0.0f, 640.0f, 480.0f, -1.0f, 1.0f);
  port.setPort();
  if (mTexture == nullptr) {
    Sys::panic(kFile, 261, "T2Assert");
    return;
  }
  if (mIndTexture == nullptr) {
    Sys::panic(kFile, 262, "T2Assert");
    return;
  }
  // The map numbers matter: the stage below samples map 0 and the indirect stage reads map 1.
  mTexture->load(0);
  mIndTexture->load(1);
  vx::set_num_tev_stages(1);
  vx::set_num_ind_stages(1);
  vx::set_num_chans(0);
  // A single generated coordinate serves both lookups, so the two textures are stretched over the
  // quad alike.
  vx::set_num_tex_gens(1);
  // Coordinate 0 from the first texture coordinate through texture matrix
  // 0 (2 x 4), identity post-transform.
  vx::set_tex_coord_gen2(0, 1, 4, 30, false, 125);
  vx::set_ind_tex_order(0, 0, 1);
  vx::set_ind_tex_coord_scale(0, 0, 0);
  // Either a plain scale along each axis, or a rotation by mAngle degrees at half size. An angle
  // of 90 gives rows of about (0, -0.5) and (0.5, 0). The third column stays zero, so nothing is
  // added as a constant shift.
  float m[2][3] = {};
  if (mUseScale) {
    m[0][0] = mIndScaleS;
    m[1][1] = mIndScaleT;
  } else {
    const float a = mAngle * 0.017453292f;
    const float c = cosByTable(a), s = sinByTable(a);
    m[0][0] = 0.5f * c;
    m[0][1] = -0.5f * s;
    m[1][0] = 0.5f * s;
    m[1][1] = 0.5f * c;
  }
  // Loaded as matrix 1, the one the warp call below names in its last argument. The two numbers
  // must change together.
  vx::set_ind_tex_mtx(1, m, mScaleExp);
  vx::set_tev_ind_warp(0, 0, true, false, 1);
  vx::set_tev_order(0, 0, 0, VX_COLOR_NULL);
  vx::set_tev_op(0, 3);
  vx::clear_vtx_desc();
  vx::set_vtx_desc(VX_VA_POS, VX_DIRECT);
  vx::set_vtx_desc(VX_VA_TEX0, VX_DIRECT);
  vx::set_vtx_attr_fmt(0, VX_VA_POS, VX_POS_XYZ, VX_F32, 0);
  vx::set_vtx_attr_fmt(0, VX_VA_TEX0, VX_TEX_ST, VX_F32, 0);
  float identity[3][4];
  vesper::mtx::identity(identity);
  vx::load_pos_mtx_imm(identity, 0);
  // With the identity here, the corner values 0 and 1 reach the textures unchanged and the quad
  // covers each texture exactly once.
  vx::load_tex_mtx_imm(identity, 30, 1);
  vx::set_current_mtx(0);
  // Four vertices are announced, so exactly four must follow, each with its position and then its
  // texture coordinate, as the descriptors above declare.
  VXBegin(VX_QUADS, 0, 4);
  vx::position3f32(mLeft, mTop, 0.0f);
  vx::tex_coord2f32(0.0f, 0.0f);
  vx::position3f32(mRight, mTop, 0.0f);
  vx::tex_coord2f32(1.0f, 0.0f);
  vx::position3f32(mRight, mBottom, 0.0f);
  vx::tex_coord2f32(1.0f, 1.0f);
  vx::position3f32(mLeft, mBottom, 0.0f);
  vx::tex_coord2f32(0.0f, 1.0f);
  VXEnd();
  // The indirect stage is switched off again, or later drawing that uses stage 0 would still be
  // warped.
  vx::set_num_ind_stages(0);
  vx::set_tev_direct(0);
}

// --- TScaleUpCounter ---

void TScaleUpCounter::setup(T2DScreen::Mgr* screen, std::uint64_t tag1, std::uint64_t tag2, std::uint64_t tagLast,
                            const std::uint32_t* source, bool ownPanes) {
  CallBack_CounterRV::setup(screen, tag1, tag2, tagLast, source, ownPanes);
  // Taken after the base setup and kept as the unscaled pitch, from which setDigitScale works.
  mBaseSpacing = mPitch;
}

// A blank counter leaves the scaling mode and queues nothing. Otherwise the request waits for the
// next layout. pop is stored either way and picks which of the two animations layout asks for.
void TScaleUpCounter::requestScaleUp(bool pop) {
  if (mBlank) {
    setScaleUpMode(false);
  } else {
    setScaleUpMode(true);
    mScaleUpPending = true;
  }
  mScaleUpPop = pop;
}

// up and down only say that something changed; mScaleUpPop decides which one the base receives.
// After requestScaleUp(true), the next layout passes (true, false) and clears the flag, so a later
// change passes (false, true) unless pop is asked for again.
void TScaleUpCounter::layout(bool up, bool down) {
  if (mNoScaleUp || !(up || down || mScaleUpPending)) {
    CallBack_CounterRV::layout(false, false);
    return;
  }
  mScaleUpPending = false;
  if (!mScaleUpPop) {
    CallBack_CounterRV::layout(false, true);
    return;
  }
  CallBack_CounterRV::layout(true, false);
  mScaleUpPop = false;
}

// Works from the base spacing, so repeated calls do not compound: with a base of 20, a scale of
// 1.5 gives 30 and a following 1.0 gives 20 again.
void TScaleUpCounter::setDigitScale(float sx, float sy) {
  mPitch = mBaseSpacing * sx;
  for (Digit& d : mDigitRecords) {
    if (d.mPane != nullptr) d.mPane->setScale(sx, sy);
  }
}

namespace {
// Both callers have already ruled out a null screen, which is not tested here.
TScaleUpCounter* finishCounter(TScaleUpCounter* counter, T2DScreen::Mgr* screen, std::uint64_t tag) {
  counter->mBaseSpacing = counter->mPitch;
  counter->setScaleUpMode(true);
  screen->addCallBack(tag, counter);
  return counter;
}
}  // namespace

// Panes 1 and 2 must exist, or it panics and returns null. How many numbered panes the layout
// holds decides the digit count given to the new counter.
TScaleUpCounter* attachScaleUpCounter(T2DScreen::Mgr* screen, std::uint64_t tag, const std::uint32_t* value,
                                      int capacity, QKRArchive* archive) {
  if (screen == nullptr) return nullptr;
  const std::uint64_t tag1 = cw::Screen::setTagDigit(tag, 1, 1), tag2 = cw::Screen::setTagDigit(tag, 1, 2);
  if (screen->findByTag(tag1) == nullptr || screen->findByTag(tag2) == nullptr) {
    Sys::panic(kFile, 330, "T2Assert");
    return nullptr;
  }
  // Every further numbered pane up to the tenth ("A") that follows
  // without a gap is hidden and counted.
  int found = 2;
  std::uint64_t last = tag2;
  for (int k = 3; k <= 10; ++k) {
    const std::uint64_t t = cw::Screen::setTagDigit(tag, 1, k);
    Q2DPane* pane = screen->findByTag(t);
    // Stops at the first gap: with panes 1, 2, 3 and 5, found is 3 and pane 5 is neither hidden
    // nor counted.
    if (pane == nullptr) break;
    pane->hide();
    found = k;
    last = t;
  }
  auto* counter = new TScaleUpCounter(cw::Screen::kLargeDigitFont, capacity, found, archive);
  counter->setup(screen, tag1, tag2, last, value, true);
  return finishCounter(counter, screen, tag);
}

TScaleUpCounter* attachScaleUpCounterPair(T2DScreen::Mgr* screen, std::uint64_t tag1, std::uint64_t tag2,
                                          const std::uint32_t* value, int capacity, QKRArchive* archive) {
  if (screen == nullptr) return nullptr;
  Q2DPane* first = screen->findByTag(tag1);
  Q2DPane* second = screen->findByTag(tag2);
  if (first == nullptr || second == nullptr) {
    Sys::panic(kFile, 372, "T2Assert");
    return nullptr;
  }
  first->hide();
  second->hide();
  auto* counter = new TScaleUpCounter(cw::Screen::kLargeDigitFont, capacity, 2, archive);
  // tag2 serves as both the second and the last tag, since the pair has no further panes.
  counter->setup(screen, tag1, tag2, tag2, value, true);
  return finishCounter(counter, screen, tag1);
}

// --- TNumberMsgId ---

TNumberMsgId::TNumberMsgId(const std::uint64_t* digitIds, std::uint64_t baseId, int n)
    : mBaseId(baseId), mCount(std::max(n, 0)), mOwned(true) {
  mSteps = newHeapArray<std::uint64_t>(mCount);
  mDigits = newHeapArray<std::int32_t>(mCount);
  // Each step is what one unit of digit i adds to the message id. The arithmetic is unsigned and
  // wraps, so an id below the base still comes out right when getMsgId adds the step back.
  for (int i = 0; i < mCount; ++i) mSteps[i] = digitIds[i] - baseId;
}

// Works in arrays lent by the caller, which must each hold n entries and outlive this object.
TNumberMsgId::TNumberMsgId(const std::uint64_t* digitIds, std::uint64_t baseId, int n, std::uint64_t* steps,
                           std::int32_t* digits)
    : mBaseId(baseId), mCount(std::max(n, 0)), mSteps(steps), mDigits(digits) {
  for (int i = 0; i < mCount; ++i) mSteps[i] = digitIds[i] - baseId;
}

TNumberMsgId::~TNumberMsgId() {
  if (!mOwned) return;
  deleteHeapArray(mSteps, mCount);
  deleteHeapArray(mDigits, mCount);
}

// Splits index + 1 into decimal digits, units first, and adds each digit times its step to the
// base. Index 41 is number 42, so the result is the base plus 2 times step 0 plus 4 times step 1.
// A number with more than mCount digits panics and gives the plain base id.
std::uint64_t TNumberMsgId::getMsgId(int index) {
  // Cleared first because the split below stops once the number runs out: 7 after 123 would
  // otherwise keep the old tens and hundreds.
  for (int i = 0; i < mCount; ++i) mDigits[i] = 0;
  // The number is index + 1, kept unsigned so that no index overflows.
  std::uint32_t number = static_cast<std::uint32_t>(index) + 1u;
  if (cw::Screen::countDigits(number) > mCount) {
    Sys::panic(kFile, 91, "T2Assert");
    return mBaseId;
  }
  for (int i = 0; i < mCount && number != 0; ++i) {
    mDigits[i] = static_cast<std::int32_t>(number % 10);
    number /= 10;
  }
  std::uint64_t id = mBaseId;
  for (int i = 0; i < mCount; ++i) id += static_cast<std::uint64_t>(mDigits[i]) * mSteps[i];
  return id;
}

// --- drawing helpers ---

void setMaskDrawState() {
  // Sets up flat, untextured drawing: vertices carry a position only, with no texture coordinates,
  // and the single stage takes its colour from the unlit colour channel. Callers must send three
  // floats per vertex and nothing else.
  vx::clear_vtx_desc();
  vx::set_vtx_desc(VX_VA_POS, VX_DIRECT);
  vx::set_vtx_attr_fmt(0, VX_VA_POS, VX_POS_XYZ, VX_F32, 0);
  vx::set_num_chans(1);
  vx::set_chan_ctrl(VX_COLOR0A0, false, 0, 0, 0, 0, 2);
  vx::set_num_tex_gens(0);
  vx::set_num_ind_stages(0);
  vx::set_num_tev_stages(1);
  vx::set_tev_order(0, 0xFF, 0xFF, VX_COLOR0A0);
  vx::set_tev_op(0, 4);
}

// Silently skips anything but a picture with a material, as only that pane type may be cast here.
// The change stays in the material until it is set again.
void setPaneBlend(Q2DPane* pane, std::uint8_t source, std::uint8_t destination) {
  if (pane == nullptr) return;
  if (pane->getTypeId() != Q2DPicture::kTypeId) return;
  Q2DMaterial* material = static_cast<Q2DPicture*>(pane)->getMaterial();
  if (material == nullptr) return;
  material->mPixelBlock.mBlend[0] = 1;
  material->mPixelBlock.mBlend[1] = source;
  material->mPixelBlock.mBlend[2] = destination;
}

// Panics with the caller's own file and line, so the message points at the place that needed the
// pane. It can still return null afterwards, so callers test the result.
Q2DPane* needPane(Q2DPane* screen, std::uint64_t tag, const char* file, int line) {
  Q2DPane* pane = screen != nullptr ? screen->findByTag(tag) : nullptr;
  if (pane == nullptr) Sys::panic(file, line, "T2Assert");
  return pane;
}

void playScreenSe(std::uint32_t id, const char* file, int line) {
  if (TSSystem::SysIF::sInstance == nullptr) {
    Sys::panic(file, line, "T2Assert");
    return;
  }
  TSSystem::SysIF::sInstance->playSystemSe(id, 0);
}

}  // namespace Delvane
