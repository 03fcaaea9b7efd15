// The circular life gauge's drawing.
#include "Game/LifeGaugeDrawer.h"

#include <algorithm>

#include "sysCommonU/SysMath.h"
#include "vesper/vx/enums.h"
#include "vesper/vx/indirect.h"
#include "vesper/vx/pixel.h"
#include "vesper/vx/primitive.h"
#include "vesper/vx/tev.h"
#include "vesper/vx/transform.h"
#include "vesper/vx/vertex_format.h"

namespace Game {

// Draws a life gauge as a pie of coloured triangles around a centre. init() sets the segment count
// and the starting fill, setValue() takes a new life ratio and eases the shown amount towards it,
// and draw() sends the wedge. draw() relies on the vertex format and blending set by
// initDrawState(), which it does not call itself. At least one segment is kept, so the divisions
// by mSegments hold.
void LifeGaugeDrawer::init(int segments, float filled) {
  mSegments = segments > 0 ? segments : 1;
  mShown = std::clamp(filled, 0.0f, static_cast<float>(mSegments));
  mValue = mShown / static_cast<float>(mSegments);
}

void LifeGaugeDrawer::setValue(float value) {
  mValue = std::clamp(value, 0.0f, 1.0f);
  const float target = mValue * static_cast<float>(mSegments);
  const float d = target - mShown;
  // A gap under half a segment snaps to the target; a larger one closes by a fifth per call. With
  // 10 segments falling from full to 0.5, mShown goes 10, 9, 8.2 and so on.
  mShown = d > -0.5f && d < 0.5f ? target : mShown + d * 0.2f;
}

void LifeGaugeDrawer::initDrawState() {
  namespace vx = vesper::vx;
  vx::invalidate_vtx_cache();
  vx::set_num_tex_gens(0);
  vx::set_num_ind_stages(0);
  vx::set_num_chans(1);
  vx::set_chan_ctrl(VX_COLOR0A0, false, 0, 1, 0, VX_DF_NONE, VX_AF_NONE);
  vx::set_num_tev_stages(1);
  vx::set_tev_order(0, 0xFF, 0xFF, VX_COLOR0A0);
  vx::set_tev_op(0, 4);
  vx::clear_vtx_desc();
  vx::set_vtx_desc(VX_VA_POS, VX_DIRECT);
  vx::set_vtx_desc(VX_VA_CLR0, VX_DIRECT);
  vx::set_vtx_attr_fmt(0, VX_VA_POS, VX_POS_XYZ, VX_F32, 0);
  vx::set_vtx_attr_fmt(0, VX_VA_CLR0, VX_CLR_RGBA, VX_RGBA8, 0);
  vx::set_cull_mode(VX_CULL_NONE);
  vx::set_z_mode(false, 7, false);
  vx::set_blend_mode(1, 4, 5, 15);
}

void LifeGaugeDrawer::draw(float radius, float centreX, float centreY) const {
  namespace vx = vesper::vx;
  const int shown = std::clamp(static_cast<int>(mShown + 0.5f), 0, mSegments);
  if (shown == 0) return;
  std::uint8_t r = 0, g = 255, b = 0;
  // The colour follows mValue at once, while the wedge still eases behind it in mShown.
  if (mValue < 0.2f) {
    r = 255, g = 0;
  } else if (mValue < 0.5f) {
    r = 255, g = 255;
  }
  const float step = 2.0f * 3.1415927f / static_cast<float>(mSegments);
  VXBegin(VX_TRIANGLES, 0, static_cast<std::uint16_t>(shown * 3));
  for (int i = 0; i < shown; ++i) {
    const float a0 = step * static_cast<float>(i), a1 = step * static_cast<float>(i + 1);
    // Angle 0 lies at centreY - radius, and the wedge grows towards +x from there.
    const float points[3][2] = {{centreX, centreY},
                                {centreX + radius * sinByTable(a0), centreY - radius * cosByTable(a0)},
                                {centreX + radius * sinByTable(a1), centreY - radius * cosByTable(a1)}};
    for (const auto& p : points) {
      vx::position3f32(p[0], p[1], 0.0f);
      vx::color4u8(r, g, b, 255);
    }
  }
  VXEnd();
}

}  // namespace Game
