// Culling planes, the frustum and the cameras.
#include "sysCommonU/Camera.h"

#include "Quarto/framework/QFWSystem.h"
#include "musl_math.h"
#include "qstl/sdk/sdk.h"
#include "sysCommonU/Quat.h"
#include "sysCommonU/SysMath.h"
#include "vesper/mtx/mtx.h"
#include "vesper/vx/transform.h"

namespace {

// Derives culling planes and camera vectors from a view matrix, and builds that matrix from a
// look-at point or by blending other cameras. Planes 0 to 3 are the sides, 4 is far and 5 is near;
// their normals point inwards, so anything further behind one than its radius is culled.
// Camera::update() saves the old matrices, obtains the new view, then derives the auxiliary view,
// the scaling and the planes from it. A second set of side planes serves the layout when its
// aspect differs from the culling one.
constexpr float kPiCamera = 3.1415927f;

Vec toVec(const Vector3f& v) { return Vec{v.x, v.y, v.z}; }

Vector3f rotateAbout(const Vector3f& axis, float angle, const Vector3f& v) {
  Mtx rotation;
  const Vec a = toVec(axis);
  vesper::mtx::rot_axis_rad(rotation, &a, angle);
  const Vec in = toVec(v);
  Vec out;
  vesper::mtx::mult_vec(rotation, &in, &out);
  return Vector3f(out.x, out.y, out.z);
}

void setIdentity(Matrix34& m) { vesper::mtx::identity(m.mMatrix); }

// The render mode's frame-buffer width over its height as a whole number.
float renderModeAspect() {
  const vesper::vi::VideoMode* mode = QFWSystem::sConfig.mRenderMode;
  if (mode == nullptr || mode->efb_height == 0) return 1.0f;
  // The division is between integers: 640 by 480 gives 1.0, not 1.33.
  return static_cast<float>(mode->fb_width / mode->efb_height);
}

}  // namespace

CullPlane::CullPlane() {
  alloc(6);
  mCount = 6;
}

CullPlane::~CullPlane() { releaseOwned(); }

// Each plane is tested alone, so a sphere just outside a corner of the frustum can still pass; one
// wholly behind any single plane is rejected.
bool CullPlane::isPointVisible(const Vector3f& point, float radius) {
  for (int i = 0; i < mCount; ++i) {
    if (mObjects[i].calcDist(point) < -radius) return false;
  }
  return true;
}

bool CullPlane::isVisible(const Sys::Sphere& sphere) {
  return isPointVisible(sphere.mPosition, sphere.mRadius);
}

bool CullPlane::isCylinderVisible(const Sys::Cylinder& cylinder) {
  for (int i = 0; i < mCount; ++i) {
    if (cylinder.isBehindPlane(mObjects[i])) return false;
  }
  return true;
}

CullFrustum::CullFrustum() {
  mAspect = renderModeAspect();
  mCullingAspect = mAspect;
  mLayoutAspect = mAspect;
}

CullFrustum::~CullFrustum() = default;

Matrix34* CullFrustum::getViewMatrix(bool) { return mViewMatrix; }

Vector3f CullFrustum::getPosition() {
  const Matrix34* m = getViewMatrix(false);
  if (m == nullptr) return Vector3f(0.0f, 0.0f, 0.0f);
  const float(*r)[4] = m->mMatrix;
  const float tx = r[0][3], ty = r[1][3], tz = r[2][3];
  // The view matrix holds a rotation R and a translation t = -R * eye, so the eye is recovered as
  // -(R transposed) * t. This holds only while the matrix has no scale.
  return Vector3f(-(r[0][0] * tx + r[1][0] * ty + r[2][0] * tz),
                  -(r[0][1] * tx + r[1][1] * ty + r[2][1] * tz),
                  -(r[0][2] * tx + r[1][2] * ty + r[2][2] * tz));
}

Vector3f CullFrustum::getUpVector() {
  const Matrix34* m = getViewMatrix(false);
  if (m == nullptr) return Vector3f(0.0f, 1.0f, 0.0f);
  return Vector3f(m->mMatrix[1][0], m->mMatrix[1][1], m->mMatrix[1][2]);
}

