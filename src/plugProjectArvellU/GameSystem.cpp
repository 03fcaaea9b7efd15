// The game system: the registry of the world's object managers, the frame
// counter, pause, menu freeze and movie pause, and the forwarding to the
// running game section.
#include "Game/GameSystem.h"

#include "Game/AIConstants.h"
#include "Game/BaseGameSection.h"
#include "Game/CellPyramid.h"
#include "Game/CreatureStick.h"
#include "Game/DynCreature.h"
#include "Game/GameStat.h"
#include "Game/MoviePlayer.h"
#include "Game/TimeMgr.h"
#include "Game/UpdateMgr.h"
#include "sysVTU/ShapeModel.h"

namespace Game {

GameSystem* gameSystem = nullptr;

namespace {
constexpr const char* kTimeFile = "user/Tresh/time/time.ini";
}  // namespace

// Each object is made only while its global is null, so what an earlier system left behind is
// reused.
GameSystem::GameSystem(BaseGameSection* section) : mSection(section) {
  if (CellMgrParms::sInstance == nullptr) new CellMgrParms();
  if (DynamicsParms::sInstance == nullptr) new DynamicsParms();
  if (optimiseController == nullptr) new OptimiseController();
}

// The globals are cleared only while they still refer to this system's objects, so destroying an
// old system leaves a newer one's clock and storage in place. The timeMgr comparison must come
// before the delete, while mTimeMgr is still a valid pointer.
GameSystem::~GameSystem() {
  if (timeMgr == mTimeMgr) timeMgr = nullptr;
  delete mTimeMgr;
  delete mDynParticleMgr;
  delete mAIConstants;
  if (gameSystem == this) {
    Stickers::destroyStorage();
    // The next section's system makes a fresh optimise controller.
    delete optimiseController;
    gameSystem = nullptr;
  }
}

// May run again on the same system: each owned manager is deleted before its replacement is made.
void GameSystem::init() {
  mIsMoviePause = 0;
  mFlags = 0;
  mFrameCounter = 0;
  GameStat::clear();
  mIsMenuFreeze = 0;
  mPauseDelay = 0;
  mIsPaused = 0;
  delete mDynParticleMgr;
  mDynParticleMgr = new DynParticleMgr(DynParticleMgr::kCapacity);
  delete mAIConstants;
  mAIConstants = new AIConstants();
  Stickers::createStorage();
  delete mTimeMgr;
  mTimeMgr = new TimeMgr();
  if (mTimeMgr != nullptr) {
    mTimeMgr->loadSettings(kTimeFile);
    // The clock starts out stopped and stands until the flag is cleared elsewhere.
    mTimeMgr->setFlag(TimeMgr::kStopped);
  }
  timeMgr = mTimeMgr;
}

// The pause delay, the frame counter and the update manager advance even while paused; the tests
// further down hold back only the time manager.
void GameSystem::startFrame() {
  if (mPauseDelay != 0) --mPauseDelay;
  // After kFrameCounterMax comes 0, so a full turn is kFrameCounterMax + 1 frames, the same length
  // that framesSince() adds back.
  mFrameCounter = mFrameCounter + 1 >= kFrameCounterMax + 1 ? 0 : mFrameCounter + 1;
  // The cell pyramid's frame hook is empty.
  if (updateMgr != nullptr) updateMgr->update();
  if (isPausedSoft() || mIsMenuFreeze != 0 || isFlag(kNewTuffMet) || mIsPaused != 0) return;
  if (moviePlayer != nullptr && moviePlayer->isPlaying()) return;
  if (mTimeMgr != nullptr && mTimeMgr->mDayCount != 0) mTimeMgr->update();
}

void GameSystem::endFrame() {
  // The delay drops here as well as in startFrame(), so a delay of 6 is used up after three
  // frames.
  if (mPauseDelay != 0) --mPauseDelay;
}

// Corrects for one wrap of the counter: from kFrameCounterMax - 1 to 2 the difference is negative,
// and adding the turn's length gives 4. It holds for spans shorter than one full turn.
int GameSystem::framesSince(int frame) const {
  const int elapsed = mFrameCounter - frame;
  return elapsed < 0 ? elapsed + (kFrameCounterMax + 1) : elapsed;
}

// Returns whether a pause was already on. A pause request during a soft pause keeps the running
// delay, though its reason replaces the old one. The delay is kept in 8 bits, so 256 would become
// 0.
bool GameSystem::setPause(bool paused, const char* reason, int delay) {
  mPauseReason = reason;
  if (paused && isPausedSoft()) return true;
  mPauseDelay = static_cast<std::uint8_t>(delay);
  const bool old = mIsPaused != 0;
  mIsPaused = paused ? 1 : 0;
  return old;
}

// The node is unlinked but not deleted; the caller gets it, or null if the manager was not
// registered.
TObjectNode<GenericObjectMgr>* GameSystem::detachObjectMgr(GenericObjectMgr* mgr) {
  TObjectNode<GenericObjectMgr>* node = findNode(mgr);
  if (node != nullptr) node->remove();
  return node;
}

void GameSystem::setDrawBuffer(int index) {
  if (mSection != nullptr) mSection->setDrawBuffer(index);
}

GameLightMgr* GameSystem::getLightMgr() { return mSection != nullptr ? mSection->mLightMgr : nullptr; }

void GameSystem::startWipeOut(float duration) {
  if (mSection != nullptr) mSection->startWipeOutFader(duration);
}

void GameSystem::startWipeIn(float duration) {
  if (mSection != nullptr) mSection->startWipeInFader(duration);
}

void GameSystem::startWipeOutIn(float duration) {
  if (mSection != nullptr) mSection->startWipeOutInFader(duration);
}

void GameSystem::setBlackScreen() {
  if (mSection != nullptr) mSection->setBlackFaderOpaque(999.0f);
}

void GameSystem::clearBlackScreen() {
  if (mSection != nullptr) mSection->setBlackFaderTransparent(999.0f);
}

// The soft pause is asked first: with a menu freeze on as well, only stopsOnPause() decides.
// Animation and simulation go through this test; entry, view and draw calls do not, so a paused
// world is still drawn.
bool GameSystem::runsThisFrame(GenericObjectMgr& mgr) const {
  if (isPausedSoft()) return !mgr.stopsOnPause();
  if (mIsMenuFreeze != 0) return !mgr.stopsOnMenuFreeze();
  return true;
}

void GameSystem::doAnimation() {
  forEachObject([this](GenericObjectMgr* mgr) {
    if (runsThisFrame(*mgr)) mgr->doAnimation();
  });
}

void GameSystem::doEntry() {
  forEachObject([](GenericObjectMgr* mgr) { mgr->doEntry(); });
}

void GameSystem::doSetView(int viewportNo) {
  forEachObject([viewportNo](GenericObjectMgr* mgr) { mgr->doSetView(viewportNo); });
}

void GameSystem::doViewCalc() {
  const bool updatePass = SysShape::Model::sViewCalcMode != 0;
  forEachObject([updatePass](GenericObjectMgr* mgr) {
    // In the update pass, managers that calculate their view in the draw pass alone are passed
    // over.
    if (updatePass && mgr->viewCalcInDrawPassOnly() == 1) return;
    mgr->doViewCalc();
  });
}

void GameSystem::doSimulation(float frameTime) {
  forEachObject([this, frameTime](GenericObjectMgr* mgr) {
    if (runsThisFrame(*mgr)) mgr->doSimulation(frameTime);
  });
}

void GameSystem::doViewportDraw(Viewport* viewport) {
  forEachObject([viewport](GenericObjectMgr* mgr) { mgr->doViewportDraw(viewport); });
}

void GameSystem::resetMgr() {
  // The nodes are unlinked but stay allocated on the section heap, which
  // goes with the section.
  CNode* node = mNode.getChild();
  while (node != nullptr) {
    // The next node is read before the links are cleared; otherwise the walk would end after the
    // first node.
    CNode* next = node->getNext();
    node->mParent = nullptr;
    node->mNext = nullptr;
    node->mPrev = nullptr;
    node = next;
  }
  mNode.mChild = nullptr;
}

bool GameSystem::isStoryCave(std::uint32_t caveId) const {
  if (mIsInCave == 0 || mMode != kModeStory) return false;
  return mSection != nullptr && mSection->getCaveID() == caveId;
}

}  // namespace Game
