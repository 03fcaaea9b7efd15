// The output pipeline, the mix cycle, the callback tables and the volumes.
#include "Quarto/QAS/QASDriver.h"

#include <algorithm>
#include <cstring>

#include "QASState.h"
#include "Quarto/QAS/QASChannel.h"
#include "Quarto/QAS/QASEffectLine.h"
#include "Quarto/QAS/QASKernel.h"
#include "Quarto/QAS/QASVoice.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "qstl/audio/dsp.h"
#include "qstl/audio/output.h"
#include "qstl/os/interrupt.h"

namespace {

// A null mFunction marks the slot as free. registerIn, runTable and rejectCallback all rely on
// that.
struct Slot {
  QASDriver::Callback mFunction;
  void* mUser;
};

// Sound passes through two rings of three. The device mixes into the mix buffer at mWriteIndex,
// fillDmaBlock interleaves the one at mReadIndex into an output block, and that block sits in
// mWaiting until the next updateDac submits it. mCountdown holds the sub-frames still to finish in
// the running mix.
struct DriverState {
  std::int16_t* mOutputBlocks[3] = {};
  int mBlockIndex = 0;
  std::int16_t* mWaiting = nullptr;
  std::int16_t* mMixBuffers[3] = {};
  int mWriteIndex = 2;
  int mReadIndex = 0;
  bool mMixRunning = false;
  std::int32_t mCountdown = 0;
  std::uint32_t mDmaCount = 0;
  std::uint32_t mSubFrames = 0;
  QASDriver::MixHook mHook = nullptr;
  std::int32_t mMixMode = 2;
  Slot mTables[3][QASDriver::kCallbackSlots] = {};
  std::uint16_t mOutputVolume = 12000;
  std::uint16_t mDirectVolume = 12000;
  float mMixerLevel = 1.0f;
  std::int32_t mOutputMode = 1;
};

DriverState gDriver;
QSUPtrList gCommands;

void submitPort(const void* block, std::uint32_t length) { qstl::audio::ai_init_dma(block, length); }
void setVoiceBlocksPort(int count, void* blocks) {
  qstl::audio::set_voice_table(count, blocks, nullptr, nullptr);
}

const QASDevice kPortDevice = {
    submitPort,
    qstl::audio::ai_start_dma,
    qstl::audio::ai_register_dma_callback,
    qstl::audio::dsp_register_callback,
    qstl::audio::ai_set_dsp_sample_rate,
    setVoiceBlocksPort,
    qstl::audio::set_mixer_level,
    qstl::audio::dsp_run_frame,
    qstl::audio::dsp_check_mail,
    qstl::audio::dsp_read_mail,
};

QASDevice gDevice = kPortDevice;

using qstl::os::InterruptsOff;

// Takes the first free slot and returns false once all kCallbackSlots are in use. Duplicates are
// not detected: the same pair registered twice is called twice per pass.
bool registerIn(int table, QASDriver::Callback function, void* user) {
  InterruptsOff off;
  for (Slot& slot : gDriver.mTables[table]) {
    if (slot.mFunction == nullptr) {
      slot.mFunction = function;
      slot.mUser = user;
      return true;
    }
  }
  return false;
}

void runTable(int table) {
  for (Slot& slot : gDriver.mTables[table]) {
    if (slot.mFunction == nullptr) continue;
    // A callback unregisters itself by returning a negative value.
    if (slot.mFunction(slot.mUser) < 0) {
      slot.mFunction = nullptr;
      slot.mUser = nullptr;
    }
  }
}

// Limits a sum of samples to 16 bits: 30000 + 10000 is stored as 32767 instead of wrapping to a
// negative value.
std::int16_t saturate(std::int32_t v) {
  return static_cast<std::int16_t>(std::clamp(v, -32768, 32767));
}

std::int16_t* allocBuffer() {
  void* block = new (QASKernel::getEngineHeap(), 32) std::uint8_t[QASDriver::kBlockBytes];
  // Zeroed so that blocks played before the first mix is ready are silent.
  if (block != nullptr) std::memset(block, 0, QASDriver::kBlockBytes);
  return static_cast<std::int16_t*>(block);
}

}  // namespace

