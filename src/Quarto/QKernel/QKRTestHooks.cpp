// Clearing of the kit's process-wide state between harness runs.
#include "Quarto/QKernel/QKRTestHooks.h"

#include "Quarto/Q2D/Q2DPrint.h"
#include "Quarto/QKernel/QKRAram.h"
#include "Quarto/QKernel/QKRAramStream.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QKernel/QKRDecomp.h"
#include "Quarto/QKernel/QKRDvdFile.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QKernel/QKRThread.h"
#include "Quarto/QUtility/QUTException.h"
#include "Quarto/QUtility/QUTFrameBufferPrint.h"
#include "Quarto/QUtility/QUTFrameBuffers.h"
#include "Quarto/QUtility/QUTFrameTimeBar.h"
#include "Quarto/QUtility/QUTGraphFifo.h"
#include "Quarto/QUtility/QUTOverlayPrint.h"
#include "Quarto/QUtility/QUTRomFont.h"
#include "Quarto/QUtility/QUTVideo.h"
#include "Quarto/framework/QFWDisplay.h"
#include "qstl/os/retrace.h"
#include "vesper/vx/shadow.h"
#include "Quarto/QUtility/QUTGamePad.h"
#include "Quarto/QUtility/QUTConsole.h"
#include "Quarto/framework/QFWSystem.h"

// Puts the kit's static pointers, lists, counters and settings back to fixed starting values, so
// that the next run in the same process does not see the last one's. It only forgets: pointers are
// overwritten without destroying or freeing what they refer to, so anything that needs an orderly
// shutdown must have had it before. The memory bounds that QKRHeap::initArena recorded are not
// touched.
void QKRTestHooks::resetProcessState() {
  // From here on no address is found in a kit heap and new objects come from the host. Objects
  // from the old heaps must not be deleted after this, since freeFromAnyHeap would pass their
  // blocks to std::free.
  QKRHeap::sRootHeap = nullptr;
  QKRHeap::sSystemHeap = nullptr;
  QKRHeap::sCurrentHeap = nullptr;
  // The next heap built with its error flag set installs the default handler again.
  QKRHeap::sErrorHandler = nullptr;
  QKRHeap::sStateReport = false;
  QKRThread::getList().reset();
  QKRTask::getTaskList().reset();
  QKRThread::sMainThread = nullptr;
  QKRDecomp::sInstance = nullptr;
  QKRAram::sInstance = nullptr;
  QKRAramStream::sInstance = nullptr;
  QKRAramHeap::getBlockList().reset();
  QKRDvdAramLoader::getPendingList().reset();
  QKRFileLoader::getVolumeList().reset();
  QKRFileLoader::sCurrentLoader = nullptr;
  QKRFileLoader::sCurrentDirectory = 0;
  QKRArchive::sOverrides = nullptr;
  QKRDvdFile::getOpenList().reset();
  QUTConsoleRegistry::sManager = nullptr;
  // Assigning a fresh Config restores every setting to its default at once.
  QFWSystem::sConfig = QFWSystem::Config();
  QFWSystem::sRootHeap = nullptr;
  QFWSystem::sSystemHeap = nullptr;
  QFWSystem::sInitialised = 0;
  QFWSystem::sMainThread = nullptr;
  QFWSystem::sResidentFont = nullptr;
  QFWSystem::sConsoleManager = nullptr;
  QFWSystem::sSystemConsole = nullptr;
  QFWSystem::sExceptionConsoleMemory = nullptr;
  QFWSystem::sGraphFifo = nullptr;
  QFWSystem::sDebugPrint = nullptr;
  QUTConsoleRegistry::sReportConsole = nullptr;
  QUTConsoleRegistry::sWarningConsole = nullptr;
  QUTGamePad::resetState();
  QUTFrameBuffers::sManager = nullptr;
  // The shared print buffer lives in the system heap.
  Q2DPrint::sBuffer = nullptr;
  Q2DPrint::sBufferSize = 0;
  QUTRomFont::sEncoding = -1;
  QUTRomFont::sHeader = nullptr;
  QUTRomFont::sUsers = 0;
  QUTException::sInstance = nullptr;
  QUTException::sConsole = nullptr;
  QUTException::sPreCallback = nullptr;
  QUTException::sPostCallback = nullptr;
  // The loop variable is a reference, so the assignment clears the array element and not a copy.
  for (const char*& name : QUTException::sMapFiles) name = nullptr;
  for (std::int64_t& start : QUTException::sResetStart) start = 0;
  QUTFrameBufferPrint::sInstance = nullptr;
  QUTVideo::sManager = nullptr;
  QUTVideo::sLastRetraceTime = 0;
  QUTVideo::sRetracePeriod = 670'000;
  QUTVideo::sDrawDonePending = 0;
  QUTVideo::sExceptionFrameBuffer = nullptr;
  QUTVideo::sScreenBlack = false;
  QFWDisplay::sManager = nullptr;
  QFWDisplay::sAlarmList.reset();
  QFWDisplay::sTargetsSet = false;
  QFWDisplay::sTargetTime = 0;
  QFWDisplay::sTargetRetrace = 0;
  QFWDisplay::sLastFrameRetrace = 0;
  QFWDisplay::sEarlyUpdateHook = nullptr;
  // This hook returns to a real function, whereas sEarlyUpdateHook above is simply cleared.
  QFWDisplay::sDrawDoneWait = &vesper::vx::draw_done;
  QUTFrameTimeBar::sInstance = nullptr;
  // The two scales restart at non-zero values, while the growth values below restart at 0.
  QUTFrameTimeBar::sFrameScale = 8.0f;
  QUTFrameTimeBar::sUserScale = 10.0f;
  QUTFrameTimeBar::sFrameGrowth = 0;
  QUTFrameTimeBar::sUserGrowth = 0;
  QUTOverlayPrint::sInstance = nullptr;
  QUTAssertDisplay::sCount = 0;
  QUTGraphFifo::sFirstCreated = false;
  QUTGraphFifo::sCurrent = nullptr;
  // These callbacks are registered outside the kit's classes. If left in place they could still
  // run at the next retrace, after the managers above have been forgotten.
  qstl::os::set_pre_retrace_callback(nullptr);
  qstl::os::set_retrace_callback(nullptr);
}
