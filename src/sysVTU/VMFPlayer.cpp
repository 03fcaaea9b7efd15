// The streamed-movie player's procedural interface: initialisation, open
// with the file's checks, the work area, prepare with its threads and the
// first picture, play, pause, stop, volume and the information queries.
#include "sysVTU/VMFPlayer.h"

#include <cstring>

#include "Quarto/QAS/QASDriver.h"
#include "qstl/os/interrupt.h"
#include "qstl/os/report.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/VMFPlayerState.h"

namespace vmf_player {

namespace {

constexpr const char* kFile = "src\\sysVTU\\VMFPlayer";

Player gPlayer;

VMFPlayerDisc defaultDisc() {
  return {[](const char* path, vesper::dvd::FileInfo* file) { return vesper::dvd::open(path, file); },
          [](vesper::dvd::FileInfo* file, void* address, std::uint32_t length, std::uint32_t offset,
             std::int32_t priority) { return vesper::dvd::read_prio(file, address, length, offset, priority); },
          [](vesper::dvd::FileInfo* file) { return vesper::dvd::cancel(file); },
          [](vesper::dvd::FileInfo* file) { return vesper::dvd::cancel_async(file); }};
}

VMFPlayerDisc gDisc = defaultDisc();

void refuse(const char* path, const char* problem) {
  qstl::os::report("VMFPlayerOpen: %s: %s\n", path, problem);
}

// Reads `want` bytes (of `length` asked) at `offset` into `buffer`.
bool readSome(void* buffer, std::uint32_t length, std::uint32_t want, std::uint32_t offset) {
  const std::int32_t got = readFile(buffer, length, offset);
  return got >= 0 && static_cast<std::uint32_t>(got) >= want;
}

bool createWorker(Worker& worker, qstl::os::ThreadEntry entry, std::int32_t priority) {
  const int made = qstl::os::create_thread(&worker.thread, entry, nullptr, worker.stack + kStackSize, kStackSize,
                                           priority, 1);
  worker.created = made != 0;
  worker.firstFrame = true;
  return worker.created;
}

void cancelWorker(Worker& worker) {
  if (!worker.created) return;
  qstl::os::cancel_thread(&worker.thread);
  worker.created = false;
}

void cancelWorkers(Player& p) {
  cancelWorker(p.readThread);
  cancelWorker(p.videoThread);
  cancelWorker(p.audioThread);
}

}  // namespace

Player& player() { return gPlayer; }

std::int32_t readFile(void* address, std::uint32_t length, std::uint32_t offset) {
  gDiscReading.store(1);
  const std::int32_t got = gDisc.read(&gPlayer.file, address, length, offset, 2);
  gDiscReading.store(0);
  return got;
}

}  // namespace vmf_player

using namespace vmf_player;

VMFPlayerDisc& VMFPlayerDiscOps() { return gDisc; }
void VMFPlayerRestoreDiscOps() { gDisc = defaultDisc(); }

int VMFPlayerInit() {
  Player& p = gPlayer;
  if (p.initialised) return 1;
  p = Player{};
  p.releasedSets.init();
  {
    qstl::os::InterruptsOff off;
    p.mixIndex = 0;
    QASDriver::setMixHook(mixCallback, 3);
  }
  std::memset(p.mix, 0, sizeof p.mix);
  p.initialised = true;
  return 1;
}

void VMFPlayerShutdown() {
  QASDriver::setMixHook(nullptr, 0);
  gPlayer.initialised = false;
}

int VMFPlayerOpen(const char* path, int inMemory) {
  Player& p = gPlayer;
  if (!p.initialised || p.open) return 0;
  p.video = {};
  p.audio = {};
  if (!gDisc.open(path, &p.file)) {
    refuse(path, "no such file");
    return 0;
  }
  const auto fail = [&](const char* problem) {
    refuse(path, problem);
    gDisc.cancel(&p.file);
    return 0;
  };
  alignas(32) std::uint8_t bytes[64];
  if (!readSome(bytes, 64, vmf::kHeaderBytes, 0)) return fail("the header cannot be read");
  if (const char* problem = vmf::readHeader(bytes, &p.header)) return fail(problem);
  if (!readSome(bytes, 32, vmf::kComponentTableBytes, p.header.componentTableOffset))
    return fail("the component table cannot be read");
  if (const char* problem = vmf::readComponentTable(bytes, &p.components)) return fail(problem);
  p.hasAudio = false;
  std::uint64_t at = static_cast<std::uint64_t>(p.header.componentTableOffset) + vmf::kComponentTableBytes;
  for (std::uint32_t i = 0; i < p.components.count; ++i) {
    const bool audio = p.components.kinds[i] == vmf::kKindAudio;
    const std::uint32_t size = audio ? vmf::kAudioRecordBytes : vmf::kVideoRecordBytes;
    if (at + size > p.file.length || !readSome(bytes, 32, size, static_cast<std::uint32_t>(at)))
      return fail("a component record cannot be read");
    if (audio) {
      p.audio = vmf::readAudioRecord(bytes);
      p.hasAudio = true;
    } else {
      p.video = vmf::readVideoRecord(bytes);
    }
    at += size;
  }
  if (const char* problem =
          vmf::checkLayout(p.header, p.components, p.video, p.hasAudio, p.audio, p.file.length))
    return fail(problem);
  p.state = kVMFStopped;
  p.internalState = kVMFStopped;
  p.loop = false;
  p.inMemory = inMemory != 0;
  p.workArea = false;
  p.open = true;
  p.volume = 127.0f;
  p.targetVolume = 127.0f;
  p.rampSamples = 0;
  return 1;
}

