// The drawing context: graphs, viewports, labels and primitive helpers.
#include "sysVTU/Graphics.h"

#include <cstdio>
#include <cstring>

#include "Quarto/Q2D/Q2DGrafContext.h"
#include "Quarto/Q2D/Q2DPrint.h"
#include "Quarto/QUtility/QUTRomFont.h"
#include "sysCommonU/Camera.h"
#include "qstl/runtime/draw_label.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/System.h"
#include "vesper/mtx/mtx.h"
#include "vesper/vi/vi.h"
#include "vesper/vx/enums.h"
#include "vesper/vx/indirect.h"
#include "vesper/vx/pixel.h"
#include "vesper/vx/primitive.h"
#include "vesper/vx/tev.h"
#include "vesper/vx/transform.h"
#include "vesper/vx/vertex_format.h"

namespace {

// Depth compare functions and blend factors of the graphics layer.
constexpr std::uint32_t kCompareLess = 1;
// Each pixel passes, whatever depth is already stored.
constexpr std::uint32_t kCompareAlways = 7;
constexpr std::uint32_t kBlendSrcAlpha = 4;
constexpr std::uint32_t kBlendInvSrcAlpha = 5;
constexpr std::uint32_t kTevPassColour = 4;
constexpr std::uint32_t kTevModulate = 0;
// Passed to set_tev_order where a stage uses no texture coordinate, map or colour.
constexpr std::uint32_t kNull = 0xFF;
constexpr std::uint32_t kSourceRegister = 0;
constexpr std::uint32_t kSourceVertex = 1;
// Serves both as the number of lines in a circle and as the number of circles in each half of a
// sphere.
constexpr int kSphereSteps = 16;
// An eighth of pi, 22.5 degrees, so 16 turns make a full circle.
constexpr float kSphereTurn = 3.1415927f / 8.0f;

const char* labelCallback(int index) { return Graphics::getLabel(index); }

// A null matrix leaves the point as it is.
Vector3f transformPoint(const Matrix34* matrix, const Vector3f& p) {
  return matrix != nullptr ? matrix->mtxMult(p) : p;
}

}  // namespace

Graphics* Graphics::sLabelOwner = nullptr;
const char* Graphics::sCurrentLabel = nullptr;

Graphics::Graphics() {
  const vesper::vi::VideoMode* mode = System::getRenderModeObj();
  const float width = mode->fb_width;
  const float height = mode->efb_height;
  mOrthoGraph.place(0.0f, 0.0f, width, height);
  mOrthoGraph.setOrtho(Q2DBox{0.0f, 0.0f, width, height}, -1024.0f, 1024.0f);
  mOrthoGraph.setScissorBox(Q2DBox{0.0f, 0.0f, width, height});
  mPerspGraph.place(0.0f, 0.0f, width, height);
  mPerspGraph.set(30.0f, 10.0f, 10000.0f);
  vesper::mtx::identity(mPrimMatrix.mMatrix);
  // The newest Graphics answers label lookups, replacing an earlier one.
  sLabelOwner = this;
  qstl::set_label_callback(&labelCallback);
}

Graphics::~Graphics() {
  // Cleared only if this object still owns the labels. The callback stays registered, and getLabel
  // returns null while there is no owner.
  if (sLabelOwner == this) sLabelOwner = nullptr;
  // Frees the array of pointers, not the viewports themselves.
  QKRHeap::freeFromAnyHeap(mViewports);
}

// Sets a full-frame 2D projection from a temporary graph; mOrthoGraph is not changed.
void Graphics::setOrtho2D() {
  const vesper::vi::VideoMode* mode = System::getRenderModeObj();
  Q2DOrthoGraph graph(0.0f, 0.0f, mode->fb_width, mode->efb_height, -1.0f, 1.0f);
  graph.setPort();
}

