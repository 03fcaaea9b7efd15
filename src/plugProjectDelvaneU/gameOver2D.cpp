// The game-over pictures.
#include "Delvane/gameOver2D.h"

#include <algorithm>

#include "Quarto/Q2D/Q2DGrafContext.h"
#include "qstl/runtime/widescreen.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"
#include "vesper/mtx/mtx.h"
#include "vesper/vx/enums.h"
#include "vesper/vx/indirect.h"
#include "vesper/vx/pixel.h"
#include "vesper/vx/primitive.h"
#include "vesper/vx/tev.h"
#include "vesper/vx/transform.h"
#include "vesper/vx/vertex_format.h"
#include "vesper/vi/vi.h"

namespace Delvane {

namespace {
// Draws a game-over picture and fades its effect panes in over what is already on screen. onCreate
// loads the layout and animations its Kind names, updateMain steps them and turns the fade counter
// into mOverAlpha, and onDraw uses that value twice over: it writes 255 minus it into the frame
// buffer's alpha, then draws the layout, whose effect panes blend by that alpha. The methods of
// TGameOverLayout test for a missing layout, so a failed load leaves an object that can still be
// updated and drawn.
constexpr const char* kFile = "gameOver2D";
constexpr std::uint32_t kLayoutFlags = 0x1040000;
namespace vx = vesper::vx;

// The number at the end must match the file names listed before it: onCreate both sizes the
// animation array and loops by it.
const TGameOverBase::Kind kGameOver = {
    "gameover_gameover.blo", {"gameover_gameover.bck", "gameover_gameover.btk", "gameover_gameover_02.btk"}, 3};
const TGameOverBase::Kind kVeskDown = {"gameover_vesk.blo", {"gameover_vesk.btk", "gameover_vesk_02.btk"}, 2};
const TGameOverBase::Kind kVornDown = {"gameover_tobin.blo", {"gameover_tobin.btk", "gameover_tobin_02.btk"}, 2};
const TGameOverBase::Kind kPresidentDown = {
    "gameover_president.blo", {"gameover_president.btk", "gameover_president_02.btk"}, 2};
const TGameOverBase::Kind kTuffletDown = {"gameover_tufflet.blo", {"gameover_tufflet.btk", "gameover_tufflet_02.btk"},
                                          2};
}  // namespace

TGameOver2D::TGameOver2D(const char* name) : TGameOverBase(name, kGameOver) {}
TVeskDown2D::TVeskDown2D(const char* name) : TGameOverBase(name, kVeskDown) {}
TVornDown2D::TVornDown2D(const char* name) : TGameOverBase(name, kVornDown) {}
TPresidentDown2D::TPresidentDown2D(const char* name) : TGameOverBase(name, kPresidentDown) {}
TTuffletDown2D::TTuffletDown2D(const char* name) : TGameOverBase(name, kTuffletDown) {}

// --- TGameOverLayout ---

TGameOverLayout::~TGameOverLayout() {
  // Deletes the filled slots up to mAnimCount, but releases the array with mAnimCapacity, the size
  // load allocated it with.
  for (int i = 0; i < mAnimCount; ++i) QKRDelete(mAnims[i]);
  deleteHeapArray(mAnims, mAnimCapacity);
}

// The animation array is allocated last, once the four panes have been found, and addAnim does
// nothing without it.
bool TGameOverLayout::load(const char* file, std::uint32_t flags) {
  auto* layout = new (4) T2DScreen::Mgr_tuning();
  if (layout == nullptr || !layout->set(file, flags, mArchive)) {
    Sys::panic(kFile, 290, "T2Assert");
    QKRDelete(layout);
    return false;
  }
  mLayout = layout;
  mVxSetPane = new (4) TVXSetPane(Q2DTag("test"), Q2DBox{0.0f, 0.0f, 10.0f, 10.0f}, "dummy", 0x1100000);
  if (mVxSetPane != nullptr) mLayout->appendChild(mVxSetPane);
  // The panes are taken from wherever they sit and appended to the layout itself, so this list's
  // order becomes their order among its children, after the set pane. The first-letter test
  // further down leaves "capusel" with its own blending; the other three, "back" included, get the
  // alpha blend.
  for (const char* tag : {"back", "efect_00", "efect_01", "capusel"}) {
    Q2DPane* pane = mLayout->findByTag(Q2DTag(tag));
    if (pane == nullptr) {
      Sys::panic(kFile, 298, "T2Assert");
      return false;
    }
    if (Q2DPane* parent = pane->getParentPane()) parent->removeChild(pane);
    mLayout->appendChild(pane);
    // The effect panes blend with the mask: 1 - destination alpha of the
    // new colour, destination alpha of what is there.
    if (tag[0] != 'c') setPaneBlend(pane, 7, 6);
  }
  mAnims = newHeapArray<cw::Screen::AnimScreen*>(mAnimCapacity);
  return true;
}

void TGameOverLayout::addAnim(const char* file) {
  if (mLayout == nullptr || mAnims == nullptr || mAnimCount >= mAnimCapacity) return;
  auto* anim = new (4) cw::Screen::AnimScreen();
  if (anim == nullptr) return;
  anim->load(mArchive, mLayout, file);
  // The count goes up after the load, so update and the destructor meet filled slots only.
  mAnims[mAnimCount++] = anim;
}

void TGameOverLayout::update() {
  if (mLayout == nullptr) return;
  // The animations step before animateAll, so the layout works from this frame's positions and not
  // the last one's.
  for (int i = 0; i < mAnimCount; ++i) mAnims[i]->step();
  mLayout->animateAll();
}

void TGameOverLayout::setEffectAlpha(std::uint8_t alpha) {
  if (mLayout == nullptr) return;
  // "back" is not in this list, so the fade leaves its alpha alone.
  for (const char* tag : {"efect_00", "efect_01", "capusel"}) {
    if (Q2DPane* pane = mLayout->findByTag(Q2DTag(tag))) pane->setAlpha(alpha);
  }
}

void TGameOverLayout::shiftY(float y) {
  if (mLayout == nullptr) return;
  mLayout->mTuneOffsetX = -15.2f;
  // A y of 20 gives an offset of 4.8, and a y of 0 gives -15.2.
  mLayout->mTuneOffsetY = y - 15.2f;
}

// --- TGameOverBase ---

TGameOverBase::~TGameOverBase() { delete mLayoutSet; }

void TGameOverBase::onCreate(QKRArchive* archive) {
  mArchive = archive;
  mFadeFrame = 0;
  mOverAlpha = 0;
  mLayoutSet = new (4) TGameOverLayout(archive, mKind.animCount);
  if (mLayoutSet == nullptr || !mLayoutSet->load(mKind.layout, kLayoutFlags)) return;
  for (int i = 0; i < mKind.animCount; ++i) mLayoutSet->addAnim(mKind.anims[i]);
}

bool TGameOverBase::updateMain() {
  if (mLayoutSet == nullptr) return false;
  mLayoutSet->update();
  // Frame 15 of 30 with a ratio of 1 gives 0.5, so an alpha of 127. A length of zero or less
  // counts as finished.
  const float done = mFadeFrames > 0 ? std::min(static_cast<float>(mFadeFrame) / static_cast<float>(mFadeFrames), 1.0f)
                                     : 1.0f;
  mOverAlpha = static_cast<std::uint8_t>(static_cast<int>(done * 255.0f * mFadeRatio));
  mLayoutSet->setEffectAlpha(mOverAlpha);
  // The counter moves after its use, so a fade starting at 0 shows one frame at alpha 0. A
  // negative step runs it back to 0. The upper bound is held at 0 or more because std::clamp needs
  // its bounds in order.
  mFadeFrame = static_cast<std::int16_t>(
      std::clamp(static_cast<int>(mFadeFrame) + mFadeStep, 0, static_cast<int>(std::max<std::int16_t>(mFadeFrames, 0))));
  return false;
}

bool TGameOverBase::updateFadeOut() { return true; }

void TGameOverBase::onDraw(Graphics& graphics) {
  if (mLayoutSet == nullptr || mLayoutSet->mLayout == nullptr) return;
  Q2DOrthoGraph ortho(0.0f, 0.0f, 640.0f, 480.0f, -1.0f, 1.0f);
  ortho.setPort();
  // An untextured quad that writes only the frame buffer's alpha.
  vx::clear_vtx_desc();
  vx::set_vtx_desc(VX_VA_POS, VX_DIRECT);
  vx::set_vtx_attr_fmt(0, VX_VA_POS, VX_POS_XYZ, VX_S16, 0);
  vx::set_num_chans(1);
  vx::set_chan_ctrl(VX_COLOR0A0, false, 0, 0, 0, 0, 2);
  vx::set_num_tex_gens(0);
  vx::set_num_ind_stages(0);
  vx::set_num_tev_stages(1);
  vx::set_tev_order(0, 0xFF, 0xFF, VX_COLOR0A0);
  vx::set_tev_op(0, 4);
  vx::set_color_update(false);
  vx::set_alpha_update(true);
  // At mOverAlpha 0 the buffer gets 255 and the effect panes add nothing; at 255 it gets 0 and
  // they cover what is there.
  vx::set_dst_alpha(true, static_cast<std::uint8_t>(255 - mOverAlpha));
  const vesper::vi::VideoMode* mode = System::getRenderModeObj();
  const int w = mode != nullptr ? mode->fb_width : 640, h = mode != nullptr ? mode->efb_height : 480;
  int top = 0, bottom = h;
  // With a height of 480 the upper half is rows 0 to 240 and the lower half 240 to 480.
  if (mLetterbox == kUpperHalf) bottom = h / 2;
  if (mLetterbox == kLowerHalf) top = h / 2;
  vx::set_scissor(0, static_cast<std::uint32_t>(top), static_cast<std::uint32_t>(w),
                  static_cast<std::uint32_t>(bottom));
  if (qstl::widescreen::effective_scale() != 1.0f) vx::set_viewport(0.0f, 0.0f, 608.0f, 448.0f, 0.0f, 1.0f);
  float identity[3][4];
  vesper::mtx::identity(identity);
  vx::load_pos_mtx_imm(identity, 0);
  vx::set_current_mtx(0);
  VXBegin(VX_QUADS, 0, 4);
  vx::position3s16(0, static_cast<std::int16_t>(top), 0);
  vx::position3s16(static_cast<std::int16_t>(w), static_cast<std::int16_t>(top), 0);
  vx::position3s16(static_cast<std::int16_t>(w), static_cast<std::int16_t>(bottom), 0);
  vx::position3s16(0, static_cast<std::int16_t>(bottom), 0);
  VXEnd();
  // The constant alpha must be off before the layout draws, or its pixels would overwrite the
  // alpha its panes blend by.
  vx::set_dst_alpha(false, 0);
  // The quad used its own matrix and perhaps its own viewport, so the port is set up again, and
  // the scissor after it.
  ortho.setPort();
  vx::set_scissor(0, static_cast<std::uint32_t>(top), static_cast<std::uint32_t>(w),
                  static_cast<std::uint32_t>(bottom));
  mLayoutSet->mLayout->draw(graphics, ortho);
  // Opens the scissor to the full frame, so that later drawing is not cut to one half.
  vx::set_scissor(0, 0, static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h));
}

}  // namespace Delvane
