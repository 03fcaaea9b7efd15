// The kit's panic and the exception screen's thread.
#include "Quarto/QUtility/QUTException.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Quarto/QUtility/QUTConsole.h"
#include "Quarto/QUtility/QUTFrameBufferPrint.h"
#include "Quarto/QUtility/QUTGamePad.h"
#include "qstl/bindings/game_config.h"
#include "qstl/fatal.h"
#include "qstl/harness.h"
#include "qstl/os/interrupt.h"
#include "qstl/os/report.h"
#include "qstl/os/retrace.h"
#include "qstl/os/sync.h"
#include "qstl/os/video_interface.h"
#include "vesper/os/memory.h"
#include "vesper/os/time.h"
#include "vesper/vi/vi.h"

// Stops the game on a panic and shows the failure on a text console from a separate thread.
// panicVa() fills the static context copy and message, posts the message's address to sQueue and
// suspends its own thread for good. run() wakes on the queue, secures a frame buffer, calls the
// pre-callback and enters showScreen(), which never returns: it prints the report, then follows
// the pads or scrolls by itself. The screen needs a QUTFrameBufferPrint given to create(), and a
// console registry that exists before setExceptionConsole() is called.
QUTException* QUTException::sInstance = nullptr;
QUTConsole* QUTException::sConsole = nullptr;
QUTException::UserCallback QUTException::sPreCallback = nullptr;
QUTException::UserCallback QUTException::sPostCallback = nullptr;
const char* QUTException::sMapFiles[QUTException::kMapFileSlots] = {};
// Start times per port, 0 meaning that no reset hold is being timed. They are static because
// readPad() builds new pads on each call.
std::int64_t QUTException::sResetStart[4] = {};

namespace {

using vesper::input::kButtonA;
using vesper::input::kButtonB;
using vesper::input::kButtonDown;
using vesper::input::kButtonUp;
constexpr std::int64_t kTicksPerMs = vesper::os::kTicksPerSecond / 1000;

qstl::os::Context sContextCopy;
QUTException::FailureMessage sMessage;
qstl::os::MessageQueue sQueue;
void* sQueueSlot[1];

// The emergency screen: 640 x 480 interlaced NTSC.
const vesper::vi::VideoMode kEmergencyMode = {
    0, 640, 480, 480, 40, 0, 640, 480, 1, 0, 0, {}, {7, 7, 12, 12, 12, 7, 7}};

struct EmergencyRecord {
  const vesper::vi::VideoMode* mMode;
  std::uint32_t mSize;
  std::uint32_t mFlags;
};

// Spins on the clock without giving up the thread, so the delay also works while interrupts are
// disabled.
void busyWaitTicks(std::int64_t ticks) {
  const std::int64_t end = vesper::os::get_time() + ticks;
  while (vesper::os::get_time() < end) {
  }
}

}  // namespace

QUTException::QUTException(QUTFrameBufferPrint* print)
    : QKRThread(QKRHeap::getSystemHeap(), 16 * 1024, 16, 0), mPrint(print) {}

QUTException::~QUTException() = default;

QUTException* QUTException::create(QUTFrameBufferPrint* print) {
  if (sInstance != nullptr) return sInstance;
  void* block = QKRHeap::alloc(sizeof(QUTException), 0, QKRHeap::getSystemHeap());
  if (block == nullptr) return nullptr;
  sInstance = new (block) QUTException(print);
  if (sInstance->isValid()) sInstance->resume();
  return sInstance;
}

QUTException::UserCallback QUTException::setPreUserCallback(UserCallback callback) {
  UserCallback previous = sPreCallback;
  sPreCallback = callback;
  return previous;
}

QUTException::UserCallback QUTException::setPostUserCallback(UserCallback callback) {
  UserCallback previous = sPostCallback;
  sPostCallback = callback;
  return previous;
}

