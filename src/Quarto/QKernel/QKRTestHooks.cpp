// Clearing of the kit's process-wide state between harness runs.
#include "Quarto/QKernel/QKRTestHooks.h"

#include "Quarto/QKernel/QKRAram.h"
#include "Quarto/QKernel/QKRAramStream.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QKernel/QKRDecomp.h"
#include "Quarto/QKernel/QKRDvdFile.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QKernel/QKRThread.h"
#include "Quarto/QUtility/QUTFrameBuffers.h"
#include "Quarto/QUtility/QUTGamePad.h"
#include "Quarto/QUtility/QUTConsole.h"
#include "Quarto/framework/QFWSystem.h"

void QKRTestHooks::resetProcessState() {
  QKRHeap::sRootHeap = nullptr;
  QKRHeap::sSystemHeap = nullptr;
  QKRHeap::sCurrentHeap = nullptr;
  QKRHeap::sErrorHandler = nullptr;
  QKRHeap::sStateReport = false;
  QKRThread::getList().reset();
  QKRTask::getTaskList().reset();
  QKRThread::sMainThread = nullptr;
  QKRDecomp::sInstance = nullptr;
  QKRAram::sInstance = nullptr;
  QKRAramStream::sInstance = nullptr;
  QKRAramHeap::getBlockList().reset();
  QKRFileLoader::getVolumeList().reset();
  QKRFileLoader::sCurrentLoader = nullptr;
  QKRFileLoader::sCurrentDirectory = 0;
  QKRArchive::sOverrides = nullptr;
  QKRDvdFile::getOpenList().reset();
  QUTConsoleRegistry::sManager = nullptr;
  QFWSystem::sConfig = QFWSystem::Config();
  QFWSystem::sRootHeap = nullptr;
  QFWSystem::sSystemHeap = nullptr;
  QFWSystem::sInitialised = 0;
  QFWSystem::sMainThread = nullptr;
  QFWSystem::sResidentFont = nullptr;
  QFWSystem::sConsoleManager = nullptr;
  QFWSystem::sSystemConsole = nullptr;
  QFWSystem::sExceptionConsoleMemory = nullptr;
  QUTConsoleRegistry::sReportConsole = nullptr;
  QUTConsoleRegistry::sWarningConsole = nullptr;
  QUTGamePad::resetState();
  QUTFrameBuffers::sManager = nullptr;
}
