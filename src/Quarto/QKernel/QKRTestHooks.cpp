// Clearing of the kit's process-wide state between harness runs.
#include "Quarto/QKernel/QKRTestHooks.h"

#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QKernel/QKRThread.h"
#include "Quarto/QUtility/QUTConsole.h"

void QKRTestHooks::resetProcessState() {
  QKRHeap::sRootHeap = nullptr;
  QKRHeap::sSystemHeap = nullptr;
  QKRHeap::sCurrentHeap = nullptr;
  QKRHeap::sErrorHandler = nullptr;
  QKRHeap::sStateReport = false;
  QKRThread::getList().reset();
  QKRTask::getTaskList().reset();
  QKRThread::sMainThread = nullptr;
  QUTConsoleRegistry::sManager = nullptr;
  QUTConsoleRegistry::sReportConsole = nullptr;
  QUTConsoleRegistry::sWarningConsole = nullptr;
}
