// The versus and challenge section: fix memory, one floor, the tick, and
// the counters, balance and messages of the versus states.
#include "Game/VsGameSection.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Game/BaseItem.h"
#include "Game/EnemyMgr.h"
#include "Game/GameStat.h"
#include "Game/GameStateSound.h"
#include "Game/GameSystem.h"
#include "Game/MapMgr.h"
#include "Game/MoviePlayer.h"
#include "Game/Navi.h"
#include "Game/NaviParms.h"
#include "Game/PlayData.h"
#include "Game/Pellet.h"
#include "Game/TickHooks.h"
#include "Game/Tuff.h"
#include "Game/Cave/CaveInfo.h"
#include "Game/Cave/RandMapMgr.h"
#include "TSM/DirectorMgr.h"
#include "TSM/Navi.h"
#include "TSSystem/SceneMgr.h"
#include "TSSystem/TSGame.h"
#include "Game/TuffMgr.h"
#include "Game/VsCardMgr.h"
#include "Game/VSFifo.h"
#include "sysVTU/GameConfig.h"
#include "Quarto/QUtility/QUTConsole.h"
#include "Screen/Game2DMgr.h"
#include "cw/DispMembers.h"
#include "cw/FloorTitle.h"
#include "cw/DispMember.h"
#include "efx/efxEnemyGeneral.h"
#include "musl_math.h"
#include "qstl/dvd/dvd.h"
#include "qstl/game/navi_rules.h"
#include "qstl/harness.h"
#include "qstl/os/rng.h"
#include "sysCommonU/CNodeList.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Delegate.h"
#include "sysVTU/SectionHooks.h"
#include "sysVTU/TickTrace.h"

