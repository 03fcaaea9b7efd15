// The icon archive and the numbered icon textures.
#include "Game/IconTextureMgr.h"

#include "Quarto/QKernel/QKRArchive.h"
#include "sysVTU/LoadResource.h"

#include "Quarto/QUtility/QUTTexture.h"
#include "sysCommonU/SysPanic.h"

namespace Game::IconTexture {

namespace {
// Mounts an icon archive and finds resources in it by path, and separately keeps a numbered array
// of textures that are given images. The two halves do not call each other, so the caller carries
// an image from one to the other. The texture array must be created before images are set, since
// indices are checked against its count.
constexpr const char* kFile = "src/plugProjectArvellU/gameIconTexture";
}  // namespace

Loader::~Loader() {
  mResource = nullptr;
  mArchive = nullptr;
}

void Loader::load(const char* path) {
  LoadResource::Request request(path);
  LoadResource::Node* node =
      LoadResource::gLoadResourceMgr != nullptr ? LoadResource::gLoadResourceMgr->mountArchive(request) : nullptr;
  // A node can come back without an archive, so both are checked; a failed load leaves the two
  // members as they were.
  if (node == nullptr || node->mArchive == nullptr) {
    Sys::panic(kFile, __LINE__, "failed to open [%s]\n", path != nullptr ? path : "");
    return;
  }
  mResource = node;
  mArchive = node->mArchive;
}

void* Loader::getResource(const char* name) { return mArchive != nullptr ? mArchive->loadByPath(name) : nullptr; }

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
  // A bad index quietly gives null here, whereas setImage panics on one.
  if (index < 0 || index >= mCount) return nullptr;
  return &mTextures[index];
}

}  // namespace Game::IconTexture
