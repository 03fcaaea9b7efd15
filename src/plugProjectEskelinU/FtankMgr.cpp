// The Tank family's fire kind's manager: its objects, parameters and
// body texture.
#include "Game/Ftank.h"

#include "Quarto/Q3D/Q3DTextureFit.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/LoadResource.h"

namespace Game::Ftank {

namespace {
constexpr const char* kFile = "plugProjectEskelinU/FtankMgr";
// Where the game's own report of a missing body texture points.
constexpr int kNoTextureLine = 82;
}  // namespace

Mgr::Mgr(int objects, std::uint8_t modelType) : Tank::Mgr(objects, modelType) { setName("ブタドックリマネージャ"); }

void Mgr::loadTexData() {
  mChangeTexture = nullptr;
  LoadResource::Node* node = nullptr;
  if (LoadResource::gLoadResourceMgr != nullptr) {
    LoadResource::Request request(kTexturePath);
    node = LoadResource::gLoadResourceMgr->load(request);
  }
  // The swap points the model's header at this image and palette: both
  // must lie wholly inside the file.
  const auto* header = node != nullptr ? static_cast<const std::uint8_t*>(node->mBuffer) : nullptr;
  if (header == nullptr || node->mSize < 32 || q3dTextureFit(header, 0, node->mSize) != Q3DTextureFit::kInside) {
    Sys::panic(kFile, kNoTextureLine, "T2Assert");
    return;
  }
  mChangeTexture = node->mBuffer;
}

}  // namespace Game::Ftank
