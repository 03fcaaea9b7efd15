// The System singleton: kit start-up, the managers, the frame helpers, the
// heap switch and the render modes.
#include "sysVTU/System.h"

#include <cstdio>
#include <new>

#include "Game/SingleGameSection.h"
#include "Game/VsGameSection.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QKernel/QKRThread.h"
#include "Quarto/QUtility/QUTException.h"
#include "Quarto/QUtility/QUTGamePad.h"
#include "Quarto/QUtility/QUTRomFont.h"
#include "Quarto/QUtility/QUTVideo.h"
#include "Quarto/framework/QFWDisplay.h"
#include "Quarto/framework/QFWSystem.h"
#include "qstl/game_hooks.h"
#include "qstl/harness.h"
#include "TSSystem/SysIF.h"
#include "qstl/runtime/game_loop_hooks.h"
#include "qstl/os/rng.h"
#include "qstl/os/thread.h"
#include "qstl/os/video_interface.h"
#include "qstl/runtime/game_video.h"
#include "qstl/runtime/pacing_present.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/AramMgr.h"
#include "sysVTU/CommonSaveData.h"
#include "sysVTU/Delegate.h"
#include "sysVTU/LoadResource.h"
#include "sysVTU/ResourceMgr.h"
#include "sysVTU/DvdStatus.h"
#include "sysVTU/GameFlow.h"
#include "sysVTU/HeapInfo.h"
#include "sysVTU/ResetManager.h"
#include "sysVTU/StandInSections.h"
#include "sysVTU/SysTimers.h"
#include "sysVTU/SystemHooks.h"
#include "sysVTU/TickTrace.h"
#include "sysVTU/Tufflet2MemoryCardMgr.h"
#include "vesper/os/time.h"
#include "vesper/vi/vi.h"

// Starts the kit, builds the long-lived managers on their own heap and supplies the helpers that
// frame code calls. preInit comes first, because the constructor carves its heap from the root
// heap; initialize then fills that heap and makes the game flow last. A drawn frame goes through
// beginFrame, beginRender, endRender and endFrame, with the graphics-busy flag up from beginRender
// to endFrame. sys points to the instance, and the static callbacks here that use it test it for
// null, since they can be installed before it exists.
System* sys = nullptr;

namespace {

constexpr const char* kFile = "src\\sysVTU\\system";
constexpr std::int64_t kTicksPerMillisecond = 40'500;

// The four console render modes; all draw a 608 x 448 frame buffer.
constexpr vesper::vi::VideoMode makeMode(std::uint32_t tvMode, std::uint16_t xfbLines,
                                         std::uint16_t originX, std::uint16_t originY,
                                         std::uint16_t viWidth, std::uint16_t viHeight,
                                         std::uint32_t xfbMode, bool progressive) {
  vesper::vi::VideoMode mode{};
  mode.tv_mode = tvMode;
  mode.fb_width = 608;
  mode.efb_height = 448;
  mode.xfb_height = xfbLines;
  mode.vi_x_origin = originX;
  mode.vi_y_origin = originY;
  mode.vi_width = viWidth;
  mode.vi_height = viHeight;
  mode.xfb_mode = xfbMode;
  mode.field_rendering = 0;
  mode.anti_aliasing = 0;
  for (auto& sample : mode.sample_pattern) {
    sample[0] = 6;
    sample[1] = 6;
  }
  const std::uint8_t interlaced[7] = {7, 7, 12, 12, 12, 7, 7};
  const std::uint8_t single[7] = {0, 0, 21, 22, 21, 0, 0};
  // Both filters add up to 64 (7+7+12+12+12+7+7 and 21+22+21), so the choice changes how
  // neighbouring lines blend but not the total weight.
  for (int i = 0; i < 7; ++i) mode.v_filter[i] = progressive ? single[i] : interlaced[i];
  return mode;
}

// Not const: the deflicker option rewrites the current mode's filter.
vesper::vi::VideoMode kRenderModes[System::kRenderModeCount] = {
    makeMode(0, 448, 27, 16, 666, 448, 1, false),
    makeMode(2, 448, 27, 16, 666, 448, 0, true),
    makeMode(4, 538, 25, 18, 670, 538, 1, false),
    makeMode(20, 448, 27, 16, 666, 448, 1, false),
};

// The port's early update: a play section that is the game flow's running
// section updates right after the frame wait.
bool runEarlyUpdate(void* armed) {
  // The pointer must have started as a Section*, because a cast from void* adjusts nothing. It is
  // compared with the running section before the dynamic_cast reads through it, so a stale pointer
  // that matches nothing is never followed.
  auto* section = static_cast<Section*>(armed);
  if (sys == nullptr || sys->mGameFlow == nullptr) return false;
  if (section != sys->mGameFlow->getCurrentSection()) return false;
  if (dynamic_cast<Game::SingleGameSection*>(section) == nullptr &&
      dynamic_cast<Game::VsGameSection*>(section) == nullptr) {
    return false;
  }
  section->update();
  return true;
}

// The card task's one request: the card manager's task loop.
void runCardTask(void* manager) { static_cast<Game::MemoryCard::Mgr*>(manager)->run(); }

}  // namespace

