// The tuff's brain: starting actions, the tick with its fallback rules,
// the nearest captain and the argument check.
#include "Game/TuffAI.h"
#include "Game/TuffAINest.h"

#include <cstdio>
#include <cstring>

#include "Game/BaseGameSection.h"
#include "Game/GameSystem.h"
#include "Game/Navi.h"
#include "Game/Tuff.h"
#include "TSM/Tuff.h"
#include "qstl/game/navi_rules.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysPanic.h"

namespace TuffAI {

namespace {

constexpr const char* kFile = "aiAction";

}  // namespace

ActFormationInitArg::ActFormationInitArg(Game::Navi* navi, std::uint8_t slotRequired, std::uint8_t resumeDelay)
    : CreatureActionArg(ArgKind::FormationInit, navi), mSlotRequired(slotRequired), mResumeDelay(resumeDelay) {}

// Passes the argument through only if both its kind and its name match, so that it can then be
// cast to that type. Null is refused like a wrong kind, and null comes back should the panic
// return.
ActionArg* checkArg(ActionArg* arg, ArgKind kind, const char* name, const char* file, int line) {
  if (arg == nullptr || arg->mKind != kind || std::strcmp(arg->getName(), name) != 0) {
    Sys::panic(file, line, "T2Assert");
    return nullptr;
  }
  return arg;
}

// The buffer must hold 64 bytes; a longer name is cut to 63 characters.
void Action::getInfo(char* buffer) { std::snprintf(buffer, 64, "%s", mName); }

// ---- The brain ----

Brain::Brain(Game::Tuff* tuff) : mTuff(tuff) {
  // The order here fixes the action IDs used as plain numbers elsewhere, such as start(11) in
  // Tuff::onInit(). Moving a line would also break the casts that rely on those IDs.
  mActions[mCount++] = new ActFormation(tuff);
  mActions[mCount++] = new ActFree(tuff);
  mActions[mCount++] = new ActEnter(tuff);
  mActions[mCount++] = new ActExit(tuff);
  mActions[mCount++] = new ActTransport(tuff);
  mActions[mCount++] = new ActAttack(tuff);
  mActions[mCount++] = new ActBreakGate(tuff);
  mActions[mCount++] = new ActBreakRock(tuff);
  mActions[mCount++] = new ActCrop(tuff);
  mActions[mCount++] = new ActWeed(tuff);
  mActions[mCount++] = new ActBridge(tuff);
  mActions[mCount++] = new ActTeki(tuff);
  mActions[mCount++] = new ActRescue(tuff);
  mActions[mCount++] = new ActBattle(tuff);
  mCurrent = -1;
}

Brain::~Brain() {
  for (Action*& action : mActions) {
    delete action;
    action = nullptr;
  }
}

// Takes ownership of the action in every case: one offered for an invalid ID is deleted, and
// otherwise the previous holder of the place is.
void Brain::setAction(int id, Action* action) {
  if (id < 0 || id >= kActionCount) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    delete action;
    return;
  }
  delete mActions[id];
  mActions[id] = action;
}

bool Brain::start(int id, ActionArg* arg) {
  // A tuff that is not alive gets no action, and the index is dropped without a cleanup.
  if ((mTuff->mFlags & Game::Creature::kAlive) == 0) {
    mCurrent = -1;
    return false;
  }
  if (id < 0 || id >= mCount || mActions[id] == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return false;
  }
  // The old action cleans up before the new one is set up, which also holds when an action is
  // restarted. The index changes before init(), so questions about the current action asked from
  // there see the new one.
  if (Action* running = getCurrentAction()) running->cleanup();
  mCurrent = id;
  mActions[id]->init(arg);
  return mActions[id]->isStarted();
}

void Brain::exec() {
  Action* action = getCurrentAction();
  if (action == nullptr) return;
  const int result = action->exec();
  if (result != Action::kFinished && result != Action::kFailed) return;
  // An action that has ended first gives invokeAI() the chance to find new work. Only if that
  // fails does the end policy choose: 1 sets the tuff free, 0 sends it to the nearest captain or
  // frees it if none is near, and other values start nothing.
  if (!invokeAI(mTuff, true, false)) {
    switch (action->getEndPolicy()) {
      case 1:
        start(1, nullptr);
        break;
      case 0:
        if (Game::Navi* navi = findNearestNavi()) {
          // The captain and the owner index are both set before the formation starts.
          mTuff->mNavi = navi;
          t2_tuff_set_navi(mTuff, navi);
          ActFormationInitArg arg(navi, 0, 0);
          start(0, &arg);
        } else {
          start(1, nullptr);
        }
        break;
      default:
        break;
    }
  }
  // The notice goes to the action that ended, although another one may be current by now.
  if (result == Action::kFinished) {
    action->onFinished();
  } else {
    action->onFailed();
  }
}

Game::Navi* Brain::findNearestNavi() {
  // With more than two captains the choice goes by team and last owner; the rules below know only
  // captains 0 and 1.
  if (t2_navi_count() > 2) return t2_tuff_return_navi(mTuff);
  if (Game::naviMgr == nullptr) return nullptr;
  const bool versus = Game::gameSystem != nullptr && Game::gameSystem->isVersusMode();
  Game::BaseGameSection* section = Game::gameSystem != nullptr ? Game::gameSystem->mSection : nullptr;
  const int viewMode = section != nullptr ? section->mPlayerViewMode : 0;
  Game::Navi* best = nullptr;
  // Also the reach: a captain at 300 or further is not found. At equal distances the earlier one
  // is kept.
  float bestDistance = 300.0f;
  for (int i = 0; i < Game::NaviMgr::kNaviCount; ++i) {
    Game::Navi* navi = Game::naviMgr->getAt(i);
    if (navi == nullptr || !navi->isNavi() || !navi->isAlive()) continue;
    // In versus mode captain 0 takes only red tuffs and captain 1 only blue ones.
    if (versus && ((i == 0 && mTuff->mColourKind != Game::Tuff::kRed) ||
                   (i == 1 && mTuff->mColourKind != Game::Tuff::kBlue))) {
      continue;
    }
    // A captain without a controller counts only if the view mode is on it: mode 0 for captain 0,
    // any other for captain 1.
    if (navi->mController == nullptr && !((i == 0 && viewMode == 0) || (i == 1 && viewMode != 0))) continue;
    const float d = length(navi->getPosition() - mTuff->getPosition());
    if (d < bestDistance) {
      best = navi;
      bestDistance = d;
    }
  }
  return best;
}

}  // namespace TuffAI
