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
#include "Quarto/QUtility/QUTConsole.h"
#include "qstl/game/nplayer.h"
#include "qstl/game_hooks.h"
#include "qstl/harness.h"
#include "sysVTU/System.h"

namespace Game {
namespace VsGame {

Tallies tallies;

namespace {

void copyName(char (&to)[VsGameSection::kNameLength], const char* from) {
  std::snprintf(to, sizeof to, "%s", from != nullptr ? from : "");
}

// The stage the title hands over: the harness's, else the first.
int chosenStage(bool versus) {
  const int asked = versus ? qstl::harness::vs_stage() : qstl::harness::ch_stage();
  return asked >= 0 ? asked : 0;
}

// The stage the title state takes from the section's list at an index:
// its names, its starting tufflets and the battle timer.
bool takeStage(VsGameSection* section, int index) {
  const bool chosen = section->mIsVersus ? section->chooseVsStage(index) : section->chooseChallengeStage(index);
  if (!chosen) return false;
  if (section->mIsVersus) {
    VsGame::StageData* stage = section->mVsStage;
    copyName(section->mCaveInfoName, stage->mCaveInfoName);
    copyName(section->mEditMapName, stage->mLayoutName);
    section->mStartTufflets.copyFrom(stage->mTuffContainer);
    section->mTimeLeft = stage->mTimeLimit + 0.999f;
  } else {
    ChallengeGame::StageData* stage = section->mChallengeStage;
    copyName(section->mCaveInfoName, stage->mCaveInfoName);
    section->mStartTufflets.copyFrom(stage->mTuffContainer);
    // The course's clock starts empty: each floor adds its time.
    section->mTimeLeft = 0.0f;
  }
  return true;
}

// A stage forced by the harness: taken modulo the list, the handicaps of
// the run stored; a list that cannot give one ends the run.
bool applyForcedStage(VsGameSection* section) {
  qstl::game_hooks::StageTarget target;
  target.context = section;
  target.list_size = [](void* context) {
    auto* s = static_cast<VsGameSection*>(context);
    return s->mIsVersus ? s->mVsStages.getStageCount() : s->mChallengeStages.getStageCount();
  };
  target.store_stage = [](void* context, int index) { return takeStage(static_cast<VsGameSection*>(context), index); };
  target.handicaps = [](void* context) { return static_cast<VsGameSection*>(context)->mHandicap; };
  target.enter_loading = [](void* context) {
    auto* s = static_cast<VsGameSection*>(context);
    if (s->mFsm != nullptr) s->mFsm->transit(s, kLoad, nullptr);
  };
  return section->mIsVersus ? qstl::game_hooks::apply_vs_stage(target) : qstl::game_hooks::apply_ch_stage(target);
}

// The end of a battle or course: the mode is left, except in a harness run
// with a forced stage, whose section stays (the world no longer runs)
// until the run's limit.
void leaveOrHold(VsGameSection& section) {
  const bool forced = section.mIsVersus ? qstl::harness::vs_stage() >= 0 : qstl::harness::ch_stage() >= 0;
  if (!forced) section.mLeaveRequested = 1;
}

class TitleState : public State {
 public:
  TitleState() : State(kTitle, "VsTitle") {}
  void init(VsGameSection* section, StateArg* arg) override {
    // Back from a battle or course: the selection screens are not part of
    // the section yet, so the mode is left (its world goes with it); a
    // harness run that forced the stage waits here for its end instead.
    if (arg != nullptr && static_cast<VsStateArg*>(arg)->mFirst == 1) {
      leaveOrHold(*section);
      return;
    }
    section->mNoTuffletLost = 1;
    section->mDeadTuffletCount = 0;
    copyName(section->mCaveInfoName, "caveinfo.txt");
    section->mFloorIndex = 0;
    section->clearSprayCounts();
    section->clearSpare();
    for (int team = 0; team < 2; ++team) {
      section->mYellowsSucked[team] = 0;
      section->mYellowsStarted[team] = 0;
    }
    if (applyForcedStage(section)) return;
    const int index = chosenStage(section->mIsVersus);
    if (!takeStage(section, index)) {
      // No such stage (or no list at all): the mode is not started.
      QUTReport("no stage %d to play\n", index);
      section->mLeaveRequested = 1;
      return;
    }
    transit(section, kLoad, nullptr);
  }
};

class LoadState : public State {
 public:
  LoadState() : State(kLoad, "VsLoad") {}
  void init(VsGameSection* section, StateArg*) override {
    section->loadFloor();
    transit(section, kGame, nullptr);
  }
};

// The result: the result screens are not part of the section; the mode is
// left once it is reached.
class ResultState : public State {
 public:
  ResultState() : State(kResult, "VsResult") {}
  void init(VsGameSection* section, StateArg*) override { leaveOrHold(*section); }
};

}  // namespace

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
