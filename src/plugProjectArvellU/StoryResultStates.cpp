// The story's day result and cave result states.
#include "Game/StoryResultStates.h"

#include <cstring>

#include "Game/BirthMgr.h"
#include "Game/Farm.h"
#include "Game/GameSystem.h"
#include "Game/ItemMgr.h"
#include "Game/MapMgr.h"
#include "Game/MoviePlayer.h"
#include "Game/Navi.h"
#include "Game/PelletList.h"
#include "Game/PelletMemory.h"
#include "Game/PelletMgr.h"
#include "Game/ParticleMgr.h"
#include "Game/ShadowMgr.h"
#include "Game/PlayData.h"
#include "Game/SingleGameStates.h"
#include "Game/EnemyMgr.h"
#include "Game/TimeMgr.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QStudio/QStudioControl.h"
#include "Screen/Game2DMgr.h"
#include "TSM/SoundScene.h"
#include "TSM/StateScene.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Controller.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/SectionHooks.h"
#include "sysVTU/System.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "vesper/vi/vi.h"

namespace Game {
namespace SingleGame {

namespace {

// Closes a day or a cave visit: the crops are booked in the play data and listed as rows on a
// result screen. Both states build textures and rows in a state heap on the disc thread, while
// exec steps through stages and polls the section's load request. The day's result keeps the world
// running around a cut scene and its pages, then leaves for the world map or the file screen. The
// cave's result clears the world first, adds the cave's crop to the day's, then loads the course
// again. ResultRows::build makes the rows for both.
constexpr const char* kFile = "singleGS_Result";
using vesper::input::kButtonA;

// A heap of `size` bytes of the current heap (all its free space for
// 0xFFFFFFFF, or when less is free), made current.
QKRExpHeap* makeStateHeap(QKRHeap*& parent, std::uint32_t size = 0xFFFFFFFFu) {
  // The parent is handed out even when the heap cannot be made, and the current heap then stays as
  // it was. A parent with exactly size bytes free also takes the all-space path.
  parent = QKRHeap::getCurrentHeap();
  if (parent != nullptr && size != 0xFFFFFFFFu && parent->getFreeSize() <= size) size = 0xFFFFFFFFu;
  QKRExpHeap* heap = QKRExpHeap::create(size, parent, false);
  if (heap == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return nullptr;
  }
  QKRHeap::makeCurrent(heap);
  return heap;
}

// The heaps made inside it go first, so what is mounted in them (the
// mail icons' archive) is unmounted with them.
void dropStateHeap(QKRExpHeap*& heap, QKRHeap* parent) {
  if (heap != nullptr) {
    // Takes the first child each time instead of walking the list, because destroying a child
    // takes it off the list being read.
    while (QSUPtrLink* child = heap->getChildren().getFirst()) {
      static_cast<QKRHeap*>(child->getObject())->destroy();
    }
    heap->destroy();
  }
  heap = nullptr;
  if (parent != nullptr) QKRHeap::makeCurrent(parent);
}

// The result pictures of both lists in the current heap.
ResultTexMgr::Mgr* makeTextures() {
  // The pictures land in whatever heap is current, so the caller makes the state heap current
  // first. List A holds the treasures and list B the items; build relies on that order when it
  // picks between getTextureA and getTextureB.
  if (PelletList::Mgr::sInstance == nullptr) return nullptr;
  auto* textures = new ResultTexMgr::Mgr();
  if (textures == nullptr) return nullptr;
  ResultTexMgr::Arg arg;
  arg.mListA = PelletList::getConfigList(PelletList::kOtakara);
  arg.mListB = PelletList::getConfigList(PelletList::kItem);
  arg.mHeap = QKRHeap::getCurrentHeap();
  textures->create(arg);
  return textures;
}

// Gives null when the manager or the list is absent, which moneyOf turns into a price of 0.
PelletConfig* configOf(int kind, int index) {
  if (PelletList::Mgr::sInstance == nullptr) return nullptr;
  PelletConfigList* list = PelletList::getConfigList(kind);
  return list != nullptr ? list->getConfig(index) : nullptr;
}

int moneyOf(PelletConfig* config) { return config != nullptr ? config->mParms.mMoney() : 0; }

void queueLoad(SingleGameSection& section, IDelegate* job) {
  // Set before the job is handed over, so loaded cannot answer for an earlier load that is still
  // marked done.
  section.mLoadRequest.mState = DvdThreadRequest::kQueued;
  BaseGameSection::Hooks::get().runOnDiscThread(&section.mLoadRequest, job);
}

bool loaded(SingleGameSection& section) { return section.mLoadRequest.mState == DvdThreadRequest::kDone; }

void updateScreens() {
  if (Screen::Game2DMgr* screens = Screen::Game2DMgr::sInstance) screens->update();
}

}  // namespace

// ---- The result rows ----

bool ResultRows::build(Result::TNode& holder, ResultTexMgr::Mgr* textures, PelletCropMemory& crop,
                       PelletCropMemory* lost, std::int32_t corpseExtra, std::int32_t* collected) {
  // Becomes true once a row is added, which the cave's result needs to know. Items come first,
  // then treasures, then one row for the corpses. Three pieces at 50 with one lost give a row of
  // count 3, value 150, unit 50 and loss 1.
  bool any = false;
  const int kinds[2] = {PelletList::kItem, PelletList::kOtakara};
  for (int kind : kinds) {
    KindCounter* counts = crop.counterOf(kind);
    KindCounter* losses = lost != nullptr ? lost->counterOf(kind) : nullptr;
    if (counts == nullptr) continue;
    for (int i = 0; i < counts->mCount; ++i) {
      const int count = counts->mData[i];
      // The losses may be absent or their list shorter than the crop's; either way the loss counts
      // as 0.
      const int loss = losses != nullptr && i < losses->mCount ? losses->mData[i] : 0;
      // An entry with nothing kept but something lost still gets its row, with a count of 0.
      if (count == 0 && loss == 0) continue;
      PelletConfig* config = configOf(kind, i);
      const int unit = moneyOf(config);
      QUTTexture* icon = nullptr;
      if (textures != nullptr) icon = kind == PelletList::kOtakara ? textures->getTextureA(i) : textures->getTextureB(i);
      const int dictionary = config != nullptr ? config->mParms.mDictionary() : 0;
      auto* row = new Result::TNode();
      if (row == nullptr) continue;
      row->set(Result::makeMessageTag(dictionary), icon, count, count * unit, unit, loss);
      holder.add(row);
      any = true;
      if (collected != nullptr) *collected += count;
    }
  }
  // The corpses share one row.
  KindCounter* corpses = crop.counterOf(PelletList::kCarcass);
  // Corpses of different prices are summed up: 4 at 2 and 3 at 5 make a count of 7 and a value of
  // 23.
  int sum = 0;
  int value = 0;
  for (int i = 0; corpses != nullptr && i < corpses->mCount; ++i) {
    sum += corpses->mData[i];
    value += corpses->mData[i] * moneyOf(configOf(PelletList::kCarcass, i));
  }
  if (sum > 0) {
    if (auto* row = new Result::TNode()) {
      // The unit is -1 because the shared row has no single price. The place of the loss carries
      // corpseExtra, which the cave's result sets to 1 when the treasures were lost.
      row->set(Result::makeMessageTag(0), textures != nullptr ? textures->getCarcassTexture() : nullptr, sum, value,
               -1, corpseExtra);
      holder.add(row);
      any = true;
    }
    if (collected != nullptr) *collected += sum;
  }
  return any;
}

// ---- The day's result ----

MainResultState::MainResultState() : State(kMainResultState) { mPad = new Controller(Controller::kPort1); }

MainResultState::~MainResultState() { delete mPad; }

// Books the day's crop, then frees what the result can do without while the map stays loaded. The
// load is queued last, when the mail heap and the state heap are settled.
void MainResultState::init(SingleGameSection& section, void*) {
  mSection = &section;
  if (gameSystem != nullptr) gameSystem->setFlag(GameSystem::kNoCollision);
  section.startWipeInFader(999.0f);
  if (playData != nullptr) {
    // The day's crop is collected for good; the money stays as it was.
    const std::int32_t money = playData->mMoney;
    recordCrops(section, playData->mTodayCrop, false);
    playData->mMoney = money;
    playData->mNaviDownFlags = 0;
  }
  if (naviMgr != nullptr) naviMgr->mDeadCount = 0;
  mStage = kLoading;
  mFrameCount = 0;
  mLeaveTimer = 0.0f;
  mPagesDone = false;
  mTextures = nullptr;
  mResults = nullptr;
  // The night's enemies are done with: their heap, emptied, holds the
  // mail's icons.
  mMailHeap = generalEnemyMgr != nullptr ? generalEnemyMgr->releaseHeap() : nullptr;
  // The farms forget the plants and rocks before those go, and no
  // captain answers the pad that turns the pages.
  if (Farm::farmMgr != nullptr) Farm::farmMgr->clear();
  if (naviMgr != nullptr) {
    for (int i = 0; i < naviMgr->getCapacity(); ++i) {
      if (Navi* navi = naviMgr->getAt(i)) navi->clearController();
    }
  }
  ItemMgr::killGroundResultManagers(itemMgr);
  // The entry taken out of the game system is kept, so that release can put the same one back.
  mPelletEntry = gameSystem != nullptr && pelletMgr != nullptr ? gameSystem->detachObjectMgr(pelletMgr) : nullptr;
  // The world plays on around the result: the state takes a share of
  // the memory, not all of it.
  mHeap = makeStateHeap(mParentHeap, kHeapSize);
  if (mHeap == nullptr) return;
  queueLoad(section, &mLoadJob);
  // The job makes the state heap current for itself. Here the parent comes back, so that the
  // world, which exec goes on updating during the load, does not allocate from the state heap.
  QKRHeap::makeCurrent(mParentHeap);
}

void MainResultState::loadJob() {
  QKRHeap* was = QKRHeap::getCurrentHeap();
  if (mHeap != nullptr) QKRHeap::makeCurrent(mHeap);
  mTextures = makeTextures();
  mResults = new Result::TNode();
  if (mResults != nullptr && playData != nullptr) {
    // Built before the crop is cleared, since the rows are read from it. The counts are added to
    // mPelletsDelivered, so running this twice on the same crop would count it twice.
    ResultRows::build(*mResults, mTextures, playData->mTodayCrop, nullptr, 0, &playData->mPelletsDelivered);
    playData->mTodayCrop.clear();
    playData->computeDayEndTallies();
  }
  mIncrease.collect();
  if (ParticleMgr::sInstance != nullptr) ParticleMgr::sInstance->killAll();
  // The enemies and the plants, rocks and honey are gone.
  if (shadowMgr != nullptr) shadowMgr->forgetAll();
  if (Screen::Game2DMgr::sInstance != nullptr) Screen::Game2DMgr::sInstance->setGamePad(mPad);
  // Puts back the heap that was current before the job, so the state heap does not stay current
  // after it.
  QKRHeap::makeCurrent(was);
}

// Runs once, on leaving kMovie. The play data is brought up to date before the pages open: a save
// flag of 1 makes FileState::resume go to the world map.
void MainResultState::openPages(SingleGameSection& section) {
  mStage = kScreens;
  PlayData* data = playData;
  const std::int32_t money = data != nullptr ? data->mMoney : 0;
  const std::uint8_t clear = data != nullptr ? data->mClearFlags : 0;
  if (data != nullptr) {
    data->mCaveSaveData.mInCave = 0;
    data->mSaveFlag = 1;
  }
  mMailKind = hd::Screen::dayEndMailKind(money, clear);
  mRecord.mItem = hd::Screen::DispDayEndResultItem(mResults, data != nullptr ? data->mPelletsDelivered : 0, money,
                                                   static_cast<std::uint8_t>(clear & 1));
  mRecord.mIncP.mCounts = &mIncrease;
  mRecord.mMail = hd::Screen::DispDayEndResultMail(mMailHeap, mMailKind);
  const TimeMgr* time = gameSystem != nullptr ? gameSystem->mTimeMgr : nullptr;
  // Set after the assignment above, which replaces the whole mail record and would wipe the day.
  mRecord.mMail.mDay = time != nullptr ? static_cast<std::int32_t>(time->mDayCount) : 0;
  mRecord.onClearSubMember();
  section.openDayEndResultScreen(mRecord);
}

void MainResultState::updatePlay(SingleGameSection& section) {
  section.updateWorld();
  updateScreens();
}

// Moves from kLoading through kMovie and kScreens to kLeaving. The two middle stages fall out of
// the switch to updatePlay; kLoading updates the world without the screens, and kLeaving updates
// neither.
void MainResultState::exec(SingleGameSection& section) {
  switch (mStage) {
    case kLoading:
      if (loaded(section)) {
        // The stage changes before the movie is asked for, so a movie that ends at once finds
        // kMovie in onMovieDone and does not start the leaving.
        mStage = kMovie;
        MoviePlayArg arg;
        arg.mFolder = "s02_dayend_result";
        arg.mLoadDoneCallback = &section.mMovieStartDelegate;
        arg.mDoneCallback = &section.mMovieDoneDelegate;
        section.playMovie(arg);
        if (gameSystem != nullptr) gameSystem->setPause(false, "mr_load", 3);
        mFrameCount = 0;
      }
      section.updateWorld();
      return;
    case kMovie: {
      // Counts exec calls, not seconds; a press of A opens the pages early.
      ++mFrameCount;
      const bool pressedA = mPad != nullptr && (mPad->mButton.mTrigger & kButtonA) != 0;
      if (mFrameCount >= kMovieFrames || pressedA) openPages(section);
      break;
    }
    case kScreens: {
      const int state = section.getDayEndResultState();
      if (state == 2) {
        // Stop without saving: the file screen offers it again.
        if (moviePlayer != nullptr) moviePlayer->stop();
        leave(section, kFileState);
        // leave has dropped the heap and cleared the section's heap, so updatePlay below must not
        // run.
        return;
      }
      // The cut scene waits while the pages run; once they are done it
      // plays to its end, which leaves for the world map (at once when no
      // cut scene plays).
      const bool playing = moviePlayer != nullptr && moviePlayer->isPlaying();
      // Kept for onMovieDone: the cut scene may end some frames after the pages, and its callback
      // leaves only if they are done.
      if (state == 1) mPagesDone = true;
      if (state == 1 && !playing) {
        startLeaving();
        break;
      }
      if (state != 1 && playing && moviePlayer->mControl != nullptr) {
        // Added on each frame the pages are open, so the hold ends by itself when this branch is
        // no longer taken.
        moviePlayer->mControl->getControlObject().mWait += 1;
      }
      break;
    }
    case kLeaving:
      // startLeaving sets the timer to 0, so the first positive frame time ends the wait: 0 less
      // 0.03 is already below zero.
      mLeaveTimer -= sys != nullptr ? sys->mDeltaTime : 0.0f;
      if (mLeaveTimer < 0.0f) leave(section, kSelectState);
      return;
    default:
      return;
  }
  updatePlay(section);
}

void MainResultState::leave(SingleGameSection& section, int next) {
  // The state heap may lie in the map's memory: it goes first, then the
  // map.
  release(section);
  section.clearHeap();
  transit(section, next, nullptr);
}

// May run twice, from leave and again from cleanup. The pointers are tested and then set to null,
// so a second pass finds nothing left to give back.
void MainResultState::release(SingleGameSection& section) {
  if (Screen::Game2DMgr::sInstance != nullptr) Screen::Game2DMgr::sInstance->reset();
  // The pellets' entry goes back while the map stands.
  if (mPelletEntry != nullptr && gameSystem != nullptr && section.mFloatHeap != nullptr) {
    gameSystem->addObjectMgrNode(mPelletEntry);
  }
  mPelletEntry = nullptr;
  // The mail's icons go with the heap made for them in the enemies'
  // heap, which itself goes with the section.
  if (mMailHeap != nullptr) {
    while (QSUPtrLink* child = mMailHeap->getChildren().getFirst()) {
      static_cast<QKRHeap*>(child->getObject())->destroy();
    }
  }
  mMailHeap = nullptr;
  // The rows and the pictures go with the state heap.
  mResults = nullptr;
  mTextures = nullptr;
  dropStateHeap(mHeap, mParentHeap);
  // Forgotten because leave clears the section's heap after this; a second release must not make a
  // heap current that may have gone with it.
  mParentHeap = nullptr;
}

void MainResultState::onMovieDone(SingleGameSection&, MovieConfig*, std::uint32_t, std::uint32_t) {
  // A cut scene that ends before the pages are done (a short one, or one
  // the disc lacks, which ends as it starts) leaves the ending to them:
  // the day's pages and its save are never skipped.
  if (mStage == kScreens && mPagesDone) startLeaving();
}

// Reached from exec when no cut scene plays, or from onMovieDone. Once the stage is kLeaving, a
// late callback fails its test for kScreens and changes nothing.
void MainResultState::startLeaving() {
  mStage = kLeaving;
  mLeaveTimer = 0.0f;
  TSM::resetSceneSeqs();
}

void MainResultState::draw(SingleGameSection& section, Graphics& graphics) {
  // Nothing is drawn while the job is still building the textures and rows.
  if (mStage < kMovie) return;
  // The qualified name calls the base section's own doDraw, even where the section overrides it.
  section.BaseGameSection::doDraw(graphics);
}

void MainResultState::cleanup(SingleGameSection& section) {
  release(section);
  if (playData != nullptr) playData->mTodayCrop.clear();
  section.mExtraCaptureTexture = nullptr;
  // Takes back the flag that init set for the length of the result.
  if (gameSystem != nullptr) gameSystem->resetFlag(GameSystem::kNoCollision);
}

// ---- The cave's result ----

CaveResultState::CaveResultState() : State(kCaveResultState) { mPad = new Controller(Controller::kPort1); }

CaveResultState::~CaveResultState() { delete mPad; }

// Pays out the cave's crop at once, while the crop is still whole; loadJob later moves it into the
// day's crop. The world is not cleared here but in the first exec, at stage kUnload.
void CaveResultState::init(SingleGameSection& section, void* arg) {
  if (arg == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  mSection = &section;
  PlayData* data = playData;
  if (data != nullptr) data->mCaveMoney = 0;
  if (gameSystem != nullptr) {
    // Both managers leave the game system's list before kUnload clears the section's heap.
    if (generalEnemyMgr != nullptr) gameSystem->detachObjectMgr(generalEnemyMgr);
    if (mapMgr != nullptr) gameSystem->detachObjectMgr(mapMgr);
    gameSystem->setPause(true, "caver-init", 3);
  }
  if (Screen::Game2DMgr* screens = Screen::Game2DMgr::sInstance) {
    screens->reset();
    screens->setGamePad(mPad);
  }
  mReason = static_cast<CaveResultArg*>(arg)->mReason;
  mAnyEntry = false;
  mTextures = nullptr;
  mResults = nullptr;
  if (data != nullptr) {
    // What came out of the cave is paid in and marked collected; each
    // unique treasure or item counts for the cave.
    const int kinds[3] = {PelletList::kOtakara, PelletList::kItem, PelletList::kCarcass};
    for (int kind : kinds) {
      // With the treasures lost, the corpses bring no money; loadJob keeps them out of the day's
      // crop under the same condition.
      if (kind == PelletList::kCarcass && section.mTreasuresLost) continue;
      KindCounter* counts = data->mCaveCrop.counterOf(kind);
      for (int i = 0; counts != nullptr && i < counts->mCount; ++i) {
        const int count = counts->mData[i];
        if (count == 0) continue;
        PelletConfig* config = configOf(kind, i);
        // Paid by the piece: 3 of an entry priced 40 add 120, and an entry without a config adds
        // 0.
        data->mMoney += count * moneyOf(config);
        if (kind == PelletList::kCarcass) continue;
        data->remember(kind, i);
        // Counted once for an entry however many pieces came out, and only if its text is exactly
        // yes.
        if (config != nullptr && std::strcmp(config->getUnique(), "yes") == 0) {
          data->incCaveOtakara(section.getCurrentCourseIndex(), section.mCaveId);
        }
      }
    }
  }
  mStage = kUnload;
  TSM::resetSceneSeqs();
}

void CaveResultState::loadJob() {
  QKRHeap* was = QKRHeap::getCurrentHeap();
  if (mHeap != nullptr) QKRHeap::makeCurrent(mHeap);
  mTextures = makeTextures();
  // A screen-size capture that the section's 2D pass fills while the
  // result shows; it goes with the state heap.
  if (mSection != nullptr) {
    const vesper::vi::VideoMode* mode = System::getRenderModeObj();
    auto* capture = new (QKRHeap::getCurrentHeap(), 0) QUTTexture();
    // The section gets the texture only after its buffer exists. cleanup takes the pointer back
    // before the heap goes.
    if (capture != nullptr && mode != nullptr) {
      capture->createBuffer(mode->fb_width, mode->efb_height, 4);
      mSection->mExtraCaptureTexture = capture;
    }
  }
  mResults = new Result::TNode();
  PlayData* data = playData;
  if (mResults != nullptr && data != nullptr && mSection != nullptr) {
    // The rows need the crop as it was, but the original is changed and emptied below, so they are
    // built from a copy.
    PelletCropMemory* copy = data->mCaveCrop.clone();
    if (copy != nullptr) {
      if (mSection->mTreasuresLost) {
        for (int i = 0; i < copy->mCarcass.mCount; ++i) {
          // Only the original loses its corpses, so the day does not receive them. The copy keeps
          // them, and the result can still show their row.
          if (configOf(PelletList::kCarcass, i) != nullptr) data->mCaveCrop.mCarcass.mData[i] = 0;
        }
      }
      data->mTodayCrop.add(data->mCaveCrop);
      data->mCaveCrop.clear();
      mAnyEntry = ResultRows::build(*mResults, mTextures, *copy, mSection->mCaveLost,
                                    mSection->mTreasuresLost ? 1 : 0, nullptr);
      delete copy;
    }
    // Emptied after build has read the losses, so the next cave starts without them.
    if (mSection->mCaveLost != nullptr) mSection->mCaveLost->clear();
  }
  TSM::createStateScene(kSoundScene);
  TSM::startStateScene();
  mHasSoundScene = true;
  QKRHeap::makeCurrent(was);
}

void CaveResultState::openResult(SingleGameSection& section) {
  mTimer = 1.0f;
  mStage = kOpening;
  section.startBlackWipe(1.0f);
  PlayData* data = playData;
  int collected = 0;
  int total = 0;
  if (data != nullptr) {
    data->mCaveSaveData.mInCave = 0;
    // With a save flag of 2, FileState::resume goes back to the course, not into the cave.
    data->mSaveFlag = 2;
    const int course = section.getCurrentCourseIndex();
    if (course < 0) {
      Sys::panic(kFile, __LINE__, "T2Assert");
      return;
    }
    collected = data->getCaveOtakaraNum(course, section.mCaveId);
    total = data->getCaveOtakaraMax(course, section.mCaveId);
  }
  // Needs at least one row besides the full count: 5 of 5 found on earlier visits, with nothing
  // brought out this time, gives 0.
  const std::uint8_t complete = collected >= total && mAnyEntry ? 1 : 0;
  mRecord = hd::Screen::DispCaveResult(mResults, DeathMgr::getCave(DeathMgr::kAll), collected, total,
                                       data != nullptr ? data->mMoney : 0,
                                       static_cast<std::uint8_t>(data != nullptr ? data->mClearFlags & 1 : 0), mHeap,
                                       complete);
  if (!section.openCaveResultScreen(mRecord)) {
    Sys::panic(kFile, __LINE__, "cannot open caveresult\n");
    return;
  }
  // Merged only after the record has taken the cave's own death count.
  DeathMgr::mergeCaveIntoDay();
  BirthMgr::mergeCaveIntoDay();
}

void CaveResultState::exec(SingleGameSection& section) {
  switch (mStage) {
    case kUnload:
      // Cleared first, because makeStateHeap without a size takes all the free space, and the
      // world's memory should be part of it.
      section.clearHeap();
      mHeap = makeStateHeap(mParentHeap);
      if (mHeap == nullptr) return;
      mStage = kLoading;
      queueLoad(section, &mLoadJob);
      // Stays current after the job is queued, unlike in the day's result, where the world still
      // updates from the parent.
      QKRHeap::makeCurrent(mHeap);
      break;
    case kLoading:
      if (loaded(section)) openResult(section);
      break;
    case kOpening:
      // The screen's answer is not read until the timer, started at 1.0 along with the wipe, is
      // below zero. With frames of 0.25 the fourth reaches exactly 0 and the fifth moves on.
      mTimer -= sys != nullptr ? sys->mDeltaTime : 0.0f;
      if (mTimer < 0.0f) mStage = kScreen;
      updateScreens();
      break;
    case kScreen:
      if (section.getCaveResultState() == 1) {
        section.restoreTimeOfDay();
        // The reason given to init travels on as the load's value, which LoadState hands to the
        // game state.
        LoadArg load(0, 1, 0, mReason);
        transit(section, kLoadState, &load);
        return;
      }
      updateScreens();
      break;
    default:
      break;
  }
}

void CaveResultState::draw(SingleGameSection& section, Graphics& graphics) {
  // Before kOpening no result screen has been opened and the job may still be filling the heap.
  if (mStage < kOpening) return;
  section.draw2D(graphics);
}

void CaveResultState::cleanup(SingleGameSection& section) {
  if (mHasSoundScene) TSM::releaseStateScene();
  mHasSoundScene = false;
  if (playData != nullptr) playData->mCaveCrop.clear();
  // The capture lies in the state heap, so the section has to forget it before dropStateHeap frees
  // that memory.
  section.mExtraCaptureTexture = nullptr;
  // Uses the same name as init, so it is that pause which is lifted.
  if (gameSystem != nullptr) gameSystem->setPause(false, "caver-init", 3);
  mResults = nullptr;
  mTextures = nullptr;
  dropStateHeap(mHeap, mParentHeap);
  mParentHeap = nullptr;
}

}  // namespace SingleGame
}  // namespace Game