bool QASCommand::setFunction(Function function, void* user) {
  // The function and user pointer are read when the list is drained, so a queued command has to
  // keep the pair it was queued with.
  if (isQueued()) return false;
  mFunction = function;
  mUser = user;
  return true;
}

namespace QASState {
// Forgets the buffer pointers without freeing them, and also undoes any setDevice call.
void resetDriver() {
  gDriver = DriverState{};
  gCommands.reset();
  gDevice = kPortDevice;
}
}  // namespace QASState

namespace QASDriver {

void setDevice(const QASDevice& device) { gDevice = device; }
const QASDevice& getDevice() { return gDevice; }
const QASDevice& portDevice() { return kPortDevice; }

bool initOutput() {
  for (auto& block : gDriver.mOutputBlocks) {
    block = allocBuffer();
    if (block == nullptr) return false;
  }
  for (auto& buffer : gDriver.mMixBuffers) {
    buffer = allocBuffer();
    if (buffer == nullptr) return false;
  }
  // With write at 2 and read at 0 the ring counts as full, so startDspMix refuses to run until
  // fillDmaBlock has moved read to 1. The first mix then goes into buffer 0, while the silent
  // buffers 1 and 2 are played ahead of it.
  gDriver.mWriteIndex = 2;
  gDriver.mReadIndex = 0;
  gDriver.mMixRunning = false;
  gDriver.mBlockIndex = 0;
  gDriver.mWaiting = nullptr;
  // updateDac starts filling at block 0, so the still silent block 2 is the one to hand over
  // first.
  gDevice.submit(gDriver.mOutputBlocks[2], kBlockBytes);
  gDevice.setSampleRateCode(0);
  return true;
}

bool initVoices() {
  QASVoiceBlock* blocks =
      static_cast<QASVoiceBlock*>(QASKernel::getEngineHeap()->allocBlock(
          sizeof(QASVoiceBlock) * QASVoice::kSlots, 32));
  if (blocks == nullptr) return false;
  std::memset(static_cast<void*>(blocks), 0, sizeof(QASVoiceBlock) * QASVoice::kSlots);
  QASEffectLine::resetAll();  // every line off until the setup file sets one
  gDevice.setVoiceBlocks(QASVoice::kSlots, blocks);
  QASVoiceSlot::initSlots(blocks);
  {
    InterruptsOff off;
    // The channels are added to an empty pool only, so calling this again does not add another 72.
    if (QASChannelPool::count() == 0) QASChannelPool::add(sizeof(QASChannel), 72);
  }
  return QASChannelPool::count() > 0;
}

bool registerSubFrameCallback(Callback function, void* user) { return registerIn(0, function, user); }
bool registerPostChannelCallback(Callback function, void* user) {
  return registerIn(1, function, user);
}
bool registerDacCallback(Callback function, void* user) { return registerIn(2, function, user); }

// Both the function and the user pointer must match. The search goes on after a hit, so duplicates
// in the three tables are removed in one call.
bool rejectCallback(Callback function, void* user) {
  InterruptsOff off;
  bool removed = false;
  for (auto& table : gDriver.mTables) {
    for (Slot& slot : table) {
      if (slot.mFunction == function && slot.mUser == user) {
        slot.mFunction = nullptr;
        slot.mUser = nullptr;
        removed = true;
      }
    }
  }
  return removed;
}

// The list links through the command's own mLink, so the command must stay alive until it has run.
// One that is already queued is refused, because its single link cannot hold two places.
bool queueCommand(QASCommand* command) {
  InterruptsOff off;
  if (command->isQueued()) return false;
  return gCommands.append(&command->mLink);
}

void setMixHook(MixHook hook, std::int32_t mode) {
  gDriver.mHook = hook;
  gDriver.mMixMode = mode;
}

MixHook getMixHook() { return gDriver.mHook; }
std::int32_t getMixHookMode() { return gDriver.mMixMode; }

void fillDmaBlock(std::int16_t* block) {
  const int next = (gDriver.mReadIndex + 1) % 3;
  std::int16_t* buffer = gDriver.mMixBuffers[gDriver.mReadIndex];
  // The buffer at the write index may still be being mixed, so the reader must not step onto it.
  // In that case the read index stays where it is.
  if (next == gDriver.mWriteIndex) {
    // The renderer is behind: replay held values rather than stale audio.
    const std::int16_t left = buffer[kBlockFrames / 2 - 1];
    const std::int16_t right = buffer[kBlockFrames - 1];
    std::fill(buffer, buffer + kBlockFrames, left);
    std::fill(buffer + kBlockFrames, buffer + 2 * kBlockFrames, right);
  } else {
    gDriver.mReadIndex = next;
    buffer = gDriver.mMixBuffers[next];
  }
  // A mix buffer holds kBlockFrames left samples followed by as many right samples; the output
  // block wants them in pairs.
  for (int i = 0; i < kBlockFrames; ++i) {
    block[2 * i] = buffer[kBlockFrames + i];  // right first, as the device expects
    block[2 * i + 1] = buffer[i];
  }
}

void startDspMix() {
  const int next = (gDriver.mWriteIndex + 1) % 3;
  // Moving on would overwrite the buffer being read. The cycle stops here, and updateDac starts it
  // again after fillDmaBlock has advanced the read index.
  if (next == gDriver.mReadIndex) {
    gDriver.mMixRunning = false;
    return;
  }
  gDriver.mWriteIndex = next;
  // Set before the mix starts, because onSubFrameDone counts it down.
  gDriver.mCountdown = getSubFramesPerMix();
  std::int16_t* buffer = gDriver.mMixBuffers[next];
  gDriver.mMixRunning = true;
  gDevice.mix(getSubFramesPerMix(), buffer, buffer + kBlockFrames);
  // Prepares the first sub-frame; onSubFrameDone prepares the others. For a mix of 4 that is one
  // update here and three there, and the fourth completion starts the next mix.
  updateSubFrame();
}

void updateDac() {
  // Submits the block finished by the previous call before doing slower work, so output runs one
  // interrupt behind filling. After start-up the first call fills block 0, and the second submits
  // block 0 and fills block 1.
  if (gDriver.mWaiting != nullptr) {
    gDevice.submit(gDriver.mWaiting, kBlockBytes);
    gDriver.mWaiting = nullptr;
  }
  std::int16_t* block = gDriver.mOutputBlocks[gDriver.mBlockIndex];
  fillDmaBlock(block);
  // Must follow fillDmaBlock, which may have just released the buffer that a stopped mix was
  // waiting for.
  if (!gDriver.mMixRunning) startDspMix();
  if (gDriver.mHook != nullptr) {
    // Mode 3 asks for both channels in one count. Mode 2 passes the length of one channel, yet the
    // hook must return two runs of that length. A null result leaves the block as it is.
    const std::int32_t count = gDriver.mMixMode == 3 ? 2 * kBlockFrames : kBlockFrames;
    if (const std::int16_t* s = gDriver.mHook(count)) {
      for (int i = 0; i < kBlockFrames; ++i) {
        std::int16_t& r = block[2 * i];
        std::int16_t& l = block[2 * i + 1];
        switch (gDriver.mMixMode) {
          case 0:
            r = saturate(r + s[i]);
            l = saturate(l + s[i]);
            break;
          // Adds one mono signal to the right and subtracts it from the left, giving the channels
          // opposite phase.
          case 1:
            r = saturate(r + s[i]);
            l = saturate(l - s[i]);
            break;
          // The hook's samples are laid out like a mix buffer, the left run first and then the
          // right.
          case 2:
            l = saturate(l + s[i]);
            r = saturate(r + s[kBlockFrames + i]);
            break;
          // The hook's samples are already in pairs, right first like the output block.
          case 3:
            r = saturate(r + s[2 * i]);
            l = saturate(l + s[2 * i + 1]);
            break;
          default:
            break;
        }
      }
    }
  }
  gDriver.mWaiting = block;
  gDriver.mBlockIndex = (gDriver.mBlockIndex + 1) % 3;
}

void updateSubFrame() {
  ++gDriver.mSubFrames;
  {
    InterruptsOff off;
    while (QSUPtrLink* link = gCommands.getFirst()) {
      // Unlinked before the call, so the function may queue its command again. The loop runs until
      // the list is empty, so such a command runs again in this same pass. Commands run with
      // interrupts off and should be short.
      gCommands.remove(link);
      QASCommand* command = static_cast<QASCommand*>(link->getObject());
      if (command->mFunction != nullptr) command->mFunction(command->mUser);
    }
  }
  // Commands and table 0 come before the voice update, so what they change can take effect in this
  // sub-frame; table 1 runs after the voices are updated.
  runTable(0);
  QASVoiceSlot::updateAll();
  runTable(1);
}

void onSubFrameDone() {
  if (--gDriver.mCountdown != 0) {
    updateSubFrame();
  } else {
    startDspMix();
  }
}

void runDacCallbacks() { runTable(2); }

void onOutputInterrupt() {
  ++gDriver.mDmaCount;
  updateDac();
  runDacCallbacks();
}

void setOutputVolumes(float output, float direct, float level) {
  // Scales 1.0 to 16383 and truncates, so 0.5 becomes 8191 and reads back slightly below 0.5.
  // Nothing is clamped: inputs from 0 to 4.0 fit the 16-bit field.
  gDriver.mOutputVolume = static_cast<std::uint16_t>(static_cast<int>(output * 16383.5f));
  gDriver.mDirectVolume = static_cast<std::uint16_t>(static_cast<int>(direct * 16383.5f));
  setMixerLevel(level);
}
void setOutputVolumeAndLevel(float output, float level) {
  setOutputVolume(output);
  setMixerLevel(level);
}
void setOutputVolume(float output) {
  gDriver.mOutputVolume = static_cast<std::uint16_t>(static_cast<int>(output * 16383.5f));
}
void setDirectVolume(float direct) {
  gDriver.mDirectVolume = static_cast<std::uint16_t>(static_cast<int>(direct * 16383.5f));
}
void setMixerLevel(float level) {
  // Kept for getMixerLevel as well as sent on. setDevice does not resend it to a newly installed
  // device.
  gDriver.mMixerLevel = level;
  gDevice.setMixerLevel(level);
}
std::uint16_t getOutputVolume() { return gDriver.mOutputVolume; }
std::uint16_t getDirectVolume() { return gDriver.mDirectVolume; }
float getOutputVolumeF() { return static_cast<float>(gDriver.mOutputVolume) / 16383.5f; }
float getDirectVolumeF() { return static_cast<float>(gDriver.mDirectVolume) / 16383.5f; }
float getMixerLevel() { return gDriver.mMixerLevel; }
std::int32_t getOutputMode() { return gDriver.mOutputMode; }
void setOutputMode(std::int32_t mode) { gDriver.mOutputMode = mode; }

// The index is not checked and must be 0 to 2, as for getMixBuffer.
std::int16_t* getOutputBlock(int i) { return gDriver.mOutputBlocks[i]; }
std::int16_t* getMixBuffer(int i) { return gDriver.mMixBuffers[i]; }
int getWriteIndex() { return gDriver.mWriteIndex; }
int getReadIndex() { return gDriver.mReadIndex; }
int getBlockIndex() { return gDriver.mBlockIndex; }
bool isMixRunning() { return gDriver.mMixRunning; }
std::uint32_t getDmaCount() { return gDriver.mDmaCount; }
std::uint32_t getSubFrameCount() { return gDriver.mSubFrames; }

}  // namespace QASDriver