int VMFPlayerClose() {
  Player& p = gPlayer;
  if (!p.open || p.state != kVMFStopped) return 0;
  p.open = false;
  gDisc.cancel(&p.file);
  return 1;
}

std::uint32_t VMFPlayerGetWorkSize() {
  const Player& p = gPlayer;
  if (!p.open) return 0;
  const std::uint32_t w = p.video.width, h = p.video.height;
  std::uint64_t size = p.inMemory ? roundUp32(p.header.movieDataSize)
                                  : static_cast<std::uint64_t>(kReadBuffers) * roundUp32(p.header.bufferSize);
  size += static_cast<std::uint64_t>(kTextureSets) * (roundUp32(w * h) + 2 * roundUp32(w * h / 4));
  if (p.hasAudio) size += static_cast<std::uint64_t>(kAudioBuffers) * roundUp32(p.header.maxAudioSamples * 4);
  size += kDecoderWorkBytes;
  // The readers bound every term; a sum past 32 bits cannot be allocated.
  return size > 0xFFFFFFFFull ? 0 : static_cast<std::uint32_t>(size);
}

int VMFPlayerSetWorkArea(void* block) {
  Player& p = gPlayer;
  if (!p.open || p.state != kVMFStopped || block == nullptr) return 0;
  auto* at = static_cast<std::uint8_t*>(block);
  if (p.inMemory) {
    p.movieData = at;
    at += roundUp32(p.header.movieDataSize);
  } else {
    for (ReadBuffer& b : p.reads) {
      b.data = at;
      at += roundUp32(p.header.bufferSize);
    }
  }
  const std::uint32_t planeY = p.video.width * p.video.height;
  for (TextureSet& s : p.sets) {
    s.y = at;
    at += roundUp32(planeY);
    s.u = at;
    at += roundUp32(planeY / 4);
    s.v = at;
    at += roundUp32(planeY / 4);
  }
  if (p.hasAudio) {
    for (AudioBuffer& a : p.audioBuffers) {
      a.start = reinterpret_cast<std::int16_t*>(at);
      at += roundUp32(p.header.maxAudioSamples * 4);
    }
  }
  p.workArea = true;
  return 1;
}