// Replaces the array with n empty slots and forgets the viewports of the old one. After n <= 0 or
// a failed allocation the capacity is 0, so addViewport ignores what it is given.
void Graphics::allocViewports(int n) {
  QKRHeap::freeFromAnyHeap(mViewports);
  mViewports = nullptr;
  mViewportCapacity = 0;
  mViewportCount = 0;
  mCurrentViewport = nullptr;
  if (n <= 0) return;
  mViewports = static_cast<Viewport**>(
      QKRHeap::alloc(static_cast<std::uint32_t>(sizeof(Viewport*)) * static_cast<std::uint32_t>(n),
                     4, nullptr));
  if (mViewports == nullptr) return;
  for (int i = 0; i < n; ++i) mViewports[i] = nullptr;
  mViewportCapacity = n;
}

// Viewports fill the slots in order and mIndex records the slot. The first one added becomes
// current; one too many is dropped silently, so allocViewports must have made room.
void Graphics::addViewport(Viewport* viewport) {
  if (viewport == nullptr || mViewportCount >= mViewportCapacity) return;
  viewport->mIndex = mViewportCount;
  mViewports[mViewportCount++] = viewport;
  if (mCurrentViewport == nullptr) mCurrentViewport = viewport;
}

Viewport* Graphics::getViewport(int index) {
  return index >= 0 && index < mViewportCount ? mViewports[index] : nullptr;
}

int Graphics::countVisibleViewports() {
  int count = 0;
  for (int i = 0; i < mViewportCount; ++i) {
    if (mViewports[i] != nullptr && mViewports[i]->isVisible()) ++count;
  }
  return count;
}

void Graphics::clearViewports() {
  // The array goes while its heap stands (the viewports go with their
  // heap); the next allocation must not free it again.
  QKRHeap::freeFromAnyHeap(mViewports);
  mViewports = nullptr;
  mViewportCapacity = 0;
  mViewportCount = 0;
  // The viewports die with their heap, so a kept pointer would dangle.
  mCurrentViewport = nullptr;
}

// Returns the index of a label, adding the name if its text is new. Only the pointer is stored, so
// the name must outlive its use here; string literals do.
int Graphics::setLabel(const char* name) {
  int index = -1;
  for (int i = 0; i < mLabelCount; ++i) {
    if (std::strcmp(mLabels[i], name) == 0) index = i;
  }
  if (index < 0) {
    // With the table full, -1 is returned and the label index set earlier stays active.
    if (mLabelCount >= kMaxLabels) return -1;
    index = mLabelCount++;
    mLabels[index] = name;
  }
  qstl::set_label_index(index);
  return index;
}

// Static so that the plain callback can reach it. An index outside the table, such as -1, gives
// null and leaves sCurrentLabel alone.
const char* Graphics::getLabel(int index) {
  if (sLabelOwner == nullptr || index < 0 || index >= sLabelOwner->mLabelCount) return nullptr;
  sCurrentLabel = sLabelOwner->mLabels[index];
  return sCurrentLabel;
}

// Sets up untextured drawing in which the vertex colour passes straight through. Whatever is drawn
// afterwards must send a position and then a colour for each vertex, matching the format declared
// here.
void Graphics::resetPrimState() {
  namespace vx = vesper::vx;
  vx::invalidate_vtx_cache();
  vx::set_current_mtx(0);
  vx::set_num_chans(0);
  vx::set_num_tev_stages(1);
  vx::set_tev_op(0, kTevPassColour);
  vx::set_tev_order(0, kNull, kNull, VX_COLOR0A0);
  vx::set_num_tex_gens(1);
  vx::set_num_ind_stages(0);
  vx::set_num_chans(1);
  // Lighting is off and the material colour comes from the vertex, so mPrimColor reaches the
  // screen unchanged.
  vx::set_chan_ctrl(VX_COLOR0A0, false, kSourceRegister, kSourceVertex, 0, VX_DF_NONE, VX_AF_NONE);
  // Attributes enabled by earlier drawing must go first, or the vertex data would be read in the
  // wrong layout.
  vx::clear_vtx_desc();
  vx::set_vtx_desc(VX_VA_POS, VX_DIRECT);
  vx::set_vtx_desc(VX_VA_CLR0, VX_DIRECT);
  vx::set_vtx_attr_fmt(0, VX_VA_POS, VX_POS_XYZ, VX_F32, 0);
  vx::set_vtx_attr_fmt(0, VX_VA_CLR0, VX_CLR_RGBA, VX_RGBA8, 0);
  vx::set_cull_mode(VX_CULL_NONE);
}

