// File: Game/TexCaster.h
//
// Texture casters: flat textured decals laid on the map under an object
// (the dark patch a pellet leaves), following the ground's triangles
// inside a sphere, turned by an angle, faded in and out. `TexCaster::Mgr`
// loads the decal "tex.bti" from "user/Arvell/texCaster/arc.szs", builds a
// caster per decal from the map's triangles (two flat triangles when the
// map gives none) and draws them all in the section's direct-draw pass.
// One manager per game section, reached through `TexCaster::mgr`; game
// thread only.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "sysCommonU/CNode.h"
#include "sysCommonU/Geometry.h"

class QKRArchive;

namespace TexCaster {

class Caster : public CNode, public QKRHeapObject {
 public:
  static constexpr std::uint8_t kHidden = 0;
  static constexpr std::uint8_t kShown = 1;
  static constexpr std::uint8_t kFadingIn = 2;
  static constexpr std::uint8_t kFadingOut = 3;
  // Display-list bytes for a triangle count: (12 t + 34) rounded down to
  // a multiple of 32.
  static constexpr std::uint32_t listSize(int triangles) {
    return static_cast<std::uint32_t>(12 * triangles + 34) & ~31u;
  }

  Caster() : CNode("Caster") {}
  ~Caster() override;
  Caster(const Caster&) = delete;
  Caster& operator=(const Caster&) = delete;

  // Builds the triangles (a copy of `triangles` x 3 corners, or the flat
  // square when there are none), the texture coordinates turned by the
  // angle and the display list. Starts hidden.
  void build(const Sys::Sphere& sphere, float angle, const Vector3f* corners, int triangles);
  void show();
  void hide();
  // Seconds must be above 0 ("T2Assert").
  void fadeIn(float seconds);
  void fadeOut(float seconds);
  // One frame of the fade.
  void advanceFade(float frameTime);
  void draw(QUTTexture& texture);

  Sys::Sphere mSphere{Vector3f(0.0f, 0.0f, 0.0f), 0.0f};
  int mTriangleCount = 0;
  float (*mPositions)[3] = nullptr;  // 3 per triangle
  std::uint8_t* mDisplayList = nullptr;
  std::uint32_t mDisplayListSize = 0;
  float (*mTexCoords)[2] = nullptr;  // 3 per triangle
  std::uint8_t mState = kHidden;
  float mAlpha = 0.0f;
  float mFadeRate = 0.0f;
};

class Mgr : public QKRHeapObject {
 public:
  static constexpr float kLift = 0.22f;
  static constexpr float kMinNormalY = 0.5f;

  // Makes the manager when none exists: the archive mounted and "tex.bti"
  // as texture 0 ("T2Assert" when either is missing).
  static void create();
  static void destroy();

  Mgr();
  ~Mgr();
  Mgr(const Mgr&) = delete;
  Mgr& operator=(const Mgr&) = delete;

  // A caster over the map's triangles in the sphere, under the root.
  Caster* makeCaster(const Sys::Sphere& sphere, float angle);
  void draw();

  static constexpr int kTextureCapacity = 1;
  int mTextureCount = 0;
  QUTTexture mTextures[kTextureCapacity];
  Caster mRoot;
  QKRArchive* mArchive = nullptr;
};

extern Mgr* mgr;

}  // namespace TexCaster
