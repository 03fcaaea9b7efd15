// The versus section's five states as the section runs them: the title
// chooses the stage and hands over to the load, which builds the floor;
// the play states run the world with the balance, the flowers and the
// menus, and a finished battle ends in the result, which leaves the mode.
#include <cstdio>
#include <cstring>

#include "Game/GameSystem.h"
#include "Game/MapMgr.h"
#include "Game/Navi.h"
#include "Game/TuffMgr.h"
#include "Game/VsCardMgr.h"
#include "Game/VsGameSection.h"
#include "Game/VsGameState.h"
#include "Game/VsSelectionStates.h"
#include "Quarto/QUtility/QUTConsole.h"
#include "qstl/game/nplayer.h"
#include "qstl/game_hooks.h"
#include "qstl/harness.h"
#include "sysVTU/System.h"

namespace Game {
namespace VsGame {

Tallies tallies;

void FSM::init(VsGameSection*) {
  create(kStateCount);
  registerState(new TitleState());
  registerState(new LoadState());
  registerState(new GameState());
  registerState(new VSState());
  registerState(new ResultState());
}

const std::uint8_t* lostFlags(State* state) {
  auto* play = dynamic_cast<GameState*>(state);
  return play != nullptr ? play->mTeamLoss : nullptr;
}

}  // namespace VsGame
}  // namespace Game
