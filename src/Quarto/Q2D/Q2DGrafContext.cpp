// The 2D drawing contexts and the free flat-colour drawing functions.
#include "Quarto/Q2D/Q2DGrafContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "musl_math.h"
#include "qstl/runtime/widescreen.h"
#include "vesper/mtx/mtx.h"
#include "vesper/vx/channel_color.h"
#include "vesper/vx/enums.h"
#include "vesper/vx/indirect.h"
#include "vesper/vx/pixel.h"
#include "vesper/vx/primitive.h"
#include "vesper/vx/tev.h"
#include "vesper/vx/transform.h"
#include "vesper/vx/vertex_format.h"

namespace vx = vesper::vx;
namespace ws = qstl::widescreen;

namespace {

// Draws flat and gradient boxes, frames and lines in immediate mode, and sets up the scissor,
// viewport and projection they go through. The base setPort applies scissor, fixed 2D state and
// viewport; the orthographic and perspective contexts call it first, then load their own
// projection. Setting colours also picks the blend modes, so a drawing call just applies a stored
// one. Vertex format 0 is shared state: positions become floats while drawing and go back to
// 16-bit integers afterwards. The free functions at the end draw through a temporary context and
// rely on the port, projection and vertex descriptors already loaded.
constexpr float kScissorLimit = 1024.0f;
constexpr float kLayoutWidth = 608.0f;

// Alpha is the low byte, so 0xFFFFFFFF is opaque and 0xFFFFFF80 is not.
bool opaque(std::uint32_t colour) { return (colour & 0xFF) == 0xFF; }

void positionFormat(VXCompType type) { vx::set_vtx_attr_fmt(0, VX_VA_POS, VX_POS_XYZ, type, 0); }

void applyBlend(const Q2DBlend& blend) { vx::set_blend_mode(blend.type, blend.src, blend.dst, 15); }

}  // namespace