Vector3f CullFrustum::getSideVector() {
  const Matrix34* m = getViewMatrix(false);
  if (m == nullptr) return Vector3f(-1.0f, 0.0f, 0.0f);
  // Row 0 negated, which is the camera's left. updatePlanes() relies on that sign to turn its
  // normals inwards.
  return Vector3f(-m->mMatrix[0][0], -m->mMatrix[0][1], -m->mMatrix[0][2]);
}

Vector3f CullFrustum::getViewVector() {
  const Matrix34* m = getViewMatrix(false);
  if (m == nullptr) return Vector3f(0.0f, 0.0f, -1.0f);
  // Row 2 negated, as the camera looks along its own negative z.
  return Vector3f(-m->mMatrix[2][0], -m->mMatrix[2][1], -m->mMatrix[2][2]);
}

void CullFrustum::updatePlanes() {
  // The four side planes need four slots; with fewer, nothing is written.
  if (mCount < 4) return;
  const Vector3f side = getSideVector();
  const Vector3f up = getUpVector();
  const Vector3f eye = getPosition();
  // Half the vertical field of view in radians: 60 degrees gives 60 / 360 * pi, or 30 degrees.
  const float a = mFieldOfView / 360.0f * kPiCamera;
  // The portable routines: the planes must be the same on every machine.
  const float b = musl_atanf(musl_tanf(a) * mCullingAspect);
  Plane* planes = mObjects;
  planes[0].mNormal = rotateAbout(side, kPiCamera - a, up);
  planes[1].mNormal = rotateAbout(side, a, up);
  planes[2].mNormal = rotateAbout(up, -b, side);
  planes[3].mNormal = rotateAbout(up, b + kPiCamera, side);
  // The side planes all pass through the eye, so the eye fixes each offset.
  for (int i = 0; i < 4; ++i) planes[i].mOffset = planes[i].mNormal.dot(eye);
  // The layout's sides: the same as the culling ones unless the window
  // widens the picture.
  Plane* layout = mLayoutSides;
  layout[0] = planes[0];
  layout[1] = planes[1];
  if (mLayoutAspect == mCullingAspect) {
    layout[2] = planes[2];
    layout[3] = planes[3];
    return;
  }
  const float c = musl_atanf(musl_tanf(a) * mLayoutAspect);
  layout[2].mNormal = rotateAbout(up, -c, side);
  layout[3].mNormal = rotateAbout(up, c + kPiCamera, side);
  for (int i = 2; i < 4; ++i) layout[i].mOffset = layout[i].mNormal.dot(eye);
}

// Uses the layout's own four sides, then the shared planes from index 4 on.
bool CullFrustum::isVisibleInLayout(const Sys::Sphere& sphere) {
  if (mCount < 4) return isVisible(sphere);
  for (const Plane& plane : mLayoutSides) {
    if (plane.calcDist(sphere.mPosition) < -sphere.mRadius) return false;
  }
  for (int i = 4; i < mCount; ++i) {
    if (mObjects[i].calcDist(sphere.mPosition) < -sphere.mRadius) return false;
  }
  return true;
}

bool CullFrustum::isCylinderVisibleInLayout(const Sys::Cylinder& cylinder) {
  if (mCount < 4) return isCylinderVisible(cylinder);
  for (const Plane& plane : mLayoutSides) {
    if (cylinder.isBehindPlane(plane)) return false;
  }
  for (int i = 4; i < mCount; ++i) {
    if (cylinder.isBehindPlane(mObjects[i])) return false;
  }
  return true;
}

