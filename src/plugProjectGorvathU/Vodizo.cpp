// The red, blue and yellow Vodizo: their textures on the shared model and
// the yellow kind's fur.
#include "Game/Vodizo.h"

#include <cstring>

#include "Game/EffectAnimator.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/Q3D/Q3DTexture.h"
#include "Quarto/Q3D/Q3DTextureFit.h"
#include "efx/efxEnemyFamily.h"
#include "qstl/os/report.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/LoadResource.h"
#include "sysVTU/ShapeModel.h"

namespace Game {

namespace VodizoBase {

// Returns a pointer into the loaded resource itself, not a copy. A missing manager, a failed load
// and a rejected image all give null, which patchTextureEntry takes as "leave the entry alone".
void* loadTexture(const char* path) {
  if (LoadResource::gLoadResourceMgr == nullptr) return nullptr;
  LoadResource::RequestAramOnly request(path);
  LoadResource::Node* node = LoadResource::gLoadResourceMgr->load(request);
  if (node == nullptr || node->mBuffer == nullptr) return nullptr;
  // The image goes onto the shared model's texture entry as it is: one
  // whose image or palette lies outside the file would be read past it.
  if (!isSkinFile(node->mBuffer, node->mSize)) {
    qstl::os::report("VodizoBase: the texture \"%s\" (%u bytes) addresses data outside the file; the model keeps "
                     "its own\n",
                     path, static_cast<unsigned>(node->mSize));
    return nullptr;
  }
  return node->mBuffer;
}

namespace {

// Assembles the value byte by byte, so neither the host's byte order nor the alignment of p
// matters: 00 00 01 20 reads as 0x120. The casts come before the shifts so that a top byte of 0x80
// or more is not shifted into a signed int's sign bit.
std::uint32_t readBe32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

void writeBe32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

}  // namespace

bool isSkinFile(const void* file, std::uint64_t size) {
  // The swap points the model's header at this image and palette: both
  // must lie wholly inside the file.
  const auto* header = static_cast<const std::uint8_t*>(file);
  // The size test has to come before the fit test: the header is 32 bytes, the same 32 that
  // patchTextureEntry copies.
  return header != nullptr && size >= 32 && q3dTextureFit(header, 0, size) == Q3DTextureFit::kInside;
}

// Replaces one table entry by the image's header while the pixels and palette stay in the image's
// own buffer, so that buffer must stay loaded as long as the entry is used.
void patchTextureEntry(std::uint8_t* entry, const std::uint8_t* image) {
  if (entry == nullptr || image == nullptr) return;
  std::memcpy(entry, image, 32);
  // The words at 12 and 28 are offsets from the header's own address, so moving the header means
  // adding the distance. With the entry at 0x2000 and the image at 0x5000 the shift is 0x3000, and
  // an offset of 0x20 becomes 0x3020, which still leads to 0x5020. The copy above brings back the
  // image's own offsets first, so patching an entry twice does not add the shift twice.
  const std::uint32_t shift =
      static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(image) - reinterpret_cast<std::uintptr_t>(entry));
  writeBe32(entry + 28, readBe32(entry + 28) + shift);
  writeBe32(entry + 12, readBe32(entry + 12) + shift);
}

void recordKindTextures(EnemyBase* enemy) {
  Q3DModel* model = enemy->mModel != nullptr ? enemy->mModel->mModel : nullptr;
  if (model == nullptr || model->getModelData() == nullptr) return;
  // The texture loads read the table of the model data the kind patched.
  q3dSys.mTexture = model->getModelData()->getMaterialTable().getTexture();
  model->diffMaterials();
}

// Patching and recording belong together: another kind's object may have written the same two
// entries before, so they are set again right before this object's materials are recorded. A null
// texture skips its own entry and the rest still runs.
void applyKindTextures(EnemyBase* enemy, void* moyou, void* swallow) {
  Q3DModelData* data = enemy->mMgr != nullptr ? enemy->mMgr->mModelData : nullptr;
  if (data == nullptr) return;
  const Q3DTexture* table = data->getMaterialTable().getTexture();
  if (table == nullptr) return;
  // The table lives in the loaded model file, which the kinds share.
  auto* entry0 = const_cast<std::uint8_t*>(table->getImage(0));
  auto* entry1 = const_cast<std::uint8_t*>(table->getImage(1));
  patchTextureEntry(entry0, static_cast<const std::uint8_t*>(moyou));
  patchTextureEntry(entry1, static_cast<const std::uint8_t*>(swallow));
  recordKindTextures(enemy);
}

}  // namespace VodizoBase