// Stores the pointer, not the text, so the string must stay alive. Slots fill from the front, so
// the first empty one ends the search for duplicates; once all are taken, further paths are
// dropped.
void QUTException::appendMapFile(const char* path) {
  if (path == nullptr) return;
  for (const char*& slot : sMapFiles) {
    if (slot != nullptr && std::strcmp(slot, path) == 0) return;
    if (slot == nullptr) {
      slot = path;
      return;
    }
  }
}

int QUTException::getMapFileCount() {
  int n = 0;
  for (const char* slot : sMapFiles) n += slot != nullptr ? 1 : 0;
  return n;
}

void QUTException::setExceptionConsole(void* block, std::uint32_t size) {
  // The block must hold the console object and at least one line of 50 + 2 bytes; otherwise the
  // previous console stays in place.
  if (block == nullptr || size == 0 || QUTConsole::linesFitting(size, 50) == 0) return;
  QUTConsole* console = QUTConsole::createInPlace(50, block, size);
  if (console == nullptr) return;
  sConsole = console;
  if (QUTConsoleRegistry* registry = QUTConsoleRegistry::getManager()) {
    // createInPlace() has put the console on the registry's list. This takes it off again, so the
    // normal console pass does not paint it as well.
    registry->setDirectConsole(console);
  }
  console->mPositionX = 15;
  console->mPositionY = 26;
  console->mCharWidth = 10.0f;
  console->mCharHeight = 6.0f;
  console->mVisibleLines = console->getLines() < 23 ? console->getLines() : 23;
  console->mVisible = true;
  // The bit of value 1 lets print() write; the bit of value 2 is what panicVa() tests before it
  // relies on the console alone.
  console->mOutputFlags = 3;
}

void QUTException::panic(const char* file, int line, const char* format, ...) {
  va_list args;
  va_start(args, format);
  panicVa(file, line, format, args);
}

void QUTException::panicVa(const char* file, int line, const char* format, va_list args) {
  char message[256];
  std::vsnprintf(message, sizeof message, format, args);
  qstl::os::report("PANIC: %s in \"%s\" on line %d\n", message, file, line);
  if (!qstl::game_config().panic_screen) std::abort();
  // Without the exception thread nobody would receive the message, so the failure goes to the
  // system's panic instead.
  if (sInstance == nullptr) OSPanic(file, line, "%s", message);
  // The copy keeps the state at the panic, while the live context may change once this thread is
  // suspended.
  if (qstl::os::Context* current = qstl::os::get_current_context()) sContextCopy = *current;
  sMessage = {sPreCallback, kUserHalt, &sContextCopy, 0, 0};
  if (sConsole != nullptr && (sConsole->mOutputFlags & 2) != 0) {
    sConsole->printf("%s in \"%s\" on line %d\n", message, file, line);
  } else {
    qstl::os::report("%s in \"%s\" on line %d\n", message, file, line);
    if (sConsole != nullptr) sConsole->printf("%s in \"%s\" on line %d\n", message, file, line);
  }
  qstl::os::send_message(&sQueue, &sMessage, 1);
  // The game stops here; only a reset or closing the program goes on.
  for (;;) qstl::os::suspend_thread(qstl::os::get_current_thread());
}

void* QUTException::run() {
  qstl::os::init_message_queue(&sQueue, sQueueSlot, 1);
  for (;;) {
    void* received = nullptr;
    qstl::os::receive_message(&sQueue, &received, 1);
    const FailureMessage message = *static_cast<FailureMessage*>(received);
    // The game's retrace callbacks must not run while this thread is taking over the screen.
    qstl::os::set_pre_retrace_callback(nullptr);
    qstl::os::set_retrace_callback(nullptr);
    if (message.mCode <= 16) mStackPointer = 0;
    mFrameMemory = qstl::os::current_frame_buffer();
    if (mFrameMemory == nullptr) {
      createEmergencyFrameBuffer();
    } else {
      bindFrameBuffer();
    }
    if (message.mCallback != nullptr) {
      message.mCallback(message.mCode, message.mContext, message.mDsisr, message.mDar);
    }
    qstl::os::disable_interrupts();
    // The callback may have switched buffers, so the current one is looked up again before
    // anything is drawn.
    if (void* current = qstl::os::current_frame_buffer()) {
      mFrameMemory = current;
      bindFrameBuffer();
    }
    showScreen(message);
  }
}

