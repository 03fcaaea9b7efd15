// File: Quarto/QAS/QASStream.h
//
// Stream files (big-endian): a 64-byte header (format, channel count, loop,
// sample rate, loop start, end, volume) and blocks of a 32-byte block
// header (the stride of each channel's data, per-channel predictor pairs)
// followed by the channels' data. These readers check a header and a block
// against what the stream player can hold before anything is used: the
// stream's channel array has six entries, its read buffer and ring slots
// `blockSize` bytes per channel. Any thread; no state.
#pragma once

#include <cstdint>

struct QASStreamHeader {
  std::uint8_t mFormat;     // 0 4-bit ADPCM, 1 16-bit PCM
  std::uint16_t mChannels;  // 1..6
  bool mLoop;
  std::uint32_t mRate;
  std::uint32_t mLoopStart;
  std::uint32_t mEnd;
  float mVolume;            // header byte 40 / 127
  std::uint32_t mSamplesPerBlock;
  std::uint32_t mLastBlock;
  std::uint32_t mLoopStartBlock;
};

struct QASStreamBlockHeader {
  std::uint32_t mStride;
  std::int16_t mPredictors[6][2];
};

namespace QASStreamReader {
inline constexpr std::uint32_t kHeaderSize = 64;
inline constexpr std::uint32_t kBlockHeaderSize = 32;
inline constexpr int kMaxChannels = 6;

// Samples one block holds per channel: blockSize / 2 for PCM, blockSize x
// 16 / 9 for ADPCM.
std::uint32_t blockSamples(std::uint8_t format, std::uint32_t blockSize);
// False, with a reason in `error` when given, for a header the player
// cannot play: a channel count of 0 or above 6, a format other than 0 and
// 1, a rate of 0, an end of 0, a loop start at or past the end, a block
// size that holds no sample.
bool readHeader(const void* data, std::uint32_t size, std::uint32_t blockSize,
                QASStreamHeader* out, const char** error = nullptr);
// Offset and length of block n in a file of `fileSize` bytes; false when
// the block lies past the file.
bool blockRange(const QASStreamHeader& header, std::uint32_t blockSize, std::uint32_t fileSize,
                std::uint32_t n, std::uint32_t* offset, std::uint32_t* length);
// False for a block whose stride is larger than the block size or whose
// channels' data run past the bytes read.
bool readBlockHeader(const void* block, std::uint32_t size, const QASStreamHeader& header,
                     std::uint32_t blockSize, QASStreamBlockHeader* out);
}  // namespace QASStreamReader

#include "Quarto/QAS/QASChannel.h"
#include "Quarto/QAS/QASWaveBank.h"
#include "qstl/os/sync.h"
#include "vesper/dvd/dvd.h"

// Plays one stream file of up to six channels from a ring of blocks in
// auxiliary RAM: the task thread keeps the ring filled just ahead of the
// mixer, the master channel's callback rewrites the voices' loop and
// remaining counts so that playback wraps around the ring, loops or stops
// at the end, and every channel pauses while loading falls behind or the
// disc fails. Commands come from the game thread through a queue; loads
// run on the task thread; the update and callbacks on the audio thread.
class QASStreamPlayer {
 public:
  using Callback = void (*)(int code, QASStreamPlayer* player, void* user);
  enum : std::uint8_t { kPaused = 1, kDiscError = 2, kBehind = 4, kFailed = 8 };

  // Registers the disc watcher, allocates the read buffer. False when the
  // callback table or the heap is full.
  static bool initSystem(std::uint32_t blockSize, std::uint32_t maxChannels);
  static bool hasFatalError();
  static std::uint32_t getBlockSize();

  QASStreamPlayer();
  void reset();
  void init(std::uint32_t auxAddress, std::uint32_t auxSize, Callback callback, void* user);
  // Opens the file, registers the update and posts the header load.
  bool prepare(std::int32_t fileEntry, std::int32_t preparedAfter);
  bool start();
  bool release(std::uint16_t time);
  bool pause(bool on);
  bool cancel();

  void setVolume(float v) { mVolume = v; }
  void setPitch(float p) { mPitch = p; }
  void setChannelPan(int i, float pan);

  // ---- state (read by tests and the stream control) ----
  QASChannel* mChannels[6] = {};
  int mChannelCount = 0;
  QASChannel* mMaster = nullptr;
  bool mPrepared = false;
  bool mEndQueued = false;
  std::uint8_t mStatus = 0;
  bool mStopping = false;
  std::int32_t mRingSlots = 0;
  std::int32_t mActiveSlots = 0;
  std::int32_t mReadSlot = 0;
  std::int32_t mLoadSlot = 0;
  std::uint32_t mLoadBlock = 0;
  std::int32_t mWrapSlot = 0;
  std::int32_t mPendingLoads = 0;
  std::int32_t mBlocksLoaded = 0;
  std::int64_t mRingRemaining = 0;
  std::int64_t mPlayed = 0;
  std::int64_t mLastBlock = 0;
  bool mEndArmed = false;
  std::uint32_t mLoops = 0;
  float mPosition = 0.0f;
  std::int64_t mPatchRemaining = 0;
  std::uint32_t mPatchLoopStart = 0;
  std::uint32_t mPatchLoopEnd = 0;
  std::uint16_t mPatchLoopFlag = 0;
  std::uint8_t mPatches = 0;
  std::int16_t mPredictors[6][2] = {};
  QASStreamHeader mHeader{};
  std::uint32_t mAuxAddress = 0;
  std::uint32_t mAuxSize = 0;
  vesper::dvd::FileInfo mFile{};
  bool mFileOpen = false;
  Callback mCallback = nullptr;
  void* mUser = nullptr;
  float mVolume = 1.0f;
  float mPitch = 1.0f;
  float mChannelVolume[6] = {1, 1, 1, 1, 1, 1};
  float mPan[6] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
  float mFx[6] = {};
  float mSurround[6] = {};
  bool mPansGiven = false;
  std::uint16_t mOutputs[6] = {0xFFFF, 0xFFFF, 0, 0, 0, 0};
  QASWaveInfo mWave{};

 private:
  struct LoadArgs {
    QASStreamPlayer* mPlayer;
    std::int32_t mPreload;
    std::int32_t mUntilPrepared;
  };
  static std::int32_t update(void* player);
  static std::int32_t channelCallback(std::uint32_t code, QASChannel* channel, QASVoiceBlock* block,
                                      void* user);
  static void headerTask(void* argument);
  static void preloadTask(void* argument);
  static void loadTask(void* argument);
  static void preparedTask(void* argument);
  static void finishTask(void* argument);
  void loadBlock();
  bool postLoad();
  void startChannels();
  void masterUpdate(QASVoiceBlock* block);
  void fail();

  qstl::os::MessageQueue mCommands{};
  void* mCommandSlots[16] = {};
  qstl::os::MessageQueue mNotices{};
  void* mNoticeSlots[4] = {};
};