namespace Game {

namespace {

constexpr const char* kFile = "vsGameSection";
constexpr float kTwoPi = 6.2831855f;
constexpr const char* kRedMarble = "be_dama_red_l";
constexpr const char* kBlueMarble = "be_dama_blue_l";
constexpr const char* kYellowMarble = "be_dama_yellow_l";
constexpr const char* kFlower = "flower_red";
// Every marble takes one to eight carriers, a flower one alone, whatever
// their configurations say.
constexpr int kMarbleMinCarriers = 1;
constexpr int kMarbleMaxCarriers = 8;
constexpr int kFlowerCarriers = 1;
// A falling tufflet starts as a seed.
constexpr int kTuffSeedState = 15;

// A fresh draw over [0, 1).
float random01() { return static_cast<float>(qstl::rng::rand()) * (1.0f / 32768.0f); }

// The nest of a colour, or null.
Onyon* nestOf(int colour) {
  // Colour 1 is the red nest and 0 the blue one, the reverse of the team numbers, where 0 is red.
  // The walk does not stop at a match, so the null test on found keeps the first nest when several
  // share a colour. Callers must handle null, which also stands for a floor without an onyon
  // manager.
  if (ItemOnyon::mgr == nullptr) return nullptr;
  Onyon* found = nullptr;
  ItemOnyon::mgr->forEach([&](Onyon& onyon) {
    if (found == nullptr && onyon.mKind == Onyon::kOnyon && onyon.mColour == colour) found = &onyon;
  });
  return found;
}

bool isYellowMarble(Pellet* pellet) { return pellet != nullptr && pellet->mVsKind == Pellet::kVsYellowMarble; }

}  // namespace

bool GameMessageVsAddEnemy::actVs(VsGameSection& section) {
  // Listed for the cards and the dug-up treasures, and counted for the
  // enemy heap.
  section.mTekiList.add(mTypeId, mCount);
  return true;
}

// Decides by chance whether enemies appear at the treasure's spot. The nearby tufflets pick the
// favoured team, and that team's lead in mScore sets both the chance and the number. updateBalance
// must have filled mScore before this.
bool GameMessageVsBirthTekiTreasure::actVs(VsGameSection& section) {
  int red = 0;
  int blue = 0;
  if (tuffMgr != nullptr) {
    for (int i = 0; i < tuffMgr->mMax; ++i) {
      if (!tuffMgr->isLive(i)) continue;
      Tuff& tuff = tuffMgr->mArray[i];
      if (!tuff.isAlive()) continue;
      const Vector3f at = tuff.getPosition();
      const float dx = at.x - mPosition.x;
      const float dz = at.z - mPosition.z;
      // Distance is measured on the ground plane, so height does not count. The squared form saves
      // a root: a tufflet 12 along x and 16 along z is at exactly 20 and is left out.
      if (dx * dx + dz * dz >= 20.0f * 20.0f) continue;
      if (tuff.mColourKind == 1) ++red;
      if (tuff.mColourKind == 0) ++blue;
    }
  }
  // Team 0 is red, team 1 blue; equal counts favour red.
  const int favoured = blue > red ? 1 : 0;
  // The lead lies between -1 and 1, since updateBalance keeps scores within 0 to 1. With mCount 1
  // and scores 0.75 against 0, the lead of 0.75 gives two enemies at a chance of 0.5. A lead of
  // -0.9 passes through every test and keeps the base chance of 0.01.
  const float d = section.mScore[favoured] - section.mScore[1 - favoured];
  int count = mCount;
  float chance = 0.01f;
  if (d > 0.8f) {
    count += 2;
    chance = 0.8f;
  } else if (d > 0.5f) {
    count += 1;
    chance = 0.5f;
  } else if (d > -0.1f) {
    chance = 0.2f;
  } else if (d > -0.5f) {
    chance = 0.1f;
  } else if (d > -0.8f) {
    chance = 0.051f;
  }
  // The draw comes before the count test, so one random number is used up even when there is
  // nothing to spawn. Swapping the two would shift the later draws of the shared sequence.
  if (random01() > chance || count <= 0) return true;
  const int last = section.mTekiList.getChildCount() - 1;
  for (int i = 0; i < count; ++i) section.mTekiList.spawn(last, mPosition, false);
  return true;
}

bool GameMessageVsGetDoping::actVs(VsGameSection& section) {
  // getSprayCount hands back a reference, so the increment lands in the section's own table. With
  // a bad player or type it lands in the spare counter instead.
  ++section.getSprayCount(mPlayer, mType);
  return true;
}

bool GameMessageVsBattleFinished::actVs(VsGameSection& section) {
  // The last argument tells the state how the battle ended: false here, true when
  // GameMessageVsGetOtakara ends it with the fourth yellow marble.
  if (section.mCurrentState != nullptr) section.mCurrentState->onBattleFinished(section, mTeam, false);
  return true;
}

bool GameMessageVsRedOrSuckStart::actVs(VsGameSection& section) {
  if (section.mCurrentState != nullptr) section.mCurrentState->onRedOrSuckStart(section, mTeam, mYellow);
  return true;
}

bool GameMessageVsGetOtakara::actVs(VsGameSection& section) {
  if (section.mCurrentState == nullptr || mTeam < 0 || mTeam > 1) return true;
  // The count goes up before it is compared, so held includes the marble just taken. At 3 the
  // music is switched on; at 4 it is switched off again, and then the state is told that the
  // battle is over.
  const int held = ++section.mYellowsSucked[mTeam];
  // The team's tension music plays while it holds exactly three. The sound
  // layer names it by the side of the nest that took the marble in (1 red,
  // 0 blue; team 0 plays red): director 3 for team 0, 4 for team 1.
  if (TSM::isVersusScene()) {
    const TSSystem::DirectorBase* tension = TSM::getVersusDirector(mTeam == 0 ? 3 : 4);
    // Read before the switch, so that the trace can compare the director's state before and after
    // it.
    const bool wasOn = tension != nullptr && tension->isOn();
    TSM::switchVersusDirector(1 - mTeam, held == 3);
    traceMusicSwitch("tension", tension, wasOn);
  }
  if (held >= 4) section.mCurrentState->onBattleFinished(section, mTeam, true);
  return true;
}

bool GameMessageVsGotCard::actVs(VsGameSection& section) {
  if (section.mCardMgr == nullptr) return true;
  // A card that has to wait behind the one on a stopped wheel takes its
  // flower out of play at once.
  if (section.mCardMgr->holdsCardAtRest(mTeam) && section.mFlowersPlaced > 0) --section.mFlowersPlaced;
  section.mCardMgr->gotCard(mTeam);
  return true;
}

bool GameMessageVsUseCard::actVs(VsGameSection& section) {
  // A refusal by the state is the one case here that returns false. A missing card manager still
  // counts as handled.
  if (section.mCurrentState != nullptr && !section.mCurrentState->mayUseCard(section)) return false;
  if (section.mCardMgr == nullptr) return true;
  // With this setting on, the request stops the owner's wheel rather than playing a card, so the
  // flower count stays as it is.
  if (GameConfig::parms.mVsY() != 0) {
    section.mCardMgr->stopNow(mOwner);
    return true;
  }
  // The card flower it came from is no longer in play.
  if (section.mCardMgr->useCard(mOwner) && section.mFlowersPlaced > 0) --section.mFlowersPlaced;
  return true;
}

bool GameMessagePelletBorn::actVs(VsGameSection& section) {
  if (!isYellowMarble(mPellet)) return false;
  // A marble already listed is refused, so a repeated birth message cannot fill two slots. One
  // marble in two slots would be weighed twice by updateBalance, and GameMessagePelletDead would
  // clear just the first.
  for (Pellet* slot : section.mYellowMarbles) {
    if (slot == mPellet) return false;
  }
  for (Pellet*& slot : section.mYellowMarbles) {
    if (slot == nullptr) {
      slot = mPellet;
      return true;
    }
  }
  QUTReport("no space for new yellow\n");
  return false;
}

bool GameMessagePelletDead::actVs(VsGameSection& section) {
  if (!isYellowMarble(mPellet)) return false;
  for (Pellet*& slot : section.mYellowMarbles) {
    if (slot == mPellet) {
      // Emptying the slot keeps updateBalance from reading a dead marble through it and makes room
      // for a later birth. The remaining slots do not move up, so readers must expect null between
      // two marbles.
      slot = nullptr;
      return true;
    }
  }
  QUTReport("no entry for pellet\n");
  return false;
}

bool GameMessageVsTuffletDead::actVs(VsGameSection& section) {
  section.mNoTuffletLost = 0;
  ++section.mDeadTuffletCount;
  return true;
}

namespace {

// The captain's requests at an exit hole and a geyser open the running
// versus or challenge section's menus.
VsGameSection* runningVs() {
  // The cast gives null when another kind of section is running, and the request functions below
  // then do nothing.
  return gameSystem != nullptr ? dynamic_cast<VsGameSection*>(gameSystem->mSection) : nullptr;
}
void requestHoleMenu(BaseItem* hole, Controller* pad) {
  if (VsGameSection* section = runningVs()) section->openCaveMoreMenu(hole, pad);
}
void requestGeyserMenu(BaseItem* geyser, Controller* pad) {
  if (VsGameSection* section = runningVs()) section->openEscapeMenu(geyser, pad);
}

}  // namespace

VsGameSection::VsGameSection(QKRHeap* heap, bool isVersus, bool makeDisplay)
    : BaseGameSection(heap, makeDisplay), mIsVersus(isVersus) {
  NaviRequests& requests = NaviRequests::get();
  requests.hole = &requestHoleMenu;
  requests.geyser = &requestGeyserMenu;
  const int fifoKiB = GameConfig::parms.mVsFifo();
  // The upper bound keeps the size in bytes within an int: 0x1FFFFF * 1024 is 2147482624, while
  // one KiB more would be 2^31 and overflow. Zero or a negative setting means no fifo.
  if (fifoKiB > 0 && fifoKiB <= 0x1FFFFF) {
    mVsFifo = new VSFifo(fifoKiB * 1024);
    if (mVsFifo != nullptr) mVsFifo->activate();
  }
}

VsGameSection::~VsGameSection() {
  TickTrace::sTwoPlayerState = -1;
  NaviRequests& requests = NaviRequests::get();
  // The hooks are shared, so they are cleared only while they still hold this file's functions. A
  // handler put there by other code stays.
  if (requests.hole == &requestHoleMenu) requests.hole = nullptr;
  if (requests.geyser == &requestGeyserMenu) requests.geyser = nullptr;
  // A floor still standing goes first: its objects' clean-up reaches the
  // section's pointers.
  if (mFloatHeap != nullptr) clearFloatMemory();
  // Cleared before the state machine is deleted, so a call arriving during the clean-up finds no
  // state. The forwarding methods below test this pointer for null.
  mCurrentState = nullptr;
  delete mFsm;
  mFsm = nullptr;
  delete mCardMgr;
  mCardMgr = nullptr;
  delete mVsFifo;
  mVsFifo = nullptr;
  // The floor names go with the section (a load still running first ends).
  if (mFloorNames.mMode != Resource::MgrCommand::kIdle && Resource::gResMgr2D != nullptr) {
    Resource::gResMgr2D->sync(&mFloorNames, true);
    mFloorNames.release();
  }
}

bool VsGameSection::sendMessage(GameMessage* message) {
  // actCommon runs first and can stop the message: when it returns false, actVs is not called and
  // the sender gets false.
  if (message == nullptr || !message->actCommon(*this)) return false;
  return message->actVs(*this);
}

void VsGameSection::setupFloor() {
  mCountRatio = 0.0f;
  mCountLogRatio = 0.5f;
  mCardTimer[0] = mCardTimer[1] = 0.0f;
  clearSprayCounts();
  clearSpare();
  // onInit calls this method before it creates the card manager, hence the test for null on the
  // first run.
  if (mCardMgr != nullptr) mCardMgr->resetSlots();
}

// Puts the section into its starting state. The state machine is started last, because its first
// state may use what is set up above: the stage lists, the card manager, the play data and the
// cleared marble slots.
void VsGameSection::onInit() {
  setupFloor();
  if (gameSystem != nullptr) {
    gameSystem->mMode = mIsVersus ? kModeVersus : kModeChallenge1P;
    // Every versus and challenge floor is a cave floor.
    gameSystem->mIsInCave = 1;
  }
  mMenuHole = nullptr;
  mMoney = 0;
  mLeaveRequested = 0;
  std::snprintf(mCaveInfoName, sizeof mCaveInfoName, "%s", "caveinfo.txt");
  std::snprintf(mEditMapName, sizeof mEditMapName, "%s", "random");
  startFixMemorySetup();
  loadStageLists();
  mHideTimer[0] = mHideTimer[1] = 0.0f;
  if (mCardMgr == nullptr) mCardMgr = new VsGame::VsCardMgr(this, &mTekiList);
  // Card resources are loaded for versus alone; a challenge has the manager without them.
  if (mCardMgr != nullptr && mIsVersus) mCardMgr->loadResource();
  mFsm = new VsGame::FSM();
  if (mFsm != nullptr) mFsm->init(this);
  resetPlayData();
  mFloorIndex = 0;
  for (int team = 0; team < 2; ++team) {
    mAdvantage[team] = mFlowerWeightSum[team] = mFlowerWeightMax[team] = 0.0f;
    mScore[team] = mMarbleDanger[team] = 0.0f;
  }
  mRedMarble = mBlueMarble = nullptr;
  // The slots must be null before the first marble is born, since GameMessagePelletBorn takes null
  // as its sign of a free place.
  for (Pellet*& slot : mYellowMarbles) slot = nullptr;
  // A harness run with a stage counts its ticks from here; the session's
  // seed comes first, so every machine of a match lays the same floor out.
  qstl::harness::start_session();
  // The title chooses the stage and hands over to the load, which builds
  // the floor, and to play.
  if (mFsm != nullptr) mFsm->start(this, VsGame::kTitle, nullptr);
}

void VsGameSection::queueFloatMemory() {
  // Set before the request is handed over. Set afterwards, it could overwrite a state that the
  // disc thread had already written.
  mLoadRequest.mState = DvdThreadRequest::kQueued;
  Hooks::get().runOnDiscThread(&mLoadRequest, &mFloatMemoryStep);
}

void VsGameSection::clearHeap() {
  if (mFloatHeap != nullptr) clearFloatMemory();
}

namespace {
void floorNamesPath(char* path, std::size_t size) {
  cw::Screen::makeScreenPath(path, size, cw::newScreen::Floor::getArchiveName());
}
}  // namespace

void VsGameSection::requestFloorNames() {
  // A command that is not idle has been started before, so repeated calls do not load the archive
  // twice.
  if (Resource::gResMgr2D == nullptr || mFloorNames.mMode != Resource::MgrCommand::kIdle) return;
  char path[sizeof mFloorNamesPath];
  floorNamesPath(path, sizeof path);
  // Loaded already (by another user) or not on the disc: nothing to do.
  if (Resource::gResMgr2D->findNode(path) != nullptr || qstl::dvd::path_to_entry(path) < 0) return;
  // The node keeps the name it was loaded by: the section's own copy.
  std::memcpy(mFloorNamesPath, path, sizeof mFloorNamesPath);
  Resource::gResMgr2D->loadResource(&mFloorNames, mFloorNamesPath);
}

bool VsGameSection::floorNamesReady() {
  // Idle means that requestFloorNames started nothing, so there is nothing to wait for. A true
  // result therefore does not promise that the names exist; hasFloorNames answers that.
  if (mFloorNames.mMode == Resource::MgrCommand::kIdle) return true;
  if (!mFloorNames.isFinished()) return false;
  // Finished: out of the manager's list of running commands.
  mFloorNames.remove();
  return true;
}

bool VsGameSection::hasFloorNames() {
  if (Resource::gResMgr2D == nullptr) return false;
  char path[128];
  floorNamesPath(path, sizeof path);
  Resource::Node* node = Resource::gResMgr2D->findNode(path);
  return node != nullptr && node->mData != nullptr;
}

// The waiting counterpart of queueFloatMemory: it runs the same step on the disc thread, but
// returns after the step is done. An empty frame is opened before the wait and ended after it.
void VsGameSection::loadFloor() {
  emptyFrame(false);
  runOnDiscThreadAndWait(&mFloatMemoryStep, false);
  SectionHooks::get().endFrame();
}

bool VsGameSection::doUpdate() {
  // Once leaving is requested, neither the state machine nor the counters run again, and doDraw
  // stops drawing as well.
  if (mLeaveRequested != 0) {
    mIsMainActive = 0;
    return false;
  }
  // The state runs first, so the ratio and the trace below show the result of this tick. If the
  // state clears mIsMainActive, this same call already returns false.
  if (mFsm != nullptr) mFsm->exec(this);
  if (gameSystem != nullptr && gameSystem->isMode(kModeVersus)) updateCountRatio();
  // The trace's view of the section: its state.
  TickTrace::sTwoPlayerState = mCurrentState != nullptr ? mCurrentState->mId : -1;
  return mIsMainActive != 0;
}

void VsGameSection::doDraw(Graphics& graphics) {
  if (mLeaveRequested != 0) return;
  if (mCurrentState != nullptr) mCurrentState->draw(*this, graphics);
}

void VsGameSection::draw2DScreens(Graphics& graphics) {
  BaseGameSection::draw2DScreens(graphics);
  drawOverlay(graphics);
}

void VsGameSection::drawOverlay(Graphics& graphics) {
  if (mCurrentState != nullptr) mCurrentState->drawOverlay(graphics, *this);
}

void VsGameSection::onNaviDown(int naviIndex) {
  if (mCurrentState != nullptr) mCurrentState->onNaviDown(*this, naviIndex);
}

void VsGameSection::onSectionFadeOut() {
  if (mCurrentState != nullptr) mCurrentState->onSectionFadeOut(*this);
}

void VsGameSection::goNextFloor(BaseItem* hole) {
  // Runs before the state hears of the change, so onNextFloor finds the floor already prepared for
  // leaving.
  prepareFloorExit();
  if (mCurrentState != nullptr) mCurrentState->onNextFloor(*this, hole);
}

void VsGameSection::onMovieStart(void* config, std::uint32_t extra, std::uint32_t value) {
  // In a multiplayer mode, value 1 shows the scene in the second player's view and any other value
  // in the first's. The view is applied before the state is told, so the state's own changes come
  // last.
  if (gameSystem != nullptr && gameSystem->isMultiplayerMode()) setPlayerViewMode(value == 1 ? kViewSecond : kViewFirst);
  applyPlayerViewMode();
  if (mCurrentState != nullptr) mCurrentState->onMovieStart(*this, config, extra, value);
}

void VsGameSection::onMovieDone(void* config, std::uint32_t extra, std::uint32_t value) {
  finishZoomView();
  if (mCurrentState != nullptr) mCurrentState->onMovieDone(*this, config, extra, value);
}

void VsGameSection::resetPlayData() {
  if (playData == nullptr) return;
  playData->reset();
  playData->setAllOpen(true, true);
  // Both captains start with the life from the captain parameters, or with 100 when these are not
  // loaded yet.
  const float life = naviMgr != nullptr && naviMgr->mParms != nullptr ? naviMgr->mParms->mNaviParms.mLife() : 100.0f;
  playData->mNaviLife[0] = life;
  playData->mNaviLife[1] = life;
}

void VsGameSection::loadStageLists() {
  mChallengeStages.load();
  mVsStages.load();
}

bool VsGameSection::chooseVsStage(int index) {
  // An index out of range changes nothing: the earlier choice stays, and the caller sees false.
  if (index < 0 || index >= mVsStages.getStageCount()) return false;
  mVsStage = mVsStages.getStageData(index);
  mVsStageIndex = index;
  return true;
}

bool VsGameSection::chooseChallengeStage(int index) {
  if (index < 0 || index >= mChallengeStages.getStageCount()) return false;
  mChallengeStage = mChallengeStages.getStageData(index);
  mChallengeStageIndex = index;
  return true;
}

// Turns the two teams' tufflet counts into a signed measure of who is ahead: positive for red,
// negative for blue, 0 when level. The logarithm makes equal ratios weigh the same at any army
// size, and a lead of 50 to 1 gives 1.
void VsGameSection::updateCountRatio() {
  // The handicap is taken off and 3 is added, which softens the ratio for small armies. With 20
  // red, 10 blue and no handicaps the counts become 23 and 13, the ratio about 1.77 and the
  // measure about 0.146.
  int red = GameStat::getMapTuffs(1) - mHandicap[0] + 3;
  int blue = GameStat::getMapTuffs(0) - mHandicap[1] + 3;
  if (red < 0) red = 1;
  if (blue < 0) blue = 1;
  if (red != 0 && blue != 0) {
    const int high = red > blue ? red : blue;
    const int low = red > blue ? blue : red;
    mCountRatio = static_cast<float>(high) / static_cast<float>(low);
    const float top = static_cast<float>(musl_log10(static_cast<double>(mCountRatio)));
    const float bottom = static_cast<float>(musl_log10(50.0));
    mCountLogRatio = top / bottom;
    if (blue > red) mCountLogRatio = -mCountLogRatio;
    return;
  }
  mCountLogRatio = red == 0 ? 1.0f : 0.0f;
}

// Returns a reference, so callers can both read and change the count. A bad index gives the spare
// counter, set to zero first, so a write through it stays out of the table and does not carry over
// to the next bad call.
std::int32_t& VsGameSection::getSprayCount(int player, int type) {
  if (player < 0 || player > 1) {
    Sys::panic(kFile, __LINE__, "%d playerID\n", player);
    mSpareCount = 0;
    return mSpareCount;
  }
  if (type < 0 || type > 1) {
    Sys::panic(kFile, __LINE__, "%d typeID\n", type);
    mSpareCount = 0;
    return mSpareCount;
  }
  return mSprayCounts[player][type];
}

void VsGameSection::clearSprayCounts() {
  for (auto& player : mSprayCounts) player[0] = player[1] = 0;
}

int VsGameSection::yellowMarbleTarget(int asked) const {
  // The chosen stage's own number wins; asked counts only when no stage is chosen. The result is
  // cut to the number of slots, which createYellowMarbles relies on for its fixed array.
  const int number = mVsStage != nullptr ? mVsStage->mYellowMarbleCount : asked;
  if (number <= 0) return 0;
  return number > kYellowSlots ? kYellowSlots : number;
}

// Sets up both sides for the start of a match: handicap tufflets around each nest, the team
// marbles in front of the nests, and the sprays. Both nests must exist already, otherwise nothing
// is placed.
void VsGameSection::initStartTufflets() {
  Onyon* red = nestOf(1);
  Onyon* blue = nestOf(0);
  if (red == nullptr || blue == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  mStartTufflets.clear();
  // Handicap 0 belongs to team 0, which is red and thus colour 1. A handicap of 3 gives 15
  // tufflets, all of them in stage 0.
  mStartTufflets.getCount(1, 0) = 5 * mHandicap[0];
  mStartTufflets.getCount(0, 0) = 5 * mHandicap[1];
  for (int colour : {0, 1}) {
    Onyon* nest = colour == 0 ? blue : red;
    for (int stage = 0; stage < TuffContainer::kStages; ++stage) {
      for (int i = 0; i < mStartTufflets.getCount(colour, stage); ++i) {
        // Both values are drawn before the birth is tried, so a failed birth uses up the same two
        // draws as a successful one.
        const float r = random01() * 10.0f;
        const float angle = random01() * kTwoPi;
        Tuff* tuff = tuffMgr != nullptr ? tuffMgr->birth() : nullptr;
        if (tuff == nullptr) continue;
        TuffInitArg arg(-1, nullptr);
        tuff->init(&arg);
        const Vector3f at = nest->mPosition + Vector3f(sinByTable(angle) * r, 0.0f, cosByTable(angle) * r);
        tuff->setPosition(at, false);
        tuff->changeShape(colour);
        tuff->changeHappa(stage);
      }
    }
  }
  // Each team marble waits 100 units before its own nest.
  auto before = [](Pellet* marble, Onyon* nest) {
    if (marble == nullptr) return;
    const float face = nest->getFaceDir();
    // A nest facing angle 0 has sine 0 and cosine 1, so its marble stands 100 units along +z. Half
    // the marble's height is then added because its position is its middle, not its foot.
    Vector3f at = nest->getPosition() + Vector3f(sinByTable(face) * 100.0f, 0.0f, cosByTable(face) * 100.0f);
    at.y += marble->getPelletHeight() * 0.5f;
    marble->setPosition(at, false);
  };
  if (pelletMgr != nullptr) {
    // Moves the marbles away from the route points at which createMarbles bore them. They are
    // found by kind among the living pellets, not through mRedMarble and mBlueMarble.
    pelletMgr->forEach([&](Pellet& pellet) {
      if (!pellet.isAlive()) return;
      if (pellet.mVsKind == Pellet::kVsRedMarble) before(&pellet, red);
      if (pellet.mVsKind == Pellet::kVsBlueMarble) before(&pellet, blue);
    });
  }
  // The stage's sprays for both captains, then for every further one.
  if (mVsStage != nullptr && naviMgr != nullptr) {
    for (int i = 0; i < 2; ++i) {
      if (Navi* navi = naviMgr->getAt(i)) {
        navi->mSprays[0] = mVsStage->mDopeCount0;
        navi->mSprays[1] = mVsStage->mDopeCount1;
      }
    }
  }
  t2_vs_give_extra_sprays(*this);
}

// Drops the container's tufflets from high above the first captain and then empties it. Without a
// first captain it returns early and the container keeps its contents.
void VsGameSection::createFallTufflets(TuffContainer& container, int) {
  Navi* first = naviMgr != nullptr ? naviMgr->getAt(0) : nullptr;
  if (first == nullptr) return;
  Vector3f centre = first->getPosition();
  // The height counts from the ground under the captain, not from the captain, so one who stands
  // above the ground does not raise the drop.
  if (mapMgr != nullptr) centre.y = mapMgr->getHeight(centre);
  for (int colour = 0; colour < TuffContainer::kColours; ++colour) {
    for (int stage = 0; stage < TuffContainer::kStages; ++stage) {
      for (int i = 0; i < container.getCount(colour, stage); ++i) {
        // The tufflets come down in a ring 15 to 45 units from the centre, which leaves the
        // captain's own spot free.
        const float r = random01() * 30.0f + 15.0f;
        const float angle = random01() * kTwoPi;
        // The sum runs from 1620 to 1740 units above the ground. The spread, together with the
        // varied falling speed below, keeps the tufflets from landing at one moment.
        const float height = (random01() * 120.0f + 850.0f) + 770.0f;
        Tuff* tuff = tuffMgr != nullptr ? tuffMgr->birth() : nullptr;
        if (tuff == nullptr) continue;
        TuffInitArg arg(kTuffSeedState, nullptr);
        tuff->init(&arg);
        tuff->mFaceDir = random01() * kTwoPi;
        const Vector3f at = centre + Vector3f(sinByTable(angle) * r, height, cosByTable(angle) * r);
        tuff->setPosition(at, false);
        tuff->changeShape(colour);
        tuff->changeHappa(stage);
        tuff->setVelocity(Vector3f(0.0f, -(random01() * 150.0f + 2700.0f), 0.0f));
        tuff->movie_begin(false);
      }
    }
  }
  // Emptied so that a second call does not drop the same tufflets again. Births that failed above
  // are lost with it.
  container.clear();
}

namespace {

// A pellet's pull towards each team's nest: (-1, -1) when it is absent,
// dead or not lying in its normal state; else by how near the red nest it
// lies (t), shared by who carries or holds it.
void weightPair(Pellet* p, const Vector3f& red, const Vector3f& blue, float& wRed, float& wBlue) {
  wRed = wBlue = -1.0f;
  if (p == nullptr || !p->isAlive() || p->getStateID() != 0) return;
  const Vector3f at = p->getPosition();
  auto flat = [&at](const Vector3f& nest) {
    const float dx = at.x - nest.x;
    const float dz = at.z - nest.z;
    const float square = dx * dx + dz * dz;
    return square > 0.0f ? std::sqrt(square) : 0.0f;
  };
  const float dR = flat(red);
  const float dB = flat(blue);
  // A smooth curve over the share of the way, about 0.993 at the red nest, 0.5 midway and 0.007 at
  // the blue one. With the red nest 100 away and the blue one 300, the share is 0.75 and t about
  // 0.924.
  const float t = 1.0f / (1.0f + musl_expf(-10.0f * (dB / (dR + dB) - 0.5f)));
  const int carrier = p->mCarrierColour;
  // A held pellet is tested first, so its holder outweighs any carriers. It keeps a tenth of its
  // pull for both teams: t of 0.924 gives about 0.092 and 0.008.
  if (p->mCaptureMatrix != nullptr) {
    wRed = 0.1f * t;
    wBlue = 0.1f * (1.0f - t);
  } else if (p->mCarried == 0 || carrier >= 2 || carrier < 0) {
    wRed = t;
    wBlue = 1.0f - t;
  } else if (carrier == 1) {
    wRed = t;
    wBlue = 0.0f;
  } else {
    wRed = 0.0f;
    wBlue = 1.0f - t;
  }
}

// How near a marble lies to the other team's nest (1 at it).
float danger(Pellet* marble, const Vector3f& own, const Vector3f& other) {
  const Vector3f at = marble->getPosition();
  const float d1 = musl_hypotf(at.x - own.x, at.z - own.z);
  const float d2 = musl_hypotf(at.x - other.x, at.z - other.z);
  // The same curve as in weightPair, over the distance from the marble's own nest: about 0.007
  // there, 0.5 midway and 0.993 at the other nest.
  return 1.0f / (1.0f + musl_expf(-10.0f * (d1 / (d1 + d2) - 0.5f)));
}

}  // namespace

// Works out how the match stands from the marbles and flowers on the floor.
// GameMessageVsBirthTekiTreasure and updateFlowerDrop read the results, so their choices are as
// fresh as the last call of this.
void VsGameSection::updateBalance() {
  Onyon* redNest = nestOf(1);
  Onyon* blueNest = nestOf(0);
  const Vector3f red = redNest != nullptr ? redNest->getPosition() : Vector3f(0.0f, 0.0f, 0.0f);
  const Vector3f blue = blueNest != nullptr ? blueNest->getPosition() : Vector3f(0.0f, 0.0f, 0.0f);
  float yellowRed = 0.0f;
  float yellowBlue = 0.0f;
  for (Pellet* yellow : mYellowMarbles) {
    float wRed = 0.0f;
    float wBlue = 0.0f;
    weightPair(yellow, red, blue, wRed, wBlue);
    // weightPair marks an empty slot or a pellet out of play with -1. Without this test such a
    // slot would lower the team's total.
    if (wRed >= 0.0f) yellowRed += wRed;
    if (wBlue >= 0.0f) yellowBlue += wBlue;
  }
  // A marble in mYellowsStarted counts as a whole one, a marble lying on the floor by its pull.
  // Two started and a pull of 1.4 make 3.4, a score of 0.85. The cut at 4 keeps scores at 1 or
  // below.
  const float redTotal = static_cast<float>(mYellowsStarted[0]) + yellowRed;
  const float blueTotal = static_cast<float>(mYellowsStarted[1]) + yellowBlue;
  mScore[0] = (redTotal < 4.0f ? redTotal : 4.0f) * 0.25f;
  mScore[1] = (blueTotal < 4.0f ? blueTotal : 4.0f) * 0.25f;
  float danger0 = 0.0f;
  float danger1 = 0.0f;
  if (mRedMarble != nullptr) danger0 = mMarbleDanger[0] = danger(mRedMarble, red, blue);
  if (mBlueMarble != nullptr) danger1 = mMarbleDanger[1] = danger(mBlueMarble, blue, red);
  // The two advantages are each other's negative. With scores 0.75 and 0.5, the red marble midway
  // at 0.5 and the blue one at home at 0.007, red stands at about -0.243: its lead in yellows is
  // outweighed by the threat to its marble.
  mAdvantage[0] = (mScore[0] - mScore[1]) - danger0 + danger1;
  mAdvantage[1] = (mScore[1] - mScore[0]) - danger1 + danger0;
  for (int team = 0; team < 2; ++team) mFlowerWeightSum[team] = mFlowerWeightMax[team] = 0.0f;
  for (int j = 0; j < mFlowerCount; ++j) {
    float w[2] = {0.0f, 0.0f};
    weightPair(mFlowers[j], red, blue, w[0], w[1]);
    for (int team = 0; team < 2; ++team) {
      if (w[team] >= 0.0f) mFlowerWeightSum[team] += w[team];
      if (w[team] > mFlowerWeightMax[team]) mFlowerWeightMax[team] = w[team];
    }
  }
}

// Announces the three marble kinds to the pellet manager. A name without a configuration is passed
// over here, while birthPellet panics on one.
void VsGameSection::createStageManagers() {
  if (pelletMgr == nullptr) return;
  for (const char* name : {kRedMarble, kBlueMarble, kYellowMarble}) {
    int list = 0;
    const int config = PelletList::findName(name, list);
    if (config < 0) continue;
    PelletInitArg arg;
    arg.mListKind = list;
    arg.mConfigIndex = config;
    pelletMgr->setUse(arg);
  }
}

void VsGameSection::createMapObjects() {
  if (gameSystem != nullptr && gameSystem->isMode(kModeVersus)) {
    mAdvantage[0] = mAdvantage[1] = 0.0f;
    mRedMarble = mBlueMarble = nullptr;
    createMarbles();
    // Cleared before the yellow marbles are made, so no pointer from an earlier floor is left in a
    // slot that the stage's smaller number does not fill.
    for (Pellet*& slot : mYellowMarbles) slot = nullptr;
    createYellowMarbles(kYellowSlots);
    createFlowers();
  }
  BaseGameSection::createMapObjects();
}

void VsGameSection::clearMapObjects() {
  // The floor's enemy kinds go while the memory they were made in stands;
  // the next floor lists its own.
  CNodeList::deleteChildren(mTekiList);
  mTekiList.mNextId = 0;
  // The enemy list above is emptied in both modes; what follows was made by createMapObjects for
  // versus alone.
  if (gameSystem == nullptr || !gameSystem->isMode(kModeVersus)) return;
  for (Pellet*& flower : mFlowers) flower = nullptr;
  // With a count of 0, dropFlower finds no flower to revive until createFlowers has filled the
  // pool again.
  mFlowerCount = 0;
  // The marbles went with the floor's pellets.
  mRedMarble = mBlueMarble = nullptr;
  for (Pellet*& slot : mYellowMarbles) slot = nullptr;
}

// Bears a pellet by name with its own carrier limits. It returns null after a panic when the name
// is unknown or the birth fails, so callers must test the result before using it.
Pellet* VsGameSection::birthPellet(const char* name, const Vector3f& at, int minCarriers, int maxCarriers) {
  int list = 0;
  const int config = PelletList::findName(name, list);
  if (config < 0) {
    Sys::panic(kFile, __LINE__, "zannenn\n");
    return nullptr;
  }
  PelletInitArg arg;
  arg.mListKind = list;
  arg.mConfigIndex = config;
  arg.mMinCarriers = minCarriers;
  arg.mMaxCarriers = maxCarriers;
  Pellet* pellet = pelletMgr != nullptr ? pelletMgr->birth(arg) : nullptr;
  if (pellet == nullptr) {
    Sys::panic(kFile, __LINE__, "birth failed !\n");
    return nullptr;
  }
  pellet->setPosition(at, false);
  return pellet;
}

Vector3f VsGameSection::routePoint(float low, float high) const {
  // The floor's builder picks the spot by its route scores between the two
  // nests: a ratio drawn in [low, high), 0 on the blue nest's side.
  Vector3f at(0.0f, 0.0f, 0.0f);
  // On a floor without a generated map the cast gives null and the point stays at the origin.
  if (auto* floor = dynamic_cast<Cave::GeneratedRandMapMgr*>(Cave::randMapMgr)) floor->getItemDropPosition(at, low, high);
  return at;
}

void VsGameSection::routePoints(Vector3f* out, int count, float low, float high) const {
  // Filled first, so the caller has defined points even when no generated map answers.
  for (int i = 0; i < count; ++i) out[i] = Vector3f(0.0f, 0.0f, 0.0f);
  if (auto* floor = dynamic_cast<Cave::GeneratedRandMapMgr*>(Cave::randMapMgr)) floor->getItemDropPositions(out, count, low, high);
}

void VsGameSection::createMarbles() {
  mRedMarble = birthPellet(kRedMarble, routePoint(0.2f, 0.8f), kMarbleMinCarriers, kMarbleMaxCarriers);
  mBlueMarble = birthPellet(kBlueMarble, routePoint(0.2f, 0.8f), kMarbleMinCarriers, kMarbleMaxCarriers);
}

void VsGameSection::createYellowMarbles(int asked) {
  const int count = yellowMarbleTarget(asked);
  if (count <= 0) return;
  // One request for all of them, spread about the middle of the way.
  Vector3f points[kYellowSlots];
  routePoints(points, count, 0.4f, 0.6f);
  for (int i = 0; i < count; ++i) {
    Pellet* yellow = birthPellet(kYellowMarble, points[i], kMarbleMinCarriers, kMarbleMaxCarriers);
    if (yellow == nullptr) return;
    // A drop point lies on the floor: the marble rests on it, its body
    // raised by half its height, as a marble set before a nest is.
    yellow->setPosition(points[i] + Vector3f(0.0f, yellow->getPelletHeight() * 0.5f, 0.0f), false);
    mYellowMarbles[i] = yellow;
  }
}

void VsGameSection::createFlowers() {
  mFlowerCount = kFlowerPool;
  for (Pellet*& flower : mFlowers) {
    // A failed birth leaves null in the pool while mFlowerCount still counts the place, which is
    // why readers of the pool test each entry.
    flower = birthPellet(kFlower, Vector3f(0.0f, 0.0f, 0.0f), kFlowerCarriers, kFlowerCarriers);
  }
  // The pool waits dead; the drops revive it one by one.
  for (Pellet* flower : mFlowers) {
    if (flower != nullptr) flower->kill(nullptr);
  }
}

void VsGameSection::makeSoundSceneInfo(TSGame::CaveFloorInfo& info) {
  const bool challenge = gameSystem != nullptr && gameSystem->isChallengeMode();
  // The challenge number starts as -1 and is replaced in challenge mode alone. mFloorIndex depends
  // on the mode too: the current floor in a challenge, the stage's index in versus.
  info.mCaveId = 0xFFFFu;
  info.mChallenge = static_cast<std::int16_t>(0xFFFF);
  info.mKind = challenge ? 6 : 7;
  info.mFloorIndex = static_cast<std::uint8_t>(challenge ? getCurrFloor() : mVsStageIndex);
  if (challenge) info.mChallenge = static_cast<std::int16_t>(mChallengeStageIndex & 0xFF);
  Cave::FloorInfo* floor = mCaveInfo != nullptr ? mCaveInfo->getFloorInfo(getCurrFloor()) : nullptr;
  info.mFloorValue = floor != nullptr ? floor->mParms.mAlphaType.mValue : 0;
  info.mFloorMusic = 0;
  if (gameSystem != nullptr && gameSystem->isMultiplayerMode()) info.setFlag(1, TSGame::SceneInfo::kTwoPlayer);
}

void VsGameSection::createSoundScene() {
  auto* scenes = static_cast<TSGame::TufSceneMgr*>(TSSystem::SceneMgr::sInstance);
  // Only under a sound system whose game scene is free.
  if (scenes == nullptr || scenes->getGlobalScene() == nullptr || scenes->getCurrentScene() != nullptr) return;
  TSGame::CaveFloorInfo info;
  makeSoundSceneInfo(info);
  mSoundScene = scenes->newScene(info);
  if (mSoundScene == nullptr) return;
  // The scene must be loaded before its main sequence starts, and the captains' life sound is made
  // once the scene exists.
  mSoundScene->loadAndWait();
  mSoundScene->startMainSeq();
  if (naviMgr != nullptr) naviMgr->createLifeSound();
}

void VsGameSection::startSceneSound() {
  TSSystem::SceneMgr* scenes = TSSystem::SceneMgr::sInstance;
  if (TSSystem::Scene* scene = scenes != nullptr ? scenes->getCurrentScene() : nullptr) scene->startMainSeq();
}

void VsGameSection::resetFlowerTimer() {
  mFlowersPlaced = 0;
  // The first flower waits 25 units of frame time, longer than the 10 to 13 between later ones. In
  // a hurry the wait runs at double speed, so 12.5 are enough.
  mFlowerTimer = 25.0f;
}

// Chooses from the state of the match where the next flower may fall, how many may lie there and
// how fast the timer runs. It relies on updateBalance for its scores and weights.
void VsGameSection::updateFlowerDrop(float frameTime) {
  // Above zero when red stands worse: its marble in more danger, or its score behind. While both
  // team marbles exist, this is the negative of mAdvantage[0].
  const float c = (mMarbleDanger[0] - mMarbleDanger[1]) - (mScore[0] - mScore[1]);
  const double magnitude = static_cast<double>(std::fabs(c));
  int limit = 5;
  bool hurry = false;
  float low = 0.0f;
  float high = 0.0f;
  const bool bandLow = magnitude >= static_cast<double>(0.2f) && magnitude < static_cast<double>(0.4f);
  const bool bandHigh = magnitude >= static_cast<double>(0.8f);
  // A gap in one of these bands doubles the timer's speed and raises the limit. With c at 0.3 the
  // limit is 6 and the flower falls between 0.2 and 0.4; with c at -0.3 it falls between 0.6 and
  // 0.8.
  if (bandLow || bandHigh) {
    limit = bandHigh ? 7 : 6;
    hurry = true;
    low = c < 0.0f ? 0.6f : 0.2f;
    high = c < 0.0f ? 0.8f : 0.4f;
  } else {
    // Half the difference between the teams' flower weights, below zero when red has more. Red at
    // 1.0 and blue at 0.4 give -0.3, which picks 0.4 to 0.5 below.
    const float a = (mFlowerWeightSum[1] - mFlowerWeightSum[0]) * 0.5f;
    const double size = static_cast<double>(std::fabs(a));
    // Both values are about 0.4 but differ in their last bits, as 0.6 and 0.4 have no exact float
    // form.
    const float h = c >= 0.0f ? 0.4f : 1.0f - 0.6f;
    if (size <= static_cast<double>(0.1f) || size >= static_cast<double>(0.99999997f)) {
      low = h;
      high = 0.6f;
    } else if (size < static_cast<double>(0.2f)) {
      low = 0.4f;
      high = 0.55f;
    } else if (size < static_cast<double>(0.49999998f)) {
      low = 0.4f;
      high = 0.5f;
    } else {
      low = 0.3f;
      high = 0.5f;
    }
    // The ranges above are written for blue having more and are mirrored about 0.5 for red: 0.3 to
    // 0.5 becomes 0.5 to 0.7. The temporary is needed because high is overwritten before low is
    // set.
    if (size > static_cast<double>(0.1f) && a < 0.0f) {
      const float mirroredLow = 1.0f - high;
      high = 1.0f - low;
      low = mirroredLow;
    }
  }
  if (mFlowerCount > 0) {
    int live = 0;
    for (int i = 0; i < mFlowerCount; ++i) {
      if (mFlowers[i] != nullptr && mFlowers[i]->isAlive()) ++live;
    }
    // The living flowers are counted afresh on each call, which replaces what the card messages
    // and dropFlower did to the count since the last one.
    mFlowersPlaced = live;
    // Fewer than four flowers may always be joined by another; from four on it takes a hurry and
    // room under the limit. The return comes before the timer, so the wait stands still while the
    // floor is full.
    if (!(mFlowersPlaced < 4 || (hurry && mFlowersPlaced < limit))) return;
  }
  mFlowerTimer -= hurry ? 2.0f * frameTime : frameTime;
  if (mFlowerTimer <= 0.0f) {
    // Set before the drop is tried, so a drop that finds no waiting flower still costs a full
    // wait.
    mFlowerTimer = random01() * 3.0f + 10.0f;
    dropFlower(low, high);
  }
}

void VsGameSection::dropFlower(float low, float high) {
  // The spot and its scatter of up to 20 units are drawn before a flower is looked for, so the
  // draws are spent even when none is free.
  Vector3f at = routePoint(low, high);
  const float r = random01() * 20.0f;
  const float angle = random01() * kTwoPi;
  at.x += sinByTable(angle) * r;
  at.z += cosByTable(angle) * r;
  Pellet* flower = nullptr;
  for (int i = 0; i < mFlowerCount && flower == nullptr; ++i) {
    // Dead alone is not enough: the flower must also be back in state 0 before it can be used
    // again.
    if (mFlowers[i] != nullptr && !mFlowers[i]->isAlive() && mFlowers[i]->getStateID() == 0) flower = mFlowers[i];
  }
  if (flower == nullptr) return;
  // Its reserved place in the pool is in use again.
  if (flower->mPelletMgr != nullptr) flower->mPelletMgr->setInUse(flower);
  PelletInitArg arg;
  // Started again from its own list and configuration, so it comes back as the same kind of
  // pellet. The carrier limits have to be given again with them.
  arg.mListKind = flower->mListKind;
  arg.mConfigIndex = flower->mConfigIndex;
  arg.mMinCarriers = arg.mMaxCarriers = kFlowerCarriers;
  flower->init(&arg);
  // Raised before the position is set and the smoke is made, so both appear at the same height.
  at.y += 140.0f;
  flower->setPosition(at, false);
  // It appears in a puff of smoke, sized as a Kovodizo's.
  efx::ArgEnemyType smoke(at, 1, 1.0f);
  efx::TEnemyApsmoke().create(&smoke);
  const float turn = random01() * kTwoPi;
  Matrix34 turned;
  turned.makeRT(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, turn, 0.0f));
  flower->setOrientation(turned);
  ++mFlowersPlaced;
}

namespace {

// The record the go-down and escape menus share: the leading counts 4, 4,
// 10 and 1, the menu's name code, the flag bytes 0 and 1, and whether
// sprouts wait in the ground and whether only sprouts are left.
void fillLeaveMenu(cw::Screen::AnaDemoRecord& record, std::uint32_t code) {
  record.mTreasuresGot = 4;
  record.mTreasuresAll = 4;
  record.mTuffletsWith = 10;
  record.mTuffletsAll = 1;
  record.mCaveId = code;
  record.mSkipTextAnim = 0;
  record.mCaveComplete = 1;
  record.mValue = 0;
  const int sprouts = GameStat::sproutTuffs.total();
  // Five sprouts among twenty tufflets set the first flag alone; five sprouts and no other
  // tufflets set both.
  record.mSomeLeftBehind = sprouts > 0 ? 1 : 0;
  record.mAllLeftBehind = sprouts == GameStat::getMapTuffs(-1) ? 1 : 0;
}
}  // namespace

bool VsGameSection::openCaveMoreMenu(BaseItem* hole, Controller* pad) {
  if (mCurrentState != nullptr && mCurrentState->refusesHoleMenu(*this)) return false;
  auto* screens = Screen::Game2DMgr::sInstance;
  if (screens == nullptr) return false;
  const bool twoPlayer = gameSystem != nullptr && gameSystem->isMultiplayerMode();
  // In a multiplayer mode the menu listens to the pad of the captain who asked. In single play, or
  // without a pad, it listens to the first controller.
  screens->setGamePad(twoPlayer && pad != nullptr ? pad : mControllers[0]);
  cw::Screen::DispMemberCaveMore member;
  fillLeaveMenu(member, 0x32705F63u);
  // The game is paused after the menu has opened. A refused menu must not leave a pause behind,
  // because the pause is lifted by the menu's answer.
  if (!screens->openCaveMoreMenu(member)) return false;
  mMenuHole = hole;
  if (gameSystem != nullptr) {
    gameSystem->setPause(true, "op-c-more", 3);
    gameSystem->setMoviePause(true, "op-c-more");
  }
  return true;
}

// Meant to be polled while the menu is open. It returns true just once, when the answer is yes and
// the next floor is on its way.
bool VsGameSection::checkHoleMenuResult() {
  if (mMenuHole == nullptr) return false;
  auto* screens = Screen::Game2DMgr::sInstance;
  const int answer = screens != nullptr ? screens->checkCaveMoreMenu() : 0;
  // Any other value means there is no answer yet; the hole is kept and the game stays paused.
  if (answer != 1 && answer != 2) return false;
  const char* reason = answer == 1 ? "c-more-yes" : "c-more-no";
  if (gameSystem != nullptr) {
    gameSystem->setPause(false, reason, 3);
    gameSystem->setMoviePause(false, reason);
  }
  BaseItem* hole = mMenuHole;
  // Forgotten before goNextFloor runs, so one answer cannot act twice, even if the state polls
  // again from within that call.
  mMenuHole = nullptr;
  if (answer == 2) return false;
  goNextFloor(hole);
  return true;
}

bool VsGameSection::openEscapeMenu(BaseItem* fountain, Controller* pad) {
  auto* screens = Screen::Game2DMgr::sInstance;
  if (screens == nullptr) return false;
  const bool twoPlayer = gameSystem != nullptr && gameSystem->isMultiplayerMode();
  screens->setGamePad(twoPlayer && pad != nullptr ? pad : mControllers[0]);
  cw::Screen::DispMemberKanketuMenu member;
  fillLeaveMenu(member, 0x745F3031u);
  // Over a challenge's own HUD the challenge form of the menu.
  const bool challenge = gameSystem != nullptr && gameSystem->isChallengeMode();
  if (!(challenge ? screens->openKanketuMenuChallenge(member) : screens->openKanketuMenu(member))) return false;
  mMenuFountain = fountain;
  // This flag, not the fountain pointer, marks the menu as open, so a menu opened without a
  // fountain can still be answered and its pause lifted.
  mMenuFlags |= kEscapeMenuOpen;
  if (gameSystem != nullptr) {
    gameSystem->setPause(true, "op-kk", 3);
    gameSystem->setMoviePause(true, "op-kk");
  }
  return true;
}

bool VsGameSection::checkMenuResult() {
  if ((mMenuFlags & kEscapeMenuOpen) == 0) return false;
  auto* screens = Screen::Game2DMgr::sInstance;
  const int answer = screens != nullptr ? screens->checkKanketuMenu() : 0;
  if (answer != 1 && answer != 2) return false;
  const char* reason = answer == 1 ? "kk-yes" : "kk-no";
  if (gameSystem != nullptr) {
    gameSystem->setPause(false, reason, 3);
    gameSystem->setMoviePause(false, reason);
  }
  mMenuFlags = static_cast<std::uint8_t>(mMenuFlags & ~kEscapeMenuOpen);
  // By now the menu is closed and the pause lifted, so a no, a missing fountain or a missing movie
  // player simply returns to play.
  if (answer == 2 || mMenuFountain == nullptr || moviePlayer == nullptr) return false;
  mMenuFountain->movie_begin(false);
  moviePlayer->mTargetCreature = mMenuFountain;
  MoviePlayArg arg;
  arg.mFolder = "s0C_cv_escape";
  arg.mPosition = mMenuFountain->getPosition();
  arg.mAngle = mMenuFountain->getFaceDir();
  // The state leaves the floor at the scene's end.
  arg.mLoadDoneCallback = &mMovieStartDelegate;
  arg.mDoneCallback = &mMovieDoneDelegate;
  if (moviePlayer->play(arg) == 1) MoviePlayer::endMissing(arg);
  return true;
}

}  // namespace Game