// Builds its side planes locally, so the stored ones stay as they are for other callers.
bool CullFrustum::isVisibleAtAspect(const Sys::Sphere& sphere, float cullingAspect) {
  if (mCount < 4) return isVisible(sphere);
  const Vector3f side = getSideVector();
  const Vector3f up = getUpVector();
  const Vector3f eye = getPosition();
  const float a = mFieldOfView / 360.0f * kPiCamera;
  const float b = musl_atanf(musl_tanf(a) * cullingAspect);
  Plane planes[4];
  planes[0].mNormal = rotateAbout(side, kPiCamera - a, up);
  planes[1].mNormal = rotateAbout(side, a, up);
  planes[2].mNormal = rotateAbout(up, -b, side);
  planes[3].mNormal = rotateAbout(up, b + kPiCamera, side);
  for (Plane& plane : planes) {
    plane.mOffset = plane.mNormal.dot(eye);
    if (plane.calcDist(sphere.mPosition) < -sphere.mRadius) return false;
  }
  for (int i = 4; i < mCount; ++i) {
    if (mObjects[i].calcDist(sphere.mPosition) < -sphere.mRadius) return false;
  }
  return true;
}

// Identity matrices give the first update() something defined to save as the previous view and
// projection.
Camera::Camera() {
  setIdentity(mSavedViewMatrix);
  setIdentity(mAuxViewMatrix);
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      mProjectionMatrix[i][j] = i == j ? 1.0f : 0.0f;
      mPreviousProjectionMatrix[i][j] = mProjectionMatrix[i][j];
    }
  }
}

Camera::~Camera() = default;

Matrix34* Camera::getViewMatrix(bool useSaved) {
  return useSaved ? &mSavedViewMatrix : mViewMatrix;
}

Vector3f Camera::getPosition() {
  if (isOverrideActive()) return mOverride->mViewPosition;
  return CullFrustum::getPosition();
}

Vector3f* Camera::getPositionPtr() {
  if (isOverrideActive()) return &mOverride->mViewPosition;
  return getOwnPositionPtr();
}

void Camera::updatePlanes() {
  CullFrustum::updatePlanes();
  if (mCount < 6) return;
  const Vector3f view = getViewVector();
  const Vector3f eye = getPosition();
  mObjects[4].mNormal = -view;
  // The far plane faces back towards the eye and the near plane faces away from it, so the space
  // between them is in front of both.
  mObjects[4].mOffset = -view.dot(eye + view * mFar);
  mObjects[5].mNormal = view;
  mObjects[5].mOffset = view.dot(eye + view * mNear);
}

void Camera::updateScaling() {
  // Halves the angle and turns degrees into radians: 60 becomes about 0.524, with a cotangent of
  // about 1.732.
  mHalfFieldOfView = mFieldOfView * 0.5f / 180.0f * kPiCamera;
  mCotHalfFieldOfView = cosByTable(mHalfFieldOfView) / sinByTable(mHalfFieldOfView);
  mDepthScale = -(mFar - mNear) / (2.0f * mFar * mNear);
}

void Camera::setFixNearFar(bool useFixed, float nearZ, float farZ) {
  mUseFixedNearFar = useFixed ? 1 : 0;
  mFixedNear = nearZ;
  mFixedFar = farZ;
}

void Camera::setProjection() {
  vesper::mtx::perspective(mProjectionMatrix, mFieldOfView, mAspect, getNear(), getFar());
  vesper::vx::set_projection(mProjectionMatrix, 0);
}

Vector3f Camera::getViewTarget() {
  if (isOverrideActive()) return mOverride->mViewTarget;
  return getLookAtPosition();
}

void Camera::update() {
  // Both copies must be taken before the new view is computed; otherwise the saved view would
  // equal the current one.
  qstl::sdk::mtx44_copy(&mProjectionMatrix[0][0], &mPreviousProjectionMatrix[0][0]);
  if (Matrix34* current = getViewMatrix(false)) {
    vesper::mtx::copy(current->mMatrix, mSavedViewMatrix.mMatrix);
  }
  float angle;
  if (isOverrideActive()) {
    // An active override supplies the view in place of doUpdate() and updateMatrix(), with an
    // auxiliary angle of 31.5 degrees rather than 45.
    mOverride->applyView(*this);
    angle = 0.25f * kPiCamera * 0.7f;
  } else {
    doUpdate();
    updateMatrix();
    angle = 0.25f * kPiCamera;
  }
  updateAuxView(angle);
  updateScaling();
  updatePlanes();
}

