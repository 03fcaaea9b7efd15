// The Mar's manager and parameter block: its objects and the folder of its
// model's texture and colour-register animations.
#include "Game/Mar.h"

namespace Game::Mar {

namespace {
// Where the game's own reports of a missing animation point.
constexpr FusenBase::TexFiles kTexFiles{"plugProjectEskelinU/MarMgr", 88, 96, "/enemy/data/Mar/fuusen_model.btk",
                                        "/enemy/data/Mar/fuusen_model.brk"};
}  // namespace

Parms::Parms() : FusenBase::Parms("MarParms") {}
Parms::~Parms() = default;

Mgr::Mgr(int objects, std::uint8_t modelType) : FusenBase::Mgr(objects, modelType, kTexFiles) {
  setName("フウセンドックリマネージャ");
}

Mgr::~Mgr() = default;

void Mgr::createParms() { init(new Parms()); }

}  // namespace Game::Mar
