// The balloon blowers' manager and parameter block: the model whose "mat1"
// materials keep their own colour registers, and the texture and
// colour-register animations its objects loop.
#include "Game/EnemyMaterial.h"
#include "Game/FusenBase.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "qstl/os/report.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/LoadResource.h"
#include "sysVTU/ShapeModel.h"

namespace Game::FusenBase {

namespace {
// Prepares what the enemies share: their tuning values, the model data's material set-up and two
// looping material animations. loadTexData needs the model data already in place, because both
// animations are attached to it, and has to run before an object's onInit, which hands the
// animations to its animators. createModel then builds a model from the same data, with display
// lists for the materials that change. Parms::read protects the blow reach, by which the search
// for the impact point divides.
constexpr const char* kDiffMaterial = "mat1";
constexpr std::uint32_t kDiffFlags = 0x1000200u;

// A missing manager, a failed load and a node without a buffer all come back as null, so callers
// need one test.
LoadResource::Node* loadFile(const char* path) {
  if (LoadResource::gLoadResourceMgr == nullptr) return nullptr;
  LoadResource::Request request(path);
  LoadResource::Node* node = LoadResource::gLoadResourceMgr->load(request);
  return node != nullptr && node->mBuffer != nullptr ? node : nullptr;
}
}  // namespace

Parms::ProperParms::ProperParms(const char* name)
    : Parameters(name),
      mFlightHeight(this, makeFourCharId("fp01"), "基準飛行高さ", 90.0f, 0.0f, 150.0f),
      mClimbGain(this, makeFourCharId("fp02"), "上昇係数", 1.0f, 0.0f, 10.0f),
      mAirWaitTime(this, makeFourCharId("fp03"), "空中ウェイト時間", 3.0f, 0.0f, 10.0f),
      mGroundTime(this, makeFourCharId("fp10"), "地上ウェイト時間", 3.0f, 0.0f, 10.0f),
      mStickTime(this, makeFourCharId("fp04"), "振払落下時間", 3.0f, 0.0f, 10.0f),
      mFallCount(this, makeFourCharId("ip01"), "落下最低タフ数", 10, 1, 50),
      mSwaySpeed(this, makeFourCharId("fp05"), "上下の揺れ速度", 2.5f, 0.0f, 10.0f),
      mSwayHeight(this, makeFourCharId("fp06"), "上下の揺れ幅", 5.0f, 0.0f, 10.0f) {}

Parms::Parms(const char* name) : mProperParms(name) {}
Parms::~Parms() = default;

void Parms::read(Stream& stream) {
  // Remembered before the read overwrites it, so that a bad value can be undone.
  const float reach = mGeneral.mAttackHitRange.mValue;
  EnemyParmsBase::read(stream);
  mProperParms.read(stream);
  // Where the blow meets the floor is sampled along its reach.
  const float read = mGeneral.mAttackHitRange.mValue;
  // Written as a negated comparison so that a NaN is refused along with 0 and negative values. If
  // the reach was 200 and the stream holds 0, 200 stays.
  if (!(read > 0.0f)) {
    qstl::os::report("%s: the blow reach %g is not above 0; %g is kept\n", mProperParms.mName,
                     static_cast<double>(read), static_cast<double>(reach));
    mGeneral.mAttackHitRange.mValue = reach;
  }
}

Mgr::Mgr(int objects, std::uint8_t modelType, const TexFiles& files)
    : EnemyMgrBase(objects, modelType), mFiles(files) {}

Mgr::~Mgr() = default;

void Mgr::loadTexData() {
  if (mModelData != nullptr) SysShape::Model::enableMaterialAnimStatic(mModelData, 0);
  LoadResource::Node* tex = loadFile(mFiles.texAnimationPath);
  // The model data is tested here for both animations; the second attach below relies on it.
  if (tex == nullptr || mModelData == nullptr) {
    Sys::panic(mFiles.file, mFiles.noTexAnimationLine, "T2Assert");
    return;
  }
  mTexAnimation = new Sys::MatTexAnimation();
  mTexAnimation->attachResource(tex->mBuffer, tex->mSize, mModelData);
  LoadResource::Node* tev = loadFile(mFiles.tevRegAnimationPath);
  if (tev == nullptr) {
    Sys::panic(mFiles.file, mFiles.noTevRegAnimationLine, "T2Assert");
    return;
  }
  mTevRegAnimation = new Sys::MatTevRegAnimation();
  mTevRegAnimation->attachResource(tev->mBuffer, tev->mSize, mModelData);
}

SysShape::Model* Mgr::createModel() {
  if (mModelData == nullptr) return nullptr;
  auto* model = new SysShape::Model(mModelData, 0x80000, mModelType);
  if (model == nullptr || model->mModel == nullptr) return model;
  Q3DModel& kit = *model->mModel;
  allocEnemyDiffDisplayLists(&kit, kDiffMaterial, kDiffFlags);
  // The base matrix is set to identity before calc, so the first calculation adds no placement of
  // its own.
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) kit.mBaseMtx[r][c] = r == c ? 1.0f : 0.0f;
  }
  kit.calc();
  kit.calcMaterial();
  // The lists are made after the materials have been calculated, and the packets are locked only
  // once the lists exist.
  kit.makeMaterialDisplayLists();
  kit.lockMaterialPackets();
  return model;
}

}  // namespace Game::FusenBase
