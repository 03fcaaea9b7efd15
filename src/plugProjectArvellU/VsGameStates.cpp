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
    section->mTimeLeft = stage->mTimeLimit + 0.999f;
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

class TitleState : public State {
 public:
  TitleState() : State(kTitle, "VsTitle") {}
  void init(VsGameSection* section, StateArg*) override {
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

// Versus and challenge play.
class GameState : public State {
 public:
  GameState(int id = kGame, const char* name = "VsGame") : State(id, name) {}
  void init(VsGameSection* section, StateArg*) override {
    mLost[0] = mLost[1] = 0;
    qstl::nplayer::reset_team_captains();
    startPlay(*section);
    // The world runs from here on (damage, crushing, bombs and most
    // interactions need it); whether it may move is decided again.
    if (gameSystem != nullptr) {
      gameSystem->resetFlag(GameSystem::kPlayStarted);
      gameSystem->setFlag(GameSystem::kPlayActive);
    }
    // The player screens: versus splits the screen and gives each captain
    // its own pad; the one-player challenge has one screen. The pads are
    // handed out at once: with the world running the split step leaves a
    // settled view alone.
    if (gameSystem != nullptr && gameSystem->mMode == kModeVersus) {
      section->setPlayerViewMode(BaseGameSection::kViewSplit);
      section->applyPlayerViewMode();
    } else if (gameSystem != nullptr && gameSystem->mMode == kModeChallenge1P) {
      section->setPlayerViewMode(BaseGameSection::kViewFirst);
      section->applyPlayerViewMode();
    }
  }
  // The start of play: the menus closed; in versus the starting tufflets
  // and the flower timer, in a challenge the falling tufflets. A floor
  // that has no map has no nests and no captain ground: it starts empty.
  virtual void startPlay(VsGameSection& section) {
    section.clearMenus();
    if (mapMgr == nullptr) return;
    if (section.mIsVersus) {
      section.initStartTufflets();
      section.resetFlowerTimer();
    } else {
      section.createFallTufflets(section.mStartTufflets, 0);
    }
  }
  void exec(VsGameSection* section) override {
    section->updateWorld();
    const float frame = sys != nullptr ? sys->mDeltaTime : 0.0f;
    const bool softPaused = gameSystem != nullptr && gameSystem->isPausedSoft();
    if (section->mIsVersus) {
      if (!softPaused) updateHideTimers(*section, frame);
      section->updateBalance();
      if (!softPaused) {
        section->updateFlowerDrop(frame);
        if (section->mCardMgr != nullptr) section->mCardMgr->update();
      }
    }
    if (!softPaused) {
      for (float& timer : section->mCardTimer) {
        timer -= frame;
        if (timer < 0.0f) timer = 0.0f;
      }
    }
    if (section->mMenuFlags != 0) section->checkMenuResult();
  }
  void draw(VsGameSection& section, Graphics& graphics) override { section.drawWorld(graphics); }
  void drawOverlay(Graphics& graphics, VsGameSection& section) override {
    if (section.mIsVersus && section.mCardMgr != nullptr) section.mCardMgr->draw(graphics);
  }
  // The hiding card's timers run down; at 0 the team's captains show
  // their lights again. While a timer runs the tufflet manager hides the
  // team (bit 1 team 0, bit 0 team 1).
  static void updateHideTimers(VsGameSection& section, float frame) {
    for (int team = 0; team < 2; ++team) {
      float& timer = section.mHideTimer[team];
      const bool running = timer > 0.0f;
      if (running) {
        timer -= frame;
        if (timer <= 0.0f) {
          timer = 0.0f;
          showCaptainLights(team);
        }
      }
      if (tuffMgr == nullptr) continue;
      const auto bit = static_cast<std::uint8_t>(team == 0 ? 2 : 1);
      tuffMgr->mTeamHideFlags =
          static_cast<std::uint8_t>(running ? tuffMgr->mTeamHideFlags | bit : tuffMgr->mTeamHideFlags & ~bit);
    }
  }
  // The team's captains (every one of the team with more than two).
  static void showCaptainLights(int team) {
    if (naviMgr == nullptr) return;
    const int count = naviMgr->getCapacity();
    for (int i = 0; i < count; ++i) {
      Navi* navi = naviMgr->getAt(i);
      if (navi == nullptr) continue;
      const bool ofTeam = count > 2 ? navi->mPortTeam == team : i == team;
      if (ofTeam) navi->onMovieDraw(true);
    }
  }
  void onBattleFinished(VsGameSection& section, int team, bool) override {
    if (team < 0 || team > 1) return;
    // Decided: the world stops running.
    if (gameSystem != nullptr) gameSystem->resetFlag(GameSystem::kPlayActive);
    section.mWinner = team;
    ++tallies.mWon[team];
    mLost[1 - team] = 1;
    transit(&section, kResult, nullptr);
  }
  void onRedOrSuckStart(VsGameSection& section, int team, bool yellow) override {
    if (yellow && team >= 0 && team <= 1) ++section.mYellowsStarted[team];
  }
  bool mayUseCard(VsGameSection&) override { return true; }
  // With more than two captains a downed captain leaves the battle while a
  // teammate stands; the last one of a team down loses it.
  void onNaviDown(VsGameSection&, int naviIndex) override { qstl::nplayer::captain_down(naviIndex, false, mLost); }

  // The teams that lost the battle, team 0 first.
  std::uint8_t mLost[2] = {0, 0};
};

// The play variant: its start lets the stage's tufflets fall.
class VSState : public GameState {
 public:
  VSState() : GameState(kVersusGame, "VsVariant") {}
  void startPlay(VsGameSection& section) override {
    section.clearMenus();
    if (naviMgr != nullptr && naviMgr->getAt(0) != nullptr) section.createFallTufflets(section.mStartTufflets, 0);
  }
};

// The result: the result screens are not part of the section; the mode is
// left once it is reached.
class ResultState : public State {
 public:
  ResultState() : State(kResult, "VsResult") {}
  void init(VsGameSection* section, StateArg*) override { section->mLeaveRequested = 1; }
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
  return play != nullptr ? play->mLost : nullptr;
}

}  // namespace VsGame
}  // namespace Game
