// Orthographic contexts and filled boxes for the kit's overlays.
#include "QUTDraw2D.h"

#include "Quarto/QUtility/QUTVideo.h"
#include "vesper/mtx/mtx.h"
#include "vesper/mtx/types.h"
#include "vesper/vx/enums.h"
#include "vesper/vx/pixel.h"
#include "vesper/vx/primitive.h"
#include "vesper/vx/tev.h"
#include "vesper/vx/transform.h"
#include "vesper/vx/vertex_format.h"

namespace qut_draw {

// The mode is looked up on each call, so a changed render mode takes effect at the next draw. Both
// pointers are written and must not be null.
void screenSize(std::uint32_t* width, std::uint32_t* height) {
  const vesper::vi::VideoMode* mode =
      QUTVideo::getManager() != nullptr ? QUTVideo::getManager()->getRenderMode() : nullptr;
  *width = mode != nullptr ? mode->fb_width : 640;
  *height = mode != nullptr ? mode->efb_height : 480;
}

// With y as the top edge and y + height as the bottom, y grows downwards and one unit is one pixel
// of the area. x and y must not be negative, as the scissor takes them as unsigned.
void setOrtho(float x, float y, float width, float height, float nearZ, float farZ) {
  using namespace vesper;
  Mtx44 projection;
  mtx::ortho(projection, y, y + height, x, x + width, nearZ, farZ);
  vx::set_projection(projection, 1);
  vx::set_viewport(x, y, width, height, 0.0f, 1.0f);
  vx::set_scissor(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                  static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
  Mtx position;
  mtx::identity(position);
  vx::load_pos_mtx_imm(position, 0);
  vx::set_current_mtx(0);
}

// Colour comes from the vertices alone, without a texture. The state set here stays in force, so
// whatever draws next must set up its own.
void fillBox(float left, float top, float right, float bottom, VXColor color) {
  using namespace vesper::vx;
  set_num_chans(1);
  set_num_tex_gens(0);
  set_num_tev_stages(1);
  set_tev_order(0, 0xFF, 0xFF, VX_COLOR0A0);
  set_tev_op(0, 4);  // pass the vertex colour
  set_chan_ctrl(VX_COLOR0A0, false, 0, 1, 0, 0, 2);
  set_blend_mode(VX_BM_BLEND, 4, 5, 0);
  clear_vtx_desc();
  set_vtx_desc(VX_VA_POS, VX_DIRECT);
  set_vtx_desc(VX_VA_CLR0, VX_DIRECT);
  set_vtx_attr_fmt(0, VX_VA_POS, VX_POS_XYZ, VX_F32, 0);
  set_vtx_attr_fmt(0, VX_VA_CLR0, VX_CLR_RGBA, VX_RGBA8, 0);
  // The count must match the vertices sent below, each with its position first and then its
  // colour.
  VXBegin(VX_QUADS, 0, 4);
  const float corners[4][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
  for (const auto& c : corners) {
    position3f32(c[0], c[1], 0.0f);
    color4u8(color.r, color.g, color.b, color.a);
  }
  VXEnd();
}

// Each cast keeps the low eight bits: 0x11223344 gives red 0x11, green 0x22, blue 0x33 and alpha
// 0x44.
VXColor colorOf(std::uint32_t rgba) {
  return {static_cast<std::uint8_t>(rgba >> 24), static_cast<std::uint8_t>(rgba >> 16),
          static_cast<std::uint8_t>(rgba >> 8), static_cast<std::uint8_t>(rgba)};
}

}  // namespace qut_draw
