// File: Quarto/QUtility/QUTGamePad.h
//
// The game pads: once a frame the four controller ports are read, clamped,
// handed to the port's tick input hook and turned into per-port button and
// stick records; pad objects attach to a port and copy its records, drive
// its rumble pattern and watch the held soft-reset combination. Game thread
// only (and the exception screen's thread while the game is stopped);
// nothing locks.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/support/QSUPtrList.h"
#include "vesper/input/pad_types.h"

class QUTGamePadRecordBase {
 public:
  virtual ~QUTGamePadRecordBase() = default;
  virtual void read(PadStatus* status) = 0;
  virtual void write(PadStatus* status) = 0;
  bool isActive() const { return mActive != 0; }

  std::uint8_t mActive = 0;
};

class QUTGamePad : public QKRDisposer {
 public:
  enum { kPortCount = 4 };
  static constexpr std::uint32_t kPortBits[kPortCount] = {0x80000000u, 0x40000000u,
                                                          0x20000000u, 0x10000000u};
  static constexpr std::uint32_t kResetCombination = 0x1600;
  static constexpr std::uint32_t kResetMask = 0xFFFF;
  static constexpr std::int64_t kResetHoldTicks = 20'250'000;

  enum StickKind { kMainStick = 0, kCStick = 1 };

  struct Button {
    void clear();
    void update(const PadStatus* status, std::uint32_t stickBits);
    void setRepeat(std::uint32_t mask, std::uint32_t delay, std::uint32_t rate);

    std::uint32_t mButton = 0;   // held
    std::uint32_t mTrigger = 0;  // pressed this frame
    std::uint32_t mRelease = 0;  // released this frame
    std::uint8_t mAnalogA = 0;
    std::uint8_t mAnalogB = 0;
    std::uint8_t mAnalogL = 0;
    std::uint8_t mAnalogR = 0;
    float mAnalogLf = 0.0f;
    float mAnalogRf = 0.0f;
    std::uint32_t mRepeat = 0;
    std::uint32_t mRepeatCount = 0;
    std::uint32_t mRepeatSet = 0;
    std::uint32_t mRepeatMask = 0;
    std::uint32_t mRepeatDelay = 0;
    std::uint32_t mRepeatRate = 0;
  };

  struct Stick {
    void clear();
    // Returns the four direction bits (1 left, 2 right, 4 down, 8 up).
    std::uint32_t update(std::int8_t rawX, std::int8_t rawY, std::uint32_t stickMode,
                         StickKind kind, std::uint32_t previousHeld);

    float mX = 0.0f;
    float mY = 0.0f;
    float mLength = 0.0f;
    std::int16_t mAngle = 0;
    std::int8_t mRawX = 0;
    std::int8_t mRawY = 0;
  };

  struct Rumble {
    static void startMotor(int port);
    static void stopMotor(int port, bool hard);
    static void stopPatterned(int port);
    static void setEnabled(std::uint32_t mask);
    void clear(QUTGamePad* pad);
    void update(int port);

    std::uint32_t mFrame = 0;
    std::uint32_t mLength = 0;
    const std::uint8_t* mPattern = nullptr;
    std::uint32_t mPatternLength = 0;
    const std::uint8_t* mHardStopPattern = nullptr;
  };

  struct LongPress {
    void check(int port, std::int64_t elapsed);

    std::uint8_t mActive = 0;
    std::uint8_t mFired = 0;
    std::uint32_t mCombination = 0;
    std::uint32_t mMask = 0;
    std::uint32_t mThreshold = 0;
    std::uint8_t mHeld[kPortCount] = {};
    std::int64_t mStart[kPortCount] = {};
    std::uint8_t mFiredPort[kPortCount] = {};
    void (*mCallback)(int, LongPress*, void*) = nullptr;
    void* mUserArg = nullptr;
    QSUPtrLink mLink{this};
  };

  // The pad source (PADRead unless a test scripts it) and the motor sink
  // (the controller layer's motor command unless a test records it).
  using ReadSource = std::uint32_t (*)(PadStatus* status);
  using MotorSink = void (*)(std::int32_t port, std::uint32_t command);
  // The console time base (the OS's unless a test runs a fake one).
  using TimeSource = std::int64_t (*)();

  explicit QUTGamePad(int port = -1);
  ~QUTGamePad() override;

  static void init();
  static std::uint32_t read();
  static QUTGamePad* findByPort(int port);
  static void clearForReset();
  static bool reset(std::uint32_t mask);
  static void checkResetButton();
  static void checkResetCombination(QUTGamePad* pad, std::int64_t elapsed);

  void setButtonRepeat(std::uint32_t mask, std::uint32_t delay, std::uint32_t rate);
  void update();
  void assignPort();

  Button mButton;
  Stick mMainStick;
  Stick mSubStick;
  Rumble mRumble;
  std::int16_t mPortNum = -1;
  std::int8_t mErrorStatus = 0;
  QSUPtrLink mLink{this};
  QUTGamePadRecordBase* mPadRecord = nullptr;
  QUTGamePadRecordBase* mPadReplay = nullptr;
  std::uint8_t mResetTimerRunning = 0;
  std::int64_t mResetTimerStart = 0;
  std::uint8_t mResetWatchArmed = 0;

  // Process-wide state.
  static PadStatus mPadStatus[kPortCount];
  static Button mPadButton[kPortCount];
  static Stick mPadMainStick[kPortCount];
  static Stick mPadSubStick[kPortCount];
  static std::uint8_t mPadAssign[kPortCount];
  static std::uint8_t mMotorRunning[kPortCount];
  static std::uint32_t mEnabledMask;
  static std::uint32_t mReadResult;
  static QSUPtrList mPadList;
  static QSUPtrList mLongPressList;
  static std::uint8_t mResetOccurred;
  static std::int32_t mResetPort;
  static void (*mResetCallback)(int port, void* userArg);
  static void* mResetUserArg;
  static std::uint8_t mResetButtonDown;
  static std::uint32_t mStickMode;
  static std::uint32_t mClampMode;
  static std::uint32_t mAnalogMode;
  static ReadSource sReadSource;
  static MotorSink sMotorSink;
  static TimeSource sTimeSource;

  // Puts every process-wide record back to its start state (kit teardown
  // and tests).
  static void resetState();
};
