// The game's objects as the per-tick state checksum reads them.
#include "Game/GameStateView.h"

#include "Game/CameraMgr.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyMgr.h"
#include "Game/GameSystem.h"
#include "Game/Navi.h"
#include "Game/Pellet.h"
#include "Game/PlayData.h"
#include "Game/TimeMgr.h"
#include "Game/TuffMgr.h"
#include "Game/VsGameSection.h"
#include "qstl/game/nplayer.h"
#include "qstl/game/navi_rules.h"

namespace Game {

using namespace qstl::checksum;

// False means there is no manager; a manager with no captains gives true and no visits. The record
// is a local of the loop, so a visitor must copy what it wants to keep.
bool WorldStateView::captains(Visit<CaptainState> visit, void* context) const {
  if (naviMgr == nullptr) return false;
  for (int i = 0; i < naviMgr->getCapacity(); ++i) {
    Navi* navi = naviMgr->getAt(i);
    if (navi == nullptr) continue;
    CaptainState c;
    // The index is the captain's own, not the loop's, so an empty slot before it does not shift
    // it.
    c.index = static_cast<std::uint16_t>(navi->mNaviIndex);
    const Vector3f at = navi->getPosition();
    c.x = at.x;
    c.y = at.y;
    c.z = at.z;
    c.health = navi->mLife;
    c.alive = navi->isAlive();
    c.state_id = navi->getStateID();
    c.sprays[0] = navi->mSprays[0];
    c.sprays[1] = navi->mSprays[1];
    visit(context, c);
  }
  return true;
}

// Records come in slot order. A live slot may still hold a tufflet that is not alive, which is why
// the alive flag is recorded separately.
bool WorldStateView::tuffs(Visit<qstl::checksum::TuffState> visit, void* context) const {
  if (tuffMgr == nullptr) return false;
  for (int i = 0; i < tuffMgr->mMax; ++i) {
    if (!tuffMgr->isLive(i)) continue;
    Tuff& tuff = tuffMgr->mArray[i];
    qstl::checksum::TuffState t;
    const Vector3f at = tuff.getPosition();
    t.x = at.x;
    t.y = at.y;
    t.z = at.z;
    t.colour = static_cast<std::uint8_t>(tuff.mColourKind);
    t.head = static_cast<std::uint8_t>(tuff.mHappa);
    t.state_id = tuff.getStateID();
    // The qualified name calls Creature's own isAlive, whatever Tuff may define under the same
    // name.
    t.alive = tuff.Creature::isAlive();
    t.owner = tuff.mOwnerNaviIndex;
    visit(context, t);
  }
  return true;
}

// Walks two levels, the manager nodes and then each manager's objects, so the records follow the
// node list's order first and the iterator's order within a manager.
bool WorldStateView::enemies(Visit<EnemyState> visit, void* context) const {
  if (generalEnemyMgr == nullptr) return false;
  for (CNode* n = generalEnemyMgr->mMgrNodes.getChild(); n != nullptr; n = n->getNext()) {
    EnemyMgrBase* mgr = static_cast<EnemyMgrNode*>(n)->mMgr;
    if (mgr == nullptr || mgr->mNumObjects == 0) continue;
    Iterator<EnemyBase> it(mgr);
    for (it.first(); !it.isDone(); it.next()) {
      EnemyBase* enemy = *it;
      EnemyState e;
      e.type_id = static_cast<std::uint32_t>(enemy->getEnemyTypeID());
      const Vector3f at = enemy->getPosition();
      e.x = at.x;
      e.y = at.y;
      e.z = at.z;
      e.health = enemy->mLife;
      e.alive = enemy->isAlive();
      visit(context, e);
    }
  }
  return true;
}

bool WorldStateView::pellets(Visit<qstl::checksum::PelletState> visit, void* context) const {
  if (pelletMgr == nullptr) return false;
  // The lambda captures by reference, which holds as long as forEach runs it before returning and
  // does not keep it.
  pelletMgr->forEach([&](Pellet& pellet) {
    qstl::checksum::PelletState p;
    p.kind = static_cast<std::uint8_t>(pellet.mListKind);
    const Vector3f at = pellet.getPosition();
    p.x = at.x;
    p.y = at.y;
    p.z = at.z;
    visit(context, p);
  });
  return true;
}

// The pointer leads to a member that the next call overwrites, so copy the state to compare two
// ticks. Null means no game system.
const GameSystemState* WorldStateView::game_system() const {
  if (gameSystem == nullptr) return nullptr;
  mSystem = GameSystemState();
  mSystem.frame = static_cast<std::uint32_t>(gameSystem->mFrameCounter);
  mSystem.mode = static_cast<std::int32_t>(gameSystem->mMode);
  mSystem.flags = gameSystem->mFlags;
  mSystem.pause_delay = gameSystem->mPauseDelay;
  mSystem.paused = gameSystem->mIsPaused != 0;
  mSystem.movie = gameSystem->mIsMoviePause != 0;
  mSystem.frozen = gameSystem->mIsMenuFreeze != 0;
  // Without a time manager has_time_mgr and the clock fields keep the values of the fresh
  // GameSystemState made above.
  if (TimeMgr* time = gameSystem->mTimeMgr) {
    mSystem.has_time_mgr = true;
    mSystem.day_timer = time->mSeconds;
    mSystem.hour = time->mHour;
    mSystem.clock_running = time->isStopped() ? 0u : 1u;
  }
  return &mSystem;
}

// Starts from a fresh VsSectionState, so nothing from an earlier read stays behind in the fields
// that are filled only under a condition, such as state_id and lost.
void WorldStateView::readVersus(VsGameSection& section, VsSectionState& out) {
  out = VsSectionState();
  out.battle_timer = section.mTimeLeft;
  out.spray_timers[0] = section.mCardTimer[0];
  out.spray_timers[1] = section.mCardTimer[1];
  out.collected = section.mMoney;
  out.cave_holes = section.mFloorIndex;
  out.last_winner = section.mWinner;
  for (int team = 0; team < 2; ++team) {
    VsTeamState& t = out.teams[team];
    t.balance = section.mAdvantage[team];
    t.bonus_nearness = section.mFlowerWeightSum[team];
    t.marble_score = section.mScore[team];
    t.marble_ratio = section.mMarbleDanger[team];
    t.sprays[0] = section.mSprayCounts[team][0];
    t.sprays[1] = section.mSprayCounts[team][1];
    t.treasures = section.mYellowsSucked[team];
    t.deliveries = section.mYellowsStarted[team];
    t.extra = section.mSpare[team];
    t.handicap = section.mHandicap[team];
  }
  out.bonus_items = section.mFlowersPlaced;
  out.bonus_timer = section.mFlowerTimer;
  out.tuffs_lost = section.mDeadTuffletCount;
  out.has_state = section.mCurrentState != nullptr;
  if (out.has_state) {
    out.state_id = section.mCurrentState->mId;
    // A state for which lostFlags gives null leaves both lost entries at their defaults; otherwise
    // the pointer must lead to two flags, one for each team.
    if (const std::uint8_t* lost = VsGame::lostFlags(section.mCurrentState)) {
      out.lost[0] = lost[0];
      out.lost[1] = lost[1];
    }
  }
}

// The cast gives null for a section of another type, so the caller gets null outside a versus
// game. As with game_system(), the result is overwritten by the next call.
const VsSectionState* WorldStateView::vs_section() const {
  auto* section = gameSystem != nullptr ? dynamic_cast<VsGameSection*>(gameSystem->mSection) : nullptr;
  if (section == nullptr) return nullptr;
  readVersus(*section, mVersus);
  return &mVersus;
}

// The tallies live outside the section, so they can be read even when vs_section() gives null.
VsTallies WorldStateView::vs_tallies() const {
  VsTallies out;
  out.won[0] = VsGame::tallies.mWon[0];
  out.won[1] = VsGame::tallies.mWon[1];
  out.draws = VsGame::tallies.mDraws;
  return out;
}

// On false the out array is left untouched, so the caller must not read it.
bool WorldStateView::play_data_sprays(std::int32_t out[2]) const {
  if (playData == nullptr) return false;
  out[0] = playData->mDope[0];
  out[1] = playData->mDope[1];
  return true;
}

// Tells a missing camera manager from a captain without a camera, since camera() answers null for
// both.
bool WorldStateView::camera_table() const { return cameraMgr != nullptr; }

// The one mCamera serves every captain: copy the first captain's state before asking for the
// second's.
const CameraState* WorldStateView::camera(int captain) const {
  PlayCamera* play = cameraMgr != nullptr ? cameraMgr->getCamera(captain) : nullptr;
  if (play == nullptr) return nullptr;
  mCamera = CameraState();
  if (Matrix34* view = play->getViewMatrix(false)) {
    mCamera.has_matrix = true;
    for (int r = 0; r < 3; ++r) {
      // The three rows of four are laid end to end: row 1, column 2 goes to entry 6. Without a
      // view matrix has_matrix stays as the fresh state sets it, and the view angle is still
      // filled.
      for (int c = 0; c < 4; ++c) mCamera.matrix[r * 4 + c] = view->mMatrix[r][c];
    }
  }
  mCamera.view_angle = play->mFieldOfView;
  return &mCamera;
}

int WorldStateView::captain_count() const { return t2_navi_count(); }

std::int32_t WorldStateView::team_current_captain(int team) const { return qstl::nplayer::team_captain(team); }

// The view is a function static, so the registered pointer stays valid after this returns. Later
// calls change nothing.
void installGameStateView() {
  static WorldStateView view;
  static bool installed = false;
  if (installed) return;
  installed = true;
  set_game_state_view(&view);
}

}  // namespace Game
