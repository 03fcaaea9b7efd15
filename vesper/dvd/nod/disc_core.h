// The shared state behind every handle of one disc: the container reader
// with its stream and cache, the cached header, and the data partition's
// regions and file table once opened.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "dvd/nod/container.h"
#include "dvd/nod/file_table.h"
#include "vesper/dvd/nod.h"

namespace vesper::dvd::nod {

// One per opened disc, shared by its disc, partition and file handles; the
// stream closes when the last of them is freed. Any thread.
class DiscCore {
 public:
  explicit DiscCore(std::unique_ptr<ContainerReader> reader);

  uint64_t size() const { return size_; }
  const std::array<uint8_t, 0x440>& header() const { return header_; }
  bool other_console() const { return other_console_; }

  // Reads logical bytes; the range must lie inside size(). Caller holds
  // mutex(). Throws NodError.
  void read_locked(uint64_t offset, std::span<uint8_t> out);
  std::mutex& mutex() { return mutex_; }

 private:
  std::mutex mutex_;
  std::unique_ptr<ContainerReader> reader_;  // guarded by mutex_
  uint64_t size_ = 0;
  std::array<uint8_t, 0x440> header_{};
  bool other_console_ = false;
};

// The console's data partition (the whole disc): the regions of its
// partition meta and its parsed file table. Immutable after open.
struct Partition {
  std::vector<uint8_t> boot, bi2, apploader, fst, dol;
  std::vector<FstEntry> entries;
};

// Reads and checks the data partition of a console disc. Throws code 5 for
// the other console's discs and code 2 for a missing or broken file table.
std::shared_ptr<const Partition> open_data_partition(DiscCore& core);

}  // namespace vesper::dvd::nod

// A disc, partition or file handle: a window on the logical image with its
// own position. The position is guarded by the core's mutex.
struct NodHandle {
  enum class Kind { disc, partition, file };
  Kind kind = Kind::disc;
  std::shared_ptr<vesper::dvd::nod::DiscCore> core;
  std::shared_ptr<const vesper::dvd::nod::Partition> partition;  // partition handles
  uint64_t start = 0;
  uint64_t length = 0;
  uint64_t position = 0;
};