// Must come before the line helpers, which set no drawing state themselves. A null matrix reuses
// the last one passed, or the identity if there was none.
void Graphics::initPrimDraw(const Matrix34* matrix) {
  namespace vx = vesper::vx;
  setLabel("initPrimDraw");
  resetPrimState();
  if (matrix != nullptr) vesper::mtx::copy(matrix->mMatrix, mPrimMatrix.mMatrix);
  vx::load_pos_mtx_imm(mPrimMatrix.mMatrix, 0);
  vx::set_line_width(6, 0);
  // With blending off, the alpha of the primitive colour does not make lines see-through.
  vx::set_blend_mode(VX_BM_NONE, 1, 0, 0);
  vx::set_z_mode(true, kCompareLess, true);
}

// Affects vertices sent from now on, as drawLine reads the colour at each vertex.
void Graphics::setPrimColor(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  mPrimColor = Color{r, g, b, a};
}

void Graphics::drawLine(const Vector3f& a, const Vector3f& b) {
  // The count must match the two vertices sent before VXEnd.
  VXBegin(VX_LINES, 0, 2);
  vesper::vx::position3f32(a.x, a.y, a.z);
  vesper::vx::color4u8(mPrimColor.r, mPrimColor.g, mPrimColor.b, mPrimColor.a);
  vesper::vx::position3f32(b.x, b.y, b.z);
  vesper::vx::color4u8(mPrimColor.r, mPrimColor.g, mPrimColor.b, mPrimColor.a);
  VXEnd();
}

// One circle of 16 lines in the plane of u and v.
void Graphics::drawCircleLines(const Vector3f& centre, const Vector3f& u, const Vector3f& v,
                               float radius, const Matrix34* matrix) {
  // Starts at angle 0, on u. For a true circle u and v must be unit vectors at right angles.
  Vector3f previous = transformPoint(matrix, centre + u * radius);
  for (int step = 1; step <= kSphereSteps; ++step) {
    // Step 4 of 16 is a quarter turn, which lands on v; step 16 is a full turn and closes the
    // circle.
    const float angle = static_cast<float>(step) * (2.0f * 3.1415927f / kSphereSteps);
    const Vector3f point =
        centre + u * (cosByTable(angle) * radius) + v * (sinByTable(angle) * radius);
    const Vector3f next = transformPoint(matrix, point);
    drawLine(previous, next);
    // The end of one line is the start of the next, so each point is transformed once.
    previous = next;
  }
}

// Draws a wire sphere from two sets of 16 circles, 16 lines each: 512 calls of drawLine in all, a
// cost to keep in mind when many are drawn.
void Graphics::drawSphere(const Vector3f& centre, float radius) {
  const Vector3f up(0.0f, 1.0f, 0.0f);
  const Vector3f xAxis(1.0f, 0.0f, 0.0f);
  for (int i = 0; i < kSphereSteps; ++i) {
    // Circles through the vertical axis, turned about it.
    const float a = static_cast<float>(i) * kSphereTurn;
    // Up stays fixed while the other axis turns in the horizontal plane: at i = 4 it is (0, 0, 1).
    drawCircleLines(centre, Vector3f(cosByTable(a), 0.0f, sinByTable(a)), up, radius, nullptr);
  }
  for (int i = 0; i < kSphereSteps; ++i) {
    // Circles through the x axis, turned about it.
    const float a = static_cast<float>(i) * kSphereTurn;
    drawCircleLines(centre, xAxis, Vector3f(0.0f, cosByTable(a), sinByTable(a)), radius, nullptr);
  }
}

