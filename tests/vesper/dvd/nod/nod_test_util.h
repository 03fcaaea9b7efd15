// Helpers of the disc-image layer tests: an in-memory image stream that
// counts its closes and can cut reads short, owning handle wrappers, and
// whole-image and walk collectors, and test names from case descriptions.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "vesper/dvd/nod.h"

namespace nod_test {

// A parameterised case's name from its description: every character but
// letters and digits becomes '_'.
inline std::string case_name(std::string why) {
  for (char& c : why) {
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return why;
}

struct HandleDeleter {
  void operator()(NodHandle* h) const { nod_free(h); }
};
using Handle = std::unique_ptr<NodHandle, HandleDeleter>;

// An image held in memory. read_at answers at most max_read bytes a call,
// so the layer's loop over short reads gets exercised.
struct MemoryImage {
  std::vector<uint8_t> bytes;
  uint64_t max_read = 4099;
  int closes = 0;
  bool fail_reads = false;
  bool fail_size = false;

  NodDiscStream stream() {
    return NodDiscStream{this, &MemoryImage::read_at, &MemoryImage::stream_len, &MemoryImage::close};
  }

  static int64_t read_at(void* user, uint64_t offset, void* out, uint64_t len) {
    auto* self = static_cast<MemoryImage*>(user);
    if (self->fail_reads) return -1;
    if (offset >= self->bytes.size()) return 0;
    const uint64_t n = std::min({len, self->max_read, self->bytes.size() - offset});
    std::copy_n(self->bytes.data() + offset, n, static_cast<uint8_t*>(out));
    return static_cast<int64_t>(n);
  }
  static int64_t stream_len(void* user) {
    auto* self = static_cast<MemoryImage*>(user);
    return self->fail_size ? -1 : static_cast<int64_t>(self->bytes.size());
  }
  static void close(void* user) { ++static_cast<MemoryImage*>(user)->closes; }
};

// Opens an image; the MemoryImage must outlive the handle.
inline NodResult open_image(MemoryImage& image, Handle& out) {
  const NodDiscStream stream = image.stream();
  NodHandle* handle = nullptr;
  const NodResult result = nod_disc_open_stream(&stream, nullptr, &handle);
  out.reset(handle);
  return result;
}

// Reads a handle to its end in pieces of `piece` bytes (checking that no
// read returns more than asked); stops at the first error and records it.
inline std::vector<uint8_t> read_to_end(NodHandle* handle, size_t piece = 1 << 20, int64_t* error = nullptr) {
  std::vector<uint8_t> out;
  std::vector<uint8_t> buffer(piece);
  for (;;) {
    const int64_t n = nod_read(handle, buffer.data(), buffer.size());
    if (n < 0 && error != nullptr) *error = n;
    if (n <= 0) break;
    EXPECT_LE(static_cast<size_t>(n), piece);
    out.insert(out.end(), buffer.begin(), buffer.begin() + n);
  }
  return out;
}

struct WalkEntry {
  uint32_t index;
  uint32_t kind;
  std::string name;
  uint32_t value;
  bool operator==(const WalkEntry&) const = default;
};

inline void PrintTo(const WalkEntry& e, std::ostream* os) {
  *os << "{" << e.index << ", " << e.kind << ", \"" << e.name << "\", " << e.value << "}";
}

inline std::vector<WalkEntry> walk(NodHandle* partition) {
  std::vector<WalkEntry> entries;
  nod_partition_iterate_fst(
      partition,
      [](uint32_t index, uint32_t kind, const char* name, uint32_t value, void* user) -> uint32_t {
        static_cast<std::vector<WalkEntry>*>(user)->push_back({index, kind, name, value});
        return index + 1;
      },
      &entries);
  return entries;
}

}  // namespace nod_test
