// The versus and challenge section: fix memory, one floor, the tick, and
// the counters, balance and messages of the versus states.
#include "Game/VsGameSection.h"

#include <cmath>
#include <cstring>

#include "Game/BaseItem.h"
#include "Game/EnemyMgr.h"
#include "Game/GameStat.h"
#include "Game/GameSystem.h"
#include "Game/MoviePlayer.h"
#include "Game/Pellet.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "Quarto/QUtility/QUTConsole.h"
#include "Screen/Game2DMgr.h"
#include "cw/DispMembers.h"
#include "qstl/harness.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Delegate.h"
#include "sysVTU/SectionHooks.h"

namespace Game {

namespace {

constexpr const char* kFile = "vsGameSection";
constexpr float kTwoPi = 6.2831855f;

// A fresh draw over [0, 1).
float random01() { return static_cast<float>(qstl::rng::rand()) * (1.0f / 32768.0f); }

// The nest of a colour, or null.
Onyon* nestOf(int colour) {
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
  if (section.mReservedCount < VsGameSection::kMaxReserved) {
    section.mReserved[section.mReservedCount][0] = mTypeId;
    section.mReserved[section.mReservedCount][1] = mCount;
    ++section.mReservedCount;
  }
  if (generalEnemyMgr != nullptr) generalEnemyMgr->addEnemyNum(mTypeId, static_cast<std::uint8_t>(mCount), nullptr);
  return true;
}

bool GameMessageVsGetDoping::actVs(VsGameSection& section) {
  ++section.getSprayCount(mPlayer, mType);
  return true;
}

bool GameMessageVsBattleFinished::actVs(VsGameSection& section) {
  if (section.mCurrentState != nullptr) section.mCurrentState->onBattleFinished(section, mTeam, false);
  return true;
}

bool GameMessageVsRedOrSuckStart::actVs(VsGameSection& section) {
  if (section.mCurrentState != nullptr) section.mCurrentState->onRedOrSuckStart(section, mTeam, mYellow);
  return true;
}

bool GameMessageVsGetOtakara::actVs(VsGameSection& section) {
  if (section.mCurrentState == nullptr || mTeam < 0 || mTeam > 1) return true;
  const int held = ++section.mYellowsSucked[mTeam];
  // The team's tension music plays while it holds exactly three.
  const auto bit = static_cast<std::uint8_t>(1u << mTeam);
  section.mTensionDirectors = static_cast<std::uint8_t>(held == 3 ? section.mTensionDirectors | bit
                                                                  : section.mTensionDirectors & ~bit);
  if (held >= 4) section.mCurrentState->onBattleFinished(section, mTeam, true);
  return true;
}

bool GameMessagePelletBorn::actVs(VsGameSection& section) {
  if (!isYellowMarble(mPellet)) return false;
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

VsGameSection::VsGameSection(QKRHeap* heap, bool isVersus, bool makeDisplay)
    : BaseGameSection(heap, makeDisplay), mIsVersus(isVersus) {}

VsGameSection::~VsGameSection() = default;

bool VsGameSection::sendMessage(GameMessage* message) {
  if (message == nullptr || !message->actCommon(*this)) return false;
  return message->actVs(*this);
}

void VsGameSection::onInit() {
  mCountRatio = 0.0f;
  mCountLogRatio = 0.5f;
  clearSprayCounts();
  mSpareCount = 0;
  if (gameSystem != nullptr) {
    gameSystem->mMode = mIsVersus ? kModeVersus : kModeChallenge1P;
    // Every versus and challenge floor is a cave floor.
    gameSystem->mIsInCave = 1;
  }
  startFixMemorySetup();
  loadStageLists();
  emptyFrame(false);
  runOnDiscThreadAndWait(&mFloatMemoryStep, false);
  SectionHooks::get().endFrame();
  // A harness run with a stage counts its ticks from here.
  qstl::harness::start_session();
}

bool VsGameSection::doUpdate() {
  const bool keep = BaseGameSection::doUpdate();
  if (gameSystem != nullptr && gameSystem->isMode(kModeVersus)) updateCountRatio();
  return keep;
}

void VsGameSection::loadStageLists() {
  if (!mChallengeStages.load()) QUTReport("%s not found !\n", ChallengeGame::StageList::kFileName);
  if (!mVsStages.load()) QUTReport("%s not found !\n", VsGame::StageList::kFileName);
}

bool VsGameSection::chooseVsStage(int index) {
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

void VsGameSection::updateCountRatio() {
  int red = GameStat::getMapTuffs(1) - mHandicap[0] + 3;
  int blue = GameStat::getMapTuffs(0) - mHandicap[1] + 3;
  if (red < 0) red = 1;
  if (blue < 0) blue = 1;
  if (red != 0 && blue != 0) {
    const int high = red > blue ? red : blue;
    const int low = red > blue ? blue : red;
    mCountRatio = static_cast<float>(high) / static_cast<float>(low);
    const float top = static_cast<float>(std::log10(static_cast<double>(mCountRatio)));
    const float bottom = static_cast<float>(std::log10(50.0));
    mCountLogRatio = top / bottom;
    if (blue > red) mCountLogRatio = -mCountLogRatio;
    return;
  }
  mCountLogRatio = red == 0 ? 1.0f : 0.0f;
}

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
  const int number = mVsStage != nullptr ? mVsStage->mYellowMarbleCount : asked;
  if (number <= 0) return 0;
  return number > kYellowSlots ? kYellowSlots : number;
}

void VsGameSection::initStartTufflets() {
  Onyon* red = nestOf(1);
  Onyon* blue = nestOf(0);
  if (red == nullptr || blue == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  mStartTufflets.clear();
  mStartTufflets.getCount(1, 0) = 5 * mHandicap[0];
  mStartTufflets.getCount(0, 0) = 5 * mHandicap[1];
  for (int colour : {0, 1}) {
    Onyon* nest = colour == 0 ? blue : red;
    for (int stage = 0; stage < TuffContainer::kStages; ++stage) {
      for (int i = 0; i < mStartTufflets.getCount(colour, stage); ++i) {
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
}

void VsGameSection::resetFlowerTimer() {
  mFlowersPlaced = 0;
  mFlowerTimer = 25.0f;
}

void VsGameSection::updateFlowerDrop(float frameTime) {
  const float c = (mMarbleDanger[0] - mMarbleDanger[1]) - (mScore[0] - mScore[1]);
  const double magnitude = static_cast<double>(std::fabs(c));
  int limit = 5;
  bool hurry = false;
  float low = 0.0f;
  float high = 0.0f;
  const bool bandLow = magnitude >= static_cast<double>(0.2f) && magnitude < static_cast<double>(0.4f);
  const bool bandHigh = magnitude >= static_cast<double>(0.8f);
  if (bandLow || bandHigh) {
    limit = bandHigh ? 7 : 6;
    hurry = true;
    low = c < 0.0f ? 0.6f : 0.2f;
    high = c < 0.0f ? 0.8f : 0.4f;
  } else {
    const float a = (mFlowerWeightSum[1] - mFlowerWeightSum[0]) * 0.5f;
    const double size = static_cast<double>(std::fabs(a));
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
    mFlowersPlaced = live;
    if (!(mFlowersPlaced < 4 || (hurry && mFlowersPlaced < limit))) return;
  }
  mFlowerTimer -= hurry ? 2.0f * frameTime : frameTime;
  if (mFlowerTimer <= 0.0f) {
    mFlowerTimer = random01() * 3.0f + 10.0f;
    dropFlower(low, high);
  }
}

void VsGameSection::dropFlower(float low, float high) {
  // The route between the nests: the straight way from red to blue.
  const float fraction = low + random01() * (high - low);
  Onyon* red = nestOf(1);
  Onyon* blue = nestOf(0);
  Vector3f at(0.0f, 0.0f, 0.0f);
  if (red != nullptr && blue != nullptr) at = red->mPosition + (blue->mPosition - red->mPosition) * fraction;
  const float r = random01() * 20.0f;
  const float angle = random01() * kTwoPi;
  at.x += sinByTable(angle) * r;
  at.z += cosByTable(angle) * r;
  Pellet* flower = nullptr;
  for (int i = 0; i < mFlowerCount && flower == nullptr; ++i) {
    if (mFlowers[i] != nullptr && !mFlowers[i]->isAlive()) flower = mFlowers[i];
  }
  if (flower == nullptr) return;
  PelletInitArg arg;
  arg.mListKind = flower->mListKind;
  arg.mConfigIndex = flower->mConfigIndex;
  flower->init(&arg);
  at.y += 140.0f;
  flower->setPosition(at, false);
  const float turn = random01() * kTwoPi;
  flower->mOrientation.makeRT(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, turn, 0.0f));
  ++mFlowersPlaced;
}

bool VsGameSection::openEscapeMenu(BaseItem* fountain, Controller* pad) {
  auto* screens = Screen::Game2DMgr::sInstance;
  if (screens == nullptr) return false;
  const bool twoPlayer = gameSystem != nullptr && gameSystem->isMultiplayerMode();
  screens->setGamePad(twoPlayer && pad != nullptr ? pad : mControllers[0]);
  cw::Screen::DispMemberKanketuMenu member;
  if (!screens->openKanketuMenu(member)) return false;
  mMenuFountain = fountain;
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
  if (answer == 2 || mMenuFountain == nullptr || moviePlayer == nullptr) return false;
  mMenuFountain->movie_begin(false);
  moviePlayer->mTargetCreature = mMenuFountain;
  MoviePlayArg arg;
  arg.mDemoName = "s0C_cv_escape";
  arg.mPosition = mMenuFountain->getPosition();
  arg.mAngle = mMenuFountain->getFaceDir();
  moviePlayer->play(arg);
  return true;
}

}  // namespace Game
