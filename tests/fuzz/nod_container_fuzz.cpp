// Treats the input as a whole disc-image stream in any container and reads
// everything the program would through the disc-image layer: header, size,
// the logical image (bounded), the data partition's meta, walk and files.
// Nothing may crash, read out of bounds or loop; every failure must be a
// code. Reads answer in small pieces so the layer's retry loop is in play.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "support/disc_container_writers.h"
#include "vesper/dvd/nod.h"

namespace {

struct Input {
  const uint8_t* data;
  size_t size;
  int closes;
};

int64_t read_at(void* user, uint64_t offset, void* out, uint64_t len) {
  auto* in = static_cast<Input*>(user);
  if (offset >= in->size) return 0;
  const uint64_t n = std::min<uint64_t>({len, in->size - offset, 1000});
  std::memcpy(out, in->data + offset, n);
  return static_cast<int64_t>(n);
}
int64_t stream_len(void* user) {
  return static_cast<int64_t>(static_cast<Input*>(user)->size);
}
void close(void* user) {
  ++static_cast<Input*>(user)->closes;
}

constexpr uint64_t kMaxImageRead = 8u << 20;
constexpr uint32_t kMaxFiles = 32;
constexpr size_t kPiece = 0x10000;

struct Walk {
  std::vector<uint32_t> files;
  uint32_t visits = 0;
};

uint32_t on_entry(uint32_t index, uint32_t kind, const char* name, uint32_t, void* user) {
  auto* walk = static_cast<Walk*>(user);
  ++walk->visits;
  (void)std::strlen(name);
  if (kind == 0 && walk->files.size() < kMaxFiles) walk->files.push_back(index);
  return index + 1;
}

}  // namespace

// WIA and RVZ carry SHA-1 digests of their headers. Most inputs get theirs
// recomputed, so that mutations reach the parsers behind the checks; those
// whose last byte is odd keep them, so the checks stay in play too.
std::vector<uint8_t> sealed_input(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  const bool wia = size >= 4 && (std::memcmp(data, "WIA\1", 4) == 0 || std::memcmp(data, "RVZ\1", 4) == 0);
  if (wia && (data[size - 1] & 1) == 0) test_support::reseal_wia(bytes);
  return bytes;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes = sealed_input(data, size);
  Input input{bytes.data(), bytes.size(), 0};
  const NodDiscStream stream{&input, read_at, stream_len, close};
  NodHandle* disc = nullptr;
  if (nod_disc_open_stream(&stream, nullptr, &disc) != NOD_RESULT_OK) {
    if (input.closes != 1) __builtin_trap();
    return 0;
  }
  uint8_t header[1024];
  nod_disc_header(disc, header);
  const uint64_t logical = nod_disc_size(disc);
  std::vector<uint8_t> buffer(kPiece);
  uint64_t total = 0;
  while (total < std::min(logical, kMaxImageRead)) {
    const int64_t n = nod_read(disc, buffer.data(), buffer.size());
    if (n > static_cast<int64_t>(buffer.size())) __builtin_trap();
    if (n <= 0) break;
    total += static_cast<uint64_t>(n);
  }
  // The last bytes too, where a container's tail tables point.
  if (logical > kPiece) {
    nod_seek(disc, static_cast<int64_t>(logical - kPiece), 0);
    nod_read(disc, buffer.data(), buffer.size());
  }

  NodHandle* partition = nullptr;
  if (nod_disc_open_partition_kind(disc, 0, nullptr, &partition) == NOD_RESULT_OK) {
    NodPartitionMeta meta;
    if (nod_partition_meta(partition, &meta) == NOD_RESULT_OK) {
      const NodBytes* pairs = &meta.boot;
      for (int i = 0; i < 9; ++i) {
        uint8_t sum = 0;
        for (uint64_t k = 0; k < pairs[i].len; ++k) sum ^= pairs[i].data[k];
        (void)sum;
      }
    }
    Walk walk;
    nod_partition_iterate_fst(partition, on_entry, &walk);
    for (uint32_t index : walk.files) {
      NodHandle* file = nullptr;
      if (nod_partition_open_file(partition, index, &file) != NOD_RESULT_OK) continue;
      nod_read(file, buffer.data(), 4096);
      nod_seek(file, -16, 2);
      nod_read(file, buffer.data(), buffer.size());
      nod_free(file);
    }
  }
  // Free the disc before the partition: the shared core must survive.
  nod_free(disc);
  nod_free(partition);
  if (input.closes != 1) __builtin_trap();
  return 0;
}
