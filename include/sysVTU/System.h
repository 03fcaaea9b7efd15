// File: sysVTU/System.h
//
// The game's process-wide singleton: the system heap, the disc thread, the
// timers, the reset manager, the disc-status screen and the game flow, the
// frame helpers every section loop calls, the heap switch and the render
// mode. Created once by gameMain and never destroyed; reached through `sys`.
// Game thread, except the resident-load bodies (disc thread) and the crash
// callback (the kit's exception thread).
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "qstl/os/sync.h"
#include "qstl/os/thread.h"
#include "sysVTU/DvdThread.h"

namespace vesper::vi {
struct VideoMode;
}

class CommonSaveData;
class DvdStatus;
class GameFlow;
class Graphics;
class HeapInfoRoot;
class IDelegate;
class QFWDisplay;
class QKRExpHeap;
class QKRHeap;
class QKRTask;
class QUTRomFont;
class ResetManager;
class SysTimers;
namespace Game::MemoryCard {
class Mgr;
}

class System : public QKRHeapObject {
 public:
  static constexpr std::uint32_t kSystemHeapSize = 0x428000;
  static constexpr int kRenderModeCount = 4;

  // Kit configuration before System exists: render mode (from the restart
  // record), kit start-up parameters, kit start-up, exception handler,
  // allocation-failure handler, root heap current, symbol map.
  static void preInit();
  // What the port reaches the game by: the early update of a play section,
  // the menu bar's reset and the frame time.
  static void installPortHooks();

  System();
  // Builds the managers on the system heap, in their fixed order.
  void initialize();
  // Runs the game flow; never returns.
  [[noreturn]] void run();

  // Frame helpers, in the order a frame calls them. beginFrame answers
  // whether a disc error is being shown.
  bool beginFrame();
  void beginRender();
  void endRender();
  void endFrame();

  bool dvdErrorOccurred();
  // False while the disc thread exists and the request is not finished;
  // otherwise true unless a disc error is shown.
  bool isDvdRequestDone(DvdThreadRequest* request);
  // -1 while a disc error is shown, else the unfinished requests.
  int countPendingDvdRequests();
  // Queues a delegate job; nothing once the disc thread is gone.
  void runOnDvdThread(DvdThreadRequest* request, IDelegate* delegate);

  // The two resident loads the boot section starts, one after the other,
  // on the embedded resident request: the sound system and the language,
  // then the sound scenes' resident data, the message manager, the pellet
  // lists, the stage list, the play data and the cut-scene list. Each body
  // runs on the disc thread and stops the game on a missing file.
  void requestResidentSound();
  void requestResidentData();
  void loadResidentSound();
  void loadResidentData();
  // Builds the sound system from "/AudioRes/TSound.aaf" with a 0x900000
  // byte sound heap (called by the first resident load).
  void createSoundSystem();
  // The sound scene manager's resident data on a solid heap of its own.
  void loadSoundResident();

  // Locks and makes `heap` current; endChangeCurrentHeap restores and
  // unlocks. A second open switch stops the game.
  void startChangeCurrentHeap(QKRHeap* heap);
  void endChangeCurrentHeap();

  // 1 for 60, 2 for 30 frames per second; needs a display.
  void setFrameRate(int rate);
  // Index 0 to 3; any other index stops the game before anything changes.
  static void setRenderMode(int index);
  static const vesper::vi::VideoMode* getRenderModeObj();
  static const vesper::vi::VideoMode* getRenderModeObj(int index);
  // The current render mode's record, whose filter the deflicker option
  // sets.
  static vesper::vi::VideoMode* getRenderModeRecord();
  static int getRenderModeIndex();

  QFWDisplay* setDisplay(QFWDisplay* display);
  void clearDisplay(QFWDisplay* display);
  QFWDisplay* getDisplay() const { return mDisplay; }

  // Milliseconds: the low 32 bits of the console tick count / 40,500.
  static float getTime();

  void destroyDvdThread();

  CommonSaveData* getCommonSaveData() const { return mCommonSaveData; }
  // The common save data's changed byte: 1 when progress was recorded, 0
  // after the options were written.
  void markCommonDataChanged();
  void clearCommonDataChanged();

  void requestReset(bool toMenu);
  void allowReset();
  bool isResetting();
  void setGPBusy();
  void clearGPBusy();

  std::uint32_t takeHeldCount();
  void setHeldCount(std::uint32_t count);

  void createRomFont(QKRHeap* heap);
  void deleteRomFont();

  int heapStatusBegin(const char*) { return 0; }
  void heapStatusEnd(const char*) {}
  // Called when a section exits; nothing to do.
  void onSectionExit() {}

  static void postRetraceCallback(std::uint32_t count);
  static void allocErrorHandler(QKRHeap* heap, std::uint32_t size, int alignment);
  // The crash screen's unlock sequence, then the debug console.
  static void exceptionPreUserCallback(std::uint16_t error, qstl::os::Context* context,
                                       std::uint32_t dsisr, std::uint32_t dar);
  // One press of the unlock sequence: a poll without a press keeps the
  // progress, the expected mask advances it, any other press starts over.
  static int unlockStep(int progress, std::uint32_t pressed);

  qstl::os::Mutex mHeapLock;
  QKRHeap* mSavedHeap = nullptr;
  std::uint32_t mRetraceFlag = 0;
  std::uint32_t mHeldCount = 0;
  Graphics* mCurrentGraphics = nullptr;
  SysTimers* mTimers = nullptr;
  QKRExpHeap* mSystemHeap = nullptr;
  HeapInfoRoot* mHeapInfo = nullptr;  // the heap-status tree
  GameFlow* mGameFlow = nullptr;
  DvdThread* mDvdThread = nullptr;
  ResetManager* mResetManager = nullptr;
  DvdStatus* mDvdStatus = nullptr;
  QFWDisplay* mDisplay = nullptr;
  float mDeltaTime = 1.0f / 60.0f;
  QKRTask* mCardTask = nullptr;
  Game::MemoryCard::Mgr* mCardMgr = nullptr;
  CommonSaveData* mCommonSaveData = nullptr;
  float mFrameRate = 1.0f;
  DvdThreadRequest mResidentRequest;
  std::uint32_t mLanguage = 0;
  // The region of the disc's localised files: 0 "us"; 1, 2, 4 and 6
  // "pal"; 5 "jpn"; 3 none.
  int mRegion = 0;
  std::uint32_t mResidentFlags = 0;
  QUTRomFont* mRomFont = nullptr;

  // The render-mode index the process uses (0 to 3).
  static int sRenderMode;
  // The ten button masks of the crash screen's unlock sequence.
  static const std::uint16_t kUnlockSequence[10];
};

extern System* sys;

// Seconds the current frame stands for: the system's frame time, 1/60 before
// the system exists.
inline float frameTime() { return sys != nullptr ? sys->mDeltaTime : 1.0f / 60.0f; }

#include "sysCommonU/SysPanic.h"

// The game's checks: a failed one stops the game through the kit's panic
// with the source and "T2Assert".
#define T2_ASSERT(file, condition) \
  do {                             \
    if (!(condition)) Sys::panic(file, __LINE__, "T2Assert"); \
  } while (0)
