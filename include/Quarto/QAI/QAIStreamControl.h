// File: Quarto/QAI/QAIStreamControl.h
//
// The stream control: one streamed-music handle played through the audio
// engine's stream player. A start by id turns the id's data number into a
// file name from the setup file's stream table; a small state machine
// opens, prepares, starts and stops the player (the latest request wins
// while the player is busy); each game frame the handle's moves are merged
// and written into the player's per-channel values. Game thread only,
// except the player's status callback. The engine's threads use the
// player inside the control until it reports that it stopped: the control
// is destroyed only with its machine idle (or the engine stopped).
#pragma once

#include <atomic>
#include <cstdint>

#include "Quarto/QAI/QAIStream.h"
#include "Quarto/QAS/QASKernel.h"
#include "Quarto/QAS/QASStream.h"

namespace QAInter {

struct SoundInfo;

class StreamControl {
 public:
  enum Machine : std::uint32_t {
    kIdle = 0, kWaitStop = 1, kOpen = 2, kStart = 3, kPreparing = 4, kPlaying = 5,
    kStopRequested = 6, kCancelRequested = 7
  };
  enum Flag : std::uint32_t {
    kStopFlag = 1u << 1,
    kChannelVolumeMoving = 1u << 6,
    kChannelPanMoving = 1u << 7,
    kChannelDolbyMoving = 1u << 8,
    kChannelFxMoving = 1u << 11,
    kVolumeMoving = 1u << 18,
    kPanMoving = 1u << 19,
    kPitchMoving = 1u << 20,
    kFxMoving = 1u << 21,
    kDolbyMoving = 1u << 22,
  };
  // Handle states.
  enum : std::uint8_t { kFree = 0, kStarted = 1, kOpening = 2, kStarting = 3, kStreaming = 4,
                        kFadingOut = 5 };

  struct State {
    std::uint8_t hold = 0;
    float volume = 1.0f, pitch = 1.0f, pan = 0.5f, fx = 0.5f, dolby = 0.5f;
    std::uint32_t flags = 0;
    QAIStream* handle = nullptr;
  };

  StreamControl();
  ~StreamControl();
  StreamControl(const StreamControl&) = delete;
  StreamControl& operator=(const StreamControl&) = delete;

  static StreamControl* getCurrent() { return sCurrent; }

  using Factory = QAIStream* (*)();
  using Destroyer = void (*)(QAIStream* handle);
  // Where the stream handle comes from and goes back to (either null: a
  // plain stream handle on the audio heap).
  static void setFactory(Factory factory, Destroyer destroyer);

  // Flag word: while kDisabled is set, init, starts and the per-frame step
  // do nothing.
  enum : std::uint16_t { kDisabled = 1u << 1 };

  // Once the audio engine runs: makes the handle anew through the factory
  // (the owner of a stream still held loses it), resets the state, sets
  // the stream player's block buffers up for the configured block size and
  // channel count, reserves the stream buffer (10 x block x channels / 2
  // bytes) in auxiliary memory and registers the stream start with the
  // audio system. False when the player's buffers, the stream buffer or
  // the handle could not be had; no stream plays then.
  bool init();
  // The setup file's stream table: a big-endian u16 offset per data number
  // at byte 4 + 2n, each to a zero-terminated name inside the table.
  void setStreamTable(const std::uint8_t* table, std::uint32_t size);
  // The name for a data number; null when the table does not hold one
  // (offset outside the table, or no terminator before its end).
  const char* getStreamName(std::uint16_t dataNumber) const;

  bool startStream(QAISound** handleSlot, const QAISoundActor* actor, std::uint32_t soundId,
                   std::uint32_t fadeFrames, std::uint8_t listener, const SoundInfo* info);
  void stopStream(QAIStream* handle, std::uint32_t fadeFrames);
  void processFrame();

  void setHold(QAIStream* handle, std::uint8_t flag);
  void markMoving(QAIStream* handle, QAIStream::Group group);
  void setChannelVolume(int channel, float value, std::uint32_t frames);
  void setChannelPan(int channel, float value, std::uint32_t frames);

  // What the player reports: 1 prepared, 0 stopped.
  static void onStatus(int code, QASStreamPlayer* player, void* user);

  void setDisabled(bool on);
  bool isDisabled() const { return (mFlags & kDisabled) != 0; }
  // The player reported the stream prepared and it waits to start.
  bool isPrepared(const QAIStream* handle) const;
  // Frames left of the fade-out: the requested fade while the stop waits
  // for the merge, else what the fade move still has to go.
  std::int32_t getFadeFramesLeft(QAIStream* handle);

  static void setStreamChannels(std::uint32_t n);
  static std::uint32_t getStreamChannels();
  static void setStreamBlockSamples(std::uint32_t n);
  static std::uint32_t getStreamBlockSamples();

  QASStreamPlayer& getPlayer() { return mPlayer; }
  // Null before init.
  QAIStream* getStreamHandle() { return mHandle; }
  State& getState() { return mState; }
  std::int32_t getLastStatus() const { return mLastStatus; }
  std::uint32_t getMachineState() const { return mMachine; }
  std::uint32_t getEntry() const { return mEntry; }
  std::uint8_t getPhase() const { return mPhase; }
  std::uint32_t getBufferSize() const { return mBufferSize; }
  const QASAramHeap& getBuffer() const { return mBuffer; }

 private:
  enum Callback : std::uint8_t { kNoCallback = 0, kFrameStep = 1 };

  void stopNow();
  void endHandle();
  // The name's disc entry (0 when it is not on the disc).
  std::uint32_t openName(const char* name);
  bool playerFailed();
  void setupPlayer();
  void applyMutes();
  void machineStep();
  void openStep();
  void frameStep();
  void merge();

  static StreamControl* sCurrent;

  QASStreamPlayer mPlayer;
  QASAramHeap mBuffer;
  bool mPlayerBuffers = false;
  std::uint16_t mFlags = 0;
  QAIStream* mHandle = nullptr;
  Destroyer mDestroyer = nullptr;  // of the factory that made the handle
  State mState;
  std::uint32_t mMachine = kIdle;
  std::uint32_t mEntry = 0;
  // Written by the player's status callback on the engine's threads too.
  std::atomic<std::uint8_t> mPhase{0};
  std::atomic<std::uint8_t> mPrepared{0};
  std::uint8_t mHoldStart = 0;
  std::atomic<std::int32_t> mLastStatus{0};
  Callback mCallback = kNoCallback;
  const std::uint8_t* mTable = nullptr;
  std::uint32_t mTableSize = 0;
  std::uint32_t mBufferSize = 0;
};

}  // namespace QAInter