// Index into kRenderModes. getRenderModeObj uses it without a check, so preInit and setRenderMode
// test the range before they store a value.
int System::sRenderMode = 0;

// Held buttons, one press at a time: Z, R, L, Z, A, B, X, Y, Start, Z.
const std::uint16_t System::kUnlockSequence[10] = {0x0010, 0x0020, 0x0040, 0x0010, 0x0100,
                                                   0x0200, 0x0400, 0x0800, 0x1000, 0x0010};

void System::preInit() {
  const qstl::RestartRecord& restart = qstl::restart_record();
  // A restart keeps its render mode only if the record carries the marker and the mode is below
  // the table size; otherwise the game begins in mode 0.
  sRenderMode = restart.marker == qstl::kRestartMarker && restart.render_mode < kRenderModeCount
                    ? restart.render_mode
                    : 0;

  // The configuration has to be complete before QFWSystem::init, and sRenderMode has to be settled
  // before getRenderModeObj picks the table entry for it.
  QFWSystem::Config& config = QFWSystem::sConfig;
  config.mHeapCount = 1;
  config.mSystemHeapSize = 0x400000;
  config.mGraphFifoSize = 460'800;
  config.mAramAudioSize = 0x900000;
  config.mAramGraphicsSize = 0xFFFFFFFFu;
  config.mRenderMode = getRenderModeObj();
  QFWSystem::init();

  if (QUTException* exception = QUTException::get()) {
    exception->mPadPort = -1;
    exception->mPad = QUTException::allPads();
    exception->mPrintWait0 = 0;
    exception->mPrintWait1 = 0;
  }
  QUTException::setPreUserCallback(&System::exceptionPreUserCallback);
  QKRHeap::setErrorHandler(&System::allocErrorHandler);
  QKRHeap::makeCurrent(QKRHeap::getRootHeap());
  QUTException::appendMapFile("/tufflet2UP.map");

  installPortHooks();
}

void System::installPortHooks() {
  qstl::game_hooks::set_early_update_runner(&runEarlyUpdate);
  QFWDisplay::sEarlyUpdateHook = &qstl::game_hooks::run_early_update;
  // The menu bar's "Reset Game" raises the pad reset of port 0, which the
  // reset manager then handles like the held controller combination.
  qstl::GameLoopBindings bindings;
  bindings.raise_pad_reset = [](int port) {
    QUTGamePad::mResetPort = port;
    QUTGamePad::mResetOccurred = 1;
  };
  // The bindings look sys up at each call, not now: preInit installs them before the System object
  // exists, and until then the delta time reads as 0.
  bindings.game_delta_time = [] { return sys != nullptr ? sys->mDeltaTime : 0.0f; };
  bindings.sound_system_exists = [] { return TSSystem::SysIF::sInstance != nullptr; };
  bindings.run_sound_frame = [] {
    if (TSSystem::SysIF::sInstance != nullptr) TSSystem::SysIF::sInstance->mainLoop();
  };
  qstl::set_game_loop_bindings(bindings);
}

System::System() {
  // Set before anything is built, so that code reached from the constructor can already find the
  // instance.
  sys = this;
  qstl::os::init_mutex(&mHeapLock);
  mSavedHeap = nullptr;

  // The caller's heap is put back after initialize, so only what is built in between lands on the
  // system heap.
  QKRHeap* previous = QKRHeap::getCurrentHeap();
  mSystemHeap = QKRExpHeap::create(kSystemHeapSize, QKRHeap::getRootHeap(), true);
  T2_ASSERT(kFile, mSystemHeap != nullptr);
  QKRHeap::makeCurrent(mSystemHeap);
  mHeapInfo = new HeapInfoRoot();
  initialize();
  QKRHeap::makeCurrent(previous);
  mCurrentGraphics = nullptr;
  if (QUTVideo* video = QUTVideo::getManager()) video->setPostRetraceCallback(&System::postRetraceCallback);
  mResidentFlags = 0;
}

