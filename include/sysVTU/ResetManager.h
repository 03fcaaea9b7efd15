// File: sysVTU/ResetManager.h
//
// Turns a reset request (the held controller combination, the port's
// "Reset Game", or the title screens' request) into an orderly soft reset:
// silence, wait for card writes, audio and graphics work, fade to black in
// 0.25 s, then ask the port to restart. Owned by System. Game thread, at the
// frame boundaries.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"

class ResetManager : public QKRHeapObject {
 public:
  enum State : std::int32_t { kIdle = 0, kFadingOut = 1, kResetting = 2 };
  enum Flag : std::uint32_t {
    kRequested = 1u << 0,
    kGraphicsBusy = 1u << 1,
    kToStartMenu = 1u << 3,
    kPermitted = 1u << 28,
  };
  static constexpr float kFadeSeconds = 0.25f;

  // `holdSeconds`: how long the controller combination must be held.
  explicit ResetManager(float holdSeconds);
  virtual ~ResetManager();

  virtual void draw();
  // Adds the frame time to the fade (clamped to 0.25); true once the
  // unclamped sum passed 0.25.
  virtual bool fadeStep();
  void update();

  // The hold time in console ticks, as the pad code counts it.
  std::int64_t holdTicks() const { return mHoldTicks; }

  std::int32_t mState = kIdle;
  float mFade = 0.0f;
  std::uint32_t mFlags = 0;
  std::int32_t mAudioWaitFrames = 0;
  std::int64_t mHoldTicks = 0;

  // What the reset reaches outside the game's own objects; tests replace
  // them. The defaults ask the kit and the port.
  struct Hooks {
    bool (*driveFatal)() = nullptr;
    bool (*cardWriteBusy)() = nullptr;
    // Null: no sound system.
    bool (*soundSystemExists)() = nullptr;
    bool (*audioIdle)() = nullptr;
    void (*stopAllSound)() = nullptr;
    void (*setMovieVolume)(float volume, int milliseconds) = nullptr;
    void (*stopMovie)() = nullptr;
    void (*shutdownPads)() = nullptr;
    void (*prepareDisplay)() = nullptr;
    void (*softReset)(bool toStartMenu) = nullptr;
    void (*log)(const char* line) = nullptr;
  };
  static Hooks sHooks;
  static void installDefaultHooks();
};
