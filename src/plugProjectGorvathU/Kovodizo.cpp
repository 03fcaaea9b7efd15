// The red, blue and yellow Kovodizo: their body textures on the shared
// model.
#include "Game/Kovodizo.h"

#include "Game/Vodizo.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DTexture.h"

namespace Game::KovodizoBase {

void* loadBodyTexture(const char* path) { return VodizoBase::loadTexture(path); }

void applyBodyTexture(EnemyBase* enemy) {
  auto* mgr = static_cast<Mgr*>(enemy->mMgr);
  Q3DModelData* data = mgr != nullptr ? mgr->mModelData : nullptr;
  if (data == nullptr) return;
  const Q3DTexture* table = data->getMaterialTable().getTexture();
  if (table == nullptr) return;
  // The table lives in the loaded model file, which the kinds share.
  VodizoBase::patchTextureEntry(const_cast<std::uint8_t*>(table->getImage(0)),
                                static_cast<const std::uint8_t*>(mgr->getBodyTexture()));
  VodizoBase::recordKindTextures(enemy);
}

}  // namespace Game::KovodizoBase
