// The movie picture on the screen: VX set up to turn the Y, U and V planes
// into RGB in four TEV stages while one textured quad is drawn, then put
// back; and the hand-back of the pictures the retrace handler released
// once VX has drawn them.
#include <cstdint>

#include "qstl/os/interrupt.h"
#include "qstl/runtime/widescreen.h"
#include "sysVTU/VMFPlayer.h"
#include "sysVTU/VMFPlayerState.h"
#include "vesper/mtx/mtx.h"
#include "vesper/vi/vi.h"
#include "vesper/vx/enums.h"
#include "vesper/vx/pixel.h"
#include "vesper/vx/primitive.h"
#include "vesper/vx/shadow.h"
#include "vesper/vx/tev.h"
#include "vesper/vx/texture_object.h"
#include "vesper/vx/transform.h"
#include "vesper/vx/vertex_format.h"

namespace {

namespace vx = vesper::vx;

// Console values of the VX calls below.
enum : std::uint32_t {
  kColorPrev = 0, kAlphaPrevC = 1, kColorReg0 = 2, kTexColor = 8, kOne = 12, kKonst = 14, kZero = 15,
  kAlphaPrev = 0, kAlphaReg0 = 1, kTexAlpha = 4, kAlphaKonst = 6, kAlphaZero = 7,
  kAdd = 0, kSubtract = 1, kScale1 = 0, kScale2 = 1, kOutPrev = 0,
  kKonstK0 = 0x0C, kKonstK1 = 0x0D, kKonstK2 = 0x0E,
  kKonstK0Alpha = 0x1C, kKonstK1Alpha = 0x1D,
  kNull = 0xFF,
  kTexGenMtx2x4 = 1, kTexGenSourceTex0 = 4,
  kFormatI8 = 1, kClamp = 0, kNear = 0,
  kAlways = 7, kBlendNone = 0, kFactorZero = 0, kFactorOne = 1, kLogicClear = 0, kLogicSet = 15,
  kOrthographic = 1, kZLinear = 0, kReplace = 3,
  kFormat7 = 7,
};

void setUpVX(std::uint32_t fbWidth, std::uint32_t fbHeight) {
  VXSetPixelFmt(VX_PF_RGB8_Z24, kZLinear);
  float projection[4][4];
  vesper::mtx::ortho(projection, 0.0f, static_cast<float>(fbHeight), 0.0f, static_cast<float>(fbWidth), 0.0f, -1.0f);
  vx::set_projection(projection, kOrthographic);
  const float left = qstl::widescreen::to_screen_x(0.0f);
  const float right = qstl::widescreen::to_screen_x(static_cast<float>(fbWidth));
  vx::set_viewport(left, 0.0f, right - left, static_cast<float>(fbHeight), 0.0f, 1.0f);
  vx::set_scissor(0, 0, fbWidth, fbHeight);
  float identity[3][4];
  vesper::mtx::identity(identity);
  vx::load_pos_mtx_imm(identity, 0);
  vx::set_current_mtx(0);

  vx::set_z_mode(true, kAlways, false);
  vx::set_blend_mode(kBlendNone, kFactorOne, kFactorZero, kLogicClear);
  vx::set_color_update(true);
  vx::set_alpha_update(false);
  vx::set_num_chans(0);
  vx::set_num_tex_gens(2);
  vx::set_tex_coord_gen2(0, kTexGenMtx2x4, kTexGenSourceTex0, VX_IDENTITY, false, VX_PTIDENTITY);
  vx::set_tex_coord_gen2(1, kTexGenMtx2x4, kTexGenSourceTex0, VX_IDENTITY, false, VX_PTIDENTITY);

  vx::clear_vtx_desc();
  vx::set_vtx_desc(VX_VA_POS, VX_DIRECT);
  vx::set_vtx_desc(VX_VA_TEX0, VX_DIRECT);
  vx::set_vtx_attr_fmt(kFormat7, VX_VA_POS, VX_POS_XYZ, VX_S16, 0);
  vx::set_vtx_attr_fmt(kFormat7, VX_VA_TEX0, VX_TEX_ST, VX_U16, 0);

  // d + (1 - c) a + c b per stage:
  //   0: reg0 + K0 x U       (R -90, B -114 + 226/255 U; alpha 135 - 88/255 U)
  //   1: 2 x (prev + K1 x V) (R 2(-90 + 179/255 V), B 2(-114 + 226/255 U);
  //                           alpha - 182/255 V, unscaled)
  //   2: prev + Y, clamped   (alpha: Y + prev alpha, the green sum)
  //   3: K2 picks R and B of the colour and G from the alpha.
  vx::set_num_tev_stages(4);
  vx::set_tev_order(0, 1, 1, kNull);
  vx::set_tev_color_in(0, kZero, kTexColor, kKonst, kColorReg0);
  vx::set_tev_color_op(0, kAdd, 0, kScale1, false, kOutPrev);
  vx::set_tev_alpha_in(0, kAlphaZero, kTexAlpha, kAlphaKonst, kAlphaReg0);
  vx::set_tev_alpha_op(0, kSubtract, 0, kScale1, false, kOutPrev);
  vx::set_tev_k_color_sel(0, kKonstK0);
  vx::set_tev_k_alpha_sel(0, kKonstK0Alpha);

  vx::set_tev_order(1, 1, 2, kNull);
  vx::set_tev_color_in(1, kZero, kTexColor, kKonst, kColorPrev);
  vx::set_tev_color_op(1, kAdd, 0, kScale2, false, kOutPrev);
  vx::set_tev_alpha_in(1, kAlphaZero, kTexAlpha, kAlphaKonst, kAlphaPrev);
  vx::set_tev_alpha_op(1, kSubtract, 0, kScale1, false, kOutPrev);
  vx::set_tev_k_color_sel(1, kKonstK1);
  vx::set_tev_k_alpha_sel(1, kKonstK1Alpha);

  vx::set_tev_order(2, 0, 0, kNull);
  vx::set_tev_color_in(2, kZero, kTexColor, kOne, kColorPrev);
  vx::set_tev_color_op(2, kAdd, 0, kScale1, true, kOutPrev);
  vx::set_tev_alpha_in(2, kTexAlpha, kAlphaZero, kAlphaZero, kAlphaPrev);
  vx::set_tev_alpha_op(2, kAdd, 0, kScale1, true, kOutPrev);

  vx::set_tev_order(3, kNull, kNull, kNull);
  vx::set_tev_color_in(3, kAlphaPrevC, kColorPrev, kKonst, kZero);
  vx::set_tev_color_op(3, kAdd, 0, kScale1, true, kOutPrev);
  vx::set_tev_alpha_in(3, kAlphaZero, kAlphaZero, kAlphaZero, kAlphaKonst);
  vx::set_tev_alpha_op(3, kAdd, 0, kScale1, true, kOutPrev);
  vx::set_tev_k_color_sel(3, kKonstK2);

  vx::set_tev_color_s10(1, VXColorS10{-90, 0, -114, 135});
  vx::set_tev_k_color(0, VXColor{0, 0, 226, 88});
  vx::set_tev_k_color(1, VXColor{179, 0, 0, 182});
  vx::set_tev_k_color(2, VXColor{255, 0, 255, 255});
  vx::set_tev_swap_mode(0, 0, 0);
  vx::set_tev_swap_mode(1, 0, 0);
  vx::set_tev_swap_mode(2, 0, 0);
  vx::set_tev_swap_mode(3, 0, 0);
  vx::set_tev_swap_mode_table(0, 0, 1, 2, 3);
}

void loadPlane(std::uint8_t* plane, std::uint32_t width, std::uint32_t height, std::uint32_t map) {
  VXTexObj texture;
  vx::init_tex_obj(&texture, plane, static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), kFormatI8,
                   kClamp, kClamp, false);
  vx::init_tex_obj_lod(&texture, kNear, kNear, 0.0f, 0.0f, 0.0f, false, false, 0);
  vx::load_tex_obj(&texture, map);
}