// Runs with the system heap current. Each trace comes after its step, so the last label seen names
// the last step that finished.
void System::initialize() {
  SystemHooks& hooks = SystemHooks::get();
  const std::uint32_t tick = static_cast<std::uint32_t>(vesper::os::get_tick());
  const std::uint32_t seed = qstl::harness::boot_seed(tick);
  // Seeding precedes the managers, so any random number drawn while they are built already follows
  // this seed.
  qstl::rng::srand(seed);
  hooks.trace("seed");

  mDvdThread = new DvdThread(0x8000, 16, 29);
  hooks.trace("DvdThread");
  mTimers = new SysTimers();
  hooks.trace("SysTimers");
  mResetManager = new ResetManager(0.5f);
  hooks.trace("ResetManager");
  mCardMgr = new Game::MemoryCard::Mgr();
  mCardMgr->init();
  hooks.trace("MemoryCardMgr");
  mCardTask = QKRTask::create(1, 17, 0x4000, nullptr);
  T2_ASSERT(kFile, mCardTask != nullptr);
  // The card manager must be initialised before this request, because its loop may start on the
  // task at once.
  if (mCardTask != nullptr) mCardTask->request(&runCardTask, mCardMgr, nullptr);
  hooks.trace("CardTask");
  new ARAM::Mgr();
  hooks.trace("ARAM::Mgr");
  Tufflet2ARAM::Mgr::create();
  hooks.trace("Tufflet2ARAM::Mgr");
  new Resource::Mgr2D(QKRHeap::getCurrentHeap());
  hooks.trace("Resource::Mgr2D");
  mCommonSaveData = new CommonSaveData();
  hooks.trace("CommonSaveData");
  mDvdStatus = new DvdStatus();
  hooks.trace("DvdStatus");
  new LoadResource::Mgr();
  hooks.trace("LoadResource::Mgr");
  mGameFlow = new GameFlow();
  hooks.trace("GameFlow");
}

void System::run() {
  // The flow never returns; the loop says so to the compiler too.
  for (;;) mGameFlow->run();
}

// Returns true when there is a disc error. The disc status is updated just before the query, so
// the answer belongs to this frame.
bool System::beginFrame() {
  mRetraceFlag = 0;
  QUTGamePad::read();
  TickTrace::emit();
  mDvdStatus->update();
  return mDvdStatus->isErrorOccurred();
}

void System::beginRender() {
  setGPBusy();
  if (mDisplay != nullptr) mDisplay->beginFrameDraw();
}

void System::endRender() {
  SystemHooks& hooks = SystemHooks::get();
  // The audio step is called on both paths; without a sound system it gets a null callback and the
  // timer is left alone.
  if (hooks.soundSystemExists != nullptr && hooks.soundSystemExists()) {
    mTimers->startTimer("sound", 0);
    qstl::frame::audio_step(hooks.audioStep);
    mTimers->stopTimer("sound");
  } else {
    qstl::frame::audio_step(nullptr);
  }
  // Both overlays must be drawn before endFrameDraw closes the frame. The reset manager draws
  // last, so its picture lies over the disc message.
  mDvdStatus->draw();
  mResetManager->draw();
  if (mDisplay != nullptr) mDisplay->endFrameDraw();
}

void System::endFrame() {
  if (mDisplay != nullptr) mDisplay->finishFrame();
  // The busy flag drops only after the display has finished the frame, and before the reset
  // manager updates, so that update sees the graphics as idle.
  clearGPBusy();
  mResetManager->update();
}

bool System::dvdErrorOccurred() { return mDvdStatus != nullptr && mDvdStatus->isErrorOccurred(); }

bool System::isDvdRequestDone(DvdThreadRequest* request) {
  // With no disc thread a request counts as done. A disc error turns the answer to false even for
  // a request that has finished.
  if (mDvdThread != nullptr && !mDvdThread->isDone(request, true)) return false;
  return !dvdErrorOccurred();
}