void QUTException::bindFrameBuffer() {
  if (mPrint != nullptr) mPrint->changeFrameBuffer(mFrameMemory, mPrint->getWidth(), mPrint->getHeight());
}

// Takes 640 x 480 pixels of 2 bytes, 614400 in all, below the arena top and a record beneath them,
// both aligned down to 32 bytes. With the top at 0x81800000 the picture starts at 0x8176A000 and
// the record at 0x81769FE0. mFrameMemory is set to the record, not to the picture.
void QUTException::createEmergencyFrameBuffer() {
  constexpr std::uint32_t kSize = 640 * 480 * 2;
  auto top = reinterpret_cast<std::uintptr_t>(vesper::os::get_arena_hi());
  const std::uintptr_t buffer = (top - kSize) & ~std::uintptr_t{31};
  const std::uintptr_t record = (buffer - sizeof(EmergencyRecord)) & ~std::uintptr_t{31};
  auto* info = reinterpret_cast<EmergencyRecord*>(record);
  *info = {&kEmergencyMode, kSize, 0};
  mFrameMemory = info;
  if (mPrint != nullptr) mPrint->changeFrameBuffer(reinterpret_cast<void*>(buffer), 640, 480);
  vesper::vi::configure(&kEmergencyMode);
  qstl::os::set_next_frame_buffer(reinterpret_cast<void*>(buffer));
  qstl::os::video_stub(1);
  vesper::vi::flush();
  vesper::vi::flush();
  const std::uint32_t start = qstl::os::get_retrace_count();
  // Unsigned subtraction keeps the wait right when the counter wraps: starting at 0xFFFFFFFF, the
  // third retrace reads 2, and the difference is still 3.
  while (qstl::os::get_retrace_count() - start < 3) {
  }
}

void QUTException::drawAndWait(std::uint32_t milliseconds) {
  if (QUTConsoleRegistry* registry = QUTConsoleRegistry::getManager()) registry->drawDirect(true);
  busyWaitTicks(std::int64_t{milliseconds} * kTicksPerMs);
}

// Sections chosen by mPrintFlags are drawn and held one at a time, so each can be read before
// later text pushes it up.
void QUTException::printInformation(std::uint16_t code, qstl::os::Context* context,
                                    std::uint32_t dsisr, std::uint32_t dar) {
  QUTConsole* console = sConsole;
  if (console == nullptr) return;
  console->printf("CONTEXT:%08XH\n", QKRAddr32(context));
  console->printf("SRR0:   %08XH   SRR1:%08XH\n", 0u, 0u);
  console->printf("DSISR:  %08XH   DAR: %08XH\n", dsisr, dar);
  drawAndWait(mPrintWait0);
  (void)code;
  if ((mPrintFlags & kGpr) != 0) {
    console->print("-------------------------------- GPR\n");
    // Register numbers run down three columns: row 0 shows 0, 11 and 22, row 9 shows 9, 20 and 31.
    // Numbers 10 and 21 are left for the short last row.
    for (int i = 0; i < 10; ++i) {
      console->printf("R%02d:%08XH  R%02d:%08XH  R%02d:%08XH\n", i, 0u, i + 11, 0u, i + 22, 0u);
    }
    console->printf("R%02d:%08XH  R%02d:%08XH\n", 10, 0u, 21, 0u);
    drawAndWait(mPrintWait0);
  }
  if ((mPrintFlags & kSrr0Map) != 0) {
    console->print("-------------------------------- SRR0MAP\n");
    drawAndWait(mPrintWait0);
  }
  if ((mPrintFlags & kGprMap) != 0) {
    console->print("-------------------------------- GPRMAP\n");
    console->print("  no register which seem to address.\n");
    drawAndWait(mPrintWait0);
  }
  if ((mPrintFlags & kFpr) != 0) {
    console->print("-------------------------------- FPR\n");
    for (int i = 0; i < 10; ++i) {
      console->printf("F%02d: 0.0      F%02d: 0.0      F%02d: 0.0      \n", i, i + 11, i + 22);
    }
    console->printf("F%02d: 0.0      F%02d: 0.0      \n", 10, 21);
    console->printf(" MSR:%08XH\t FPSCR:%08XH\n", 0u, 0u);
    drawAndWait(mPrintWait0);
  }
  if ((mPrintFlags & kTrace) != 0) {
    console->print("-------------------------------- TRACE\n");
    console->print("Address:   BackChain   LR save\n");
    drawAndWait(mPrintWait1);
  }
  console->print("--------------------------------\n");
  if (QUTConsoleRegistry* registry = QUTConsoleRegistry::getManager()) registry->drawDirect(true);
}

