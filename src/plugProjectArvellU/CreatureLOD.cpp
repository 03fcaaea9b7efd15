// A creature's level of detail: in which viewports it is visible, how
// large it looks, and in two-player play which camera is nearer.
#include "Game/Creature.h"
#include "Game/GameSystem.h"
#include "sysCommonU/Camera.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"
#include "sysVTU/Viewport.h"

namespace Game {

namespace {

constexpr const char* kFile = "creatureLOD";

bool isActive(Viewport* viewport) { return viewport != nullptr && viewport->isVisible(); }

}  // namespace

void Creature::updateLOD(CreatureLODParms& parms) {
  Sys::Sphere sphere;
  getBoundingSphere(sphere);
  Graphics* graphics = sys != nullptr ? sys->mCurrentGraphics : nullptr;
  const int count = graphics != nullptr ? graphics->mViewportCount : 0;
  mLod = 0;
  if (count == 0) {
    mNearestCamera = 0;
    mLod = 2;
    return;
  }
  int level = 2;
  std::uint8_t bits = 0;
  for (int i = 0; i < count && i < 4; ++i) {
    Viewport* viewport = graphics->getViewport(i);
    if (!isActive(viewport)) continue;
    Camera* camera = viewport->mCamera;
    if (camera == nullptr) {
      Sys::panic(kFile, __LINE__, "T2Assert");
      continue;
    }
    if (camera->isVisible(sphere)) bits = static_cast<std::uint8_t>(bits | (0x10 << i));
    const float size = camera->calcScreenSize(sphere);
    const int here = size > parms.mNear ? 0 : (size > parms.mFar ? 1 : 2);
    if (here < level) level = here;
  }
  const bool twoPlayer = gameSystem != nullptr && gameSystem->isMultiplayerMode();
  if (count == 1 || !twoPlayer) {
    mNearestCamera = 0;
  } else {
    Viewport* first = graphics->getViewport(0);
    Viewport* second = graphics->getViewport(1);
    if (!isActive(first)) {
      mNearestCamera = 1;
    } else if (!isActive(second)) {
      mNearestCamera = 0;
    } else if (first->mCamera == nullptr || second->mCamera == nullptr) {
      Sys::panic(kFile, __LINE__, "T2Assert");
      mNearestCamera = 0;
    } else {
      const float d0 = (first->mCamera->getPosition() - sphere.mPosition).sqrMagnitude();
      const float d1 = (second->mCamera->getPosition() - sphere.mPosition).sqrMagnitude();
      mNearestCamera = d1 > d0 ? 0 : 1;
    }
  }
  mLod = bits == 0 ? 2 : static_cast<std::uint8_t>(level | bits | 4);
}

}  // namespace Game