int System::countPendingDvdRequests() {
  // -1 stands for a disc error, so callers must not read the result as a plain count; 0 also
  // covers a missing thread.
  if (dvdErrorOccurred()) return -1;
  return mDvdThread != nullptr ? mDvdThread->countPending(true) : 0;
}

void System::runOnDvdThread(DvdThreadRequest* request, IDelegate* delegate) {
  // Without a thread nothing is queued and the delegate never runs. Otherwise the request must
  // stay alive until the thread has finished with it, since only its address is sent.
  if (mDvdThread == nullptr) return;
  request->setFunction(delegate);
  mDvdThread->sendCommand(request);
}

void System::startChangeCurrentHeap(QKRHeap* heap) {
  // On success the mutex stays locked on return and endChangeCurrentHeap releases it. The same
  // thread must therefore make both calls, and other threads that want to switch wait in between.
  qstl::os::lock_mutex(&mHeapLock);
  if (mSavedHeap != nullptr) {
    // A second open switch: the game stops here; a test's panic hook comes
    // back to the first switch left as it was.
    Sys::panic(kFile, __LINE__, "T2Assert");
    // Undoes only the lock taken by this call; the first switch keeps its own until it is closed.
    qstl::os::unlock_mutex(&mHeapLock);
    return;
  }
  // A heap must already be current here, because a null mSavedHeap means that no switch is open.
  mSavedHeap = QKRHeap::makeCurrent(heap);
}

