// The two-player section's title, load and result states: the stage
// selection and the course summaries it shows, the floor title while the
// floor loads, and a finished course's score with its records.
#include "Game/VsSelectionStates.h"

#include <cstdio>

#include "Game/GameStat.h"
#include "Game/GameSystem.h"
#include "Game/Highscore.h"
#include "Game/Particle2dMgr.h"
#include "Game/PlayCommonData.h"
#include "Game/PlayData.h"
#include "Game/Radar.h"
#include "Game/VsGameState.h"
#include "Game/MoviePlayer.h"
#include "Game/Navi.h"
#include "Quarto/QKernel/QKRSolidHeap.h"
#include "Quarto/QUtility/QUTConsole.h"
#include "Screen/Game2DMgr.h"
#include "TSM/StateScene.h"
#include "TSSystem/SysIF.h"
#include "cw/DispMembers.h"
#include "qstl/game/nplayer.h"
#include "qstl/game_hooks.h"
#include "qstl/dvd/dvd.h"
#include "qstl/harness.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/CommonSaveData.h"
#include "sysVTU/Controller.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"

namespace Game {
namespace VsGame {

namespace {

constexpr const char* kTitleFile = "vsGS_Title";
constexpr const char* kLoadFile = "vsGS_Load";
constexpr const char* kResultFile = "vsGS_Result";
using vesper::input::kButtonA;
using vesper::input::kButtonStart;
constexpr std::uint32_t kSceneFloor = 10003;
constexpr std::uint32_t kSceneChallengeSelect = 10039;
constexpr std::uint32_t kSceneChallengeResult = 10040;
constexpr std::uint32_t kSceneVsSelect = 10041;
// The sound scenes of the title (challenge, versus) and of the result.
constexpr int kChallengeTitleScene = 17;
constexpr int kVsTitleScene = 19;
constexpr int kResultScene = 16;
constexpr std::uint32_t kDecideSe = 6278;
// The screens' answers.
constexpr int kAnswerBack = 2;
// Any answer besides these two leaves the selection open, to be polled again on the next frame.
constexpr int kAnswerGo = 3;

// Can be null: the callers here test the result before they use it.
Screen::Game2DMgr* screens() { return Screen::Game2DMgr::sInstance; }

// The two managers are tested separately, so a missing particle manager does not stop the screens,
// nor the other way round.
void updateScreens() {
  if (TParticle2dMgr::sInstance != nullptr) TParticle2dMgr::sInstance->update();
  if (screens() != nullptr) screens()->update();
}

// The port is set a second time after the screens have drawn, since a screen may have left its
// own; what draws next starts from the perspective port again.
void drawScreens(Graphics& graphics) {
  if (screens() == nullptr) return;
  graphics.mPerspGraph.setPort();
  screens()->draw(graphics);
  graphics.mPerspGraph.setPort();
}

// Zero without a system: a timer counted down by it then stands still.
float frameTime() { return sys != nullptr ? sys->mDeltaTime : 0.0f; }

// The title, the load and the result wait on the same request. It is marked queued before the
// hand-over; a kDone left by the job before would otherwise make jobDone true at once, and a mark
// set afterwards could overwrite the end of a quick job.
void queueJob(VsGameSection& section, IDelegate* job) {
  section.mLoadRequest.mState = DvdThreadRequest::kQueued;
  BaseGameSection::Hooks::get().runOnDiscThread(&section.mLoadRequest, job);
}

bool jobDone(VsGameSection& section) { return section.mLoadRequest.mState == DvdThreadRequest::kDone; }

// A solid heap of all the current heap's free space, made current.
QKRSolidHeap* makeStateHeap(QKRHeap*& parent, const char* file) {
  // The parent is noted before the heap is made, so dropStateHeap has the right heap to go back to
  // even when the creation fails. In that case the current heap has not changed, and the callers
  // keep their kStart step and try again at the next exec.
  parent = QKRHeap::getCurrentHeap();
  QKRSolidHeap* heap = parent != nullptr ? QKRSolidHeap::create(0xFFFFFFFFu, parent, false) : nullptr;
  if (heap == nullptr) {
    Sys::panic(file, __LINE__, "T2Assert");
    return nullptr;
  }
  // Allocations that name no heap now come out of the state's heap, which dropStateHeap frees as a
  // whole.
  QKRHeap::makeCurrent(heap);
  return heap;
}

// Both pointers end up null, so a second call does nothing, and neither does a call for a state
// that never made a heap, such as a title that only held.
void dropStateHeap(QKRSolidHeap*& heap, QKRHeap*& parent) {
  if (heap != nullptr) heap->destroy();
  heap = nullptr;
  if (parent != nullptr) QKRHeap::makeCurrent(parent);
  parent = nullptr;
}

// The target is taken as a reference to the array, so sizeof is its full length and not that of a
// pointer. A longer name is cut and still ends in a zero; a null one becomes the empty name.
void copyName(char (&to)[VsGameSection::kNameLength], const char* from) {
  std::snprintf(to, sizeof to, "%s", from != nullptr ? from : "");
}

// The end of a battle or course in a harness run with a forced stage: the
// section stays (the world no longer runs) until the run's limit.
bool forcedStage(VsGameSection& section) {
  // Stage 0 counts as forced; only a negative index means that none is.
  return section.mIsVersus ? qstl::harness::vs_stage() >= 0 : qstl::harness::ch_stage() >= 0;
}

// The stage a harness run forces: taken through the title's own start.
bool applyForcedStage(TitleState& title, VsGameSection* section) {
  // The callbacks capture nothing and reach the title and the section through this local record,
  // so the target is good only until this function returns.
  struct Context {
    TitleState* title;
    VsGameSection* section;
  };
  Context context{&title, section};
  qstl::game_hooks::StageTarget target;
  target.context = &context;
  target.list_size = [](void* c) {
    VsGameSection* s = static_cast<Context*>(c)->section;
    return s->mIsVersus ? s->mVsStages.getStageCount() : s->mChallengeStages.getStageCount();
  };
  // The versus handicaps are read from the section at the moment of the call, so values written
  // through the handicaps callback before it are the ones used. A forced course has play type 0
  // and so runs as kModeChallenge1P.
  target.store_stage = [](void* c, int index) {
    auto* ctx = static_cast<Context*>(c);
    VsGameSection& s = *ctx->section;
    if (s.mIsVersus) return ctx->title->startVersus(s, index, s.mHandicap[0], s.mHandicap[1]);
    return ctx->title->startChallenge(s, index, 0);
  };
  target.handicaps = [](void* c) { return static_cast<Context*>(c)->section->mHandicap; };
  target.enter_loading = [](void* c) {
    auto* ctx = static_cast<Context*>(c);
    ctx->title->transit(ctx->section, kLoad, nullptr);
  };
  // True tells exec that the stage was taken, and the selection is then not opened.
  return section->mIsVersus ? qstl::game_hooks::apply_vs_stage(target) : qstl::game_hooks::apply_ch_stage(target);
}

bool isTwoPlayerChallenge() { return gameSystem != nullptr && gameSystem->mMode == kModeChallenge2P; }

// The result screen mounts its own archive: without it on the disc the
// course's result is done at once.
Screen::Game2DMgr* resultScreens() {
  char path[128];
  cw::Screen::makeScreenPath(path, sizeof path, "res_challengeResult.szs");
  return qstl::dvd::path_to_entry(path) >= 0 ? screensFor(kSceneChallengeResult) : nullptr;
}

}  // namespace

// ---- The title ----

TitleState::TitleState() : State(kTitle, "VsTitle") {
  // Both controllers belong to the state and are deleted with it; the selection screens get only
  // the first one.
  mPads[0] = new Controller(Controller::kPort1);
  mPads[1] = new Controller(Controller::kPort2);
}

TitleState::~TitleState() {
  delete mPads[0];
  delete mPads[1];
}

// Turns the stick into a map variant: 0 up, 1 right, 2 down, -1 left, and -2 while it is pushed no
// more than halfway. The larger axis decides and a tie goes to the vertical: x 0.6, y 0.6 gives 0,
// while x -0.7, y 0.2 gives -1.
int TitleState::stickVariant(float x, float y, float length) {
  if (length <= 0.5f) return -2;
  const float ax = x < 0.0f ? -x : x;
  const float ay = y < 0.0f ? -y : y;
  if (ay >= ax) return y > 0.0f ? 0 : 2;
  return x > 0.0f ? 1 : -1;
}

// Entered with no argument for a fresh start, or with a first word of 1 when ResultState sends the
// player back. The argument is only read here and no pointer to it is kept, as the result state
// passes a local one.
void TitleState::init(VsGameSection* section, StateArg* arg) {
  mSection = section;
  const bool back = arg != nullptr && static_cast<VsStateArg*>(arg)->mFirst == 1;
  if (back) {
    // After a battle or course: a harness run that forced its stage holds
    // here until its limit; without a selection screen the mode is left.
    const std::uint32_t select = section->mIsVersus ? kSceneVsSelect : kSceneChallengeSelect;
    // Both holding exits come before the resets below, so the section's values stay as the game
    // left them. exec and draw do nothing in kHolding.
    if (forcedStage(*section)) {
      mStep = kHolding;
      return;
    }
    if (screensFor(select) == nullptr) {
      section->mLeaveRequested = 1;
      mStep = kHolding;
      return;
    }
  }
  // The captains start the next game afresh: the team captains of a game
  // of more than two chosen anew, any captain still standing with no one
  // counted down.
  qstl::nplayer::reset_team_captains();
  if (naviMgr != nullptr) naviMgr->clearDeadList();
  section->mHideTimer[0] = section->mHideTimer[1] = 0.0f;
  section->mMoney = 0;
  section->clearMenus();
  section->mFloorIndex = 0;
  if (back) section->clearHeap();
  section->mNoTuffletLost = 1;
  section->mDeadTuffletCount = 0;
  section->clearSprayCounts();
  section->clearSpare();
  for (int team = 0; team < 2; ++team) {
    section->mYellowsSucked[team] = 0;
    section->mYellowsStarted[team] = 0;
  }
  mStep = kStart;
  copyName(section->mCaveInfoName, "caveinfo.txt");
  section->setupFloor();
  section->resetPlayData();
  if (screens() != nullptr) screens()->reset();
  // No stage is chosen until startChallenge or startVersus succeeds; the floor title and the
  // result test these pointers for null.
  section->mChallengeStage = nullptr;
  section->mVsStage = nullptr;
}

// Fills the course table and the stage name numbers while exec waits in kLoading. openSelection
// reads both, so it must not run before jobDone.
void TitleState::loadJob() {
  TSM::createStateScene(mSection != nullptr && mSection->mIsVersus ? kVsTitleScene : kChallengeTitleScene);
  TSM::startStateScene();
  // Tells cleanup that there is a sound scene to release.
  mHasSoundScene = true;
  mCourseInfos.clear();
  if (mSection == nullptr) return;
  ChallengeGame::StageList& courses = mSection->mChallengeStages;
  CommonSaveData* common = sys != nullptr ? sys->getCommonSaveData() : nullptr;
  // A course list shorter than the thirty courses leaves the missing
  // courses closed: the screen never offers them.
  const int listed = courses.getStageCount();
  // Bounded by both the table and the list: with 12 courses listed, entries 0 to 11 are filled and
  // the others stay as clear() left them; entries past kCount are ignored.
  for (int i = 0; i < CourseInfoList::kCount && i < listed; ++i) {
    ChallengeGame::StageData* stage = courses.getStageData(i);
    CourseInfo2D& info = mCourseInfos(i);
    info.mFloorCount = stage->mFloorCount;
    info.mDopeCount1 = stage->mDopeCount1;
    info.mDopeCount0 = stage->mDopeCount0;
    info.mTimeLimit = static_cast<std::int32_t>(stage->mTimeLimit);
    // A pointer into the stage list, as the two scores below are pointers into the save data: the
    // list must not be reloaded while the selection shows them.
    info.mContainer = &stage->mTuffContainer;
    info.mNameNumber = stage->mNameNumber;
    // Without save data the course keeps its counts and name, but has no scores and none of the
    // flags.
    if (common == nullptr) continue;
    info.mScore1P = &common->getCourseScore(i, 0);
    info.mScore2P = &common->getCourseScore(i, 1);
    std::uint8_t flags = 0;
    if (common->isCourseOpen(i)) flags |= CourseInfo2D::kOpened;
    if (common->isCourseCleared(i)) flags |= CourseInfo2D::kCleared;
    if (common->takeNewOpen(i)) flags |= CourseInfo2D::kNewlyOpened;
    if (common->takeNewClear(i)) flags |= CourseInfo2D::kNewlyCleared;
    if (common->takeNewPerfect(i)) flags |= CourseInfo2D::kNewlyPerfect;
    if (common->isCoursePerfect(i)) flags |= CourseInfo2D::kPerfect;
    info.mFlags = flags;
  }
  VsGame::StageList& stages = mSection->mVsStages;
  // The numbers are handed to the versus select by pointer, so they must last until cleanup has
  // reset the screens.
  mStageNameNumbers.create(stages.getStageCount());
  for (int i = 0; i < mStageNameNumbers.mCount; ++i) mStageNameNumbers(i) = stages.getStageData(i)->mNameNumber;
}

// Runs kStart, kLoading and kSelecting in that order, at most one step a frame. The heap has to be
// current before the job is queued, since the job's allocations are meant to land in it.
void TitleState::exec(VsGameSection* section) {
  switch (mStep) {
    case kStart:
      mHeap = makeStateHeap(mParentHeap, kTitleFile);
      if (mHeap == nullptr) return;
      mStep = kLoading;
      queueJob(*section, &mLoadJob);
      return;
    case kLoading:
      updateScreens();
      if (!jobDone(*section)) return;
      // Once a forced stage has asked for the load, opening the selection as well would put a
      // screen into a state that is being left.
      if (applyForcedStage(*this, section)) return;
      openSelection(*section);
      return;
    case kSelecting:
      updateScreens();
      pollSelection(*section);
      return;
    default:
      return;
  }
}

// Called once the job is done. When the screen cannot be had, the first stage is started instead
// and the step does not become kSelecting.
void TitleState::openSelection(VsGameSection& section) {
  const std::uint32_t type = section.mIsVersus ? kSceneVsSelect : kSceneChallengeSelect;
  Screen::Game2DMgr* mgr = screensFor(type);
  if (mgr == nullptr) {
    startWithoutScreen(section);
    return;
  }
  mStep = kSelecting;
  // The screens read player 1's pad (the versus select reads port 2 itself).
  mgr->setGamePad(mPads[0]);
  if (section.mIsVersus) {
    // The state object serves every visit to the title, so the record is made anew and nothing of
    // an earlier opening stays in it.
    mVsSelect = Delvane::DispMemberVsSelect();
    mVsSelect.mStageNumbers = mStageNameNumbers.mNumbers;
    mVsSelect.mHeap = mHeap;
    // The last stage, the handicaps and the last winner come from the section and the wins from
    // the shared tallies; the title keeps no copy of its own between visits.
    mVsSelect.mLastStage = section.mVsStageIndex;
    mVsSelect.mHandicap[0] = section.mHandicap[0];
    mVsSelect.mHandicap[1] = section.mHandicap[1];
    mVsSelect.mWins[0] = tallies.mWon[0];
    mVsSelect.mWins[1] = tallies.mWon[1];
    mVsSelect.mLastResult = section.mWinner;
    mVsSelect.mStageCount = section.mVsStages.getStageCount();
    mgr->openVsSelect(mVsSelect);
  } else {
    mChallengeSelect = Delvane::DispMemberChallengeSelect();
    mChallengeSelect.mCourses = &mCourseInfos;
    mChallengeSelect.mHeap = mHeap;
    mChallengeSelect.mCursorStart = section.mChallengeStageIndex;
    mChallengeSelect.mPlayType = gameSystem != nullptr && gameSystem->isMultiplayerMode() ? 1 : 0;
    mgr->openChallengeSelect(mChallengeSelect);
  }
}

// Asks the open screen for its answer once a frame. Going back only raises the section's leave
// request; going on moves to the load only if the start succeeds, otherwise the selection stays
// open.
void TitleState::pollSelection(VsGameSection& section) {
  Screen::Game2DMgr* mgr = screens();
  if (mgr == nullptr) return;
  if (section.mIsVersus) {
    const Controller* pad = mPads[0];
    // Read on each frame, so the variant that counts is the stick's position in the frame in which
    // the stage is confirmed. Without a pad it is -2, as for a centred stick.
    section.mEditMapVariant =
        pad != nullptr ? stickVariant(pad->mMainStick.mX, pad->mMainStick.mY, pad->mMainStick.mLength) : -2;
    int stage = -1;
    int handicap0 = 0;
    int handicap1 = 0;
    const int answer = mgr->getVsSelectResult(&stage, &handicap0, &handicap1);
    if (answer == kAnswerBack) {
      section.mLeaveRequested = 1;
    } else if (answer == kAnswerGo && startVersus(section, stage, handicap0, handicap1)) {
      transit(&section, kLoad, nullptr);
    }
    return;
  }
  int course = -1;
  int playType = 0;
  const int answer = mgr->getChallengeSelectResult(&course, &playType);
  if (answer == kAnswerBack) {
    section.mLeaveRequested = 1;
  } else if (answer == kAnswerGo) {
    QUTReport("challenge course %d play type %d\n", course, playType);
    if (startChallenge(section, course, playType)) transit(&section, kLoad, nullptr);
  }
}

// Takes stage 0 with the handicaps the section already holds, or as a one-player course.
void TitleState::startWithoutScreen(VsGameSection& section) {
  const int count = section.mIsVersus ? section.mVsStages.getStageCount() : section.mChallengeStages.getStageCount();
  if (count <= 0) {
    // No list (or an empty one): the mode is not started.
    QUTReport("no stage to play\n");
    section.mLeaveRequested = 1;
    return;
  }
  const bool started = section.mIsVersus ? startVersus(section, 0, section.mHandicap[0], section.mHandicap[1])
                                         : startChallenge(section, 0, 0);
  if (started) transit(&section, kLoad, nullptr);
}

// Prepares the section for a course; the caller moves to the load only on true. The stage pointer
// used below is valid only after chooseChallengeStage has accepted the index.
bool TitleState::startChallenge(VsGameSection& section, int course, int playType) {
  if (gameSystem != nullptr) {
    // A versus section wins over the play type; otherwise any play type but 0 means two players.
    gameSystem->mMode = section.mIsVersus ? kModeVersus : playType != 0 ? kModeChallenge2P : kModeChallenge1P;
  }
  if (!section.chooseChallengeStage(course)) {
    Sys::panic(kTitleFile, __LINE__, "T2Assert");
    return false;
  }
  ChallengeGame::StageData* stage = section.mChallengeStage;
  copyName(section.mCaveInfoName, stage->mCaveInfoName);
  section.mStartTufflets.copyFrom(stage->mTuffContainer);
  if (playData != nullptr) {
    // Index and field number go together here, although the stage text gives count 1 before count
    // 0.
    playData->setDope(0, stage->mDopeCount0);
    playData->setDope(1, stage->mDopeCount1);
  }
  // The course's clock starts empty: each floor adds its time.
  section.mTimeLeft = 0.0f;
  return true;
}

// The handicaps and the mode are stored before the index is checked, so they stay even when the
// stage is refused.
bool TitleState::startVersus(VsGameSection& section, int index, int handicap0, int handicap1) {
  section.mHandicap[0] = handicap0;
  section.mHandicap[1] = handicap1;
  if (gameSystem != nullptr) gameSystem->mMode = kModeVersus;
  if (!section.chooseVsStage(index)) {
    Sys::panic(kTitleFile, __LINE__, "T2Assert");
    return false;
  }
  VsGame::StageData* stage = section.mVsStage;
  copyName(section.mCaveInfoName, stage->mCaveInfoName);
  copyName(section.mEditMapName, stage->mLayoutName);
  section.mStartTufflets.copyFrom(stage->mTuffContainer);
  if (playData != nullptr) {
    playData->setDope(0, stage->mDopeCount0);
    playData->setDope(1, stage->mDopeCount1);
  }
  // Unlike a course's, this clock is set once, in full. With a limit of 180 it starts at 180.999,
  // so cut to whole seconds it reads 180 for almost a second and does not fall to 179 on the first
  // frame.
  section.mTimeLeft = stage->mTimeLimit + 0.999f;
  return true;
}

void TitleState::draw(VsGameSection&, Graphics& graphics) {
  if (mStep == kSelecting) drawScreens(graphics);
}

void TitleState::cleanup(VsGameSection*) {
  // A title that only held never ran its job and has no scene to release; clearing the flag keeps
  // a later visit of that kind from releasing one twice.
  if (mHasSoundScene) TSM::releaseStateScene();
  mHasSoundScene = false;
  if (TParticle2dMgr::sInstance != nullptr) TParticle2dMgr::sInstance->killAll();
  // The select's layouts and pictures live in the state's heap: the scene
  // goes before it.
  if (screens() != nullptr) screens()->reset();
  // The name numbers lived in the state's heap.
  mStageNameNumbers.forget();
  dropStateHeap(mHeap, mParentHeap);
}

// ---- The load ----

void LoadState::init(VsGameSection* section, StateArg* arg) {
  if (Radar::mgr != nullptr) Radar::mgr->clear();
  if (screens() != nullptr) screens()->reset();
  section->mDeadTuffletCount = 0;
  // No argument counts as all zeros, which is how the title enters: the heap is not cleared for a
  // next floor, and the load goes on to kGame.
  const auto* words = static_cast<VsStateArg*>(arg);
  mInCave = words != nullptr ? words->mFirst : 0;
  mVariant = words != nullptr ? words->mVariant : 0;
  mNextFloor = words != nullptr ? words->mNextFloor : 0;
  // Both flags go from 0 to 1 once per load: the first when the floor is queued, the second when
  // the state is left.
  mStarted = 0;
  mLeaving = 0;
  mTitleOpen = 0;
  section->setupFloor();
  mTitleTime = kTitleTime;
  // The pointers go back to the floor before; they are dropped so that none is followed while the
  // new floor is built.
  for (Pellet*& slot : section->mYellowMarbles) slot = nullptr;
  // Only asked for here: exec waits until the names are ready before it does anything else.
  section->requestFloorNames();
}

// The job alone is not enough: until this state has queued its own, the shared request can still
// say kDone from the title's job.
bool LoadState::loaded(VsGameSection& section) const { return mStarted != 0 && jobDone(section); }

// Leaves mTitleOpen at 0 when it cannot open the title, and exec then does not hold the floor for
// it.
void LoadState::openFloorTitle(VsGameSection& section) {
  if (screens() == nullptr || !section.hasFloorNames()) return;
  cw::Screen::DispMemberFloor record;
  // The index counts from 0 and the title from 1.
  record.mFloor = section.mFloorIndex + 1;
  // Without a game system the floor counts as a challenge floor; without a chosen stage the name
  // number is 0.
  const bool challenge = gameSystem == nullptr || !gameSystem->isVersusMode();
  int nameNumber = 0;
  if (challenge && section.mChallengeStage != nullptr) nameNumber = section.mChallengeStage->mNameNumber;
  if (!challenge && section.mVsStage != nullptr) nameNumber = section.mVsStage->mNameNumber;
  record.mCaveId = floorNameCode(challenge, nameNumber);
  screens()->openFloor(record);
  mTitleOpen = 1;
}

// The first pass, once the names are ready, opens the title and queues the floor; later passes
// wait for the job and, in versus, for the title's time.
void LoadState::exec(VsGameSection* section) {
  if (mStarted == 0) {
    // The floor names come first: the floor title is made from them.
    if (!section->floorNamesReady()) return;
    // Comes before the title and the queueing: cleared afterwards, the heap could lose what they
    // had just put there.
    if (mNextFloor == 1) section->clearHeap();
    openFloorTitle(*section);
    section->queueFloatMemory();
    mStarted = 1;
    return;
  }
  updateScreens();
  // A versus floor title is held; without one (the disc lacks the floor
  // names) the floor goes on once loaded.
  const bool versus = gameSystem != nullptr && gameSystem->isVersusMode() && mTitleOpen != 0;
  const bool done = jobDone(*section);
  // The time also runs while the floor loads, so a load longer than the title goes on in the frame
  // it ends. A or Start is heeded only once the floor is loaded; it sets the time to 0, and the
  // test further down then lets the state go in the same frame.
  if (versus && mTitleTime > 0.0f) {
    if (done) {
      if (screens() != nullptr) screens()->setFloorLoaded();
      const Controller* pad = section->mControllers[0];
      const std::uint32_t pressed = pad != nullptr ? pad->mButton.mTrigger : 0u;
      if ((pressed & (kButtonA | kButtonStart)) != 0) {
        TSSystem::playSystemSe(kDecideSe);
        mTitleTime = 0.0f;
      }
    }
    mTitleTime -= frameTime();
  }
  // mLeaving keeps the hand-over below from running a second time if exec is called again after
  // the transit.
  if (!done || mLeaving != 0) return;
  if (versus && mTitleTime > 0.0f) return;
  // The loaded floor is taken over before the play state is entered, since that state runs on it.
  section->onFloatMemoryLoaded();
  mLeaving = 1;
  transit(section, mVariant != 0 ? kVersusGame : kGame, nullptr);
}

void LoadState::draw(VsGameSection&, Graphics& graphics) {
  if (mStarted != 0) drawScreens(graphics);
}

// ---- The result ----

ResultState::ResultState() : State(kResult, "VsResult") {
  mPads[0] = new Controller(Controller::kPort1);
  mPads[1] = new Controller(Controller::kPort2);
}

ResultState::~ResultState() {
  delete mPads[0];
  delete mPads[1];
}

// The argument's first word says whether the course was cleared; without an argument it counts as
// not cleared.
void ResultState::init(VsGameSection* section, StateArg* arg) {
  if (screens() != nullptr) screens()->reset();
  if (moviePlayer != nullptr) moviePlayer->clearQueue();
  if (arg == nullptr) {
    Sys::panic(kResultFile, __LINE__, "T2Assert");
    mCleared = 0;
  } else {
    mCleared = static_cast<VsStateArg*>(arg)->mFirst;
  }
  mStep = kStart;
  mTuffTotal = 0;
  mResult = ChallengeResult();
  section->setupFloor();
}

// Works out the score and then marks the course in the save data. It reads the section's time and
// money, so it has to run before cleanup sets them to 0.
void ResultState::computeResult(VsGameSection& section) {
  // A course that was not cleared earns nothing for its time.
  if (mCleared == 0) section.mTimeLeft = 0.0f;
  mTuffTotal = 0;
  for (int colour = 0; colour < GameStat::TuffCounter::kColourCount; ++colour) {
    mTuffTotal += GameStat::aliveTuffs(colour);
  }
  const int course = section.mChallengeStageIndex;
  // A versus game counts as two players and so takes the second of the course's two score tables.
  const bool twoPlayers = gameSystem != nullptr && (gameSystem->mMode == kModeVersus || isTwoPlayerChallenge());
  CommonSaveData* common = sys != nullptr ? sys->getCommonSaveData() : nullptr;
  // Guards each use of the save data below: an index outside the course table gets a score but no
  // record and no flags from earlier.
  const bool known = common != nullptr && course >= 0 && course < CourseInfoList::kCount;
  ChallengeResult& result = mResult;
  result = ChallengeResult();
  result.mCourseIndex = course;
  // The time counts one point per whole second left, the money and the tufflets ten each: 42.7
  // seconds, 130 money and 25 tufflets give 42 + 1300 + 250 = 1592.
  result.mTimeScore = static_cast<std::int32_t>(section.mTimeLeft);
  result.mTreasureScore = section.mMoney * 10;
  result.mTuffScore = mTuffTotal * 10;
  result.mTotalScore = result.mTimeScore + result.mTreasureScore + result.mTuffScore;
  result.mNameNumber = section.mChallengeStage != nullptr ? section.mChallengeStage->mNameNumber : 0;
  if (known) result.mScores = &common->getCourseScore(course, twoPlayers ? 1 : 0);
  if (!twoPlayers) result.mFlags |= ChallengeResult::kOnePlayer;
  if (mCleared != 0) result.mFlags |= ChallengeResult::kCleared;
  if (mCleared != 0 && section.mNoTuffletLost != 0) result.mFlags |= ChallengeResult::kClearedWithoutLoss;
  // This flag and the next are read before the course is marked below; read afterwards, a first
  // clear would look like a repeated one.
  if (known && common->isCourseCleared(course)) result.mFlags |= ChallengeResult::kClearedBefore;
  if (known && common->isCoursePerfect(course)) result.mFlags |= ChallengeResult::kPerfectBefore;
  if (mCleared == 0 || !known) return;
  // Only the first clear opens another course, so the test has to come before clearCourse;
  // clearing the same course again opens nothing.
  if (!common->isCourseCleared(course)) {
    const int opened = common->openNextCourse();
    QUTReport("＠＠＠ Course %d Opened !!\n", opened);
    common->clearCourse(course);
  }
  // Outside the first-clear branch, so a course cleared earlier with losses can still become
  // perfect on a later run.
  if (section.mNoTuffletLost != 0) common->perfectCourse(course);
}

void ResultState::resultJob() {
  TSM::createStateScene(kResultScene);
  TSM::startStateScene();
  mHasSoundScene = true;
}

// Computes the result, waits for the sound scene, then shows the screen until it is done and
// returns to the title.
void ResultState::exec(VsGameSection* section) {
  switch (mStep) {
    case kStart:
      section->clearHeap();
      mHeap = makeStateHeap(mParentHeap, kResultFile);
      if (mHeap == nullptr) return;
      computeResult(*section);
      mStep = kLoading;
      queueJob(*section, &mResultJob);
      return;
    case kLoading: {
      if (!jobDone(*section)) return;
      mStep = kShowing;
      mRecord = Delvane::DispMemberChallengeResult();
      // The screen gets a pointer, so the result is a member of the state and must not change
      // while it is shown.
      mRecord.mResult = &mResult;
      mRecord.mHeap = mHeap;
      Screen::Game2DMgr* mgr = resultScreens();
      if (mgr != nullptr) {
        mgr->setGamePad(mPads[0]);
        mgr->openChallengeResult(mRecord);
      }
      return;
    }
    case kShowing: {
      updateScreens();
      // Without the result screen the course's result is done at once.
      Screen::Game2DMgr* mgr = resultScreens();
      if (mgr == nullptr || mgr->isChallengeResultDone()) {
        // The 1 makes TitleState::init treat this as a return from a game and not as a fresh
        // start.
        VsStateArg back(1);
        transit(section, kTitle, &back);
      }
      return;
    }
    default:
      return;
  }
}

void ResultState::draw(VsGameSection&, Graphics& graphics) {
  if (mStep == kShowing) drawScreens(graphics);
}

void ResultState::cleanup(VsGameSection* section) {
  if (mHasSoundScene) TSM::releaseStateScene();
  mHasSoundScene = false;
  if (TParticle2dMgr::sInstance != nullptr) TParticle2dMgr::sInstance->killAll();
  // The result's main layout lives in the state's heap: the scene goes
  // before it.
  if (screens() != nullptr) screens()->reset();
  dropStateHeap(mHeap, mParentHeap);
  // mResult holds its own numbers by now; the section's are emptied so that the next game does not
  // start with them.
  section->mTimeLeft = 0.0f;
  section->mMoney = 0;
}

}  // namespace VsGame
}  // namespace Game
