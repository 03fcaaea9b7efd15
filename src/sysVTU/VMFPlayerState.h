// File: sysVTU/VMFPlayerState.h
//
// The movie player's one record, shared by its files: the open movie, the
// state bytes, the buffers carved from the caller's work area and the
// queues that move them between the read thread, the two decode threads,
// the retrace handler, the mix callback and the drawing. Fields changed by
// the retrace handler or the mixer and read by threads are changed with
// interrupts disabled.
#pragma once

#include <atomic>
#include <cstdint>

#include "qstl/os/retrace.h"
#include "qstl/os/sync.h"
#include "qstl/os/thread.h"
#include "qstl/runtime/frame.h"
#include "sysVTU/VMFFormat.h"
#include "vesper/dvd/dvd.h"

namespace vmf_player {

inline constexpr int kReadBuffers = 10;
inline constexpr int kTextureSets = 3;
inline constexpr int kAudioBuffers = 3;
inline constexpr int kMixFrames = 560;
inline constexpr std::uint32_t kStackSize = 4096;
inline constexpr std::uint32_t kDecoderWorkBytes = 4096;
inline constexpr std::int32_t kReadPriority = 8;
inline constexpr std::int32_t kAudioPriority = 12;
inline constexpr std::int32_t kVideoPriority = 14;

inline std::uint32_t roundUp32(std::uint32_t n) { return (n + 31) & ~31u; }

struct ReadBuffer {
  std::uint8_t* data;
  std::uint32_t frame;  // counted from the start frame
  std::uint32_t size;
  vmf::FrameParts parts;
};

struct TextureSet {
  std::uint8_t* y;
  std::uint8_t* u;
  std::uint8_t* v;
  std::uint32_t frame;
};

struct AudioBuffer {
  std::int16_t* start;
  std::int16_t* read;
  std::uint32_t left;  // stereo frames
};

struct Worker {
  qstl::os::Thread thread;
  alignas(32) std::uint8_t stack[kStackSize];
  bool created;
  bool firstFrame;
};

template <int N>
struct Queue {
  qstl::os::MessageQueue queue;
  void* slots[N];
  void init() { qstl::os::init_message_queue(&queue, slots, N); }
};

struct Player {
  bool initialised;
  bool open;
  bool inMemory;
  bool hasAudio;
  bool loop;
  bool workArea;

  vesper::dvd::FileInfo file;
  vmf::Header header;
  vmf::Components components;
  vmf::VideoInfo video;
  vmf::AudioInfo audio;

  std::uint8_t state;
  std::uint8_t internalState;
  std::int32_t readError;
  std::int32_t videoError;

  std::uint32_t startOffset;
  std::uint32_t startSize;
  std::int32_t startFrame;
  std::uint8_t* movieData;

  std::int64_t retraceCount;
  std::int32_t previousPace;
  std::int32_t currentPace;
  std::int32_t balance;
  std::uint32_t shownCount;
  std::uint32_t begunAudio;
  std::uint32_t track;

  float volume;
  float targetVolume;
  float volumeStep;
  std::int32_t rampSamples;

  TextureSet* shown;
  AudioBuffer* mixing;

  ReadBuffer reads[kReadBuffers];
  TextureSet sets[kTextureSets];
  AudioBuffer audioBuffers[kAudioBuffers];
  std::int16_t mix[2][kMixFrames * 2];
  int mixIndex;

  Queue<kReadBuffers> freeReads, filledReads, handedReads;
  Queue<kTextureSets> freeSets, decodedSets, releasedSets;
  Queue<kAudioBuffers> freeAudio, decodedAudio;
  Queue<1> firstFrame;

  Worker readThread, videoThread, audioThread;
  qstl::os::RetraceCallback previousRetrace;

  // Set at prepare when the ticks hand the movie its retraces (a headless
  // run): the host's retraces and audio output then leave the movie alone,
  // and each stepped retrace mixes its share of the output rate itself,
  // carrying the part of a sample left over (in 1/60000 sample).
  bool stepped;
  std::uint32_t mixCarry;
  qstl::frame::TickRetraceHook previousStep;
};

Player& player();

// Set while a disc read of the player is in progress; read by the section
// loop on the game thread.
inline std::atomic<int> gDiscReading{0};

// Reads with the disc-read flag set around it; the bytes read or an error.
std::int32_t readFile(void* address, std::uint32_t length, std::uint32_t offset);

// Thread bodies (VMFPlayerThreads.cpp).
void* readThreadMain(void*);
void* videoThreadMain(void*);
void* audioThreadMain(void*);
void* videoMemoryThreadMain(void*);
void* audioMemoryThreadMain(void*);

// Interrupt-level work (VMFPlayerTiming.cpp).
void retraceHandler(std::uint32_t count);
std::int16_t* mixCallback(std::int32_t samples);
// One retrace handed over by a tick (the stepped mode): the retrace
// handler's work, after waiting for a picture the decoder is still making,
// then the retrace's share of the sound.
void steppedRetrace(std::uint32_t count);

// Wakes a stepped retrace waiting for a picture or a sound buffer: the
// decode threads call it when they stop on an error.
void wakeWaiters(Player& p);

// Whether frame `frame` (counted from the start frame) is the movie's last.
inline bool isLastFrame(const Player& p, std::uint32_t frame) {
  const std::uint64_t absolute = static_cast<std::uint64_t>(frame) + static_cast<std::uint32_t>(p.startFrame);
  return absolute % p.header.frameCount == p.header.frameCount - 1;
}

}  // namespace vmf_player
