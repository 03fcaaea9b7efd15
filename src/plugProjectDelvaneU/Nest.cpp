// The enemy nest and its manager, which draws every nest from a shared
// model with the nest's own alpha and fade.
#include "Game/Nest.h"

#include <cstdio>

#include "Game/CollPart.h"
#include "Game/EnemyMgr.h"
#include "Game/ShadowMgr.h"
#include "Quarto/Q3D/Q3DJoint.h"
#include "Quarto/Q3D/Q3DJointTree.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/Q3D/Q3DShape.h"
#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/Q3D/Q3DVD.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QKernel/QKRFileLoader.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/LoadResource.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/Viewport.h"
#include "vesper/vx/tev.h"
#include "vesper/vx/transform.h"

namespace Game::Nest {

namespace {

// Loads two models for the nest, gives the nest objects one common model instance and draws the
// live ones straight from the model data. Mgr::loadModelData fills the model pointers, then
// initObjects hands out the instance and builds a collision tree for each nest. Obj::onInit
// restores full alpha and stops the fade, while Mgr::doSimpleDraw both draws and advances it, so a
// nest's end is driven by the draw pass. Because the model data is shared, each nest has to load
// its own matrix and colour before its shape is drawn.
constexpr const char* kFile = "nest";
constexpr const char* kLairArchive = "/enemy/data/JigumoHouse/model.szs";
constexpr const char* kLairColl = "/JigumoHouse/enemyColl.txt";

// Null comes back if the archive, the resource, its size or the load fails, so callers have to
// expect a null model.
Q3DModelData* loadModel(QKRArchive* archive) {
  void* bmd = archive != nullptr ? QKRFileLoader::findResource("enemy.bmd", archive) : nullptr;
  if (bmd == nullptr) return nullptr;
  const std::int32_t size = archive->dataSize(bmd);
  // The size is signed up to here; it must be positive before the cast, which would turn -1 into
  // 4294967295.
  if (size <= 0) return nullptr;
  Q3DModelData* data = Q3DModelLoader::loadModel(bmd, static_cast<std::uint32_t>(size), kBmdFlags);
  if (data == nullptr) return nullptr;
  data->allocSharedDisplayLists(0x40000);
  static const float kIdentity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  // The materials are worked out before the lists are built from them, because doSimpleDraw later
  // just replays the shared list.
  data->calcJointMaterials(0, kIdentity);
  data->makeSharedDisplayLists();
  return data;
}

}  // namespace

void Obj::onInit(CreatureInitArg* arg) {
  EnemyBase::onInit(arg);
  mAlpha = 255;
  mFadeCounter = 0;
  mHomePosition = mPosition;
  mFlagsA = (EnemyFlagA::kDefault &
             ~(EnemyFlagA::kDamageAnim | EnemyFlagA::kCarcass | EnemyFlagA::kDeathEffect | EnemyFlagA::kPlatforms)) |
            EnemyFlagA::kNoStone;
  setBattleSoundOff();
  if (shadowMgr != nullptr) shadowMgr->delShadow(this);
}

void Obj::birth(const Vector3f& position, float faceDir) {
  EnemyBase::birth(position, faceDir);
  mPanHouseModel = 1;
}

Mgr::Mgr(int objects, std::uint8_t modelType) : EnemyMgrBase(objects, modelType) { setName("巣マネージャ"); }

void Mgr::createParms() { init(new EnemyParmsBase()); }

void Mgr::loadModelData(QKRArchive* archive) {
  mModelData = loadModel(archive);
  LoadResource::Node* node = nullptr;
  if (LoadResource::gLoadResourceMgr != nullptr) {
    LoadResource::RequestAramOnly request(kLairArchive);
    node = LoadResource::gLoadResourceMgr->mountArchive(request);
  }
  // Without the second archive mLairModel is left untouched, although mModelData has already been
  // set above.
  if (node == nullptr || node->mArchive == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  mLairModel = loadModel(node->mArchive);
}

void Mgr::initObjects() {
  if (!hasUsableType()) return;
  SysShape::Model* model = createModel();
  for (int i = 0; i < mMaxObjects; ++i) {
    EnemyBase* enemy = getEnemy(i);
    enemy->mCreatureID = static_cast<std::uint8_t>(i);
    enemy->mMgr = this;
    enemy->mModel = model;
  }
  // Without the collision file the nests still get their model but no tree from here, which is why
  // the thief's initFromParms tests mCollTree before scaling it.
  if (enemyParmArchive == nullptr || enemyParmArchive->loadByPath(kLairColl) == nullptr) return;
  mCollFactory = CollPartFactory::load(enemyParmArchive, kLairColl);
  if (mCollFactory == nullptr) return;
  for (int i = 0; i < mMaxObjects; ++i) {
    EnemyBase* enemy = getEnemy(i);
    auto* tree = new CollTree();
    tree->createFromFactory(model, mCollFactory, nullptr);
    tree->attachModel(model);
    enemy->mCollTree = tree;
  }
}

namespace {

// a x b for two 3 x 4 matrices with an implied (0, 0, 0, 1) fourth row.
Matrix34 product(const Matrix34& a, const Matrix34& b) {
  Matrix34 out = a;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) {
      float v = a.mMatrix[r][0] * b.mMatrix[0][c];
      v += a.mMatrix[r][1] * b.mMatrix[1][c];
      v += a.mMatrix[r][2] * b.mMatrix[2][c];
      // The implied 1 in b's fourth row adds a's own translation to the last column: with no
      // rotation, a moving x by 5 and b moving x by 2 give 1 * 2 + 5 = 7.
      if (c == 3) v += a.mMatrix[r][3];
      out.mMatrix[r][c] = v;
    }
  }
  return out;
}

}  // namespace