void Camera::updateAuxView(float angle) {
  const Matrix34* current = getViewMatrix(false);
  if (current == nullptr) return;
  const Vector3f target = getViewTarget();
  const Vector3f eye = getPosition();
  const Vector3f view = getViewVector();
  // Chooses the distance at which the auxiliary angle spans the same height at the target as the
  // real view does. With a 30 degree half angle, a target 100 away and an angle of 45 degrees, k
  // is about 57.7.
  const float k = (cosByTable(angle) / sinByTable(angle)) * length(target - eye) /
                  mCotHalfFieldOfView;
  mAuxViewpoint = target - view * k;
  for (int row = 0; row < 3; ++row) {
    const Vector3f r(current->mMatrix[row][0], current->mMatrix[row][1], current->mMatrix[row][2]);
    mAuxViewMatrix.mMatrix[row][0] = r.x;
    mAuxViewMatrix.mMatrix[row][1] = r.y;
    mAuxViewMatrix.mMatrix[row][2] = r.z;
    // The rotation is kept and only the translation is rebuilt, for the new viewpoint.
    mAuxViewMatrix.mMatrix[row][3] = -r.dot(mAuxViewpoint);
  }
}

void Camera::copyFrom(Camera& other) {
  mNear = other.mNear;
  mFar = other.mFar;
  mHalfFieldOfView = other.mHalfFieldOfView;
  mCotHalfFieldOfView = other.mCotHalfFieldOfView;
  mDepthScale = other.mDepthScale;
  mOverride = other.mOverride;
  // Copies the pointer, not the matrix, so this camera then reads the other's matrix, which must
  // outlive that use.
  mViewMatrix = other.mViewMatrix;
  mFieldOfView = other.mFieldOfView;
  mAspect = other.mAspect;
  mCullingAspect = other.mCullingAspect;
  mLayoutAspect = other.mLayoutAspect;
  for (int i = 0; i < 4; ++i) mLayoutSides[i] = other.mLayoutSides[i];
  // Never copies more planes than this camera's own limit; mCount is left as it was.
  const int planes = other.mCount < mLimit ? other.mCount : mLimit;
  for (int i = 0; i < planes; ++i) mObjects[i] = other.mObjects[i];
}

float Camera::calcScreenSize(const Sys::Sphere& sphere) {
  const Vector3f eye = getPosition();
  const Vector3f view = getViewVector();
  const float result =
      mCotHalfFieldOfView * sphere.mRadius * mDepthScale / (sphere.mPosition - eye).dot(view);
  // mDepthScale is negative when far exceeds near, so the sign is dropped here.
  return result < 0.0f ? -result : result;
}

float Camera::calcSizeRatio(float a, float b) {
  // A b below 0.01 is replaced by 100, which also covers zero and negative values.
  const float bb = b < 0.01f ? 100.0f : b;
  const float x = bb * mCotHalfFieldOfView * (mNear - mFar) / (2.0f * mFar * mNear);
  float r1 = x / (mAspect * a / 100.0f);
  float r2 = x / (a / 100.0f);
  r1 = r1 < 0.0f ? -r1 : r1;
  r2 = r2 < 0.0f ? -r2 : r2;
  // The larger of the ratios with and without the aspect wins; the aspect one is larger when
  // mAspect is below 1.
  return r1 > r2 ? r1 : r2;
}

LookAtCamera::LookAtCamera() {
  setIdentity(mLookAtMatrix);
  mViewMatrix = &mLookAtMatrix;
}

LookAtCamera::~LookAtCamera() = default;

void LookAtCamera::updateMatrix() {
  const Vec eye = toVec(mPosition);
  const Vec up = toVec(mUp);
  const Vec target = toVec(mTarget);
  vesper::mtx::look_at(mLookAtMatrix.mMatrix, &eye, &up, &target);
}

