// File: Quarto/QUtility/QUTException.h
//
// The kit's last line of defence: the panic every kit and game assertion
// ends in, and the exception screen. With the screen setting off (the
// default) a panic prints its report line and aborts. With it on, the
// panicking thread hands a failure message to the exception thread and
// stops; that thread stops presentation, writes a diagnostic screen into
// the exception console, draws it straight into the video frame buffer and
// then scrolls it, by itself or under the pads, for the rest of the run.
// The exception thread is an emulated kit thread created once at start-up;
// the panicking thread stays suspended, so the screen works on a stopped
// game and nothing is locked.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "Quarto/QKernel/QKRThread.h"

class QUTConsole;
class QUTFrameBufferPrint;
class QUTGamePad;

class QUTException : public QKRThread {
 public:
  // The failure code a panic raises: the user halt.
  static constexpr std::uint16_t kUserHalt = 255;
  // Print flags: the screen's sections.
  static constexpr std::uint32_t kGpr = 1, kGprMap = 2, kSrr0Map = 4, kFpr = 8, kTrace = 16;

  using UserCallback = void (*)(std::uint16_t code, qstl::os::Context* context,
                                std::uint32_t dsisr, std::uint32_t dar);

  struct FailureMessage {
    UserCallback mCallback;
    std::uint16_t mCode;
    qstl::os::Context* mContext;
    std::uint32_t mDsisr;
    std::uint32_t mDar;
  };

  // A pad value that makes the screen read all four ports.
  static QUTGamePad* allPads() { return reinterpret_cast<QUTGamePad*>(std::intptr_t{-1}); }

  // The one exception object on the system heap, its thread started and
  // waiting; later calls return it. Null when the heap is full.
  static QUTException* create(QUTFrameBufferPrint* print);
  static QUTException* get() { return sInstance; }

  // Prints "PANIC: <message> in "<file>" on line <line>" through the
  // report printer; then aborts (screen setting off), ends in the console
  // SDK panic (no exception object) or shows the exception screen and stops
  // the calling thread. Never returns.
  [[noreturn]] static void panic(const char* file, int line, const char* format, ...)
      __attribute__((format(printf, 3, 4)));
  [[noreturn]] static void panicVa(const char* file, int line, const char* format,
                                   va_list args);

  // Return the previous callback.
  static UserCallback setPreUserCallback(UserCallback callback);
  static UserCallback setPostUserCallback(UserCallback callback);
  // Adds a map-file name unless null or already listed.
  static void appendMapFile(const char* path);
  static int getMapFileCount();
  // Builds the exception console (50 columns) in the block when one line
  // fits, and makes it the registry's direct console.
  static void setExceptionConsole(void* block, std::uint32_t size);
  static QUTConsole* getConsole() { return sConsole; }

  ~QUTException() override;
  void* run() override;

  // One pass of the screen's text into the exception console (main
  // information, the sections of the print flags, the closing line), each
  // part drawn to the frame buffer as it is printed.
  void printInformation(std::uint16_t code, qstl::os::Context* context, std::uint32_t dsisr,
                        std::uint32_t dar);
  // The screen's pad read: false without a pad.
  bool readPad(std::uint32_t* pressed, std::uint32_t* held);

  void* mFrameMemory = nullptr;
  QUTFrameBufferPrint* mPrint = nullptr;
  QUTGamePad* mPad = nullptr;
  std::int32_t mPadPort = -1;
  std::uint32_t mPrintWait0 = 10;  // milliseconds
  std::uint32_t mPrintWait1 = 10;
  std::uint32_t mTraceLimit = 0xFFFFFFFF;
  std::uint32_t mRepeat = 0;
  std::uint32_t mPrintFlags = kGpr | kGprMap | kSrr0Map | kFpr | kTrace;
  std::uint32_t mStackPointer = 0;

  static QUTException* sInstance;
  static QUTConsole* sConsole;
  static UserCallback sPreCallback;
  static UserCallback sPostCallback;
  static constexpr int kMapFileSlots = 16;
  static const char* sMapFiles[kMapFileSlots];
  // Per port: when the screen's pad read first saw the reset timer run
  // (0: not running).
  static std::int64_t sResetStart[4];

 private:
  explicit QUTException(QUTFrameBufferPrint* print);
  void showScreen(const FailureMessage& message);
  void bindFrameBuffer();
  void createEmergencyFrameBuffer();
  void drawAndWait(std::uint32_t milliseconds);
  void scrollForever();
  void followPads();
};
