// The Tank family's water kind's manager: its objects, parameters and
// body texture.
#include "Game/Wtank.h"

#include "Game/Vodizo.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/LoadResource.h"

namespace Game::Wtank {

namespace {
constexpr const char* kFile = "plugProjectEskelinU/WtankMgr";
// Where the game's own report of a missing body texture points.
constexpr int kNoTextureLine = 82;
}  // namespace

Mgr::Mgr(int objects, std::uint8_t modelType) : Tank::KindMgr<Obj>(objects, modelType) {
  setName("ミズブタドックリマネージャ");
}

void Mgr::loadTexData() {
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

}  // namespace Game::Wtank