// Like drawSphere, but built around the origin, with each point put through the matrix. The matrix
// therefore sets the centre and also scales or stretches the sphere; the position matrix loaded by
// initPrimDraw applies on top.
void Graphics::drawSphereWith(float radius, const Matrix34& matrix) {
  const Vector3f origin(0.0f, 0.0f, 0.0f);
  const Vector3f up(0.0f, 1.0f, 0.0f);
  const Vector3f xAxis(1.0f, 0.0f, 0.0f);
  for (int i = 0; i < kSphereSteps; ++i) {
    const float a = static_cast<float>(i) * kSphereTurn;
    drawCircleLines(origin, Vector3f(cosByTable(a), 0.0f, sinByTable(a)), up, radius, &matrix);
  }
  for (int i = 0; i < kSphereSteps; ++i) {
    const float a = static_cast<float>(i) * kSphereTurn;
    drawCircleLines(origin, xAxis, Vector3f(0.0f, cosByTable(a), sinByTable(a)), radius, &matrix);
  }
}

void Graphics::drawCone(const Vector3f& apex, const Vector3f& target, float angleDegrees,
                        int sides) {
  // Also keeps rimPoint from dividing by zero.
  if (sides < 1) return;
  Vector3f axis = target - apex;
  const float distance = normalise(axis);
  // Apex and target coincide, so there is no axis to build on.
  if (distance == 0.0f) return;
  // Two directions across the axis.
  Vector3f helper = (axis.y > 0.9f || axis.y < -0.9f) ? Vector3f(1.0f, 0.0f, 0.0f)
                                                      : Vector3f(0.0f, 1.0f, 0.0f);
  // The helper switches to the x axis when the cone's axis is nearly vertical, because the cross
  // product of almost parallel vectors is close to zero and gives no usable direction.
  Vector3f u = axis.cross(helper);
  normalise(u);
  // Already of unit length, being the cross product of two perpendicular unit vectors.
  const Vector3f v = axis.cross(u);
  // The angle runs from the axis to the side, not across the whole opening.
  const float half = angleDegrees / 180.0f * 3.1415927f;
  // The rim radius is distance times the tangent: at 45 degrees and a distance of 10 it is about
  // 10. The angle must stay below 90, where the cosine reaches zero.
  const float rim = distance * sinByTable(half) / cosByTable(half);
  auto rimPoint = [&](int i) {
    const float a = static_cast<float>(i) * (2.0f * 3.1415927f) / static_cast<float>(sides);
    return target + u * (cosByTable(a) * rim) + v * (sinByTable(a) * rim);
  };
  for (int i = 0; i < sides; ++i) {
    const Vector3f p0 = rimPoint(i);
    // For the last side i + 1 equals sides, a full turn, which closes the rim at its first point.
    const Vector3f p1 = rimPoint(i + 1);
    drawLine(apex, p0);
    drawLine(apex, p1);
    drawLine(p0, p1);
  }
}

void Graphics::drawAxis(float length, const Matrix34* matrix) {
  setLabel("draw axis");
  // Each axis overwrites the primitive colour, so the caller's colour is saved and put back at the
  // end.
  const Color saved = mPrimColor;
  const Vector3f origin = transformPoint(matrix, Vector3f(0.0f, 0.0f, 0.0f));
  const Vector3f ends[3] = {Vector3f(length, 0.0f, 0.0f), Vector3f(0.0f, length, 0.0f),
                            Vector3f(0.0f, 0.0f, length)};
  const Color colours[3] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
  for (int i = 0; i < 3; ++i) {
    // X is red, y green and z blue.
    mPrimColor = colours[i];
    drawLine(origin, transformPoint(matrix, ends[i]));
  }
  mPrimColor = saved;
}

void Graphics::clearDepth(const Rectf& rect) { fillDepth(rect, kClearDepth); }

