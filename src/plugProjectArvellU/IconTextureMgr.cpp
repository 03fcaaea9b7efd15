// The numbered icon textures.
#include "Game/IconTextureMgr.h"

#include "Quarto/QUtility/QUTTexture.h"
#include "sysCommonU/SysPanic.h"

namespace Game::IconTexture {

namespace {
constexpr const char* kFile = "src/plugProjectArvellU/gameIconTexture";
}  // namespace

Mgr::~Mgr() {
  for (int i = 0; i < mCount; ++i) mTextures[i].releaseOwned();
  delete[] mTextures;
  mTextures = nullptr;
  mCount = 0;
}

void Mgr::create(int n) {
  if (n <= 0) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  mTextures = new QUTTexture[n];
  mCount = mTextures != nullptr ? n : 0;
}

void Mgr::setImage(int index, const void* image) {
  if (index < 0 || index >= mCount) {
    Sys::panic(kFile, __LINE__, "illegal index [%d] [0..%d)\n", index, mCount);
    return;
  }
  mTextures[index].storeImage(image, 0);
}

QUTTexture* Mgr::getTexture(int index) {
  if (index < 0 || index >= mCount) return nullptr;
  return &mTextures[index];
}

}  // namespace Game::IconTexture