void QUTException::showScreen(const FailureMessage& message) {
  const bool padEnabled = mPad != nullptr || mPadPort >= 0;
  QUTConsole* console = sConsole;
  // With nothing to draw on, the thread still polls the pads, which keeps the reset combination
  // working; without pads it only yields.
  if (mPrint == nullptr || mPrint->getBuffer() == nullptr || console == nullptr) {
    if (padEnabled) followPads();
    for (;;) qstl::os::yield_thread();
  }
  qstl::os::set_pre_retrace_callback(nullptr);
  qstl::os::set_retrace_callback(nullptr);
  qstl::os::video_stub(1);
  vesper::vi::flush();
  const std::uint32_t frame = QKRAddr32(mFrameMemory);
  if (message.mCode <= 16) {
    console->printf("******** EXCEPTION OCCURRED! ********\nFrameMemory:%XH\n", frame);
  } else {
    console->printf("******** USER HALT ********\nFrameMemory:%XH\n", frame);
  }
  bool first = true;
  for (;;) {
    printInformation(message.mCode, message.mContext, message.mDsisr, message.mDar);
    if (first && sPostCallback != nullptr) {
      // run() disabled interrupts, so they are enabled just for this callback, which runs once,
      // after the first report.
      const std::uint8_t level = qstl::os::enable_interrupts();
      sPostCallback(message.mCode, message.mContext, message.mDsisr, message.mDar);
      qstl::os::restore_interrupts(level);
    }
    first = false;
    // A pad ends the repetition so that followPads() gets its turn; without one, a nonzero mRepeat
    // prints the report over and over.
    if (mRepeat == 0 || padEnabled) break;
    console->mOutputFlags &= ~2u;
  }
  if (padEnabled) followPads();
  scrollForever();
}

void QUTException::scrollForever() {
  QUTConsole* console = sConsole;
  QUTConsoleRegistry* registry = QUTConsoleRegistry::getManager();
  for (;;) {
    console->scroll(-static_cast<int>(console->getLines()));
    if (registry != nullptr) registry->drawDirect(true);
    busyWaitTicks(2000 * kTicksPerMs);
    for (;;) {
      // The top offset that puts the newest line at the bottom, or 0 if everything fits. With 60
      // lines in use and 23 visible it is 37, so from the oldest line the view advances by 23 and
      // then by 14 lines.
      const std::uint32_t lastPage = console->usedLines() + 1 > console->mVisibleLines
                                         ? console->usedLines() + 1 - console->mVisibleLines
                                         : 0;
      if (console->topOffset() >= lastPage) break;
      for (std::uint32_t step = 0; step < console->mVisibleLines && console->topOffset() < lastPage;
           ++step) {
        console->scroll(1);
        if (registry != nullptr) registry->drawDirect(true);
        busyWaitTicks(20 * kTicksPerMs);
      }
      busyWaitTicks(3000 * kTicksPerMs);
    }
  }
}

