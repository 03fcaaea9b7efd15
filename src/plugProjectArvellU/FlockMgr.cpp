// The crowds of field items: visibility, the nearest member, hits on one
// member and the batched draw.
#include "Game/FlockMgr.h"

#include "Quarto/Q3D/Q3DJoint.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DMaterialTable.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DShape.h"
#include "Quarto/Q3D/Q3DSys.h"
#include "sysCommonU/Camera.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/LayoutView.h"
#include "sysVTU/System.h"
#include "sysVTU/Viewport.h"
#include "vesper/mtx/mtx.h"
#include "vesper/vx/transform.h"

namespace Game {

namespace {

// Where the checks stop: the hit in the manager's source, the member
// look-ups in its header.
constexpr const char* kFile = "src/plugProjectArvellU/flockMgr";
constexpr const char* kHeader = "include/Game/flockMgr";

}  // namespace

// Starts with an empty sphere at the origin, which holds until update refreshes it.
BaseFlockMgr::BaseFlockMgr() {
  mBoundSphere.mPosition = Vector3f(0.0f, 0.0f, 0.0f);
  mBoundSphere.mRadius = 0.0f;
}

// The index is tested before the member is fetched; should the panic come back, false is the
// answer.
bool BaseFlockMgr::isWeed(int index) {
  if (!inRange(index)) {
    Sys::panic(kHeader, 145, "T2Assert");
    return false;
  }
  return getFlock(index)->isWeed();
}

int BaseFlockMgr::getFlockAttribute(int index) {
  if (!inRange(index)) {
    Sys::panic(kHeader, 152, "T2Assert");
    return 0;
  }
  return getFlock(index)->getFlockAttribute();
}

// Differs from a plain getFlock in that a bad index ends in a panic and then null.
TFlock* BaseFlockMgr::getFlockChecked(int index) {
  if (!inRange(index)) {
    Sys::panic(kHeader, 171, "T2Assert");
    return nullptr;
  }
  return getFlock(index);
}

// The sphere is refreshed first because both visibility tests read it. Without graphics, or for
// viewports past the graphics' count, the flags keep their earlier values, while updateFlocks runs
// regardless.
void BaseFlockMgr::update() {
  refreshBoundSphere();
  Graphics* graphics = sys != nullptr ? sys->mCurrentGraphics : nullptr;
  for (int i = 0; graphics != nullptr && i < graphics->mViewportCount && i < kViewports; ++i) {
    Viewport* viewport = graphics->getViewport(i);
    // A viewport that fails here gets both flags cleared, and the short circuit below keeps a null
    // camera from being used.
    const bool shown = viewport != nullptr && viewport->isVisible() && viewport->mCamera != nullptr;
    mVisible[i] = shown && seesAtLayoutAspect(*viewport, mBoundSphere);
    // Kept apart from mVisible because it tests the camera's own view; this is the flag drawFlock
    // obeys.
    mDrawVisible[i] = shown && viewport->mCamera->isVisible(mBoundSphere);
  }
  updateFlocks();
}

// Gives -1 when no active, living member is closer than kNearestStart. The strict comparison
// leaves a tie with the lower index.
int BaseFlockMgr::getNearestFlock(const Vector3f& position) {
  float best = kNearestStart;
  int result = -1;
  for (int i = 0; i < getMaxObjects(); ++i) {
    if (!isActive(i)) continue;
    TFlock* flock = getFlock(i);
    if (!flock->isAlive()) continue;
    const float d = length(*flock - position);
    if (d < best) {
      best = d;
      result = i;
    }
  }
  return result;
}

// Returns 2 when there is no member to hit, 0 when the member took the hit and stays, and 1 when
// damaged() reported true and the member was killed.
int BaseFlockMgr::attackFlock(int index, float damage) {
  if (!inRange(index)) {
    Sys::panic(kFile, 93, "T2Assert");
    return 2;
  }
  if (!isActive(index)) return 2;
  TFlock* flock = getFlock(index);
  if (!flock->damaged(damage)) return 0;
  killFlock(flock);
  return 1;
}

void BaseFlockMgr::drawFlock(Viewport* viewport, Q3DModelData** models, int modelCount) {
  if (modelCount <= 0 || viewport == nullptr || models == nullptr) return;
  // The index is checked before it is used on mDrawVisible, which update must have filled for this
  // viewport.
  if (viewport->mIndex < 0 || viewport->mIndex >= kViewports || !mDrawVisible[viewport->mIndex]) return;
  const Matrix34* view = viewport->getMatrix(true);
  if (view == nullptr) return;
  for (int m = 0; m < modelCount; ++m) {
    Q3DModelData* data = models[m];
    if (data == nullptr) continue;
    // The model's own arrays (no instance of it exists) and a fresh packet.
    data->makeCurrentUninstanced();
    // Every material of the model, in the model's material order, whichever
    // joint holds it.
    Q3DMaterialTable& materials = data->getMaterialTable();
    // The material loop lies outside the member loop so that a material is loaded once for all
    // members. Two materials and 50 members take 2 loads and 100 draws, not 100 loads.
    for (std::uint16_t k = 0; k < materials.getMaterialNum(); ++k) {
      Q3DMaterial* material = materials.getMaterialNodePointer(k);
      if (material == nullptr || material->mShape == nullptr) continue;
      material->loadSharedDL();
      material->mShape->loadDrawSetup();
      for (int j = 0; j < getMaxObjects(); ++j) {
        if (!isActive(j)) continue;
        TFlock* flock = getFlock(j);
        // Members carry the index of their model, so each model's pass draws just its own.
        if (!flock->isAlive() || flock->mModelIndex != m) continue;
        float matrix[3][4];
        // View times member matrix: member space goes straight to view space. The result is loaded
        // in slot 0 for positions and normals alike, and must be loaded before the draw.
        vesper::mtx::concat(view->mMatrix, flock->mMatrix.mMatrix, matrix);
        vesper::vx::load_pos_mtx_imm(matrix, 0);
        vesper::vx::load_nrm_mtx_imm(matrix, 0);
        material->mShape->simpleDrawCache();
      }
    }
  }
}

}  // namespace Game