namespace {

template <class M>
void applyOwnTextures(EnemyBase* enemy) {
  // The cast is unchecked: M must be the manager class of the object's own kind.
  auto* mgr = static_cast<M*>(enemy->mMgr);
  if (mgr != nullptr) VodizoBase::applyKindTextures(enemy, mgr->getMoyouTexture(), mgr->getSwallowTexture());
}

}  // namespace

void Vodizo::Obj::changeMaterial() { applyOwnTextures<Vodizo::Mgr>(this); }
void BlueVodizo::Obj::changeMaterial() { applyOwnTextures<BlueVodizo::Mgr>(this); }

namespace YellowVodizo {

Obj::Obj() {
  // The base constructor made the sleep bubble; the fur comes with it.
  mFur = &mFurBody;
}

void Obj::changeMaterial() { applyOwnTextures<YellowVodizo::Mgr>(this); }

void Obj::onInit(CreatureInitArg* arg) {
  VodizoBase::Obj::onInit(arg);
  mFurAlpha = 255;
  mFurFull = 1;
  auto* mgr = static_cast<Mgr*>(mMgr);
  // Points at the manager's member, so a table rebuilt by loadAnimData is seen without setting
  // this again.
  mEffectTable = mgr != nullptr ? &mgr->mEffectTable : nullptr;
}

void Obj::onKill(CreatureKillArg* arg) {
  VodizoBase::Obj::onKill(arg);
  if (mFur != nullptr) mFur->forceKill();
}

void Obj::doUpdateCommon() {
  VodizoBase::Obj::doUpdateCommon();
  updateFur();
}

// Moves the fur's alpha one step per update: down 10 when petrified, down 50 below half life,
// otherwise up 10. From 255, low life clears it in six updates (205, 155, 105, 55, 5, 0).
void Obj::updateFur() {
  int d = 0;
  if ((mFlagsA & EnemyFlagA::kPetrified) != 0) {
    d = -10;
  } else if (mLife < 0.5f * mMaxLife) {
    d = -50;
    // mFurFull is a latch: the shedding effect plays once, and again only after the alpha has
    // climbed back to 246 or more.
    if (mFurFull == 1) {
      ++mFurOffs;
      mFurOff.mMtx = getJointMatrix("body");
      efx::Arg arg(mPosition);
      if (mFurOff.mMtx != nullptr) mFurOff.create(&arg);
      mFurFull = 0;
    }
  } else if (mFurAlpha >= 246) {
    mFurAlpha = 255;
    mFurFull = 1;
  } else {
    d = 10;
  }
  // Worked out as an int because 5 - 50 would wrap in a byte; here it gives -45 and is clamped to
  // 0.
  int alpha = mFurAlpha + d;
  if (alpha < 0) alpha = 0;
  if (alpha > 255) alpha = 255;
  mFurAlpha = static_cast<std::uint8_t>(alpha);
  if (mFur == nullptr) return;
  mFur->setGlobalAlpha(mFurAlpha);
  mFur->setGlobalScale(mScale);
  const int motion = getCurrAnimIndex();
  if (motion >= 0 && mEffectTable != nullptr) {
    EffectAnimator::applyTable(*mEffectTable, mFur, motion, getMotionFrameInt());
  }
}

void Obj::createEffect() {
  VodizoBase::Obj::createEffect();
  mFur = &mFurBody;
}

void Obj::setupEffect() {
  VodizoBase::Obj::setupEffect();
  const Matrix34* body = getJointMatrix("body");
  if (body == nullptr) {
    Sys::panic("vodizo", __LINE__, "T2Assert");
    return;
  }
  if (mFur == nullptr) return;
  // The items keep the pointer, not a copy of the matrix, and get it before create starts them.
  for (auto& item : mFur->mItems) item.mMtx = body;
  efx::Arg arg(mPosition);
  mFur->create(&arg);
}

void Obj::startWaitingBirthTypeDrop() {
  VodizoBase::Obj::startWaitingBirthTypeDrop();
  if (mFur == nullptr) return;
  mFur->setGlobalAlpha(0);
  // The zero alpha alone would not last, since updateFur writes mFurAlpha over it; switching off
  // the drawing does not depend on that.
  for (auto& item : mFur->mItems) item.setDrawOff();
}

void Obj::finishWaitingBirthTypeDrop() {
  VodizoBase::Obj::finishWaitingBirthTypeDrop();
  if (mFur == nullptr) return;
  mFur->setGlobalAlpha(255);
  for (auto& item : mFur->mItems) item.setDrawOn();
}

void Obj::doEffectsSuspend() {
  // Holds until the next updateFur, which sets mFurAlpha again.
  if (mFur != nullptr) mFur->setGlobalAlpha(0);
}

void Mgr::loadAnimData() {
  VodizoBase::Mgr::loadAnimData();
  mEffectTable = EffectAnimator::buildTable();
}

}  // namespace YellowVodizo

}  // namespace Game
