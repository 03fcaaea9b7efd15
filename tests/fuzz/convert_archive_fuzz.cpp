// Fuzz target: RARC archives come from the user's disc (and mods replace
// their files). The input is a whole archive: its header is converted,
// then the info block at the header's offset is mounted twice, the first
// time with an override set whose records come from the input. Every
// access must stay inside the buffer; a refused info block is unchanged.
// A second copy is mounted with the overrides active and its info block
// already marked as converted, with set 1 in byte 30, as a mod's archive
// file could arrive: it is checked again, never trusted.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "qstl/convert/archive.h"

namespace {

using namespace qstl::byteswap;

struct Heap {
  std::vector<std::unique_ptr<uint8_t[]>> blocks;
  uint64_t budget = 1 << 24;
  static void* allocate(void* heap, uint64_t size, uint32_t alignment) {
    auto* self = static_cast<Heap*>(heap);
    if (size > self->budget) return nullptr;
    self->budget -= size;
    self->blocks.push_back(std::make_unique<uint8_t[]>(size + alignment));
    auto address = reinterpret_cast<uintptr_t>(self->blocks.back().get());
    return reinterpret_cast<void*>((address + alignment - 1) & ~uintptr_t{alignment - 1});
  }
};

class Overrides : public ArchiveOverrides {
 public:
  explicit Overrides(ArchiveOverrideSet set) : set_(set) {}
  bool active() const override { return true; }
  const ArchiveOverrideSet* find(std::span<const uint8_t>, int32_t) override { return &set_; }
  const ArchiveOverrideSet* by_id(uint8_t id) override { return id == set_.id ? &set_ : nullptr; }
  void report(const ArchiveOverrideSet&, size_t, ArchiveKind, bool) override {}

 private:
  ArchiveOverrideSet set_;
};

}  // namespace

namespace {

void mount_marked(const uint8_t* data, size_t size, Overrides& overrides) {
  std::vector<uint8_t> archive(data, data + size);
  if (!convert_archive_header(archive).ok() || size < 32) return;
  uint32_t info_offset;
  std::memcpy(&info_offset, archive.data() + 8, 4);
  if (info_offset > size || size - info_offset < 32) return;
  archive[info_offset + 31] = 0xA5;
  archive[info_offset + 30] = 1;
  Heap heap;
  for (ArchiveKind kind : {ArchiveKind::memory, ArchiveKind::aux_ram}) {
    ArchiveMount mount;
    mount.info = std::span<uint8_t>(archive).subspan(info_offset);
    mount.kind = kind;
    mount.heap = &heap;
    mount.allocate = Heap::allocate;
    mount.overrides = &overrides;
    if (convert_archive_tables(mount).outcome == Outcome::refused) return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> archive(data, data + size);
  if (!convert_archive_header(archive).ok() || size < 32) return 0;
  uint32_t info_offset;
  std::memcpy(&info_offset, archive.data() + 8, 4);
  if (std::memcmp(data, "RARC", 4) != 0 || info_offset > size) return 0;

  // Overrides: file indices and sizes taken from the last bytes.
  ArchiveOverride records[2];
  for (size_t i = 0; i < 2; ++i) {
    uint8_t index = size > i ? data[size - 1 - i] : 0;
    records[i] = {uint32_t{index} % 8, uint32_t(size - info_offset), archive.data() + info_offset};
  }
  Heap heap;
  Overrides overrides({1, records});
  mount_marked(data, size, overrides);
  for (ArchiveKind kind : {ArchiveKind::disc, ArchiveKind::compressed}) {
    ArchiveMount mount;
    mount.info = std::span<uint8_t>(archive).subspan(info_offset);
    mount.kind = kind;
    mount.heap = &heap;
    mount.allocate = Heap::allocate;
    mount.overrides = &overrides;
    std::vector<uint8_t> before = archive;
    Result result = convert_archive_tables(mount);
    if (result.outcome == Outcome::refused) {
      if (archive != before) std::abort();
      return 0;
    }
    if (result.outcome == Outcome::not_recognised) return 0;
  }
  return 0;
}
