// The kit's start-up sequence.
#include "Quarto/framework/QFWSystem.h"

#include <new>

#include "Quarto/QKernel/QKRAram.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QKernel/QKRThread.h"
#include "Quarto/QUtility/QUTConsole.h"
#include "Quarto/QUtility/QUTException.h"
#include "Quarto/QUtility/QUTFrameBufferPrint.h"
#include "Quarto/QUtility/QUTGamePad.h"
#include "Quarto/QUtility/QUTGraphFifo.h"
#include "Quarto/QUtility/QUTOverlayPrint.h"
#include "Quarto/QUtility/QUTResFont.h"
#include "Quarto/QUtility/QUTVideo.h"
#include "qstl/convert/font.h"
#include "qstl/os/os.h"

// Brings the kit up in a fixed order, with the settings in sConfig deciding sizes and priorities.
// The heaps come first, because the later steps allocate from them. Video, pads, the exception
// handler, the font and the consoles follow, and their pointers are kept in the static members
// below. The font is built ahead of the overlay print and the system console, which both take it.
const vesper::vi::VideoMode QFWSystem::kDefaultRenderMode = {
    0, 640, 480, 480, 40, 0, 640, 480, 1, 0, 0, {}, {7, 7, 12, 12, 12, 7, 7}};

// Read step by step while initHeaps and init run, so it has to be filled in before the first of
// them is called.
QFWSystem::Config QFWSystem::sConfig;
// initHeaps sets this and sSystemHeap when it makes the root heap itself; if a root heap already
// exists, it leaves both untouched.
QKRExpHeap* QFWSystem::sRootHeap = nullptr;
QKRExpHeap* QFWSystem::sSystemHeap = nullptr;
std::uint8_t QFWSystem::sInitialised = 0;
QKRThread* QFWSystem::sMainThread = nullptr;
QUTFont* QFWSystem::sResidentFont = nullptr;
QUTConsoleRegistry* QFWSystem::sConsoleManager = nullptr;
QUTConsole* QFWSystem::sSystemConsole = nullptr;
void* QFWSystem::sExceptionConsoleMemory = nullptr;
QUTGraphFifo* QFWSystem::sGraphFifo = nullptr;
QUTOverlayPrint* QFWSystem::sDebugPrint = nullptr;

// Can be called ahead of init to get the heaps early; init then finds a root heap and does not
// come here again. The system heap is carved out of the root heap, so the root must be made first.
void QFWSystem::initHeaps() {
  if (QKRHeap::getRootHeap() != nullptr) return;
  qstl::os::init();
  sRootHeap = QKRExpHeap::createRoot(sConfig.mHeapCount, false);
  sSystemHeap = QKRExpHeap::create(sConfig.mSystemHeapSize, sRootHeap, false);
}

void QFWSystem::init() {
  if (QKRHeap::getRootHeap() == nullptr) initHeaps();
  // Set as soon as the heaps exist, so a value of 1 does not mean that the services below have
  // started.
  sInitialised = 1;

  QKRAram::create(sConfig.mAramAudioSize, sConfig.mAramGraphicsSize, sConfig.mAramStreamPriority,
                  sConfig.mDecompressorPriority, sConfig.mAramPiecePriority);

  // The storage comes from the kit heap and the object is built in place; if the allocation fails,
  // sMainThread stays null and start-up goes on. The thread object wraps the thread that is
  // running init.
  if (void* block = QKRHeap::alloc(sizeof(QKRThread), 0, nullptr)) {
    sMainThread = new (block) QKRThread(qstl::os::get_current_thread(), 4);
    QKRThread::sMainThread = sMainThread;
  }

  QUTVideo::createManager(sConfig.mRenderMode);

  if (void* block = QKRHeap::alloc(sizeof(QUTGraphFifo), 0, nullptr)) {
    sGraphFifo = new (block) QUTGraphFifo(sConfig.mGraphFifoSize);
  }

  QUTGamePad::init();

  QUTException::create(QUTFrameBufferPrint::start());

  // The resident font is the program's own, kept in host order.
  void* resident = sConfig.mResidentFont != nullptr
                       ? sConfig.mResidentFont
                       : const_cast<std::uint32_t*>(qstl::byteswap::resident_font_words().data());
  if (void* block = QKRHeap::alloc(sizeof(QUTResFont), 0, nullptr)) {
    sResidentFont = new (block) QUTResFont(resident, sConfig.mResidentFontSize, nullptr);
  }

  sDebugPrint = QUTOverlayPrint::start(nullptr, nullptr);
  QUTOverlayPrint::changeFont(sResidentFont);

  sConsoleManager = QUTConsoleRegistry::create(nullptr);

  sSystemConsole = QUTConsole::create(60, 200, nullptr);
  if (QUTConsole* console = sSystemConsole) {
    console->mFont = sResidentFont;
    const vesper::vi::VideoMode* mode =
        sConfig.mRenderMode != nullptr ? sConfig.mRenderMode : &kDefaultRenderMode;
    // The resident font's cell; without the font the cell stays empty.
    const float width = sResidentFont != nullptr ? static_cast<float>(sResidentFont->getWidth()) : 0.0f;
    const float height =
        sResidentFont != nullptr ? static_cast<float>(sResidentFont->getHeight()) : 0.0f;
    console->mPositionX = 20;
    // A mode 480 lines high keeps the font's full cell. One of 240 lines takes the other branch,
    // where a 20 by 24 cell shrinks to 17 by 12.
    if (mode->efb_height > 299) {
      console->mPositionY = 50;
      console->mCharWidth = width;
      console->mCharHeight = height;
    } else {
      console->mPositionY = 25;
      console->mCharWidth = width * 0.85f;
      console->mCharHeight = height * 0.5f;
    }
    // Shows at most 25 lines: a console with 40 lines shows 25, one with 10 shows 10.
    console->mVisibleLines = console->getLines() < 25 ? console->getLines() : 25;
    console->mOutputFlags = 3;
    console->mVisible = false;
    // Reports and warnings share this console, which starts hidden.
    QUTConsoleRegistry::setReportConsole(console);
    QUTConsoleRegistry::setWarningConsole(console);
  }

  sExceptionConsoleMemory =
      QKRHeap::alloc(sConfig.mExceptionConsoleSize, 4, QKRHeap::getSystemHeap());
  QUTException::setExceptionConsole(sExceptionConsoleMemory, sConfig.mExceptionConsoleSize);
}
