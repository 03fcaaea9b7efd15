// Opening the disc core (header cache) and the console's data partition.
#include "dvd/nod/disc_core.h"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "dvd/nod/byte_order.h"
#include "dvd/nod/nod_error.h"

namespace vesper::dvd::nod {
namespace {

// Opens a disc in two stages. The DiscCore constructor caches the first 0x440 bytes and notes
// which console the disc is for; open_data_partition() then takes the file table and executable
// offsets from that cache and loads each region under the core's mutex. The helpers read through
// read_locked(), so they need that mutex held by their caller.
constexpr uint64_t kBi2Offset = 0x440;
constexpr uint64_t kApploaderOffset = 0x2440;
// Nothing the console loads can exceed its 24 MiB of main memory; the file
// table is far smaller on every real disc.
constexpr uint64_t kMaxLoadable = 24ull << 20;
constexpr uint64_t kMaxFileTable = 16ull << 20;

// Reads [offset, offset + length) clipped to the image; empty when the
// offset lies past its end.
std::vector<uint8_t> read_clipped(DiscCore& core, uint64_t offset, uint64_t length) {
  if (offset >= core.size()) return {};
  std::vector<uint8_t> out(std::min(length, core.size() - offset));
  core.read_locked(offset, out);
  return out;
}

uint64_t dol_length(DiscCore& core, uint64_t dol_offset) {
  std::vector<uint8_t> header = read_clipped(core, dol_offset, 0x100);
  // A header cut off by the image's end cannot be parsed; the bytes that exist are taken as the
  // whole length.
  if (header.size() < 0x100) return header.size();
  uint64_t length = 0x100;
  for (int i = 0; i < 18; ++i) {
    const uint64_t offset = load_be32(header.data() + i * 4);
    const uint64_t size = load_be32(header.data() + 0x90 + i * 4);
    // The length is the furthest end of any used section: 0x2000 bytes at 0x100 and 0x400 at
    // 0x2100 give 0x2500. Offsets of empty sections are ignored.
    if (size > 0) length = std::max(length, offset + size);
  }
  return std::min(length, kMaxLoadable);
}

}  // namespace

DiscCore::DiscCore(std::unique_ptr<ContainerReader> reader) : reader_(std::move(reader)) {
  size_ = reader_->size();
  // An image shorter than the header fills only its first n bytes; the rest stays zero from the
  // initialiser, so the loads below are still defined.
  const size_t n = static_cast<size_t>(std::min<uint64_t>(size_, header_.size()));
  reader_->read(0, std::span<uint8_t>(header_.data(), n));
  other_console_ = load_be32(header_.data() + 0x1C) != 0xC2339F3D &&
                   load_be32(header_.data() + 0x18) == 0x5D1C9EA3;
}

void DiscCore::read_locked(uint64_t offset, std::span<uint8_t> out) {
  // Subtracting from size_ after the first test avoids offset + out.size(), which could wrap.
  if (offset > size_ || out.size() > size_ - offset) fail(NOD_RESULT_ARGUMENT, "read past the disc's end");
  reader_->read(offset, out);
}

std::shared_ptr<const Partition> open_data_partition(DiscCore& core) {
  if (core.other_console()) fail(NOD_RESULT_UNSUPPORTED, "encrypted partitions are not supported");
  const uint8_t* h = core.header().data();
  const uint64_t dol_offset = load_be32(h + 0x420);
  const uint64_t fst_offset = load_be32(h + 0x424);
  const uint64_t fst_size = load_be32(h + 0x428);
  if (fst_offset == 0 || fst_size == 0) fail_format("disc has no file table");
  if (fst_size > kMaxFileTable) {
    fail_format(fmt::format("file table size 0x{:X} exceeds the limit 0x{:X}", fst_size, kMaxFileTable));
  }
  // Checked here because read_clipped() would quietly return a shortened table.
  if (fst_offset > core.size() || fst_size > core.size() - fst_offset) {
    fail_format(fmt::format("file table at 0x{:X} (0x{:X} bytes) lies outside the 0x{:X}-byte image",
                            fst_offset, fst_size, core.size()));
  }
  auto partition = std::make_shared<Partition>();
  std::lock_guard lock(core.mutex());
  partition->fst = read_clipped(core, fst_offset, fst_size);
  partition->entries = parse_file_table(partition->fst);
  partition->boot.assign(core.header().begin(), core.header().end());
  // Drops the zero padding that the cached header has when the image is smaller than 0x440 bytes.
  partition->boot.resize(std::min<uint64_t>(partition->boot.size(), core.size()));
  partition->bi2 = read_clipped(core, kBi2Offset, 0x2000);
  // Ensures head has its full 0x20 bytes for the two loads; otherwise apploader stays empty. A
  // body of 0x1800 and a trailer of 0x200 give 0x1A20 bytes to read.
  if (core.size() >= kApploaderOffset + 0x20) {
    std::vector<uint8_t> head = read_clipped(core, kApploaderOffset, 0x20);
    const uint64_t body = load_be32(head.data() + 0x14);
    const uint64_t trailer = load_be32(head.data() + 0x18);
    partition->apploader = read_clipped(core, kApploaderOffset, std::min(0x20 + body + trailer, kMaxLoadable));
  }
  if (dol_offset != 0) partition->dol = read_clipped(core, dol_offset, dol_length(core, dol_offset));
  return partition;
}

}  // namespace vesper::dvd::nod
