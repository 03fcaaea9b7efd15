// The world map between the story's days: its set-up and load into a
// heap of its own, the player's choice, and the heap given back.
#include "Game/StorySelectState.h"

#include <cstdio>

#include "Game/MoviePlayer.h"
#include "Game/Navi.h"
#include "Game/Particle2dMgr.h"
#include "Game/PlayData.h"
#include "Game/SingleGameStates.h"
#include "Game/StageList.h"
#include "Game/TimeMgr.h"
#include "Game/GameSystem.h"
#include "Game/ZukanState.h"
#include "Quarto/Q2D/Q2DPrint.h"
#include "Quarto/QUtility/QUTRomFont.h"
#include "Quarto/QKernel/QKRDvdFile.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QPA/QPAEmitter.h"
#include "Quarto/QPA/QPAResource.h"
#include "Screen/Game2DMgr.h"
#include "TSM/StateScene.h"
#include "hd/WorldMap.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Controller.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"
#include "sysVTU/TickTrace.h"

namespace Game {
namespace SingleGame {

namespace {

// Runs the world map in a heap that takes the parent's free space. init only resets; the first
// exec calls setup, which makes the heap and the map and queues loadJob for sound, particles and
// map resources. Once the request reads kDone, run updates the map and turns its answer into a
// course load, a picture book or an exit. cleanup hands the particle manager its own emitters
// back, destroys the heap and checks that the parent has as much free space as before.
constexpr const char* kFile = "singleGS_Select";
// The stick's left and right repeat while held.
constexpr std::uint32_t kRepeatButtons = 0x3000000;
constexpr int kMapParticles = 1000;
constexpr int kMapEmitters = 256;

void setFrameRate(int rate) {
  if (sys != nullptr && sys->mDisplay != nullptr) sys->setFrameRate(rate);
}

std::int32_t freeSizeOf(QKRHeap* heap) { return heap != nullptr ? static_cast<std::int32_t>(heap->getFreeSize()) : 0; }

// The picture books' remembered entries go once the map is left for a
// course or for good.
void forgetBookCursors(SingleGameSection& section) {
  FSM* fsm = section.mFsm;
  if (fsm == nullptr) return;
  // A state of another type under that id casts to null and is left alone.
  if (auto* book = dynamic_cast<ZukanState*>(fsm->getState(fsm->mIdToIndex[kZukanState]))) book->forgetCursors();
}

}  // namespace

// Static, so the free space of one visit can be compared with that of the next. heapLine shows the
// change.
std::int32_t SelectState::sFreeSize = 0;
std::int32_t SelectState::sPreviousFreeSize = 0;

SelectState::SelectState() : State(kSelectState) { mPad = new Controller(Controller::kPort1); }

SelectState::~SelectState() { delete mPad; }

void SelectState::init(SingleGameSection&, void*) {
  if (moviePlayer != nullptr) moviePlayer->stop();
  mStage = kSetup;
  if (Screen::Game2DMgr::sInstance != nullptr) Screen::Game2DMgr::sInstance->reset();
  // The old size moves over before the new one is read; on the first visit it is 0, which heapLine
  // takes as nothing to compare.
  sPreviousFreeSize = sFreeSize;
  sFreeSize = freeSizeOf(QKRHeap::getCurrentHeap());
  if (playData != nullptr) playData->mNaviDownFlags = 0;
  if (naviMgr != nullptr) naviMgr->mDeadCount = 0;
  mNewCourseOpen = false;
}

void SelectState::setup(SingleGameSection& section) {
  setFrameRate(1);
  mStage = kLoading;
  mParentHeap = QKRHeap::getCurrentHeap();
  // Measured again just before the child heap takes the space, as this is the value cleanup
  // compares with.
  sFreeSize = freeSizeOf(mParentHeap);
  mHeap = QKRExpHeap::create(0xFFFFFFFFu, mParentHeap, false);
  if (mHeap == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  QKRHeap::makeCurrent(mHeap);

  if (playData != nullptr) {
    const int courses = playData->getCourseCount();
    // Course 3 opens once course 2 is open and bit 0 of the clear flags is set. Doing it before
    // the loop below lets that loop see the course just opened.
    if (courses > 3 && playData->isCourseOpen(2) && (playData->mClearFlags & 1) != 0 && !playData->isCourseOpen(3)) {
      playData->openCourse(3);
    }
    if (courses > 1 && playData->isCourseOpen(1)) {
      playData->setDemoFlag(18);
      playData->setDemoFlag(6);
    }
    for (int course = 0; course < 4 && course < courses; ++course) {
      if (playData->isCourseNew(course)) mNewCourseOpen = true;
    }
  }

  mWorldMap = new hd::Screen::WorldMap();
  hd::Screen::WorldMapInitArg arg;
  arg.mHeap = mHeap;
  arg.mCourses = stageList;
  arg.mController = mPad;
  TimeMgr* time = gameSystem != nullptr ? gameSystem->mTimeMgr : nullptr;
  // The day count starts at 0 and the map counts from 1, so a count of 4 is shown as day 5.
  arg.mDay = time != nullptr ? static_cast<std::int32_t>(time->mDayCount) + 1 : 1;
  arg.mCourse = mLastCourse;
  // -1 means no book was opened from a course, so the map starts on the course kept in the cave
  // save data.
  if (mLastCourse == -1) arg.mCourse = playData != nullptr ? playData->mCaveSaveData.mCurrentCourse : 0;
  arg.mNewCreature = playData != nullptr && playData->mTekiStat.findNewlyMet() >= 0;
  arg.mNewTreasure = playData != nullptr && playData->hasUnseenPellet();
  // Read before the flag is raised below: false on a fresh visit, true on the way back from a
  // book. run lowers it again when the map is left for a course or for good.
  arg.mShown = section.mWorldMapShown;
  mWorldMap->init(arg);
  section.mWorldMapShown = true;

  section.startBlackWipe(1.0f);
  if (mPad != nullptr) mPad->mButton.setRepeat(kRepeatButtons, 30, 1);
  // Queued last, since the job uses the map made above and reads mNewCourseOpen to pick its sound
  // scene.
  section.mLoadRequest.mState = DvdThreadRequest::kQueued;
  BaseGameSection::Hooks::get().runOnDiscThread(&section.mLoadRequest, &mLoadJob);
}

// Called between the steps of the job: if one of them leaves another heap current, later
// allocations would land outside mHeap and outlive the map.
void SelectState::checkHeap() {
  if (QKRHeap::getCurrentHeap() != mHeap) Sys::panic(kFile, __LINE__, "MOC = Mouse on Cars!\n");
}

void SelectState::loadJob() {
  checkHeap();
  TSM::createStateScene(kSoundScene + (mNewCourseOpen ? 1 : 0));
  TSM::startStateScene();
  mHasSoundScene = true;
  checkHeap();

  std::uint32_t size = 0;
  // The file's data, like the managers below, goes into mHeap and is not freed one by one;
  // destroying the heap takes it all.
  void* data = QKRDvdRipper::loadToMainRam(kParticleFile, nullptr, 1, 0, mHeap, 1, 0, nullptr, &size);
  if (data == nullptr) {
    Sys::panic(kFile, __LINE__, "WORLD_MAP_QPC");
    return;
  }
  mParticles = new (mHeap, 4) QPAResourceManager(data, size, mHeap);
  mEmitters = new (mHeap, 4) QPAEmitterManager(kMapParticles, kMapEmitters, mHeap, TParticle2dMgr::kGroupCount,
                                               TParticle2dMgr::kSlotCount);
  if (TParticle2dMgr::sInstance == nullptr) {
    Sys::panic(kFile, __LINE__, "particle2dMgr null\n");
    return;
  }
  // From here the shared particle manager points into mHeap, which is why cleanup must restore it
  // before the heap goes.
  TParticle2dMgr::sInstance->setSceneEmitterMgr(mEmitters, mParticles);
  checkHeap();

  if (mWorldMap == nullptr) {
    Sys::panic(kFile, __LINE__, "mWorldMap null\n");
    return;
  }
  mWorldMap->loadResources();
  checkHeap();
}

void SelectState::exec(SingleGameSection& section) {
  switch (mStage) {
    case kSetup:
      setup(section);
      return;
    case kLoading:
      // Only changes the stage; the map gets its first update on the next exec.
      if (section.mLoadRequest.mState == DvdThreadRequest::kDone) mStage = kRunning;
      return;
    default:
      run(section);
      return;
  }
}

void SelectState::run(SingleGameSection& section) {
  section.updateWorld();
  CourseInfo* course = nullptr;
  // update also fills in course, which stays null when the answer has none to give.
  const int answer = mWorldMap != nullptr ? mWorldMap->update(course) : hd::Screen::WorldMap::kNone;
  if (mWorldMap != nullptr) {
    TickTrace::sWorldMapState = mWorldMap->state();
    TickTrace::sWorldMapCourse = mWorldMap->cursor();
  }
  switch (answer) {
    case hd::Screen::WorldMap::kCourseChosen:
      mLastCourse = -1;
      forgetBookCursors(section);
      if (course != nullptr) {
        section.mWorldMapShown = false;
        if (playData != nullptr) {
          // Done when leaving for a course but not for a book, so a look into the books does not
          // count as having seen what is new.
          playData->markPelletsSeen();
          playData->mTekiStat.markAllAnnounced();
        }
        section.startBlackWipe(4.0f);
        section.mCourseInfo = course;
        LoadArg load(0, 1, 0, 0);
        transit(section, kLoadState, &load);
      }
      break;
    case hd::Screen::WorldMap::kBookOfFirstCourse: {
      ZukanArg book(1, 0);
      transit(section, kZukanState, &book);
      break;
    }
    case hd::Screen::WorldMap::kCreatureBookOfCourse:
    case hd::Screen::WorldMap::kTreasureBookOfCourse: {
      // Remembered so that setup can put the map back on this course after the book; without a
      // course it is 2. The book's first argument is 1 for creatures and 0 for treasures.
      mLastCourse = course != nullptr ? static_cast<std::int32_t>(course->mCourseIndex) : 2;
      ZukanArg book(answer == hd::Screen::WorldMap::kCreatureBookOfCourse ? 1 : 0, mLastCourse);
      transit(section, kZukanState, &book);
      break;
    }
    case hd::Screen::WorldMap::kLeave:
      mLastCourse = -1;
      forgetBookCursors(section);
      section.mWorldMapShown = false;
      section.requestExit();
      break;
    default:
      break;
  }
  if (TParticle2dMgr::sInstance != nullptr) TParticle2dMgr::sInstance->update();
}

void SelectState::draw(SingleGameSection&, Graphics& graphics) {
  if (mStage != kRunning || mWorldMap == nullptr) return;
  graphics.setOrtho2D();
  TParticle2dMgr* particles = TParticle2dMgr::sInstance;
  // The map's layers with the particle groups between them.
  static constexpr int kGroupAfterLayer[4] = {3, 2, 4, 1};
  for (int layer = 0; layer < 4; ++layer) {
    graphics.mPerspGraph.setPort();
    // The map numbers its layers from 1: layer 1 is followed by group 3, layer 2 by 2, layer 3 by
    // 4 and layer 4 by 1, with group 0 on top at the end.
    mWorldMap->draw(graphics, layer + 1);
    graphics.mPerspGraph.setPort();
    if (particles != nullptr) particles->draw(kGroupAfterLayer[layer]);
  }
  graphics.mPerspGraph.setPort();
  if (particles != nullptr) particles->draw(0);
  char line[64];
  if (heapLine(line, sizeof line) && sys != nullptr && sys->mRomFont != nullptr) {
    graphics.mOrthoGraph.setPort();
    Q2DPrint print(sys->mRomFont, 0.0f);
    print.print(40.0f, 40.0f, "%s", line);
  }
}

bool SelectState::heapLine(char* out, std::size_t size) {
  // Shows nothing on the first visit or when the size did not change. A drop from 1000 to 900 is
  // written as * 100 1000 900.
  if (sPreviousFreeSize == 0 || sFreeSize == 0 || sPreviousFreeSize == sFreeSize) return false;
  std::snprintf(out, size, "* %d %d %d", sPreviousFreeSize - sFreeSize, sPreviousFreeSize, sFreeSize);
  return true;
}

void SelectState::cleanup(SingleGameSection&) {
  if (mHasSoundScene) TSM::releaseStateScene();
  mHasSoundScene = false;
  if (playData != nullptr) playData->keepWorldMapState();
  if (TParticle2dMgr* particles = TParticle2dMgr::sInstance) {
    particles->killAll();
    // Only if loadJob got as far as making the emitters; otherwise the manager still has its own.
    if (mEmitters != nullptr) particles->restoreEmitterMgr();
  }
  mEmitters = nullptr;
  mParticles = nullptr;
  mWorldMap = nullptr;
  // -1 tells the trace that no map is up.
  TickTrace::sWorldMapState = TickTrace::sWorldMapCourse = -1;
  // The map and its particles go with the heap they were made in.
  if (mHeap != nullptr) {
    mHeap->destroy();
    mHeap = nullptr;
  }
  if (mParentHeap != nullptr) QKRHeap::makeCurrent(mParentHeap);
  setFrameRate(2);
  // With the map's heap gone, the parent should be back at the size setup measured; a difference
  // means something made in the parent during the visit was left behind, or something older was
  // freed.
  if (mParentHeap != nullptr && freeSizeOf(mParentHeap) != sFreeSize) Sys::panic(kFile, __LINE__, "damek\n");
  mParentHeap = nullptr;
}

}  // namespace SingleGame
}  // namespace Game