int VMFPlayerPrepare(std::int32_t startFrame, std::uint32_t flags, std::uint32_t audioTrack) {
  Player& p = gPlayer;
  if (!p.open || p.state != kVMFStopped || !p.workArea) return 0;
  // The work area holds the tiled planes exactly for these sizes.
  if (p.video.width % 16 != 0 || p.video.height % 8 != 0) {
    qstl::os::report("VMFPlayerPrepare: picture size %ux%u is not a multiple of 16 x 8\n", p.video.width,
                     p.video.height);
    return 0;
  }
  if (startFrame < 1) {
    p.startOffset = p.header.movieDataOffset;
    p.startSize = p.header.firstFrameSize;
    p.startFrame = 0;
  } else {
    if (p.header.frameTableOffset == 0 || static_cast<std::uint32_t>(startFrame) >= p.header.frameCount) return 0;
    alignas(32) std::uint8_t entries[32];
    if (!readSome(entries, 32, 8, p.header.frameTableOffset + 4 * static_cast<std::uint32_t>(startFrame - 1)))
      return 0;
    const std::uint32_t first = vmf::readBig32(entries), second = vmf::readBig32(entries + 4);
    const std::uint64_t offset = static_cast<std::uint64_t>(p.header.movieDataOffset) + first;
    if (second <= first || second - first > p.header.bufferSize || offset + (second - first) > p.file.length) {
      qstl::os::report("VMFPlayerPrepare: frame offset table entry %d is out of range\n", startFrame);
      return 0;
    }
    p.startOffset = static_cast<std::uint32_t>(offset);
    p.startSize = second - first;
    p.startFrame = startFrame;
  }
  if (p.hasAudio && audioTrack >= p.audio.trackCount) return 0;
  p.track = audioTrack;
  p.loop = (flags & 1) != 0;
  p.balance = 0;
  p.readError = 0;
  p.videoError = 0;

  p.freeSets.init();
  p.decodedSets.init();
  p.firstFrame.init();
  if (p.inMemory) {
    const std::int32_t got = readFile(p.movieData, p.header.movieDataSize, p.header.movieDataOffset);
    if (got < 0 || static_cast<std::uint32_t>(got) != p.header.movieDataSize) return 0;
    createWorker(p.videoThread, videoMemoryThreadMain, kVideoPriority);
    if (p.hasAudio) {
      p.freeAudio.init();
      p.decodedAudio.init();
      createWorker(p.audioThread, audioMemoryThreadMain, kAudioPriority);
    }
  } else {
    if (!createWorker(p.videoThread, videoThreadMain, kVideoPriority))
      Sys::panic(kFile, __LINE__, "CreateVideoDecodeThread failure.\n");
    p.freeReads.init();
    p.filledReads.init();
    p.handedReads.init();
    if (p.hasAudio) {
      p.freeAudio.init();
      p.decodedAudio.init();
      if (!createWorker(p.audioThread, audioThreadMain, kAudioPriority))
        Sys::panic(kFile, __LINE__, "CreateAudioDecodeThread failure.\n");
    }
    if (!createWorker(p.readThread, readThreadMain, kReadPriority))
      Sys::panic(kFile, __LINE__, "CreateReadThread failure.\n");
    for (ReadBuffer& b : p.reads) qstl::os::send_message(&p.freeReads.queue, &b, qstl::os::kMessageBlock);
  }
  for (TextureSet& s : p.sets) qstl::os::send_message(&p.freeSets.queue, &s, qstl::os::kMessageBlock);
  if (p.hasAudio)
    for (AudioBuffer& a : p.audioBuffers) qstl::os::send_message(&p.freeAudio.queue, &a, qstl::os::kMessageBlock);
  qstl::os::resume_thread(&p.videoThread.thread);
  if (p.hasAudio) qstl::os::resume_thread(&p.audioThread.thread);
  if (!p.inMemory) qstl::os::resume_thread(&p.readThread.thread);

  void* first = nullptr;
  qstl::os::receive_message(&p.firstFrame.queue, &first, qstl::os::kMessageBlock);
  if (first == nullptr) {
    // The threads stay behind otherwise and a second prepare would create
    // them again over running records.
    cancelWorkers(p);
    p.readError = 0;
    p.videoError = 0;
    return 0;
  }
  p.state = kVMFPrepared;
  p.internalState = kVMFStopped;
  p.shownCount = 0;
  p.begunAudio = 0;
  p.shown = nullptr;
  p.mixing = nullptr;
  p.previousRetrace = qstl::os::set_retrace_callback(retraceHandler);
  // A headless run's ticks hand the movie its retraces.
  p.stepped = qstl::frame::ticks_step_retraces();
  p.mixCarry = 0;
  if (p.stepped) p.previousStep = qstl::frame::set_tick_retrace_hook(steppedRetrace);
  qstl::os::report("VMFPlayerPrepare()終了\n");
  return 1;
}

int VMFPlayerPlay() {
  Player& p = gPlayer;
  if (!p.open || (p.state != kVMFPrepared && p.state != kVMFPaused)) return 0;
  qstl::os::InterruptsOff off;
  p.state = kVMFPlaying;
  p.previousPace = 0;
  p.currentPace = 0;
  p.retraceCount = -1;
  return 1;
}

int VMFPlayerPause() {
  Player& p = gPlayer;
  if (!p.open || p.state != kVMFPlaying) return 0;
  qstl::os::InterruptsOff off;
  p.state = kVMFPaused;
  p.internalState = kVMFPaused;
  return 1;
}

void VMFPlayerStop() {
  Player& p = gPlayer;
  if (!p.open || p.state == kVMFStopped) return;
  {
    qstl::os::InterruptsOff off;
    p.state = kVMFStopped;
    p.internalState = kVMFStopped;
  }
  qstl::os::set_retrace_callback(p.previousRetrace);
  p.previousRetrace = nullptr;
  if (p.stepped) qstl::frame::set_tick_retrace_hook(p.previousStep);
  p.stepped = false;
  p.previousStep = nullptr;
  if (!p.inMemory) {
    gDisc.cancelAsync(&p.file);
    cancelWorker(p.readThread);
  }
  cancelWorker(p.videoThread);
  if (p.hasAudio) {
    cancelWorker(p.audioThread);
    QASDriver::setMixHook(nullptr, 0);
    qstl::os::report("オーディオ関係を初期化\n");
  }
  while (qstl::os::receive_message(&p.releasedSets.queue, nullptr, 0)) {
  }
  p.shown = nullptr;
  p.mixing = nullptr;
  p.volume = p.targetVolume;
  p.rampSamples = 0;
  p.readError = 0;
  p.videoError = 0;
  // A read thread cancelled inside a read never clears the flag itself.
  gDiscReading.store(0);
}

int VMFPlayerGetVideoInfo(vmf::VideoInfo* out) {
  if (!gPlayer.open || out == nullptr) return 0;
  *out = gPlayer.video;
  return 1;
}

int VMFPlayerGetAudioInfo(vmf::AudioInfo* out) {
  if (!gPlayer.open || out == nullptr) return 0;
  *out = gPlayer.audio;
  return 1;
}

std::uint32_t VMFPlayerGetFrameCount() { return gPlayer.open ? gPlayer.header.frameCount : 0; }
std::uint8_t VMFPlayerGetState() { return gPlayer.state; }
bool VMFPlayerIsReadingDisc() { return gDiscReading.load() != 0; }
