// The Tank family's fire kind's manager: its objects, parameters and
// body texture.
#include "Game/Ftank.h"

#include "Game/Vodizo.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/LoadResource.h"

namespace Game::Ftank {

namespace {
constexpr const char* kFile = "plugProjectEskelinU/FtankMgr";
// Where the game's own report of a missing body texture points.
constexpr int kNoTextureLine = 82;
}  // namespace

Mgr::Mgr(int objects, std::uint8_t modelType) : Tank::KindMgr<Obj>(objects, modelType) {
  setName("ブタドックリマネージャ");
}

void Mgr::loadTexData() {
  mChangeTexture = nullptr;
  LoadResource::Node* node = nullptr;
  if (LoadResource::gLoadResourceMgr != nullptr) {
    LoadResource::Request request(kTexturePath);
    node = LoadResource::gLoadResourceMgr->load(request);
  }
  // One whose image or palette lies outside it is no texture either.
  if (node == nullptr || !VodizoBase::isSkinFile(node->mBuffer, node->mSize)) {
    Sys::panic(kFile, kNoTextureLine, "T2Assert");
    return;
  }
  mChangeTexture = node->mBuffer;
}

}  // namespace Game::Ftank