// Writes one depth over a rectangle and leaves its colours untouched, by drawing a quad with
// colour output off. Viewport, scissor, projection and position matrix 0 stay as set here, so the
// caller must load its own before drawing on.
void Graphics::fillDepth(const Rectf& rect, float depth) {
  namespace vx = vesper::vx;
  resetPrimState();
  const float width = rect.getWidth();
  const float height = rect.getHeight();
  vx::set_viewport(rect.x0, rect.y0, width, height, 0.0f, 1.0f);
  // Negative values are raised to 0 first, since converting a negative float to an unsigned
  // integer is undefined.
  vx::set_scissor(static_cast<std::uint32_t>(rect.x0 < 0.0f ? 0.0f : rect.x0),
                  static_cast<std::uint32_t>(rect.y0 < 0.0f ? 0.0f : rect.y0),
                  static_cast<std::uint32_t>(width < 0.0f ? 0.0f : width),
                  static_cast<std::uint32_t>(height < 0.0f ? 0.0f : height));
  float projection[4][4];
  // The projection spans exactly the rectangle, so the corners below can be given in its own
  // coordinates.
  vesper::mtx::ortho(projection, rect.y0, rect.y1, rect.x0, rect.x1, -1.0f, 1.0f);
  vx::set_projection(projection, VX_ORTHOGRAPHIC);
  Matrix34 identity;
  vesper::mtx::identity(identity.mMatrix);
  vx::load_pos_mtx_imm(identity.mMatrix, 0);
  vx::set_color_update(false);
  // The compare always passes, so depths nearer than the new one are replaced too.
  vx::set_z_mode(true, kCompareAlways, true);
  VXBegin(VX_QUADS, 0, 4);
  const float z = depth;
  const float corners[4][2] = {{rect.x0, rect.y0}, {rect.x1, rect.y0}, {rect.x1, rect.y1},
                               {rect.x0, rect.y1}};
  for (const auto& c : corners) {
    vx::position3f32(c[0], c[1], z);
    // The vertex format set by resetPrimState expects a colour, even though none is written.
    vx::color4u8(mPrimColor.r, mPrimColor.g, mPrimColor.b, mPrimColor.a);
  }
  VXEnd();
  // Restores the usual depth test and colour output, without which later drawing would stay
  // invisible.
  vx::set_z_mode(true, kCompareLess, true);
  vx::set_color_update(true);
}

// Sets up 2D textured drawing with float texture coordinates, no vertex colour, alpha blending and
// no depth test or write. Back faces are culled, so the winding of the vertices matters.
void Graphics::initTexDraw() {
  namespace vx = vesper::vx;
  vx::invalidate_vtx_cache();
  vx::clear_vtx_desc();
  vx::set_vtx_desc(VX_VA_POS, VX_DIRECT);
  vx::set_vtx_desc(VX_VA_TEX0, VX_DIRECT);
  vx::set_vtx_attr_fmt(0, VX_VA_POS, VX_POS_XYZ, VX_F32, 0);
  vx::set_vtx_attr_fmt(0, VX_VA_TEX0, VX_TEX_ST, VX_F32, 0);
  vx::set_num_tex_gens(1);
  vx::set_tex_coord_gen2(0, 1, VX_TG_TEX0, VX_IDENTITY, false, VX_PTIDENTITY);
  vx::set_num_chans(0);
  vx::set_num_tev_stages(1);
  vx::set_tev_order(0, 0, 0, kNull);
  vx::set_tev_op(0, kTevModulate);
  vx::set_cull_mode(VX_CULL_BACK);
  vx::set_z_mode(false, kCompareAlways, false);
  vx::set_blend_mode(VX_BM_BLEND, kBlendSrcAlpha, kBlendInvSrcAlpha, 0);
}

