// The movie player's threads: the read thread follows the frames' sizes
// through the file; the audio thread decodes each frame's block of the
// chosen track and hands the frame on; the video thread decodes pictures,
// stepping over frames undecoded while it is behind the sound. In the
// in-memory mode the two decode threads walk the frames in the work area
// themselves. Every frame is checked before its payloads are used; a
// frame that is short or malformed stops the movie with a read error.
#include <cstdint>

#include "qstl/os/interrupt.h"
#include "sysVTU/VMFDecode.h"
#include "sysVTU/VMFPlayerState.h"

namespace vmf_player {

namespace {

using qstl::os::kMessageBlock;

[[noreturn]] void suspendForever(Worker& worker) {
  for (;;) qstl::os::suspend_thread(&worker.thread);
}

void post(qstl::os::MessageQueue& queue, void* message) { qstl::os::send_message(&queue, message, kMessageBlock); }

// Prepare waits for one answer; whichever thread answers first is heard.
void answerFirstFrame(Player& p, bool decoded) {
  qstl::os::send_message(&p.firstFrame.queue, decoded ? reinterpret_cast<void*>(1) : nullptr, 0);
}

template <typename T>
T* take(qstl::os::MessageQueue& queue) {
  void* message = nullptr;
  qstl::os::receive_message(&queue, &message, kMessageBlock);
  return static_cast<T*>(message);
}

// The frame's layout, its next-frame size and the chosen track's audio
// block inside the frame; null when all is well.
vmf::Problem checkFrame(const Player& p, const std::uint8_t* data, std::uint32_t size, vmf::FrameParts* parts) {
  if (vmf::Problem problem = vmf::parseFrame(data, size, p.components, p.header.bufferSize, parts)) return problem;
  if (!p.hasAudio) return nullptr;
  for (std::uint32_t i = 0; i < p.components.count; ++i) {
    if (p.components.kinds[i] != vmf::kKindAudio) continue;
    const std::uint64_t start = parts->offsets[i] + static_cast<std::uint64_t>(p.track) * parts->sizes[i];
    if (start + parts->sizes[i] > size) return "the audio track's block lies past the end of the frame";
    return vmf::checkAudioBlock(data + start, parts->sizes[i], p.header.maxAudioSamples);
  }
  return nullptr;
}

// Decodes the frame's pictures; false (and the thread suspended by the
// caller) after a decoder error.
bool decodePictures(Player& p, const std::uint8_t* data, const vmf::FrameParts& parts, std::uint32_t frame) {
  Worker& self = p.videoThread;
  for (std::uint32_t i = 0; i < p.components.count; ++i) {
    if (p.components.kinds[i] != vmf::kKindVideo) continue;
    TextureSet* set = take<TextureSet>(p.freeSets.queue);
    const int result = VMFDecodePicture(data + parts.offsets[i], parts.sizes[i], set->y, set->u, set->v,
                                        p.video.width, p.video.height);
    p.videoError = result;
    if (result != 0) {
      qstl::os::send_message(&p.freeSets.queue, set, 0);
      wakeWaiters(p);
      if (self.firstFrame) {
        self.firstFrame = false;
        answerFirstFrame(p, false);
      }
      return false;
    }
    set->frame = frame;
    post(p.decodedSets.queue, set);
    qstl::os::InterruptsOff off;
    ++p.balance;
  }
  if (self.firstFrame) {
    self.firstFrame = false;
    answerFirstFrame(p, true);
  }
  return true;
}

void decodeAudio(Player& p, const std::uint8_t* data, const vmf::FrameParts& parts) {
  AudioBuffer* buffer = take<AudioBuffer>(p.freeAudio.queue);
  std::uint32_t count = 0;
  for (std::uint32_t i = 0; i < p.components.count; ++i) {
    if (p.components.kinds[i] != vmf::kKindAudio) continue;
    const std::uint32_t start = parts.offsets[i] + p.track * parts.sizes[i];
    count = VMFDecodeAudioBlock(buffer->start, data + start, parts.sizes[i], p.header.maxAudioSamples, 0);
    break;
  }
  buffer->left = count;
  buffer->read = buffer->start;
  post(p.decodedAudio.queue, buffer);
}

// A frame that cannot be used: the retrace handler turns the read error
// into the error state; a first frame also ends prepare's wait.
[[noreturn]] void frameFailed(Player& p, Worker& self, std::uint32_t frame) {
  p.readError = -1;
  wakeWaiters(p);
  if (frame == 0) answerFirstFrame(p, false);
  suspendForever(self);
}

// Walks the frames in the work area: the current frame's offset there,
// its size and its number from the start frame.
struct MemoryWalk {
  std::uint64_t at;
  std::uint32_t size;
  std::uint32_t number;
  vmf::FrameParts parts;

