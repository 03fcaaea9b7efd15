// A scripted stand-in for the disc-image layer's six functions, for tests of
// the reading core and the verification worker. One script at a time (a
// process-wide global); the layer's functions are plain C functions, so the
// script cannot travel in a closure.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <semaphore>
#include <string>
#include <vector>

#include "qstl/verify/disc_check.h"

namespace verify_test {

struct FakeScript {
  NodResult open_result = 0;
  NodResult header_result = 0;
  std::string error_message;  // what nod_error_message returns
  std::uint8_t header[1024] = {};
  std::uint64_t disc_size = 0;
  // Each read returns the next entry: a count (filled with the byte
  // pattern), or a negative error; after the last entry reads return 0.
  std::vector<std::int64_t> reads;
  // When set, open announces itself on `opened` and waits on `proceed`.
  bool gate_open = false;
  std::binary_semaphore opened{0};
  std::binary_semaphore proceed{0};
  // When set, this is raised as the first 0-byte read returns (the owner
  // cancelling just after the image ended).
  std::atomic<bool>* cancel_at_end = nullptr;
  // Runs inside open with the stream the core handed over.
  std::function<void(const NodDiscStream&)> on_open;

  // Filled in by the fake.
  int closes = 0;
  int frees = 0;
  std::size_t next_read = 0;
  std::uint64_t delivered = 0;
  NodDiscStream stream{};
};

inline FakeScript* g_script = nullptr;
inline int g_disc_token = 0;

inline std::uint8_t pattern_byte(std::uint64_t position) {
  return static_cast<std::uint8_t>(position * 7 + (position >> 8));
}

inline std::vector<std::uint8_t> pattern_bytes(std::uint64_t size) {
  std::vector<std::uint8_t> out(size);
  for (std::uint64_t i = 0; i < size; ++i) out[i] = pattern_byte(i);
  return out;
}

inline NodResult fake_open(const NodDiscStream* stream, const NodDiscOptions*, NodHandle** out) {
  FakeScript& s = *g_script;
  s.stream = *stream;
  if (s.on_open) s.on_open(*stream);
  if (s.gate_open) {
    s.opened.release();
    s.proceed.acquire();
  }
  if (s.open_result != 0) {
    ++s.closes;
    stream->close(stream->user_data);
    return s.open_result;
  }
  *out = reinterpret_cast<NodHandle*>(&g_disc_token);
  return 0;
}

inline void fake_free(NodHandle* handle) {
  if (handle == nullptr) return;
  FakeScript& s = *g_script;
  ++s.frees;
  ++s.closes;
  s.stream.close(s.stream.user_data);
}

inline std::int64_t fake_read(NodHandle*, void* out, std::size_t length) {
  FakeScript& s = *g_script;
  if (s.next_read >= s.reads.size()) {
    if (s.cancel_at_end != nullptr) s.cancel_at_end->store(true);
    return 0;
  }
  const std::int64_t n = s.reads[s.next_read++];
  if (n <= 0) return n;
  auto* bytes = static_cast<std::uint8_t*>(out);
  // Oversized answers write only what fits; the caller must refuse them.
  const std::uint64_t fill = std::min<std::uint64_t>(static_cast<std::uint64_t>(n), length);
  for (std::uint64_t i = 0; i < fill; ++i) bytes[i] = pattern_byte(s.delivered + i);
  s.delivered += fill;
  return n;
}

inline NodResult fake_header(NodHandle*, void* out) {
  FakeScript& s = *g_script;
  if (s.header_result != 0) return s.header_result;
  std::memcpy(out, s.header, sizeof s.header);
  return 0;
}

inline std::uint64_t fake_size(NodHandle*) { return g_script->disc_size; }

inline const char* fake_error_message() { return g_script->error_message.c_str(); }

inline const qstl::disc::DiscLibrary kFakeLibrary{fake_open,   fake_free, fake_read,
                                                  fake_header, fake_size, fake_error_message};

// A console header for id.
inline void set_header(FakeScript& s, const char* id, const char* title) {
  std::memset(s.header, 0, sizeof s.header);
  std::memcpy(s.header, id, std::strlen(id));
  const std::uint8_t magic[4] = {0xC2, 0x33, 0x9F, 0x3D};
  std::memcpy(s.header + 0x1C, magic, 4);
  std::memcpy(s.header + 0x20, title, std::strlen(title));
}

}  // namespace verify_test