// Differs from initTexDraw in its byte-sized texture coordinates and in a colour channel that
// modulates the texture. The culling mode is not set, so it stays as the previous drawing left it.
void Graphics::setupTexturedPrimDraw() {
  namespace vx = vesper::vx;
  vx::invalidate_vtx_cache();
  vx::clear_vtx_desc();
  vx::set_vtx_desc(VX_VA_POS, VX_DIRECT);
  vx::set_vtx_desc(VX_VA_TEX0, VX_DIRECT);
  vx::set_vtx_attr_fmt(0, VX_VA_POS, VX_POS_XYZ, VX_F32, 0);
  // The last argument gives four fraction bits: a byte of 16 means 1.0 and 8 means 0.5.
  vx::set_vtx_attr_fmt(0, VX_VA_TEX0, VX_TEX_ST, VX_U8, 4);
  vx::set_num_tex_gens(1);
  vx::set_tex_coord_gen2(0, 1, VX_TG_TEX0, VX_IDENTITY, false, VX_PTIDENTITY);
  vx::set_num_chans(1);
  // Both sources are registers, as these vertices carry no colour; the caller must have loaded the
  // channel colour.
  vx::set_chan_ctrl(VX_COLOR0A0, false, kSourceRegister, kSourceRegister, 0, VX_DF_NONE, VX_AF_NONE);
  vx::set_num_tev_stages(1);
  vx::set_tev_order(0, 0, 0, VX_COLOR0A0);
  vx::set_tev_op(0, kTevModulate);
  vx::set_z_mode(false, kCompareAlways, false);
  vx::set_blend_mode(VX_BM_BLEND, kBlendSrcAlpha, kBlendInvSrcAlpha, 0);
}

// Must be called before printIn3D, which takes its viewport and font from here. A null viewport is
// stored as well, and turns later prints into no-ops.
void Graphics::beginTextIn3D(Viewport* viewport) {
  mTextViewport = viewport;
  mTextFont = sys != nullptr ? sys->mRomFont : nullptr;
  if (viewport == nullptr) return;
  const Rectf& r = viewport->mActual;
  Q2DOrthoGraph graph(r.x0, r.y0, r.getWidth(), r.getHeight(), -1.0f, 1.0f);
  graph.setPort();
}

// Projects a point to viewport pixels. On false, x and y are left untouched.
bool Graphics::projectIn3D(const Vector3f& position, float* x, float* y) const {
  if (mTextViewport == nullptr || mTextViewport->mCamera == nullptr) return false;
  Camera* camera = mTextViewport->mCamera;
  const Matrix34* view = mTextViewport->getMatrix(false);
  if (view == nullptr) return false;
  // First into camera space; the projection rows below then give clip x, y and w. Clip z is not
  // needed for placing text.
  const Vector3f v = view->mtxMult(position);
  const float(*p)[4] = camera->mProjectionMatrix;
  const float cx = p[0][0] * v.x + p[0][1] * v.y + p[0][2] * v.z + p[0][3];
  const float cy = p[1][0] * v.x + p[1][1] * v.y + p[1][2] * v.z + p[1][3];
  const float cw = p[3][0] * v.x + p[3][1] * v.y + p[3][2] * v.z + p[3][3];
  // Points level with or behind the camera are refused before the division by w. Written as a
  // negation, the test also rejects NaN.
  if (!(cw > 0.0f)) return false;
  // Maps -1..1 to the viewport's size, with y flipped so that it grows downwards. At a width of
  // 640, cx / cw = 0 gives 320; cy / cw = 1 gives y = 0, the top edge. The result is relative to
  // the viewport's corner.
  const Rectf& r = mTextViewport->mActual;
  *x = (cx / cw + 1.0f) * 0.5f * r.getWidth();
  *y = (1.0f - cy / cw) * 0.5f * r.getHeight();
  return true;
}

void Graphics::printIn3D(const Vector3f& position, const char* format, ...) {
  float x = 0.0f;
  float y = 0.0f;
  if (mTextFont == nullptr || !projectIn3D(position, &x, &y)) return;
  char text[256];
  va_list args;
  va_start(args, format);
  // Text longer than 255 characters is cut to fit, while the returned length is that of the full
  // text, so the check below still lets it through. Zero or a negative length means empty text or
  // a format error.
  const int length = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (length <= 0) return;
  Q2DPrint print(mTextFont, 0.0f);
  const float width = print.measure("%s", text);
  // Centred on the projected point: text 80 wide at x = 320 starts at 280.
  print.print(x - width * 0.5f, y, "%s", text);
}