  explicit MemoryWalk(const Player& p)
      : at(p.startOffset - p.header.movieDataOffset), size(p.startSize), number(0), parts{} {}
  const std::uint8_t* frame(const Player& p) const { return p.movieData + at; }
  // Checks the current frame against the end of the movie data.
  bool check(const Player& p) {
    if (at + size > p.header.movieDataSize) return false;
    return checkFrame(p, frame(p), size, &parts) == nullptr;
  }
  void advance(const Player& p) {
    at = isLastFrame(p, number) ? 0 : at + size;
    size = parts.nextFrameSize;
    ++number;
  }
};

}  // namespace

void* readThreadMain(void*) {
  Player& p = player();
  Worker& self = p.readThread;
  std::uint32_t offset = p.startOffset;
  std::uint32_t size = p.startSize;
  for (std::uint32_t i = 0;; ++i) {
    ReadBuffer* buffer = take<ReadBuffer>(p.freeReads.queue);
    // Any short read is an error: a cancelled or truncated read would
    // otherwise leave the movie playing without frames for ever.
    const std::int32_t got = readFile(buffer->data, size, offset);
    if (got < 0 || static_cast<std::uint32_t>(got) != size ||
        checkFrame(p, buffer->data, size, &buffer->parts) != nullptr)
      frameFailed(p, self, i);
    buffer->frame = i;
    buffer->size = size;
    post(p.filledReads.queue, buffer);
    offset += size;
    size = buffer->parts.nextFrameSize;
    if (isLastFrame(p, i)) {
      if (!p.loop) suspendForever(self);
      offset = p.header.movieDataOffset;
    }
  }
}

void* audioThreadMain(void*) {
  Player& p = player();
  for (;;) {
    ReadBuffer* buffer = take<ReadBuffer>(p.filledReads.queue);
    decodeAudio(p, buffer->data, buffer->parts);
    post(p.handedReads.queue, buffer);
  }
}

void* videoThreadMain(void*) {
  Player& p = player();
  Worker& self = p.videoThread;
  qstl::os::MessageQueue& source = p.hasAudio ? p.handedReads.queue : p.filledReads.queue;
  for (;;) {
    // Behind the sound: step over frames undecoded, but never over the
    // last frame of a movie that does not loop.
    while (p.hasAudio && p.balance < 0) {
      ReadBuffer* late = take<ReadBuffer>(source);
      if (isLastFrame(p, late->frame) && !p.loop) {
        if (!decodePictures(p, late->data, late->parts, late->frame)) suspendForever(self);
      } else {
        qstl::os::InterruptsOff off;
        ++p.balance;
      }
      post(p.freeReads.queue, late);
    }
    ReadBuffer* buffer = take<ReadBuffer>(source);
    if (!decodePictures(p, buffer->data, buffer->parts, buffer->frame)) suspendForever(self);
    post(p.freeReads.queue, buffer);
  }
}

void* videoMemoryThreadMain(void*) {
  Player& p = player();
  Worker& self = p.videoThread;
  MemoryWalk walk(p);
  for (;;) {
    if (!walk.check(p)) frameFailed(p, self, walk.number);
    while (p.hasAudio && p.balance < 0 && !(isLastFrame(p, walk.number) && !p.loop)) {
      {
        qstl::os::InterruptsOff off;
        ++p.balance;
      }
      walk.advance(p);
      if (!walk.check(p)) frameFailed(p, self, walk.number);
    }
    if (!decodePictures(p, walk.frame(p), walk.parts, walk.number)) suspendForever(self);
    if (isLastFrame(p, walk.number) && !p.loop) suspendForever(self);
    walk.advance(p);
  }
}

void* audioMemoryThreadMain(void*) {
  Player& p = player();
  Worker& self = p.audioThread;
  MemoryWalk walk(p);
  for (;;) {
    if (!walk.check(p)) frameFailed(p, self, walk.number);
    decodeAudio(p, walk.frame(p), walk.parts);
    if (isLastFrame(p, walk.number) && !p.loop) suspendForever(self);
    walk.advance(p);
  }
}

}  // namespace vmf_player