// Takes a corner and a size but stores two corners. Construction already touches VX, because
// setLineWidth sends the width at once.
Q2DGrafContext::Q2DGrafContext(float x, float y, float width, float height)
    : mBounds{x, y, x + width, y + height}, mScissorBounds(mBounds) {
  setColor(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
  setLineWidth(6);
}

Q2DGrafContext::~Q2DGrafContext() = default;

void Q2DGrafContext::place(float x, float y, float width, float height) {
  place(Q2DBox{x, y, x + width, y + height});
}

// Also resets the scissor to the full box, which discards the clamping that setScissor writes back
// into mScissorBounds. Nothing reaches VX until setPort.
void Q2DGrafContext::place(const Q2DBox& box) {
  mBounds = box;
  mScissorBounds = box;
}

void Q2DGrafContext::setColor(std::uint32_t tl, std::uint32_t tr, std::uint32_t bl,
                              std::uint32_t br) {
  mColorTL = tl, mColorTR = tr, mColorBL = bl, mColorBR = br;
  // The checks below run in the order TL, BL, then TR and BR, turning blending off as far as
  // opacity reaches. With just TR translucent, mBlend1 and mBlend2 become none while mBlend4 keeps
  // blending: a line, which uses TL and BL, is drawn unblended, and a box is still blended.
  const Q2DBlend blend{1, 4, 5}, none{0, 1, 0};
  mBlend1 = mBlend2 = mBlend4 = blend;
  if (!opaque(tl)) return;
  mBlend1 = none;
  if (!opaque(bl)) return;
  mBlend2 = none;
  if (!opaque(tr) || !opaque(br)) return;
  mBlend4 = none;
}

void Q2DGrafContext::setLineWidth(std::uint8_t width) {
  mLineWidth = width;
  vx::set_line_width(width, 0);
}

// Clamps the stored scissor in place, so the changed bounds are what scissorBounds sees later.
void Q2DGrafContext::setScissor() {
  Q2DBox& s = mScissorBounds;
  if (s.x0 <= 0.0f) s.x0 = 0.0f;
  if (s.y0 <= 0.0f) s.y0 = 0.0f;
  if (s.x1 >= kScissorLimit) s.x1 = kScissorLimit;
  if (s.y1 >= kScissorLimit) s.y1 = kScissorLimit;
  if (s.x1 < s.x0) std::swap(s.x0, s.x1);
  if (s.y1 < s.y0) std::swap(s.y0, s.y1);
  // The second clamp is needed because a swap can move an outside edge back in. For x 1100 to
  // 2000, x1 becomes 1024, the swap gives 1024 to 1100, and clamping again leaves 1024 to 1024,
  // which is empty.
  const float left = std::max(0.0f, s.x0), top = std::max(0.0f, s.y0);
  const float right = std::min(kScissorLimit, s.x1), bottom = std::min(kScissorLimit, s.y1);
  // A box with no width or height left is the empty scissor.
  if (right > left && bottom > top) {
    // Rounds outward so partly covered pixels stay visible: 10.6 to 20.2 becomes 10 to 21, a width
    // of 11.
    const float l = std::trunc(left), t = std::trunc(top);
    const float r = s.x1 >= kScissorLimit ? kScissorLimit : std::ceil(right);
    const float b = std::ceil(bottom);
    ws::adjust_scissor(static_cast<std::uint32_t>(l), static_cast<std::uint32_t>(t),
                       static_cast<std::uint32_t>(r - l), static_cast<std::uint32_t>(b - t));
  } else {
    vx::set_scissor(0, 0, 0, 0);
  }
}

// Puts VX into a known state for untextured drawing: one TEV stage fed by colour channel 0, no
// texture coordinates, no culling.
void Q2DGrafContext::setup2D() {
  vx::set_num_ind_stages(0);
  for (std::uint32_t stage = 0; stage < 16; ++stage) vx::set_tev_direct(stage);
  vx::set_z_comp_loc(false);
  vx::set_alpha_compare(4, 0, 1, 4, 0);
  vx::set_z_mode(false, 3, false);
  vx::set_tev_op(0, 4);
  vx::set_num_chans(1);
  vx::set_num_tev_stages(1);
  vx::set_num_tex_gens(0);
  vx::set_tev_order(0, 0xFF, 0xFF, VX_COLOR0A0);
  vx::set_cull_mode(0);
  loadViewMtx();
  float identity[3][4];
  vesper::mtx::identity(identity);
  vx::load_tex_mtx_imm(identity, 60, 0);
  vx::set_chan_ctrl(VX_COLOR0A0, false, 0, 1, 0, 0, 2);
  vx::set_chan_ctrl(VX_COLOR1A1, false, 0, 0, 0, 0, 2);
  vx::set_current_mtx(0);
  vx::set_tex_coord_gen2(0, 1, 4, 60, false, 125);
  // This integer position format is the resting state that the drawing methods restore when they
  // finish.
  vx::set_vtx_attr_fmt(0, VX_VA_POS, VX_POS_XYZ, VX_S16, 0);
  vx::set_vtx_attr_fmt(0, VX_VA_CLR0, VX_CLR_RGBA, VX_RGBA8, 0);
  vx::set_vtx_attr_fmt(0, VX_VA_TEX0, VX_TEX_ST, VX_U16, 15);
  vx::set_vtx_attr_fmt(0, VX_VA_TEX1, VX_TEX_ST, VX_U16, 15);
  vx::set_line_width(mLineWidth, 0);
  // Clearing first drops attributes enabled by earlier drawing. What remains, a direct position
  // and a direct colour, must match the pairs the drawing methods send.
  vx::clear_vtx_desc();
  vx::set_vtx_desc(VX_VA_POS, VX_DIRECT);
  vx::set_vtx_desc(VX_VA_CLR0, VX_DIRECT);
  vx::set_vtx_desc(VX_VA_TEX0, VX_NONE);
}

void Q2DGrafContext::setPort() {
  setScissor();
  setup2D();
  // A negative edge is cut to 0 and the size is measured from there, so x from -20 to 300 gives a
  // width of 300, not 320.
  float left = std::max(0.0f, mBounds.x0), right = mBounds.x1;
  if (ws::widening()) {
    ws::context_widen(left, right);
  } else {
    left = ws::to_screen_x(left);
    right = ws::to_screen_x(right);
  }
  const float top = std::max(0.0f, mBounds.y0);
  vx::set_viewport(left, top, right - left, mBounds.y1 - top, 0.0f, 1.0f);
}

// Slot 0 is the one setup2D makes current. The drawing methods reload it each time, as other
// contexts load their matrices into the same slot.
void Q2DGrafContext::loadViewMtx() const { vx::load_pos_mtx_imm(mViewMtx, 0); }

void Q2DGrafContext::fillBox(const Q2DBox& box) {
  applyBlend(mBlend4);
  loadViewMtx();
  positionFormat(VX_F32);
  // A box over the whole layout width under a full-width context reaches
  // the window's edges: the viewport is widened around the quad.
  const float top = std::max(0.0f, mBounds.y0);
  // True when, for example, both context and box span 0 to 608 and the widescreen scale is not 1.
  // A box that stops short of either side keeps the normal viewport.
  const bool full = ws::effective_scale() != 1.0f && mBounds.x0 <= 0.0f &&
                    mBounds.x1 >= kLayoutWidth && box.x0 <= 0.0f && box.x1 >= kLayoutWidth;
  if (full) vx::set_viewport(0.0f, top, mBounds.x1, mBounds.y1 - top, 0.0f, 1.0f);
  VXBegin(VX_QUADS, 0, 4);
  vx::position3f32(box.x0, box.y0, 0.0f);
  vx::color1u32(mColorTL);
  vx::position3f32(box.x1, box.y0, 0.0f);
  vx::color1u32(mColorTR);
  vx::position3f32(box.x1, box.y1, 0.0f);
  vx::color1u32(mColorBR);
  vx::position3f32(box.x0, box.y1, 0.0f);
  vx::color1u32(mColorBL);
  VXEnd();
  // The viewport is recomputed from mBounds here, not saved and restored.
  if (full) {
    const float left = ws::to_screen_x(0.0f);
    vx::set_viewport(left, top, ws::to_screen_x(mBounds.x1) - left, mBounds.y1 - top, 0.0f, 1.0f);
  }
  // Integer positions sent later through format 0 would be misread if it stayed on floats.
  positionFormat(VX_S16);
}

void Q2DGrafContext::drawFrame(const Q2DBox& box) {
  applyBlend(mBlend4);
  loadViewMtx();
  positionFormat(VX_F32);
  // The fifth vertex repeats the first to close the outline.
  VXBegin(VX_LINESTRIP, 0, 5);
  vx::position3f32(box.x0, box.y0, 0.0f);
  vx::color1u32(mColorTL);
  vx::position3f32(box.x1, box.y0, 0.0f);
  vx::color1u32(mColorTR);
  vx::position3f32(box.x1, box.y1, 0.0f);
  vx::color1u32(mColorBR);
  vx::position3f32(box.x0, box.y1, 0.0f);
  vx::color1u32(mColorBL);
  vx::position3f32(box.x0, box.y0, 0.0f);
  vx::color1u32(mColorTL);
  VXEnd();
  positionFormat(VX_S16);
}

void Q2DGrafContext::line(float x0, float y0, float x1, float y1) {
  // mBlend2 depends on TL and BL, the two colours used for the ends of the line.
  applyBlend(mBlend2);
  loadViewMtx();
  positionFormat(VX_F32);
  VXBegin(VX_LINES, 0, 2);
  vx::position3f32(x0, y0, 0.0f);
  vx::color1u32(mColorTL);
  vx::position3f32(x1, y1, 0.0f);
  vx::color1u32(mColorBL);
  VXEnd();
  positionFormat(VX_S16);
}

// Starts at the stored point and then stores its own end, so repeated calls draw a connected path.
void Q2DGrafContext::lineTo(float x, float y) {
  line(mPrevX, mPrevY, x, y);
  mPrevX = x, mPrevY = y;
}

Q2DOrthoGraph::Q2DOrthoGraph() : Q2DGrafContext(0.0f, 0.0f, 0.0f, 0.0f) { setLookat(); }

// The ortho box starts at 0,0 whatever x and y are, so drawing coordinates are relative to the
// context. The depth range is negated and swapped: near 0 and far 100 are stored as -100 and 0.
Q2DOrthoGraph::Q2DOrthoGraph(float x, float y, float width, float height, float nearArg,
                             float farArg)
    : Q2DGrafContext(x, y, width, height),
      mOrtho{0.0f, 0.0f, width, height},
      mNear(-farArg),
      mFar(-nearArg) {
  setLookat();
}

Q2DOrthoGraph::~Q2DOrthoGraph() = default;

// Only stores the values; they take effect at the next setPort.
void Q2DOrthoGraph::setOrtho(const Q2DBox& box, float nearArg, float farArg) {
  mOrtho = box;
  mNear = -farArg;
  mFar = -nearArg;
}

void Q2DOrthoGraph::setPort() {
  Q2DGrafContext::setPort();
  vesper::mtx::ortho(mProjection, mOrtho.y0, mOrtho.y1, mOrtho.x0, mOrtho.x1, mNear, mFar);
  ws::load_projection(mProjection, 1);
}

// An identity view passes drawing coordinates straight to the projection. It is loaded at once, so
// even constructing a context replaces matrix slot 0.
void Q2DOrthoGraph::setLookat() {
  vesper::mtx::identity(mViewMtx);
  loadViewMtx();
}

// Maps a box from ortho to screen coordinates and intersects it with the scissor. With bounds 304
// wide and an ortho box 608 wide from 0, x 100 to 200 becomes 50 to 100. mOrtho needs a nonzero
// width and height, and a box wholly outside the scissor comes out with its edges reversed.
void Q2DOrthoGraph::scissorBounds(Q2DBox* out, const Q2DBox& box) const {
  const float sx = mBounds.width() / mOrtho.width();
  const float sy = mBounds.height() / mOrtho.height();
  const float ox = std::max(0.0f, mBounds.x0), oy = std::max(0.0f, mBounds.y0);
  out->x0 = (box.x0 - mOrtho.x0) * sx + ox;
  out->y0 = (box.y0 - mOrtho.y0) * sy + oy;
  out->x1 = (box.x1 - mOrtho.x0) * sx + ox;
  out->y1 = (box.y1 - mOrtho.y0) * sy + oy;
  out->x0 = std::max(out->x0, mScissorBounds.x0);
  out->y0 = std::max(out->y0, mScissorBounds.y0);
  out->x1 = std::min(out->x1, mScissorBounds.x1);
  out->y1 = std::min(out->y1, mScissorBounds.y1);
}

Q2DPerspGraph::Q2DPerspGraph() : Q2DGrafContext(0.0f, 0.0f, 0.0f, 0.0f) {}

Q2DPerspGraph::~Q2DPerspGraph() = default;

// Place the context before calling this: setLookat derives the camera from the bounds and from the
// angle set on the first line.
void Q2DPerspGraph::set(float fovy, float nearZ, float farZ) {
  setFovy(fovy);
  mNear = nearZ;
  mFar = farZ;
  setLookat();
}

// The limits keep the half angle between 0.5 and 89.5 degrees, where the tangent used by setLookat
// is positive and finite.
void Q2DPerspGraph::setFovy(float fovy) { mFovy = std::clamp(fovy, 1.0f, 179.0f); }

void Q2DPerspGraph::setPort() {
  Q2DGrafContext::setPort();
  vesper::mtx::perspective(mProjection, mFovy, mBounds.width() / mBounds.height(), mNear, mFar);
  ws::load_projection(mProjection, 0);
}

void Q2DPerspGraph::setLookat() {
  const double halfAngle = static_cast<double>(mFovy) * 3.141592653589793 / 360.0;
  // At this distance the z = 0 plane fills the view at one unit per unit of bounds height. A
  // height of 448 at 90 degrees gives 224 / tan(45) = 224.
  mDistance = static_cast<float>(static_cast<double>(mBounds.height()) * 0.5 / musl_tan(halfAngle));
  const float cx = (mBounds.x0 + mBounds.x1) * 0.5f, cy = (mBounds.y0 + mBounds.y1) * 0.5f;
  // Looking along +z with up pointing to -y makes x grow to the right and y downward, as in the
  // orthographic context.
  const Vec camera{cx, cy, -mDistance}, up{0.0f, -1.0f, 0.0f}, target{cx, cy, 0.0f};
  vesper::mtx::look_at(mViewMtx, &camera, &up, &target);
  loadViewMtx();
}

namespace {

// A zeroed default orthographic context on the stack: draws with the
// current viewport, projection and state.
struct TempOrtho {
  alignas(Q2DOrthoGraph) unsigned char storage[sizeof(Q2DOrthoGraph)];
  Q2DOrthoGraph* graph;
  TempOrtho() {
    // Must come before the placement new, or it would wipe the constructed object.
    std::memset(storage, 0, sizeof storage);
    graph = new (storage) Q2DOrthoGraph();
  }
  // Placement new needs an explicit destructor call; the storage itself goes with the stack frame.
  ~TempOrtho() { graph->~Q2DOrthoGraph(); }
};

}  // namespace

void Q2DFillBox(const Q2DBox& box, std::uint32_t tl, std::uint32_t tr, std::uint32_t bl,
                std::uint32_t br) {
  // fill_end may run only if this returned true, and it runs after the box has been drawn.
  const bool widened = ws::fill_begin(box.x0, box.x1);
  {
    TempOrtho temp;
    temp.graph->setColor(tl, tr, bl, br);
    temp.graph->fillBox(box);
  }
  if (widened) ws::fill_end();
}

void Q2DFillBox(const Q2DBox& box, std::uint32_t colour) {
  Q2DFillBox(box, colour, colour, colour, colour);
}

void Q2DFillRect(float x, float y, float width, float height, std::uint32_t colour) {
  Q2DFillBox(Q2DBox{x, y, x + width, y + height}, colour);
}

void Q2DFillRect(float x, float y, float width, float height, std::uint32_t tl, std::uint32_t tr,
                 std::uint32_t bl, std::uint32_t br) {
  Q2DFillBox(Q2DBox{x, y, x + width, y + height}, tl, tr, bl, br);
}

void Q2DDrawFrame(const Q2DBox& box, std::uint32_t colour, std::uint8_t lineWidth) {
  TempOrtho temp;
  temp.graph->setColor(colour);
  // Sent to VX immediately and not restored on return, so later lines keep this width until
  // another is set.
  temp.graph->setLineWidth(lineWidth);
  temp.graph->drawFrame(box);
}

void Q2DDrawFrame(float x, float y, float width, float height, std::uint32_t colour,
                  std::uint8_t lineWidth) {
  Q2DDrawFrame(Q2DBox{x, y, x + width, y + height}, colour, lineWidth);
}

void Q2DDrawLine(float x0, float y0, float x1, float y1, std::uint32_t colour,
                 std::uint8_t lineWidth) {
  TempOrtho temp;
  temp.graph->setLineWidth(lineWidth);
  temp.graph->setColor(colour);
  // The start point has to be stored before lineTo, which draws from it.
  temp.graph->moveTo(x0, y0);
  temp.graph->lineTo(x1, y1);
}