void QUTException::followPads() {
  QUTConsole* console = sConsole;
  QUTConsoleRegistry* registry = QUTConsoleRegistry::getManager();
  // run() disabled interrupts before showScreen(); from here they stay enabled, as this loop has
  // no exit.
  qstl::os::enable_interrupts();
  int down = 0;
  int up = 0;
  // Holding a direction speeds the scrolling up: eight polls in a row move 1, 1, 1, 2, 2, 4, 4 and
  // 8 lines, 23 in all.
  auto stepFor = [](int polls) { return polls < 3 ? 1 : polls < 5 ? 2 : polls < 7 ? 4 : 8; };
  for (;;) {
    busyWaitTicks(30 * kTicksPerMs);
    std::uint32_t pressed = 0;
    std::uint32_t held = 0;
    // readPad() comes first in the test, so the pads are still polled when there is no console.
    if (!readPad(&pressed, &held) || console == nullptr) continue;
    bool redraw = false;
    // The whole button word must match, so A and B pressed in the same poll do nothing.
    if (pressed == kButtonB) {
      console->scroll(-static_cast<int>(console->getLines()));
      redraw = true;
    } else if (pressed == kButtonA) {
      console->scroll(static_cast<int>(console->getLines()));
      redraw = true;
    }
    if (held == kButtonDown) {
      console->scroll(stepFor(down++));
      up = 0;
      redraw = true;
    } else if (held == kButtonUp) {
      console->scroll(-stepFor(up++));
      down = 0;
      redraw = true;
    } else {
      down = up = 0;
    }
    if (redraw && registry != nullptr) registry->drawDirect(true);
  }
}

bool QUTException::readPad(std::uint32_t* pressed, std::uint32_t* held) {
  qstl::harness::on_crash_screen();
  busyWaitTicks(2'025'000);
  // The pads' own time base, which their reset timers run on.
  const std::int64_t now = QUTGamePad::sTimeSource();
  // Gives the time the port's reset hold has lasted. An error or a stopped timer sets the start
  // back to 0, so the next hold counts from its own beginning.
  auto resetElapsed = [&](QUTGamePad& pad, int port) {
    if (pad.mErrorStatus == 0 && pad.mResetTimerRunning != 0) {
      if (sResetStart[port] == 0) sResetStart[port] = now;
    } else {
      sResetStart[port] = 0;
    }
    return sResetStart[port] != 0 ? now - sResetStart[port] : 0;
  };
  *pressed = 0;
  *held = 0;
  // Tested before the plain pointer case below, which would read the all-pads marker as a single
  // pad.
  if (mPad == allPads()) {
    // The pad objects live on the stack, so they need no heap after a failure; built by placement
    // new, they must be destroyed by hand.
    alignas(QUTGamePad) unsigned char storage[QUTGamePad::kPortCount][sizeof(QUTGamePad)];
    QUTGamePad* pads[QUTGamePad::kPortCount];
    for (int port = 0; port < QUTGamePad::kPortCount; ++port) pads[port] = new (storage[port]) QUTGamePad(port);
    QUTGamePad::read();
    for (int port = 0; port < QUTGamePad::kPortCount; ++port) {
      QUTGamePad::checkResetCombination(pads[port], resetElapsed(*pads[port], port));
      *pressed |= pads[port]->mButton.mTrigger;
      *held |= pads[port]->mButton.mButton;
    }
    for (QUTGamePad* pad : pads) pad->~QUTGamePad();
    return true;
  }
  if (mPadPort >= 0) {
    alignas(QUTGamePad) unsigned char storage[sizeof(QUTGamePad)];
    auto* pad = new (storage) QUTGamePad(mPadPort);
    QUTGamePad::checkResetCombination(pad, resetElapsed(*pad, mPadPort & 3));
    QUTGamePad::read();
    *pressed = pad->mButton.mTrigger;
    *held = pad->mButton.mButton;
    pad->~QUTGamePad();
    return true;
  }
  // A pad supplied from outside is read as it is, with no reset check made here.
  if (mPad != nullptr) {
    QUTGamePad::read();
    *pressed = mPad->mButton.mTrigger;
    *held = mPad->mButton.mButton;
    return true;
  }
  return false;
}