// Keeps its own array of the pointers but not the cameras, which must outlive the blend. If the
// allocation fails the count drops to 0, which skips the copying.
BlendCamera::BlendCamera(int count, Camera** cameras) {
  mCameraCount = count < 0 ? 0 : count;
  if (mCameraCount > 0) {
    void* block = QKRHeap::alloc(static_cast<std::uint32_t>(sizeof(Camera*) * mCameraCount), 4,
                                 nullptr);
    mCameras = static_cast<Camera**>(block);
    if (mCameras == nullptr) mCameraCount = 0;
    for (int i = 0; i < mCameraCount; ++i) mCameras[i] = cameras[i];
  }
  setIdentity(mBlendedMatrix);
  if (mCameraCount > 0) {
    if (Matrix34* first = mCameras[0]->getViewMatrix(false)) {
      vesper::mtx::copy(first->mMatrix, mBlendedMatrix.mMatrix);
    }
  }
  mViewMatrix = &mBlendedMatrix;
}

BlendCamera::~BlendCamera() { QKRHeap::freeFromAnyHeap(mCameras); }

void BlendCamera::setBlendPosition(float t) {
  const float top = static_cast<float>(mCameraCount - 1);
  // The upper limit comes first: with no cameras top is -1, and the second test brings the result
  // back to 0.
  if (t > top) t = top;
  if (t < 0.0f) t = 0.0f;
  mBlendPosition = t;
}

void BlendCamera::doUpdate() {
  if (mCameraCount <= 0) return;
  if (mCameraCount == 1) {
    // One camera: the blend is that camera.
    if (Matrix34* only = mCameras[0]->getViewMatrix(false)) {
      vesper::mtx::copy(only->mMatrix, mBlendedMatrix.mMatrix);
    }
    mFieldOfView = mCameras[0]->mFieldOfView;
    return;
  }
  const int i = static_cast<int>(mBlendPosition);
  // At the last camera, steps back one so that a pair still exists: with three cameras, position
  // 2.0 gives first 1 and f 1.0, while 1.25 gives first 1 and f 0.25.
  const int first = i < mCameraCount - 1 ? i : i - 1;
  const float f = mBlendPosition - static_cast<float>(first);
  Camera& c0 = *mCameras[first];
  Camera& c1 = *mCameras[first + 1];
  Matrix34* m0 = c0.getViewMatrix(false);
  Matrix34* m1 = c1.getViewMatrix(false);
  // Without both views the previous blend stays as it was, field of view included.
  if (m0 == nullptr || m1 == nullptr) return;
  Quat q0;
  Quat q1;
  q0.fromMatrix(*m0);
  q1.fromMatrix(*m1);
  q0.normalise();
  q1.normalise();
  const Vector3f e0 = c0.getPosition();
  const Vector3f e1 = c1.getPosition();
  mFieldOfView = c0.mFieldOfView * (1.0f - f) + c1.mFieldOfView * f;
  Quat q;
  q0.slerp(q1, f, q);
  q.normalise();
  // The unit quaternion as a rotation matrix.
  const float w = q.w, x = q.x, y = q.y, z = q.z;
  float r[3][3] = {
      {1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y - w * z), 2.0f * (x * z + w * y)},
      {2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z - w * x)},
      {2.0f * (x * z - w * y), 2.0f * (y * z + w * x), 1.0f - 2.0f * (x * x + y * y)},
  };
  // The eye positions are blended, not the translation columns, because those columns depend on
  // each camera's rotation.
  const Vector3f eye = e0 * (1.0f - f) + e1 * f;
  for (int row = 0; row < 3; ++row) {
    mBlendedMatrix.mMatrix[row][0] = r[row][0];
    mBlendedMatrix.mMatrix[row][1] = r[row][1];
    mBlendedMatrix.mMatrix[row][2] = r[row][2];
    // Rebuilds the translation as -R * eye, the form getPosition() inverts.
    mBlendedMatrix.mMatrix[row][3] =
        -(r[row][0] * eye.x + r[row][1] * eye.y + r[row][2] * eye.z);
  }
}
