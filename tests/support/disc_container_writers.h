// Minimal writers of the disc-image containers (CISO, GCZ, WIA, RVZ, TGC),
// for tests that encode a synthetic disc and read it back through the
// disc-image layer. They favour clarity over speed and write whole images
// in memory.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace test_support {

struct CisoOptions {
  uint32_t block_size = 0x8000;  // blocks that hold only zeros are left out
};
std::vector<uint8_t> write_ciso(std::span<const uint8_t> image, const CisoOptions& options = {});

struct GczOptions {
  uint32_t block_size = 0x4000;
  // Every n-th block (0: none) is stored uncompressed; blocks that zlib
  // cannot shrink are stored anyway.
  uint32_t store_every = 0;
};
std::vector<uint8_t> write_gcz(std::span<const uint8_t> image, const GczOptions& options = {});

enum class WiaCompression { none = 0, purge = 1, bzip2 = 2, lzma = 3, lzma2 = 4, zstd = 5 };

struct WiaOptions {
  bool rvz = false;
  WiaCompression compression = WiaCompression::none;
  uint32_t chunk_size = 2u << 20;
  // RVZ: store the builder's junk (disc_image_builder.h) as seeds.
  bool pack_junk = false;
  // RVZ: every n-th group (0: none) is stored uncompressed.
  uint32_t store_every = 0;
  // zstd: frames carry a content checksum.
  bool zstd_checksum = false;
  // Raw-data regions as (disc offset, size); empty: 0x80 to the image end.
  // Bytes outside every region must be zero to read back unchanged.
  std::vector<std::pair<uint64_t, uint64_t>> regions;
};
// Where write_wia put each group, for tests that damage one.
struct WiaLayout {
  struct Group {
    uint64_t file_offset = 0;
    uint32_t stored_size = 0;  // 0: the group reads as zeros
    bool compressed = false;
    uint32_t packed_size = 0;  // RVZ: 0 when not packed
  };
  std::vector<Group> groups;
};
std::vector<uint8_t> write_wia(std::span<const uint8_t> image, const WiaOptions& options,
                               WiaLayout* layout = nullptr);

// Recomputes the SHA-1 digests of a WIA/RVZ file's head, disc struct and
// partition table, for tests that change fields and want the reader to get
// past the checksums to the field. Leaves digests whose range does not fit
// the file alone, so it is safe on any bytes.
void reseal_wia(std::vector<uint8_t>& file);

struct TgcOptions {
  uint32_t header_size = 0x8000;
  uint32_t shift = 0x10000000;  // the virtual base of the FST's file offsets
};
// The image must carry a valid file table; the TGC presents it unchanged.
std::vector<uint8_t> write_tgc(std::span<const uint8_t> image, const TgcOptions& options = {});

}  // namespace test_support
