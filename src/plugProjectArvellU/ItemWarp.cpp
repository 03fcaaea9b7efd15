// The ways off a floor: rising, the key's scene, lifted pellets and
// blocking barrels.
#include "Game/ItemWarp.h"

#include "Game/CutSceneRequest.h"
#include "Game/MoviePlayer.h"
#include "Game/Pellet.h"
#include "Game/PlatMgr.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

#include <cstring>

namespace Game {
namespace WarpItem {

// Returns the depth still left to rise and advances the caller's timer, which has to start at 0.
// The factor is 1 / 1.2, so the rise takes 1.2 seconds: with a full depth of 40, 0.6 seconds leave
// 20. At the end the result is exactly 0.
float riseStep(float& timer, float fullDepth, bool& done) {
  timer += sys != nullptr ? sys->mDeltaTime : 1.0f / 30.0f;
  const float k = 1.0f - timer * 0.8333333f;
  done = !(k > 0.0f);
  return done ? 0.0f : k * fullDepth;
}

bool playAppearScene(const char* name, BaseItem& item) {
  return requestSectionCutScene(name, item.mPosition, item.getFaceDir(), &item);
}

void liftPellets(BaseItem& item) {
  if (pelletMgr == nullptr) return;
  pelletMgr->forEach([&](Pellet& pellet) {
    if (!pellet.isAlive() || pellet.getStateID() != 0) return;
    const float dx = pellet.mPosition.x - item.mPosition.x;
    const float dz = pellet.mPosition.z - item.mPosition.z;
    Sys::Sphere sphere;
    pellet.getBoundingSphere(sphere);
    // The distance is horizontal and runs to the pellet's edge: a radius of 10 at 65 units gives
    // 55, so that pellet is lifted.
    if (sqrtfSafe(dx * dx + dz * dz) - sphere.mRadius >= 60.0f) return;
    Vector3f at = pellet.mPosition;
    at.y += 120.0f;
    pellet.setPosition(at, false);
  });
}

BaseItem* findBlockingBarrel(BaseItem& item) {
  if (ItemBarrel::mgr == nullptr) return nullptr;
  BaseItem* found = nullptr;
  ItemBarrel::mgr->forEach([&](ItemBarrel::Item& barrel) {
    // forEach() goes on after a hit, so this test keeps the first living barrel found. Height
    // plays no part in the 40 unit reach.
    if (found != nullptr || !barrel.isAlive()) return;
    const float dx = barrel.mPosition.x - item.mPosition.x;
    const float dz = barrel.mPosition.z - item.mPosition.z;
    if (dx * dx + dz * dz < 40.0f * 40.0f) found = &barrel;
  });
  return found;
}

bool sceneSkipped() { return moviePlayer != nullptr && moviePlayer->isSkipping(); }

void placeModel(BaseItem& item) {
  item.makeTrMatrix();
  if (item.mModel == nullptr || item.mModel->mModel == nullptr) return;
  // The item's matrix must be fresh before the copy, and calc() must follow it to carry the new
  // base into the joints.
  std::memcpy(item.mModel->mModel->mBaseMtx, item.mBaseTrMatrix.mMatrix, sizeof(item.mBaseTrMatrix.mMatrix));
  item.mModel->mModel->calc();
}

void addPlatform(BaseItem& item, PlatInstance*& slot, const char* id, Platform* shape, float radius) {
  // A filled slot is left alone, so repeated calls add the platform only once.
  if (platMgr == nullptr || slot != nullptr || shape == nullptr) return;
  Matrix34* root = item.mModel != nullptr ? item.mModel->getMatrix(0) : nullptr;
  PlatAddInstanceArg arg;
  arg.mOwner = &item;
  arg.mId.setText(id);
  arg.mPlatform = shape;
  arg.mMatrix = root != nullptr ? root : &item.mBaseTrMatrix;
  arg.mRadius = radius;
  slot = platMgr->addInstance(arg);
  if (slot != nullptr) slot->setStatic(true);
}

}  // namespace WarpItem
}  // namespace Game