void Mgr::doSimpleDraw(Viewport* viewport) {
  const Matrix34* view = viewport != nullptr ? viewport->getMatrix(false) : nullptr;
  for (int i = 0; i < mMaxObjects; ++i) {
    auto* nest = static_cast<Obj*>(getEnemy(i));
    if (nest == nullptr) {
      Sys::panic(kFile, __LINE__, "T2Assert");
      return;
    }
    if (!nest->isAlive() || !nest->isUpdatable()) continue;
    const float s = nest->mScaleFactor;
    const Vector3f at = nest->mHomePosition;
    nest->mPlacement = Matrix34{{{s, 0.0f, 0.0f, at.x}, {0.0f, s, 0.0f, at.y}, {0.0f, 0.0f, s, at.z}}};
    nest->mViewPlacement = view != nullptr ? product(*view, nest->mPlacement) : nest->mPlacement;
    Q3DModelData* data = modelOf(*nest);
    const Q3DJoint* root = data != nullptr && data->getJointTree().getJointNum() > 0
                               ? data->getJointTree().getJointNodePointer(0)
                               : nullptr;
    Q3DMaterial* material = root != nullptr ? root->getMesh() : nullptr;
    if (material == nullptr || material->mShape == nullptr) {
      Sys::panic(kFile, __LINE__, "T2Assert");
      return;
    }
    vesper::vx::load_pos_mtx_imm(nest->mViewPlacement.mMatrix, 0);
    vesper::vx::load_nrm_mtx_imm(nest->mViewPlacement.mMatrix, 0);
    // The shared model's own arrays (no instance of it is drawn), the
    // vertex commands loaded afresh.
    data->makeCurrentUninstanced();
    material->loadSharedDL();
    material->mShape->loadDrawSetup();
    material->calc(nest->mPlacement.mMatrix);
    // The step comes off a copy. Until the fade stores it back, each draw starts from the same
    // mAlpha, so a resting nest keeps a steady 255 - kAlphaStep.
    std::int16_t a = static_cast<std::int16_t>(nest->mAlpha - kAlphaStep);
    if (a <= -256) {
      nest->kill(nullptr);
      nest->setAlive(false);
      nest->setCollisionActive(false);
      a = -255;
    }
    // Zero means no fade is running. Once started, the counter goes up by one per draw, and alpha
    // begins to fall only after kFadeDelay is passed.
    if (nest->mFadeCounter > 0) {
      ++nest->mFadeCounter;
      if (nest->mFadeCounter > kFadeDelay) {
        nest->mAlpha = a;
        nest->setCollisionActive(false);
      }
    }
    nest->mDrawnAlpha = a;
    // The fade runs below zero, down to -255, so the colour needs the signed 10-bit form; an
    // unsigned byte could not hold it.
    vesper::vx::set_tev_color_s10(1, VXColorS10{255, 255, 255, a});
    material->mShape->simpleDrawCache();
    ++nest->mDraws;
  }
}

}  // namespace Game::Nest
