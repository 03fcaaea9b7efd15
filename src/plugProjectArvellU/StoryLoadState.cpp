// The load of a course or a cave floor: its title is shown first, and only
// once the title has been drawn does the disc thread build the world.
#include "Game/GameStat.h"
#include "Game/GameSystem.h"
#include "Game/MoviePlayer.h"
#include "Game/Particle2dMgr.h"
#include "Game/Radar.h"
#include "Game/SingleGameStates.h"
#include "Game/StageList.h"
#include "Screen/Game2DMgr.h"
#include "cw/DispMembers.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Graphics.h"

namespace Game {
namespace SingleGame {

namespace {
// Shows a course or floor title, loads the world behind it and goes on to the cave or the game
// state. init copies the argument and clears the step flags; the first exec opens the title, a
// draw after that marks it drawn, and the next exec queues the load. Once the request reads kDone
// the load is completed and the state left. exec waits for a flag that draw sets, so without a
// draw between two execs no load begins.
constexpr const char* kFile = "singleGS_Load";
}

void LoadState::init(SingleGameSection&, void* arg) {
  if (moviePlayer != nullptr) moviePlayer->stop();
  if (Screen::Game2DMgr::sInstance != nullptr) Screen::Game2DMgr::sInstance->reset();
  // The last course's or floor's points leave the radar with it.
  if (Radar::mgr != nullptr) Radar::mgr->clear();
  if (arg == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  // Copied field by field, as callers pass a local that ends soon after their transit call.
  const auto* load = static_cast<LoadArg*>(arg);
  mValue = load->mValue;
  mInCave = load->mInCave;
  mKeepWorld = load->mKeepWorld;
  mNextFloor = load->mNextFloor;
  mStarted = 0;
  mDrawn = 0;
  mLoadRequested = 0;
}

void LoadState::exec(SingleGameSection& section) {
  Screen::Game2DMgr* screens = Screen::Game2DMgr::sInstance;
  if (mStarted == 0) {
    mStarted = 1;
    if (mKeepWorld == 0) section.clearHeap();
    if ((mInCave & 1) != 0 || (mNextFloor & 1) != 0) {
      // Counted up before the title's record is filled: leaving index 0 gives index 1, shown as
      // floor 2.
      if (mNextFloor == 1) ++section.mFloorIndex;
      section.mInCave = true;
      cw::Screen::DispMemberFloor record;
      record.mFloor = section.mFloorIndex + 1;
      record.mCaveId = section.mCaveIdCode.mId;
      section.openFloorTitle(record);
      if (gameSystem != nullptr) gameSystem->mIsInCave = 1;
    } else {
      cw::Screen::DispMemberCourseName record;
      record.mCourseIndex = section.mCourseInfo != nullptr ? static_cast<std::int32_t>(section.mCourseInfo->mCourseIndex) : 0;
      section.openCourseTitle(record);
      section.mInCave = false;
      if (gameSystem != nullptr) gameSystem->mIsInCave = 0;
    }
    GameStat::clear();
    mDrawn = 0;
    mLoadRequested = 0;
    return;
  }
  // The second test queues the load once, however many frames the title stays up.
  if (mDrawn != 0 && mLoadRequested == 0) {
    section.queueFloatMemory();
    mLoadRequested = 1;
  }
  // Testing mLoadRequested first keeps a kDone left by an earlier load from ending this state
  // before its own load is queued.
  if (mLoadRequested != 0 && section.mLoadRequest.mState == DvdThreadRequest::kDone) {
    section.onFloatMemoryLoaded();
    if (section.mInCave) {
      transit(section, kCaveState, nullptr);
    } else {
      GameArg game(1, mValue);
      transit(section, kGameState, &game);
    }
  }
  if (TParticle2dMgr::sInstance != nullptr) TParticle2dMgr::sInstance->update();
  if (screens != nullptr) screens->update();
}

void LoadState::draw(SingleGameSection&, Graphics& graphics) {
  // A draw before the first exec must not count, as no title is open yet.
  if (mStarted == 0) return;
  mDrawn = 1;
  if (Screen::Game2DMgr* screens = Screen::Game2DMgr::sInstance) {
    graphics.mPerspGraph.setPort();
    screens->draw(graphics);
    graphics.mPerspGraph.setPort();
  }
}

}  // namespace SingleGame
}  // namespace Game
