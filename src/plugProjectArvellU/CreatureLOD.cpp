// A creature's level of detail: in which viewports it is visible, how
// large it looks, and in two-player play which camera is nearer.
#include "Game/CellPyramid.h"
#include "Game/Creature.h"
#include "Game/GameSystem.h"
#include "qstl/game/navi_rules.h"
#include "qstl/game/nplayer.h"
#include "sysCommonU/Camera.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"
#include "sysVTU/Viewport.h"

namespace Game {

namespace {

// Rates one creature against every active viewport and packs the answer into two bytes, one for
// the full view and one for the layout sides. updateLOD fetches the creature's bounding shapes,
// then either lets the multi-captain hook decide through the two look callbacks or loops over the
// viewports itself. In each byte the low two bits hold the size level (0 large, 2 small), 4 means
// seen somewhere, 8 means a flagged cell, and 0x10 shifted by the viewport index names who sees
// it.
constexpr const char* kFile = "creatureLOD";

bool isActive(Viewport* viewport) { return viewport != nullptr && viewport->isVisible(); }

// The cell pyramid flags a creature's cells while captains or tuffs stand
// in them.
bool inFlaggedCell(Creature& creature) { return cellMgr != nullptr && creature.getCellWalkerCount() > 0; }

// What one camera makes of a creature, for the multi-captain hook.
struct LodShape {
  const Sys::Sphere* sphere;
  const Sys::Cylinder* cylinder;
  bool useCylinder;
};

bool lookAt(void* cameraPtr, const void* shapePtr, bool* visible, float* size, float* distance2) {
  auto* camera = static_cast<Camera*>(cameraPtr);
  const auto* shape = static_cast<const LodShape*>(shapePtr);
  const Sys::Sphere& sphere = *shape->sphere;
  *visible = shape->useCylinder ? camera->isCylinderVisible(*shape->cylinder) : camera->isVisible(sphere);
  *size = camera->calcScreenSize(sphere);
  *distance2 = (camera->getPosition() - sphere.mPosition).sqrMagnitude();
  return true;
}

// The same through the camera's layout sides.
bool lookAtInLayout(void* cameraPtr, const void* shapePtr, bool* visible, float* size, float* distance2) {
  auto* camera = static_cast<Camera*>(cameraPtr);
  const auto* shape = static_cast<const LodShape*>(shapePtr);
  const Sys::Sphere& sphere = *shape->sphere;
  *visible = shape->useCylinder ? camera->isCylinderVisibleInLayout(*shape->cylinder)
                                : camera->isVisibleInLayout(sphere);
  *size = camera->calcScreenSize(sphere);
  *distance2 = (camera->getPosition() - sphere.mPosition).sqrMagnitude();
  return true;
}

}  // namespace

void Creature::updateLOD(CreatureLODParms& parms) {
  Sys::Sphere sphere;
  getLODSphere(sphere);
  Sys::Cylinder cylinder;
  // The cylinder is filled only on request, so read it only behind the same mUseCylinder test.
  if (parms.mUseCylinder != 0) getLODCylinder(cylinder);
  // With more than two captains every captain camera counts (the cell
  // count is asked only then: the game's own update below asks it itself).
  if (t2_nplayer()) {
    // The probe keeps a bare pointer to this local, so shape, sphere and cylinder must stay in
    // scope until both hook calls are done.
    const LodShape shape{&sphere, &cylinder, parms.mUseCylinder != 0};
    qstl::nplayer::LodProbe probe;
    probe.look = lookAt;
    probe.creature = &shape;
    probe.near_threshold = parms.mNear;
    probe.far_threshold = parms.mFar;
    probe.flagged_cell = inFlaggedCell(*this);
    qstl::nplayer::LodResult result;
    if (qstl::nplayer::lod_hook(probe, &result)) {
      mLod = result.lod;
      // Taken before the layout pass below, which writes over the same result.
      mNearestCamera = result.nearer_second ? 1 : 0;
      probe.look = lookAtInLayout;
      // Should the layout pass decline, the full-view value stands in for it.
      mLayoutLod = qstl::nplayer::lod_hook(probe, &result) ? result.lod : mLod;
      return;
    }
  }
  Graphics* graphics = sys != nullptr ? sys->mCurrentGraphics : nullptr;
  const int count = graphics != nullptr ? graphics->mViewportCount : 0;
  mLod = 0;
  // With no viewport the creature counts as small and unseen, and the flagged-cell bit is not
  // added either.
  if (count == 0) {
    mNearestCamera = 0;
    mLod = 2;
    mLayoutLod = 2;
    return;
  }
  int level = 2;
  std::uint8_t bits = 0;
  std::uint8_t layoutBits = 0;
  // The cap of four keeps the viewport bits within a byte: index 3 gives 0x80.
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
    const bool inLayout =
        parms.mUseCylinder != 0 ? camera->isCylinderVisibleInLayout(cylinder) : camera->isVisibleInLayout(sphere);
    if (inLayout) layoutBits = static_cast<std::uint8_t>(layoutBits | (0x10 << i));
    const float size = camera->calcScreenSize(sphere);
    const int here = size > parms.mNear ? 0 : (size > parms.mFar ? 1 : 2);
    // The largest appearance wins, and a camera that does not see the creature still takes part.
    if (here < level) level = here;
  }
  const bool twoPlayer = gameSystem != nullptr && gameSystem->isMultiplayerMode();
  if (count == 1 || !twoPlayer) {
    mNearestCamera = 0;
  } else {
    Viewport* first = graphics->getViewport(0);
    Viewport* second = graphics->getViewport(1);
    // An inactive first viewport hands the creature to the second without testing that one.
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
      // Squared distances order the same as real ones, so no root is needed. A tie goes to the
      // second camera.
      mNearestCamera = d1 > d0 ? 0 : 1;
    }
  }
  // Seen only in viewport 1 at middle size gives 1 | 0x20 | 4 = 0x25. Seen nowhere gives a plain
  // 2, whatever the level was.
  mLod = bits == 0 ? 2 : static_cast<std::uint8_t>(level | bits | 4);
  mLayoutLod = layoutBits == 0 ? 2 : static_cast<std::uint8_t>(level | layoutBits | 4);
  // Added last so that unseen creatures carry it too: 2 becomes 10.
  if (inFlaggedCell(*this)) {
    mLod = static_cast<std::uint8_t>(mLod | 8);
    mLayoutLod = static_cast<std::uint8_t>(mLayoutLod | 8);
  }
}

}  // namespace Game
