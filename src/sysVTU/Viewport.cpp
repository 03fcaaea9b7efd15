// Viewports and the horizontal splitter.
#include "sysVTU/Viewport.h"

#include "Quarto/Q3D/Q3DSys.h"
#include "qstl/runtime/widescreen.h"
#include "qstl/session/split_view.h"
#include "sysCommonU/Camera.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/LayoutView.h"
#include "sysVTU/System.h"
#include "vesper/mtx/mtx.h"
#include "vesper/vi/vi.h"
#include "vesper/vx/pixel.h"
#include "vesper/vx/transform.h"

namespace {

// Negative coordinates become 0 before the casts to unsigned in setViewport, since converting a
// negative float to an unsigned integer is undefined.
float toPixel(float v) { return v < 0.0f ? 0.0f : v; }

}  // namespace

Viewport::Viewport() : CNode("Viewport") {
  const vesper::vi::VideoMode* mode = System::getRenderModeObj();
  mBase = Rectf{0.0f, 0.0f, static_cast<float>(mode->fb_width),
                static_cast<float>(mode->efb_height)};
  update();
}

Viewport::~Viewport() = default;

void Viewport::setBounds(float x0, float y0, float x1, float y1) {
  mBase = Rectf{x0, y0, x1, y1};
  update();
}

// Rebuilds mActual from mBase: the offset moves the top left corner and the scale stretches the
// size from that corner. Call it after changing an offset or scale, as split does; until then
// mActual and the camera's aspects keep their old values.
void Viewport::update() {
  mActual.x0 = mBase.x0 + mOffsetX;
  mActual.y0 = mBase.y0 + mOffsetY;
  mActual.x1 = mActual.x0 + mBase.getWidth() * mScaleX;
  mActual.y1 = mActual.y0 + mBase.getHeight() * mScaleY;
  updateCameraAspect();
}

void Viewport::updateCameraAspect() {
  if (mCamera == nullptr) return;
  const float width = mActual.getWidth();
  const float height = mActual.getHeight();
  // An empty rectangle has no ratio, so the aspects fall back to 1 instead of dividing by zero.
  if (width == 0.0f || height == 0.0f) {
    mCamera->mCullingAspect = 1.0f;
    mCamera->mLayoutAspect = 1.0f;
    mCamera->mAspect = 1.0f;
    return;
  }
  const float scale = qstl::widescreen::scale();
  // Culling uses the ratio widened by the widescreen scale, while layout keeps the plain ratio of
  // the rectangle.
  mCamera->mCullingAspect = width / height * scale;
  mCamera->mLayoutAspect = width / height;
  mCamera->mAspect =
      t2_split_view_aspect(mCamera, width / height * qstl::harness::projection_factor(scale));
}

// Tests the sphere against the rectangle's plain ratio, without the widescreen scale, and leaves
// the camera's stored aspects alone.
bool seesAtLayoutAspect(Viewport& viewport, const Sys::Sphere& sphere) {
  if (!viewport.isVisible() || viewport.mCamera == nullptr) return false;
  const float width = viewport.mActual.getWidth();
  const float height = viewport.mActual.getHeight();
  const float aspect = width == 0.0f || height == 0.0f ? 1.0f : width / height;
  return viewport.mCamera->isVisibleAtAspect(sphere, aspect);
}

void Viewport::updateCamera() {
  if (mCamera == nullptr) return;
  // The aspects are refreshed first so that setProjection runs with the current rectangle and
  // widescreen scale.
  updateCameraAspect();
  mCamera->setProjection();
}

Matrix34* Viewport::getMatrix(bool variant) {
  return mCamera != nullptr ? mCamera->getViewMatrix(variant) : mOwnMatrix;
}

// With neither a camera nor an own matrix this returns null and q3dSys.mViewMtx keeps its previous
// contents.
Matrix34* Viewport::getMatrixCopy(bool variant) {
  Matrix34* matrix = getMatrix(variant);
  if (matrix != nullptr) vesper::mtx::copy(matrix->mMatrix, q3dSys.mViewMtx);
  return matrix;
}

bool Viewport::isVisible() const {
  // A viewport less than one pixel wide or high counts as hidden.
  return (mFlags & kDisabled) == 0 && mActual.getWidth() >= 1.0f && mActual.getHeight() >= 1.0f;
}

void Viewport::setViewport() {
  vesper::vx::set_viewport(mActual.x0, mActual.y0, mActual.getWidth(), mActual.getHeight(), 0.0f,
                           1.0f);
  vesper::vx::set_scissor(static_cast<std::uint32_t>(toPixel(mActual.x0)),
                          static_cast<std::uint32_t>(toPixel(mActual.y0)),
                          static_cast<std::uint32_t>(toPixel(mActual.getWidth())),
                          static_cast<std::uint32_t>(toPixel(mActual.getHeight())));
}

HorizonalSplitter::HorizonalSplitter(Graphics* graphics) : Splitter(graphics) {
  const vesper::vi::VideoMode* mode = System::getRenderModeObj();
  mFull = Rectf{0.0f, 0.0f, static_cast<float>(mode->fb_width),
                static_cast<float>(mode->efb_height)};
  graphics->allocViewports(2);
  const float middle = mFull.y1 * 0.5f;
  Viewport* upper = new Viewport();
  Viewport* lower = new Viewport();
  if (upper == nullptr || lower == nullptr) return;
  upper->setBounds(mFull.x0, mFull.y0, mFull.x1, middle);
  lower->setBounds(mFull.x0, middle, mFull.x1, mFull.y1);
  // The upper half is added first because split looks the halves up as 0 and 1.
  graphics->addViewport(upper);
  graphics->addViewport(lower);
}

void HorizonalSplitter::split(float ratio) {
  Viewport* upper = mGraphics->getViewport(0);
  Viewport* lower = mGraphics->getViewport(1);
  if (upper == nullptr || lower == nullptr) return;
  upper->mScaleY = 2.0f * ratio;
  lower->mScaleY = 2.0f * (1.0f - ratio);
  lower->mOffsetY = -0.5f * mFull.getHeight() + upper->mBase.getHeight() * upper->mScaleY;
  upper->update();
  lower->update();
}
