// One console-frame viewport (608 x 448) with its look-at camera as the
// current graphics, in a window a test may widen: the camera placed so a
// sphere is seen ahead, or only through the sides a 16:9 window widens.
#pragma once

#include <cmath>

#include "runtime/widescreen_testing.h"
#include "sysCommonU/Camera.h"
#include "sysCommonU/Geometry.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"
#include "sysVTU/Viewport.h"

namespace wide_view {

inline constexpr float kFrameAspect = 608.0f / 448.0f;
// The widescreen scale of a 16:9 window.
inline constexpr float kWide = (16.0f / 9.0f) / kFrameAspect;

enum Place { kAhead, kWideEdge };

class WideView {
 public:
  WideView() {
    graphics_.allocViewports(1);
    viewport_.setCamera(&camera_);
    viewport_.setBounds(0.0f, 0.0f, 608.0f, 448.0f);
    graphics_.addViewport(&viewport_);
    sys->mCurrentGraphics = &graphics_;
  }
  ~WideView() {
    qstl::widescreen::testing::set_scale(1.0f);
    sys->mCurrentGraphics = nullptr;
    graphics_.clearViewports();
  }
  WideView(const WideView&) = delete;
  WideView& operator=(const WideView&) = delete;

  // The window's widescreen scale (1: the console frame's shape).
  void widen(float scale) {
    qstl::widescreen::testing::set_scale(scale);
    viewport_.update();
  }
  // The camera `depth` before the sphere looking past it, ahead or moved
  // sideways to halfway between the console frame's side and a 16:9
  // window's.
  void look(const Sys::Sphere& sphere, Place place, float depth) {
    const float a = camera_.mFieldOfView / 360.0f * 3.14159265f;
    auto reach = [&](float aspect) {
      const float h = std::atan(std::tan(a) * aspect);
      return (sphere.mRadius + depth * std::sin(h)) / std::cos(h);
    };
    const float side = place == kWideEdge ? 0.5f * (reach(kFrameAspect) + reach(kFrameAspect * kWide)) : 0.0f;
    camera_.mPosition = sphere.mPosition + Vector3f(side, 0.0f, -depth);
    camera_.mTarget = sphere.mPosition + Vector3f(side, 0.0f, depth);
    camera_.update();
  }

  // How far before the sphere the camera sees it at this projected size.
  float depthFor(const Sys::Sphere& sphere, float size) {
    camera_.updateScaling();
    return std::fabs(camera_.mCotHalfFieldOfView * sphere.mRadius * camera_.mDepthScale) / size;
  }

  Graphics graphics_;
  Viewport viewport_;
  LookAtCamera camera_;
};

}  // namespace wide_view
