// File: Quarto/QAS/QASDriver.h
//
// The spine of the audio engine: the output-block pipeline towards the
// port's audio device, the mix cycle (one mix of 7 sub-frames of 80 samples
// per output block), the three per-sub-frame callback tables, one-shot
// commands and the engine's output volumes. Everything here runs on the
// audio thread; registration and the command list are also used from other
// emulated threads with interrupts disabled.
//
// The device (audio output and software mixer) is reached through
// QASDevice, which defaults to the port's; tests put a fake or a private
// mixer there and pump output interrupts and sub-frame mails by hand.
#pragma once

#include <cstdint>

#include "Quarto/support/QSUPtrList.h"

struct QASDevice {
  using Handler = void (*)();
  void (*submit)(const void* block, std::uint32_t length);
  void (*open)();
  Handler (*setDmaCallback)(Handler handler);
  void (*setDspCallback)(Handler handler);
  void (*setSampleRateCode)(int code);
  void (*setVoiceBlocks)(int count, void* blocks);
  void (*setMixerLevel)(float level);
  void (*mix)(int subFrames, std::int16_t* left, std::int16_t* right);
  bool (*mailPending)();
  std::uint32_t (*readMail)();
};

// A one-shot command: runs once at the start of the next sub-frame.
class QASCommand {
 public:
  using Function = void (*)(void* user);
  QASCommand() : mLink(this) {}
  // False (and nothing set) while the command is queued.
  bool setFunction(Function function, void* user);
  bool isQueued() const { return mLink.getList() != nullptr; }

  QSUPtrLink mLink;
  Function mFunction = nullptr;
  void* mUser = nullptr;
};

namespace QASDriver {

inline constexpr int kBlockBytes = 2240;
inline constexpr int kBlockFrames = 560;
inline constexpr int kSubFrameSamples = 80;
inline constexpr int kCallbackSlots = 16;
inline constexpr float kDacRate = 32028.5f;

using Callback = std::int32_t (*)(void* user);
// Samples for the current block (560 or 1120 by mode), or null.
using MixHook = std::int16_t* (*)(std::int32_t samples);

inline int getSubFramesPerMix() { return 7; }
inline float getDacRate() { return kDacRate; }

void setDevice(const QASDevice& device);
const QASDevice& getDevice();
const QASDevice& portDevice();

// Output buffers and device set-up (the first step of the audio thread).
// False when the engine heap has no room.
bool initOutput();
// The 64 voice blocks, the effect lines, the voice slots and the channel
// pool of 72; the blocks are handed to the mixer.
bool initVoices();

bool registerSubFrameCallback(Callback function, void* user);
bool registerPostChannelCallback(Callback function, void* user);
bool registerDacCallback(Callback function, void* user);
bool rejectCallback(Callback function, void* user);
bool queueCommand(QASCommand* command);

void setMixHook(MixHook hook, std::int32_t mode);
MixHook getMixHook();
std::int32_t getMixHookMode();

// The output interrupt's work: hand over the block filled last time, fill
// the next, start a mix when none runs, add the hook.
void updateDac();
void fillDmaBlock(std::int16_t* block);
void startDspMix();
void updateSubFrame();
// One sub-frame mail: the next sub-frame update, or the next mix after the
// seventh.
void onSubFrameDone();
// Table C, after each output interrupt.
void runDacCallbacks();
// One output interrupt: the count, updateDac, then table C.
void onOutputInterrupt();

void setOutputVolumes(float output, float direct, float level);
void setOutputVolumeAndLevel(float output, float level);
void setOutputVolume(float output);
void setDirectVolume(float direct);
void setMixerLevel(float level);
std::uint16_t getOutputVolume();
std::uint16_t getDirectVolume();
float getOutputVolumeF();
float getDirectVolumeF();
float getMixerLevel();
std::int32_t getOutputMode();
void setOutputMode(std::int32_t mode);

// Read-only views for tests and diagnostics.
std::int16_t* getOutputBlock(int i);
std::int16_t* getMixBuffer(int i);
int getWriteIndex();
int getReadIndex();
int getBlockIndex();
bool isMixRunning();
std::uint32_t getDmaCount();
std::uint32_t getSubFrameCount();

}  // namespace QASDriver