void restoreVX() {
  vx::set_z_mode(true, kAlways, false);
  vx::set_blend_mode(kBlendNone, kFactorOne, kFactorZero, kLogicSet);
  vx::set_num_tex_gens(1);
  vx::set_num_chans(0);
  vx::set_num_tev_stages(1);
  vx::set_tev_order(0, 0, 0, kNull);
  vx::set_tev_op(0, kReplace);
  for (std::uint32_t stage = 0; stage < 4; ++stage) vx::set_tev_swap_mode(stage, 0, 0);
  vx::set_tev_swap_mode_table(0, 0, 1, 2, 3);
  vx::set_tev_swap_mode_table(1, 0, 0, 0, 3);
  vx::set_tev_swap_mode_table(2, 1, 1, 1, 3);
  vx::set_tev_swap_mode_table(3, 2, 2, 2, 3);
}

}  // namespace

using namespace vmf_player;

std::int32_t VMFPlayerDrawFrame(const vesper::vi::VideoMode* mode, std::int32_t x, std::int32_t y,
                                std::uint32_t width, std::uint32_t height) {
  Player& p = player();
  TextureSet* shown;
  {
    qstl::os::InterruptsOff off;
    shown = p.shown;
  }
  if (!p.open || p.state == kVMFStopped || shown == nullptr || mode == nullptr) return -1;
  setUpVX(mode->fb_width, mode->efb_height);
  loadPlane(shown->y, p.video.width, p.video.height, 0);
  loadPlane(shown->u, p.video.width / 2, p.video.height / 2, 1);
  loadPlane(shown->v, p.video.width / 2, p.video.height / 2, 2);
  const auto x0 = static_cast<std::int16_t>(x), y0 = static_cast<std::int16_t>(y);
  const auto x1 = static_cast<std::int16_t>(x + static_cast<std::int32_t>(width));
  const auto y1 = static_cast<std::int16_t>(y + static_cast<std::int32_t>(height));
  VXBegin(VX_QUADS, kFormat7, 4);
  vx::position3s16(x0, y0, 0);
  vx::tex_coord2u16(0, 0);
  vx::position3s16(x1, y0, 0);
  vx::tex_coord2u16(1, 0);
  vx::position3s16(x1, y1, 0);
  vx::tex_coord2u16(1, 1);
  vx::position3s16(x0, y1, 0);
  vx::tex_coord2u16(0, 1);
  VXEnd();
  restoreVX();
  const std::uint64_t frame = static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.startFrame)) + shown->frame;
  return static_cast<std::int32_t>(frame % p.header.frameCount);
}

void VMFPlayerReleaseShownFrames() {
  vesper::vx::draw_done();
  Player& p = player();
  if (!p.initialised) return;
  void* set = nullptr;
  while (qstl::os::receive_message(&p.releasedSets.queue, &set, 0))
    qstl::os::send_message(&p.freeSets.queue, set, 0);
}
