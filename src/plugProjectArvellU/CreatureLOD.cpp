// A creature's level of detail: in which viewports it is visible, how
// large it looks, and in two-player play which camera is nearer.
#include "Game/CellPyramid.h"
#include "Game/Creature.h"
#include "Game/GameSystem.h"
#include "qstl/game/navi_rules.h"
#include "sysCommonU/Camera.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"
#include "sysVTU/Viewport.h"

namespace Game {

namespace {

constexpr const char* kFile = "creatureLOD";

bool isActive(Viewport* viewport) { return viewport != nullptr && viewport->isVisible(); }

// The cell pyramid flags a creature's cells while captains or tuffs stand
// in them.
bool inFlaggedCell(Creature& creature) { return cellMgr != nullptr && creature.getCellWalkerCount() > 0; }


}  // namespace

void Creature::updateLOD(CreatureLODParms& parms) {
  Sys::Sphere sphere;
  getLODSphere(sphere);
  Sys::Cylinder cylinder;
  if (parms.mUseCylinder != 0) getLODCylinder(cylinder);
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
  // With more than two captains every camera counts, up to four.
  const bool manyCaptains = t2_nplayer();
  int nearest = -1;
  float nearestDistance = 0.0f;
  for (int i = 0; i < count && i < 4; ++i) {
    Viewport* viewport = graphics->getViewport(i);
    if (!isActive(viewport)) continue;
    Camera* camera = viewport->mCamera;
    if (camera == nullptr) {
      Sys::panic(kFile, __LINE__, "T2Assert");
      continue;
    }
    const bool visible = parms.mUseCylinder != 0 ? camera->isCylinderVisible(cylinder) : camera->isVisible(sphere);
    if (visible) bits = static_cast<std::uint8_t>(bits | (0x10 << i));
    const float size = camera->calcScreenSize(sphere);
    const int here = size > parms.mNear ? 0 : (size > parms.mFar ? 1 : 2);
    if (here < level) level = here;
    if (manyCaptains) {
      const float d = (camera->getPosition() - sphere.mPosition).sqrMagnitude();
      if (nearest < 0 || d <= nearestDistance) {
        nearest = i;
        nearestDistance = d;
      }
    }
  }
  if (manyCaptains) {
    mNearestCamera = static_cast<std::uint8_t>(nearest < 0 ? 0 : nearest);
    mLod = bits == 0 ? 2 : static_cast<std::uint8_t>(level | bits | 4);
    if (inFlaggedCell(*this)) mLod = static_cast<std::uint8_t>(mLod | 8);
    return;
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
  if (inFlaggedCell(*this)) mLod = static_cast<std::uint8_t>(mLod | 8);
}

}  // namespace Game
