// A captain's whistle reaching a tuff: a tuff that can be called turns to
// the captain (LOOKAT) and joins his formation from there.
#include "Game/GameStat.h"
#include "Game/GameSystem.h"
#include "Game/Navi.h"
#include "Game/Tuff.h"
#include "Game/TuffAI.h"
#include "Game/TuffState.h"
#include "qstl/game/navi_rules.h"

namespace Game {

bool InteractFue::actTuff(Tuff* tuff) {
  auto* navi = static_cast<Navi*>(mCreature);
  if (tuff->isGenerated()) {
    // A tuff waiting where a generator placed it: the field colours join,
    // the rest wait for their own events.
    const int colour = tuff->mColourKind;
    if (colour > Tuff::kYellow && colour != Tuff::kKovodizo) return false;
    if (colour <= Tuff::kYellow) {
      tuff->setGenerated(false);
      GameStat::wildTuffs.decColor(colour);
    }
  }
  TuffState* state = tuff->mCurrentState;
  if (state == nullptr || state->ignoresInteractions() || navi == nullptr || !navi->isNavi() ||
      !tuff->Creature::isAlive()) {
    return false;
  }
  const bool callable = tuff->getCurrActionID() == 11 ? tuff->getStateID() == TUFF_Panic : state->canBeWhistled();
  const bool versus = gameSystem != nullptr && gameSystem->isVersusMode();
  const int colour = tuff->mColourKind;
  const bool otherTeam = versus && (enemy_rule(colour, t2_navi_team(navi->mNaviIndex)) ||
                                    (colour == Tuff::kBlue && navi->mNaviIndex == 0) ||
                                    (colour == Tuff::kRed && navi->mNaviIndex == 1));
  if (!otherTeam) state->onWhistle(tuff, navi);
  state = tuff->mCurrentState;
  if (!callable || state == nullptr || state->isDead() || otherTeam) return false;
  const bool take = tuff->getCurrActionID() != 0 || state->mId == TUFF_Emotion || (mCombine == 1 && tuff->mNavi != navi);
  if (!take) return false;
  if (TuffAI::Action* action = tuff->getCurrAction()) action->cleanup();
  tuff->clearCurrAction();
  tuff->mNavi = navi;
  t2_tuff_set_navi(tuff, navi);
  tuff->mFsm->transit(tuff, TUFF_LookAt, nullptr);
  return true;
}

}  // namespace Game
