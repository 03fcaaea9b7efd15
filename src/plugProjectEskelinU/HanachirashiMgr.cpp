// The Hanachirashi's manager and parameter block: its objects and the
// folder of its model's texture and colour-register animations.
#include "Game/Hanachirashi.h"

namespace Game::Hanachirashi {

namespace {
// Where the game's own reports of a missing animation point.
constexpr FusenBase::TexFiles kTexFiles{"plugProjectEskelinU/HanachirashiMgr", 88, 96,
                                        "/enemy/data/Hanachirashi/hanachirashi_model.btk",
                                        "/enemy/data/Hanachirashi/hanachirashi_model.brk"};
}  // namespace

Parms::Parms() : FusenBase::Parms("HanachirashiParms") {}
Parms::~Parms() = default;

Mgr::Mgr(int objects, std::uint8_t modelType) : FusenBase::Mgr(objects, modelType, kTexFiles) {
  setName("フウセンハナチラシマネージャ");
}

Mgr::~Mgr() = default;

void Mgr::createParms() { init(new Parms()); }

}  // namespace Game::Hanachirashi
