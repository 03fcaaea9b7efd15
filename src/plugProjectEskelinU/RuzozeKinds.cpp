// The Ruzoze family's kinds: their body colours and textures, their
// rewards by hit, the Wealthy's sparkle and their press sounds.
#include "Game/RuzozeKinds.h"

#include "Game/EnemyMaterial.h"
#include "Game/GameSystem.h"
#include "Game/PlayData.h"
#include "Game/Vodizo.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DTevBlock.h"
#include "Quarto/Q3D/Q3DTexture.h"
#include "TSM/EnemyBase.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/LoadResource.h"
#include "sysVTU/ShapeModel.h"

namespace Game {

namespace {

// Where the game's own report of a missing body texture points.
constexpr int kNoTextureLine = 82;
// The honey drops' kinds.
constexpr int kYellow = 0;
constexpr int kRed = 1;
constexpr int kDark = 2;

bool inCave() { return gameSystem != nullptr && gameSystem->mIsInCave != 0; }
bool demoSeen(int flag) { return playData != nullptr && playData->isDemoFlag(flag); }

void startSe(EnemyBase* enemy, std::uint32_t id) {
  if (TSM::EnemyBase* sound = enemy->getJAIObject()) sound->startSound(id);
}

// A later hit: the coloured drop once its demo is seen, else three yellow
// ones.
void dropLater(Ruzoze::Obj* obj, int flag, int colour) {
  if (demoSeen(flag)) {
    obj->dropHoney(colour, 1);
  } else {
    obj->dropHoney(kYellow, 3);
  }
}

// The kinds' common order: a treasure ends the rewards; the third hit
// sends it in before its drop; the count goes up.
template <typename First, typename Later>
void dropByHit(Ruzoze::Obj* obj, First first, Later later) {
  if (obj->dropTreasure()) return;
  switch (obj->mHitCount) {
    case 0:
      first();
      break;
    case 1:
      later(1);
      break;
    case 2:
      obj->mAppearTimer = Ruzoze::kGoIn;
      later(2);
      break;
    default:
      break;
  }
  ++obj->mHitCount;
}

}  // namespace

namespace Ruzoze {

void* loadKindTexture(const char* path, const char* file) {
  LoadResource::Node* node = nullptr;
  if (LoadResource::gLoadResourceMgr != nullptr) {
    LoadResource::Request request(path);
    node = LoadResource::gLoadResourceMgr->load(request);
  }
  // One whose image or palette lies outside it is no texture either.
  if (node == nullptr || !VodizoBase::isSkinFile(node->mBuffer, node->mSize)) {
    Sys::panic(file, kNoTextureLine, "T2Assert");
    return nullptr;
  }
  return node->mBuffer;
}

void applyKindBody(Obj* obj, std::uint8_t grey) {
  auto* mgr = static_cast<Mgr*>(obj->mMgr);
  Q3DModelData* data = mgr != nullptr ? mgr->mModelData : nullptr;
  if (data == nullptr) return;
  Q3DMaterial* body = findEnemyMaterial(data, "karada");
  if (body != nullptr && body->mTevBlock != nullptr) body->mTevBlock->setTevKColor(0, Q3DColor{grey, grey, grey, 255});
  const Q3DTexture* table = data->getMaterialTable().getTexture();
  if (table != nullptr && mgr->getBodyTexture() != nullptr) {
    // The table lives in the model file the kinds share.
    VodizoBase::patchTextureEntry(const_cast<std::uint8_t*>(table->getImage(0)),
                                  static_cast<const std::uint8_t*>(mgr->getBodyTexture()));
  }
  VodizoBase::recordKindTextures(obj);
}

}  // namespace Ruzoze

namespace Ruzozemushi {

void Obj::changeMaterial() { Ruzoze::applyKindBody(this, 60); }

void Obj::createHitItems() {
  dropByHit(
      this,
      [this] {
        if (inCave()) {
          dropHoney(kYellow, 1);
        } else {
          dropNumberPellets(1, 1);
        }
      },
      [this](int hit) {
        if (hit == 1) {
          dropHoney(kYellow, 2);
        } else {
          dropLater(this, 29, kRed);
        }
      });
}

void Obj::onPressStart() { startSe(this, kPressSe); }

Mgr::Mgr(int objects, std::uint8_t modelType) : KindMgr(objects, modelType) { setName("コガネマネージャ"); }

void Mgr::loadTexData() { mBodyTexture = Ruzoze::loadKindTexture(kTexturePath, "plugProjectEskelinU/RuzozemushiMgr"); }

}  // namespace Ruzozemushi

namespace Wealthy {

void Obj::changeMaterial() { Ruzoze::applyKindBody(this, 100); }

void Obj::createHitItems() {
  dropByHit(
      this,
      [this] {
        if (inCave()) {
          dropHoney(kYellow, 3);
        } else {
          dropNumberPellets(5, 3);
        }
      },
      [this](int) { dropLater(this, 29, kRed); });
}

void Obj::onAppearFinished() {
  SysShape::Joint* body = mModel != nullptr ? mModel->getJoint("body") : nullptr;
  mSparkle.mMtx = body != nullptr ? body->getWorldMatrix() : nullptr;
  efx::Arg at(mPosition);
  if (mSparkle.mMtx != nullptr) mSparkle.create(&at);
}

void Obj::onVanish() { mSparkle.fade(); }
void Obj::kindEndMovie() { mSparkle.setDrawOn(); }
void Obj::kindStartMovie() { mSparkle.setDrawOff(); }
void Obj::onPressStart() { startSe(this, kPressSe); }

Mgr::Mgr(int objects, std::uint8_t modelType) : KindMgr(objects, modelType) { setName("オオガネモチマネージャ"); }

void Mgr::loadTexData() { mBodyTexture = Ruzoze::loadKindTexture(kTexturePath, "plugProjectEskelinU/WealthyMgr"); }

}  // namespace Wealthy

namespace Fart {

void Obj::changeMaterial() { Ruzoze::applyKindBody(this, 15); }

void Obj::createHitItems() {
  dropByHit(
      this, [this] { dropHoney(kYellow, 3); }, [this](int) { dropLater(this, 30, kDark); });
}

Mgr::Mgr(int objects, std::uint8_t modelType) : KindMgr(objects, modelType) { setName("ババコガネマネージャ"); }

void Mgr::loadTexData() { mBodyTexture = Ruzoze::loadKindTexture(kTexturePath, "plugProjectEskelinU/FartMgr"); }

}  // namespace Fart

}  // namespace Game
