// The kit's start-up sequence.
#include "Quarto/framework/QFWSystem.h"

#include <new>

#include "Quarto/QKernel/QKRAram.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QKernel/QKRThread.h"
#include "Quarto/QUtility/QUTConsole.h"
#include "Quarto/QUtility/QUTGamePad.h"
#include "qstl/os/os.h"

const vesper::vi::VideoMode QFWSystem::kDefaultRenderMode = {
    0, 640, 480, 480, 40, 0, 640, 480, 1, 0, 0, {}, {7, 7, 12, 12, 12, 7, 7}};

QFWSystem::Config QFWSystem::sConfig;
QKRExpHeap* QFWSystem::sRootHeap = nullptr;
QKRExpHeap* QFWSystem::sSystemHeap = nullptr;
std::uint8_t QFWSystem::sInitialised = 0;
QKRThread* QFWSystem::sMainThread = nullptr;
QUTFont* QFWSystem::sResidentFont = nullptr;
QUTConsoleRegistry* QFWSystem::sConsoleManager = nullptr;
QUTConsole* QFWSystem::sSystemConsole = nullptr;
void* QFWSystem::sExceptionConsoleMemory = nullptr;

void QFWSystem::initHeaps() {
  if (QKRHeap::getRootHeap() != nullptr) return;
  qstl::os::init();
  sRootHeap = QKRExpHeap::createRoot(sConfig.mHeapCount, false);
  sSystemHeap = QKRExpHeap::create(sConfig.mSystemHeapSize, sRootHeap, false);
}

void QFWSystem::init() {
  if (QKRHeap::getRootHeap() == nullptr) initHeaps();
  sInitialised = 1;

  QKRAram::create(sConfig.mAramAudioSize, sConfig.mAramGraphicsSize, sConfig.mAramStreamPriority,
                  sConfig.mDecompressorPriority, sConfig.mAramPiecePriority);

  if (void* block = QKRHeap::alloc(sizeof(QKRThread), 0, nullptr)) {
    sMainThread = new (block) QKRThread(qstl::os::get_current_thread(), 4);
    QKRThread::sMainThread = sMainThread;
  }

  QUTGamePad::init();

  sConsoleManager = QUTConsoleRegistry::create(nullptr);

  sSystemConsole = QUTConsole::create(60, 200, nullptr);
  if (QUTConsole* console = sSystemConsole) {
    console->mFont = sResidentFont;
    const vesper::vi::VideoMode* mode =
        sConfig.mRenderMode != nullptr ? sConfig.mRenderMode : &kDefaultRenderMode;
    // The resident font's cell; without the font the cell stays empty.
    const float width = 0.0f;
    const float height = 0.0f;
    console->mPositionX = 20;
    if (mode->efb_height > 299) {
      console->mPositionY = 50;
      console->mCharWidth = width;
      console->mCharHeight = height;
    } else {
      console->mPositionY = 25;
      console->mCharWidth = width * 0.85f;
      console->mCharHeight = height * 0.5f;
    }
    console->mVisibleLines = console->getLines() < 25 ? console->getLines() : 25;
    console->mOutputFlags = 3;
    console->mVisible = false;
    QUTConsoleRegistry::setReportConsole(console);
    QUTConsoleRegistry::setWarningConsole(console);
  }

  sExceptionConsoleMemory =
      QKRHeap::alloc(sConfig.mExceptionConsoleSize, 4, QKRHeap::getSystemHeap());
}
