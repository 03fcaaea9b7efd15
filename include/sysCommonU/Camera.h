// File: sysCommonU/Camera.h
//
// Every view of the game is a Camera: the view and projection of one
// viewport, the six inward planes that decide which spheres and cylinders
// are visible (0 top, 1 bottom, 2 right, 3 left, 4 far, 5 near; a point p
// is inside when n . p - d >= 0) and an auxiliary viewpoint for
// level-of-detail distances. The line of derivation is CullPlane (planes
// and tests), CullFrustum (field of view, aspects, side planes), Camera
// (near and far, projection, the per-frame update and an optional
// cut-scene view), then LookAtCamera (position, target, up) and
// BlendCamera (a blend between cameras). Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/Container.h"
#include "sysCommonU/Geometry.h"
#include "sysCommonU/Matrix34.h"
#include "sysCommonU/Vector3.h"

class Camera;

// The cut-scene view that may take a camera over while a cut scene runs:
// while active it supplies the view matrix, the eye and the target.
class CameraViewOverride {
 public:
  virtual ~CameraViewOverride() = default;
  virtual bool isActive() = 0;
  // Points the camera's view matrix at the cut scene's and sets its field
  // of view.
  virtual void applyView(Camera& camera) = 0;
  Vector3f mViewPosition{0.0f, 0.0f, 0.0f};
  Vector3f mViewTarget{0.0f, 0.0f, 0.0f};
};

class CullPlane : public ArrayContainer<Plane>, public QKRHeapObject {
 public:
  // Six planes, normal (0, 1, 0), d 0.
  CullPlane();
  ~CullPlane() override;

  // False as soon as a plane below the count has n . p - d < -r.
  bool isPointVisible(const Vector3f& point, float radius);
  bool isVisible(const Sys::Sphere& sphere);
  bool isCylinderVisible(const Sys::Cylinder& cylinder);
};

class CullFrustum : public CullPlane {
 public:
  CullFrustum();
  ~CullFrustum() override;

  virtual Matrix34* getViewMatrix(bool useSaved);
  // The eye of the view matrix: -R^T t.
  virtual Vector3f getPosition();
  virtual void updatePlanes();
  // The sphere against the frustum of the view matrix now with the side
  // planes of the culling aspect given (not the camera's own); the planes
  // beyond the four sides as they were last updated.
  bool isVisibleAtAspect(const Sys::Sphere& sphere, float cullingAspect);
  // The sphere or cylinder against the frustum with the side planes of the
  // layout aspect (`mLayoutAspect`: the viewport's own shape, never
  // widened by the window) as last updated: the visibility the simulation
  // may ask, alike in every window.
  bool isVisibleInLayout(const Sys::Sphere& sphere);
  bool isCylinderVisibleInLayout(const Sys::Cylinder& cylinder);

  Vector3f getUpVector();
  Vector3f getSideVector();
  Vector3f getViewVector();

  float mFieldOfView = 60.0f;  // vertical, degrees
  float mAspect = 1.0f;
  float mCullingAspect = 1.0f;
  float mLayoutAspect = 1.0f;
  Matrix34* mViewMatrix = nullptr;
  // The four side planes of the layout aspect, in the order of the first
  // four planes.
  Plane mLayoutSides[4];
};

class Camera : public CullFrustum {
 public:
  Camera();
  ~Camera() override;

  Matrix34* getViewMatrix(bool useSaved) override;
  Vector3f getPosition() override;
  void updatePlanes() override;
  virtual void updateScaling();
  virtual Vector3f getLookAtPosition() { return Vector3f(0.0f, 0.0f, 0.0f); }
  virtual float getAuxValue() { return 0.0f; }
  virtual Vector3f* getPositionPtr();
  virtual Vector3f* getOwnPositionPtr() { return nullptr; }
  virtual Vector3f* getAuxViewpoint() { return &mAuxViewpoint; }
  virtual Matrix34* getAuxViewMatrix() { return &mAuxViewMatrix; }
  virtual bool isZoomMode() { return false; }
  virtual void updateMatrix() {}
  virtual void doUpdate() {}

  void setFixNearFar(bool useFixed, float nearZ, float farZ);
  float getNear() const { return mUseFixedNearFar ? mFixedNear : mNear; }
  float getFar() const { return mUseFixedNearFar ? mFixedFar : mFar; }
  // The perspective projection from the field of view, the aspect and
  // getNear / getFar, loaded into the graphics layer.
  void setProjection();
  void update();
  Vector3f getViewTarget();
  void copyFrom(Camera& other);
  float calcScreenSize(const Sys::Sphere& sphere);
  float calcSizeRatio(float a, float b);

  bool isOverrideActive() { return mOverride != nullptr && mOverride->isActive(); }

  Matrix34 mSavedViewMatrix;
  float mFixedNear = 0.0f;
  float mFixedFar = 0.0f;
  std::uint8_t mUseFixedNearFar = 0;
  float mNear = 1.0f;
  float mFar = 128000.0f;
  Vector3f mAuxViewpoint{0.0f, 0.0f, 0.0f};
  Matrix34 mAuxViewMatrix;
  float mProjectionMatrix[4][4];
  float mPreviousProjectionMatrix[4][4];
  float mHalfFieldOfView = 1.0f;
  float mCotHalfFieldOfView = 1.0f;
  float mDepthScale = 1.0f;
  CameraViewOverride* mOverride = nullptr;

 private:
  void updateAuxView(float angle);
};

class LookAtCamera : public Camera {
 public:
  LookAtCamera();
  ~LookAtCamera() override;

  Vector3f getLookAtPosition() override { return mTarget; }
  Vector3f* getOwnPositionPtr() override { return &mPosition; }
  void updateMatrix() override;
  virtual void startEffect(int) {}

  Matrix34 mLookAtMatrix;
  Vector3f mPosition{0.0f, 0.0f, 1000.0f};
  Vector3f mTarget{0.0f, 0.0f, 0.0f};
  Vector3f mUp{0.0f, 1.0f, 0.0f};
};

// A blend between cameras (not owned) by a position in [0, count - 1]: the
// pair around the position, their rotations slerped and their eyes and
// fields of view mixed. With one camera the blend is that camera.
class BlendCamera : public Camera {
 public:
  BlendCamera(int count, Camera** cameras);
  ~BlendCamera() override;

  void setBlendPosition(float t);
  void doUpdate() override;

  int mCameraCount = 0;
  Camera** mCameras = nullptr;
  float mBlendPosition = 0.0f;
  Matrix34 mBlendedMatrix;
};