void System::endChangeCurrentHeap() {
  if (mSavedHeap == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  QKRHeap::makeCurrent(mSavedHeap);
  // Cleared while the lock is still held; after the unlock, another thread could see the old value
  // and take it for an open switch.
  mSavedHeap = nullptr;
  qstl::os::unlock_mutex(&mHeapLock);
}

void System::setFrameRate(int rate) {
  if (mDisplay == nullptr) {
    Sys::panic(kFile, __LINE__, "no display");
    return;
  }
  mFrameRate = static_cast<float>(rate);
  // The rate counts sixtieths of a second per update, not updates per second: 1 gives 0.0167 s and
  // 2 gives 0.0333 s.
  mDeltaTime = mFrameRate / 60.0f;
  mDisplay->mFrameRate = static_cast<std::uint16_t>(rate);
  mDisplay->mFrameStart = 0;
}

void System::setRenderMode(int index) {
  // The index is checked before it is used: a bad one never reads past the
  // table.
  if (index < 0 || index >= kRenderModeCount) {
    Sys::panic(kFile, __LINE__, "unknown renderMode:%d \n", index);
    return;
  }
  QUTVideo* video = QUTVideo::getManager();
  T2_ASSERT(kFile, video != nullptr);
  if (index != sRenderMode) {
    // Stored before getRenderModeObj is called below, which reads it to find the new mode.
    sRenderMode = index;
    // The picture is blanked first, and the flush and retrace wait let that take effect before the
    // video manager gets the new mode.
    qstl::os::video_stub(1);
    vesper::vi::flush();
    SystemHooks::get().waitForRetrace();
    if (video != nullptr) video->setRenderMode(getRenderModeObj());
  }
  // Modes 0 and 1 serve directly as the progressive setting, while 2 and 3 become PAL60 settings 0
  // and 1. This also runs when the index has not changed.
  if (index <= 1) {
    qstl::set_progressive_mode(index);
  } else {
    qstl::os::set_pal60_mode(index - 2);
  }
  // Each table entry has its own filter, so the deflicker choice must be applied again once
  // sRenderMode names the new entry.
  if (SystemHooks::get().applyDeflicker != nullptr) SystemHooks::get().applyDeflicker();
}

const vesper::vi::VideoMode* System::getRenderModeObj() { return &kRenderModes[sRenderMode]; }

const vesper::vi::VideoMode* System::getRenderModeObj(int index) {
  return index >= 0 && index < kRenderModeCount ? &kRenderModes[index] : nullptr;
}

int System::getRenderModeIndex() { return sRenderMode; }

// Gives write access to the table entry itself, so a change lasts when the mode is left and chosen
// again.
vesper::vi::VideoMode* System::getRenderModeRecord() { return &kRenderModes[sRenderMode]; }

void System::markCommonDataChanged() {
  if (mCommonSaveData != nullptr) mCommonSaveData->mChanged = 1;
}

void System::clearCommonDataChanged() {
  if (mCommonSaveData != nullptr) mCommonSaveData->mChanged = 0;
}

QFWDisplay* System::setDisplay(QFWDisplay* display) {
  // The old display is returned, not deleted, so the caller can put it back or dispose of it.
  QFWDisplay* previous = mDisplay;
  mDisplay = display;
  return previous;
}

void System::clearDisplay(QFWDisplay* display) {
  // Acts only if this display is still the current one, so an old display on its way out cannot
  // drop its successor.
  if (mDisplay == display) mDisplay = nullptr;
}

float System::getTime() {
  // The division gives whole milliseconds: 60,000 ticks yield 1. With 32 bits of ticks the result
  // starts again from 0 after about 106,048 ms, or 106 seconds.
  const std::uint32_t ticks = static_cast<std::uint32_t>(vesper::os::get_tick());
  return static_cast<float>(ticks / kTicksPerMillisecond);
}

void System::destroyDvdThread() {
  delete mDvdThread;
  // Nulled because the disc helpers test this pointer to learn whether a thread exists.
  mDvdThread = nullptr;
}

void System::requestReset(bool toMenu) {
  // Flags are only added: a later call with toMenu false does not withdraw an earlier request for
  // the start menu.
  mResetManager->mFlags |= ResetManager::kRequested | (toMenu ? ResetManager::kToStartMenu : 0u);
}

void System::allowReset() { mResetManager->mFlags |= ResetManager::kPermitted; }

bool System::isResetting() { return mResetManager->mState != ResetManager::kIdle; }

void System::setGPBusy() { mResetManager->mFlags |= ResetManager::kGraphicsBusy; }

void System::clearGPBusy() { mResetManager->mFlags &= ~ResetManager::kGraphicsBusy; }

std::uint32_t System::takeHeldCount() {
  const std::uint32_t count = mHeldCount;
  mHeldCount = 0;
  mRetraceFlag = 0;
  return count;
}

void System::setHeldCount(std::uint32_t count) {
  mRetraceFlag = 0;
  mHeldCount = count;
}

// The old pointer is overwritten, so an existing font has to go through deleteRomFont first.
void System::createRomFont(QKRHeap* heap) { mRomFont = new (heap, 0) QUTRomFont(heap); }

void System::deleteRomFont() {
  // Made with placement on a kit heap: destroyed and given back to it.
  if (mRomFont != nullptr) {
    mRomFont->~QUTRomFont();
    QKRHeap::freeFromAnyHeap(mRomFont);
  }
  mRomFont = nullptr;
}

void System::postRetraceCallback(std::uint32_t) {
  if (sys != nullptr) sys->mRetraceFlag = 0;
}

void System::allocErrorHandler(QKRHeap* heap, std::uint32_t size, int alignment) {
  Sys::panic(kFile, __LINE__,
             "Memory Alloc Error!\n%x (size %d) align(%d)\nRestTotal=%d\nRestFree =%d\n",
             static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(heap)), static_cast<int>(size),
             alignment, heap != nullptr ? static_cast<int>(heap->getTotalFreeSize()) : 0,
             heap != nullptr ? static_cast<int>(heap->getFreeSize()) : 0);
  std::fputs("abort\n", stderr);
  // Reached if a panic hook lets Sys::panic return; the handler itself never goes back to the
  // allocator.
  std::abort();
}

void System::exceptionPreUserCallback(std::uint16_t, qstl::os::Context*, std::uint32_t,
                                      std::uint32_t) {
  if (sys != nullptr) sys->takeHeldCount();
  SystemHooks& hooks = SystemHooks::get();
  int progress = 0;
  // Polls about every 100 ms and leaves only after the tenth correct press, so unlockStep never
  // gets a progress of 10, which would index past the sequence.
  while (progress < 10) {
    hooks.waitMilliseconds(100);
    const std::uint32_t pressed = hooks.readUnlockPress();
    progress = unlockStep(progress, pressed);
  }
  hooks.showDebugConsole();
}

// No press keeps the progress, the expected one adds 1, and any other resets it to 0. After Z
// (progress 1) R is due, so a second Z gives 0 and does not count as a new first press. The whole
// value is compared, so two buttons pressed together, such as 0x0030, also reset it.
int System::unlockStep(int progress, std::uint32_t pressed) {
  if (pressed == 0) return progress;
  if (pressed == kUnlockSequence[progress]) return progress + 1;
  return 0;
}
