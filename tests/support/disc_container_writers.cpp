// Test-only writers of CISO, GCZ, WIA, RVZ and TGC images.
#include "support/disc_container_writers.h"

#include <bzlib.h>
#include <lzma.h>
#include <openssl/evp.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <string>

#include "support/disc_image_builder.h"

namespace test_support {
namespace {

// The junk is seeded per unit of this size, and `write_wia` rounds region starts down to it.
constexpr uint64_t kSector = 0x8000;

void put_le32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void put_le64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void put_be32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
void put_be64(uint8_t* p, uint64_t v) {
  put_be32(p, static_cast<uint32_t>(v >> 32));
  put_be32(p + 4, static_cast<uint32_t>(v));
}
uint32_t get_be32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
         p[3];
}
void append_be32(std::vector<uint8_t>& out, uint32_t v) {
  out.resize(out.size() + 4);
  put_be32(out.data() + out.size() - 4, v);
}

uint64_t get_be64(const uint8_t* p) {
  return static_cast<uint64_t>(get_be32(p)) << 32 | get_be32(p + 4);
}

// `out` needs room for 20 bytes. The digest goes straight there, so the hashed range must not
// include its own digest field.
void put_sha1(uint8_t* out, std::span<const uint8_t> bytes) {
  unsigned int size = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), out, &size, EVP_sha1(), nullptr) != 1 || size != 20) {
    throw std::runtime_error("SHA-1 failed");
  }
}

// An empty span counts as all zero.
bool all_zero(std::span<const uint8_t> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; });
}

// `size` goes in as the buffer's capacity, which `compressBound` makes large enough for the worst
// case, and comes back as the length written.
std::vector<uint8_t> zlib_compress(std::span<const uint8_t> in) {
  uLongf size = compressBound(static_cast<uLong>(in.size()));
  std::vector<uint8_t> out(size);
  if (compress2(out.data(), &size, in.data(), static_cast<uLong>(in.size()), 6) != Z_OK) {
    throw std::runtime_error("zlib compression failed");
  }
  out.resize(size);
  return out;
}

std::vector<uint8_t> bzip2_compress(std::span<const uint8_t> in) {
  // Incompressible input grows a little under bzip2, hence the headroom: 100 bytes get a buffer of
  // 100 + 2 + 1024 = 1126.
  unsigned size = static_cast<unsigned>(in.size() + in.size() / 50 + 1024);
  std::vector<uint8_t> out(size);
  if (BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(out.data()), &size,
                               const_cast<char*>(reinterpret_cast<const char*>(in.data())),
                               static_cast<unsigned>(in.size()), 1, 0, 0) != BZ_OK) {
    throw std::runtime_error("bzip2 compression failed");
  }
  out.resize(size);
  return out;
}

// Both the encoder and `lzma_properties` take their options from here. They must agree, since the
// properties written to the file are what tells a decoder how the raw stream was made.
lzma_options_lzma lzma_options() {
  lzma_options_lzma options;
  lzma_lzma_preset(&options, 0);
  options.dict_size = 1u << 20;
  return options;
}

// A raw stream has no header describing its filter, so it can be decoded only with the bytes from
// `lzma_properties` for the same `lzma2` value.
std::vector<uint8_t> lzma_compress(std::span<const uint8_t> in, bool lzma2) {
  lzma_options_lzma options = lzma_options();
  lzma_filter filters[2] = {{lzma2 ? LZMA_FILTER_LZMA2 : LZMA_FILTER_LZMA1, &options},
                            {LZMA_VLI_UNKNOWN, nullptr}};
  lzma_stream s = LZMA_STREAM_INIT;
  if (lzma_raw_encoder(&s, filters) != LZMA_OK) throw std::runtime_error("LZMA encoder failed");
  std::vector<uint8_t> out(in.size() + in.size() / 2 + 0x10000);
  s.next_in = in.data();
  s.avail_in = in.size();
  s.next_out = out.data();
  s.avail_out = out.size();
  lzma_ret result;
  // With all input supplied at once, LZMA_STREAM_END is the one good way out. A full output buffer
  // ends the loop too, with an error code once a call makes no progress.
  do {
    result = lzma_code(&s, LZMA_FINISH);
  } while (result == LZMA_OK);
  out.resize(out.size() - s.avail_out);
  // Freed before the result is checked, so that the throw below does not leak the encoder.
  lzma_end(&s);
  if (result != LZMA_STREAM_END) throw std::runtime_error("LZMA compression failed");
  return out;
}

// The first call gives the size of the encoded properties, 5 bytes for LZMA1 and 1 for LZMA2, and
// the second fills them in.
std::vector<uint8_t> lzma_properties(bool lzma2) {
  lzma_options_lzma options = lzma_options();
  lzma_filter filter{lzma2 ? LZMA_FILTER_LZMA2 : LZMA_FILTER_LZMA1, &options};
  uint32_t size = 0;
  lzma_properties_size(&size, &filter);
  std::vector<uint8_t> props(size);
  lzma_properties_encode(&filter, props.data());
  return props;
}

std::vector<uint8_t> zstd_compress(std::span<const uint8_t> in, bool checksum) {
  std::vector<uint8_t> out(ZSTD_compressBound(in.size()));
  ZSTD_CCtx* context = ZSTD_createCCtx();
  ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, 3);
  ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, checksum ? 1 : 0);
  const size_t size = ZSTD_compress2(context, out.data(), out.size(), in.data(), in.size());
  // Freed ahead of the error check so that a throw does not leak the context. `size` holds either
  // a length or an error code until `ZSTD_isError` has told them apart.
  ZSTD_freeCCtx(context);
  if (ZSTD_isError(size)) throw std::runtime_error("zstd compression failed");
  out.resize(size);
  return out;
}

// Segments over the non-zero stretches, then the SHA-1 of everything
// before it.
std::vector<uint8_t> purge_compress(std::span<const uint8_t> in) {
  std::vector<uint8_t> out;
  size_t i = 0;
  while (i < in.size()) {
    while (i < in.size() && in[i] == 0) ++i;
    // Trailing zeros make no segment, so input of zeros alone yields just the 20-byte digest.
    if (i == in.size()) break;
    size_t end = i;
    size_t zeros = 0;
    // Sixteen zeros in a row close a segment; shorter gaps stay inside it. Five data bytes, ten
    // zeros and one data byte make a single 16-byte segment, while with sixteen zeros between them
    // the first segment ends after 5 bytes and the second starts at offset 21. `end` stays just
    // past the last non-zero byte, so the closing zeros are not stored.
    for (size_t k = i; k < in.size() && zeros < 16; ++k) {
      zeros = in[k] == 0 ? zeros + 1 : 0;
      if (in[k] != 0) end = k + 1;
    }
    // The offset counts from the start of the uncompressed input, not from the previous segment.
    append_be32(out, static_cast<uint32_t>(i));
    append_be32(out, static_cast<uint32_t>(end - i));
    out.insert(out.end(), in.begin() + static_cast<ptrdiff_t>(i), in.begin() + static_cast<ptrdiff_t>(end));
    i = end;
  }
  out.resize(out.size() + 20);
  put_sha1(out.data() + out.size() - 20, std::span<const uint8_t>(out).first(out.size() - 20));
  return out;
}

// `zstd_checksum` matters to zstd alone. `write_wia` leaves it at false for its two tables, so the
// option affects group data only.
std::vector<uint8_t> wia_compress(WiaCompression method, std::span<const uint8_t> in, bool zstd_checksum = false) {
  switch (method) {
    case WiaCompression::none: return std::vector<uint8_t>(in.begin(), in.end());
    case WiaCompression::purge: return purge_compress(in);
    case WiaCompression::bzip2: return bzip2_compress(in);
    case WiaCompression::lzma: return lzma_compress(in, false);
    case WiaCompression::lzma2: return lzma_compress(in, true);
    case WiaCompression::zstd: return zstd_compress(in, zstd_checksum);
  }
  throw std::invalid_argument("unknown compression");
}

// RVZ packing of one group: stretches that equal the builder's junk become
// (length | bit 31, seed) runs, the rest (length, bytes) runs. Returns
// empty when the group holds no junk.
std::vector<uint8_t> pack_group(std::span<const uint8_t> image, uint64_t start, uint64_t end) {
  constexpr uint64_t kMinRun = 0x80;  // shorter junk is cheaper stored as data
  std::vector<uint8_t> packed;
  bool any_junk = false;
  uint64_t data_start = start;
  // Writes the bytes from `data_start` up to `until` as one data run, or nothing if there are
  // none, so adjoining junk runs have no empty record between them. It does not move `data_start`;
  // the caller does that after adding its junk run.
  auto flush_data = [&](uint64_t until) {
    if (until > data_start) {
      append_be32(packed, static_cast<uint32_t>(until - data_start));
      packed.insert(packed.end(), image.begin() + static_cast<ptrdiff_t>(data_start),
                    image.begin() + static_cast<ptrdiff_t>(until));
    }
  };
  std::vector<uint8_t> junk(kSector);
  // The seed depends on the sector's number in the whole image, so junk is regenerated sector by
  // sector and a run ends at each sector boundary. `junk` starts at the sector's first byte even
  // when the group starts or ends inside it, which is why the image index is reduced by `block *
  // kSector`.
  for (uint64_t block = start / kSector; block * kSector < end; ++block) {
    const JunkSeed seed = builder_junk_seed(image.first(7), block);
    junk_bytes(seed, 0, junk);
    const uint64_t from = std::max(start, block * kSector);
    const uint64_t to = std::min(end, (block + 1) * kSector);
    uint64_t i = from;
    while (i < to) {
      if (image[i] != junk[i - block * kSector]) {
        ++i;
        continue;
      }
      uint64_t run_end = i;
      while (run_end < to && image[run_end] == junk[run_end - block * kSector]) ++run_end;
      if (run_end - i >= kMinRun) {
        flush_data(i);
        // A run is at most 0x8000 bytes long, which leaves bit 31 free as the junk mark: 0x200
        // bytes are written as 0x80000200.
        append_be32(packed, static_cast<uint32_t>(run_end - i) | 0x80000000u);
        packed.insert(packed.end(), seed.begin(), seed.end());
        data_start = run_end;
        any_junk = true;
      }
      // A match below the minimum is stepped over with `data_start` unchanged, so its bytes go out
      // with the next data run.
      i = run_end;
    }
  }
  flush_data(end);
  // Empty output tells `write_wia` to keep the plain bytes and record a packed size of 0.
  if (!any_junk) packed.clear();
  return packed;
}

// Rounds the size up to a multiple of 4 with zeros: 5 becomes 8, and 8 stays 8. Group offsets are
// stored divided by 4, so they depend on this.
void pad4(std::vector<uint8_t>& out) {
  out.resize((out.size() + 3) / 4 * 4);
}

}  // namespace

std::vector<uint8_t> write_ciso(std::span<const uint8_t> image, const CisoOptions& options) {
  const uint64_t bs = options.block_size;
  const uint64_t blocks = (image.size() + bs - 1) / bs;
  // The block map has one byte per block and shares the 0x8000-byte header with the 8 bytes of
  // magic and block size.
  if (blocks > 0x8000 - 8) throw std::invalid_argument("image has too many blocks for CISO");
  std::vector<uint8_t> out(0x8000);
  std::memcpy(out.data(), "CISO", 4);
  put_le32(out.data() + 4, options.block_size);
  for (uint64_t i = 0; i < blocks; ++i) {
    // A short last block is filled up with zeros, so each block in the output has the full size.
    std::vector<uint8_t> block(bs);
    const uint64_t n = std::min<uint64_t>(bs, image.size() - i * bs);
    std::copy_n(image.begin() + static_cast<ptrdiff_t>(i * bs), n, block.begin());
    // A skipped block keeps map byte 0 and takes no room; a reader finds a block by counting the
    // set map bytes before it.
    if (all_zero(block)) continue;
    out[8 + i] = 1;
    out.insert(out.end(), block.begin(), block.end());
  }
  return out;
}

std::vector<uint8_t> write_gcz(std::span<const uint8_t> image, const GczOptions& options) {
  const uint64_t bs = options.block_size;
  const uint64_t blocks = (image.size() + bs - 1) / bs;
  std::vector<uint8_t> data;
  // Twelve bytes per block, in two arrays: first all the 8-byte pointers, then all the 4-byte
  // checksums.
  std::vector<uint8_t> tables(blocks * 12);
  for (uint64_t i = 0; i < blocks; ++i) {
    const auto block = image.subspan(i * bs, std::min<uint64_t>(bs, image.size() - i * bs));
    std::vector<uint8_t> compressed = zlib_compress(block);
    // Equal size already counts as no gain. With `store_every` 3, blocks 0, 3, 6 and so on are
    // stored.
    const bool store = compressed.size() >= block.size() || (options.store_every != 0 && i % options.store_every == 0);
    const std::span<const uint8_t> stored = store ? block : std::span<const uint8_t>(compressed);
    // The offset counts from the start of the data area, not of the file, and bit 63 marks a block
    // stored uncompressed.
    put_le64(tables.data() + i * 8, data.size() | (store ? 1ull << 63 : 0));
    // The checksum covers the bytes as they lie in the file, compressed or not. The inner call
    // returns Adler-32's starting value.
    put_le32(tables.data() + blocks * 8 + i * 4,
             static_cast<uint32_t>(adler32(adler32(0, nullptr, 0), stored.data(), static_cast<uInt>(stored.size()))));
    data.insert(data.end(), stored.begin(), stored.end());
  }
  std::vector<uint8_t> out(0x20 + tables.size() + data.size());
  put_le32(out.data(), 0xB10BC001);
  put_le64(out.data() + 0x08, data.size());
  put_le64(out.data() + 0x10, image.size());
  put_le32(out.data() + 0x18, options.block_size);
  put_le32(out.data() + 0x1C, static_cast<uint32_t>(blocks));
  std::copy(tables.begin(), tables.end(), out.begin() + 0x20);
  std::copy(data.begin(), data.end(), out.begin() + 0x20 + static_cast<ptrdiff_t>(tables.size()));
  return out;
}

// The headers are reserved first and filled in last, because they hold offsets and sizes known
// only once the groups and both tables are written. The image needs at least 0x80 bytes: that many
// are copied into the disc struct, and the default region starts after them.
std::vector<uint8_t> write_wia(std::span<const uint8_t> image, const WiaOptions& options, WiaLayout* layout) {
  const uint64_t chunk = options.chunk_size;
  std::vector<std::pair<uint64_t, uint64_t>> regions = options.regions;
  if (regions.empty()) regions.push_back({0x80, image.size() - 0x80});

  // The head, the disc struct, then the (empty) partition table.
  std::vector<uint8_t> out(0x48 + 0xDC);
  // 0x48 + 0xDC = 0x124. The partition count stays zero, so the first group starts at this offset
  // too.
  const uint64_t partitions_at = out.size();
  std::vector<uint8_t> raw_table;
  std::vector<uint8_t> group_table;
  uint32_t group_count = 0;
  for (const auto& [offset, size] : regions) {
    // Groups start on a sector boundary while the table keeps the given offset: the default region
    // says 0x80, yet its first group begins at 0.
    const uint64_t start = offset / kSector * kSector;
    const uint64_t end = offset + size;
    const uint32_t first = group_count;
    for (uint64_t s = start; s < end; s += chunk) {
      const uint64_t e = std::min(end, s + chunk);
      const auto plain = image.subspan(s, e - s);
      uint32_t stored_size = 0;
      uint32_t packed_size = 0;
      bool compressed = false;
      const uint64_t at = out.size();
      if (!all_zero(plain)) {
        std::vector<uint8_t> input(plain.begin(), plain.end());
        if (options.rvz && options.pack_junk) {
          std::vector<uint8_t> packed = pack_group(image, s, e);
          if (!packed.empty()) {
            // This is the size before compression; the compressor then works on the packed form.
            packed_size = static_cast<uint32_t>(packed.size());
            input = std::move(packed);
          }
        }
        std::vector<uint8_t> stored = wia_compress(options.compression, input, options.zstd_checksum);
        compressed = options.compression != WiaCompression::none;
        // Only RVZ entries have a flag for a single uncompressed group, so WIA keeps the
        // compressor's output even when it is longer. The count behind `store_every` runs on
        // across regions and includes groups of zeros.
        const bool store = options.rvz && (stored.size() >= input.size() ||
                                           (options.store_every != 0 && group_count % options.store_every == 0));
        if (store) {
          stored = std::move(input);
          compressed = false;
        }
        out.insert(out.end(), stored.begin(), stored.end());
        stored_size = static_cast<uint32_t>(stored.size());
        pad4(out);
      }
      // Padding keeps `at` a multiple of 4, so nothing is lost: 0x124 is written as 0x49. The
      // padding is not part of the stored size.
      append_be32(group_table, static_cast<uint32_t>(at / 4));
      append_be32(group_table, stored_size | (compressed && options.rvz ? 0x80000000u : 0));
      if (options.rvz) append_be32(group_table, packed_size);
      if (layout != nullptr) layout->groups.push_back({at, stored_size, compressed, packed_size});
      ++group_count;
    }
    raw_table.resize(raw_table.size() + 0x18);
    uint8_t* e = raw_table.data() + raw_table.size() - 0x18;
    put_be64(e, offset);
    put_be64(e + 8, size);
    // Groups are numbered across all regions, so each region records its first index and how many
    // follow.
    put_be32(e + 0x10, first);
    put_be32(e + 0x14, group_count - first);
  }
  const std::vector<uint8_t> raw_stored = wia_compress(options.compression, raw_table);
  const uint64_t raw_at = out.size();
  out.insert(out.end(), raw_stored.begin(), raw_stored.end());
  pad4(out);
  const std::vector<uint8_t> group_stored = wia_compress(options.compression, group_table);
  const uint64_t group_at = out.size();
  out.insert(out.end(), group_stored.begin(), group_stored.end());

  // Taken only now because growing `out` may move its buffer; nothing below changes its size.
  uint8_t* head = out.data();
  std::memcpy(head, options.rvz ? "RVZ\x01" : "WIA\x01", 4);
  put_be32(head + 0x04, 0x01000000);
  put_be32(head + 0x08, options.rvz ? 0x00030000 : 0x00090000);
  put_be32(head + 0x0C, 0xDC);
  put_be64(head + 0x24, image.size());
  put_be64(head + 0x2C, out.size());
  uint8_t* disc = out.data() + 0x48;
  put_be32(disc + 0x00, 1);
  put_be32(disc + 0x04, static_cast<uint32_t>(options.compression));
  put_be32(disc + 0x08, 5);
  put_be32(disc + 0x0C, options.chunk_size);
  std::memcpy(disc + 0x10, image.data(), 0x80);
  put_be32(disc + 0x94, 0x30);  // partition entry size
  put_be64(disc + 0x98, partitions_at);
  put_be32(disc + 0xB4, static_cast<uint32_t>(regions.size()));
  put_be64(disc + 0xB8, raw_at);
  put_be32(disc + 0xC0, static_cast<uint32_t>(raw_stored.size()));
  put_be32(disc + 0xC4, group_count);
  put_be64(disc + 0xC8, group_at);
  put_be32(disc + 0xD0, static_cast<uint32_t>(group_stored.size()));
  if (options.compression == WiaCompression::lzma || options.compression == WiaCompression::lzma2) {
    const std::vector<uint8_t> props = lzma_properties(options.compression == WiaCompression::lzma2);
    disc[0xD4] = static_cast<uint8_t>(props.size());
    std::copy(props.begin(), props.end(), disc + 0xD5);
  }
  // Comes last, since a field changed afterwards would no longer match its digest.
  reseal_wia(out);
  return out;
}

// The digests are nested, so the order matters: the partition digest lies inside the disc struct,
// whose digest lies in the head bytes hashed last.
void reseal_wia(std::vector<uint8_t>& file) {
  if (file.size() < 0x48) return;
  const uint64_t disc_size = get_be32(file.data() + 0x0C);
  if (disc_size > file.size() - 0x48) return;
  uint8_t* disc = file.data() + 0x48;
  // The partition digest occupies 0xA0 to 0xB3, so a shorter struct has no room for it.
  if (disc_size >= 0xB4) {
    const uint64_t count = get_be32(disc + 0x90);
    const uint64_t entry_size = get_be32(disc + 0x94);
    const uint64_t offset = get_be64(disc + 0x98);
    const uint64_t bytes = count * entry_size;
    // The offset is compared first so that the subtraction cannot wrap round.
    if (count <= 0x1000 && entry_size <= 0x1000 && offset <= file.size() && bytes <= file.size() - offset) {
      put_sha1(disc + 0xA0, std::span<const uint8_t>(file).subspan(offset, bytes));
    }
  }
  put_sha1(file.data() + 0x10, std::span<const uint8_t>(file).subspan(0x48, disc_size));
  put_sha1(file.data() + 0x34, std::span<const uint8_t>(file).first(0x34));
}

// The image must reach at least 0x430 bytes, as its header fields up to there are read without a
// check.
std::vector<uint8_t> write_tgc(std::span<const uint8_t> image, const TgcOptions& options) {
  const uint64_t h = options.header_size;
  const uint32_t dol = get_be32(image.data() + 0x420);
  const uint32_t fst = get_be32(image.data() + 0x424);
  const uint32_t fst_size = get_be32(image.data() + 0x428);
  // File data is taken to start at the first 0x8000 boundary after the file table. With the table
  // at 0x10000, 0x123 bytes long, and a 0x8000 header, that is 0x8000 + 0x18000 = 0x20000.
  const uint64_t area = h + (fst + fst_size + 0x7FFF) / 0x8000 * 0x8000;
  std::vector<uint8_t> out(h);
  out.insert(out.end(), image.begin(), image.end());
  // The embedded header's offsets are wrong in real TGC files; readers
  // take them from the TGC header instead.
  put_be32(out.data() + h + 0x420, 0xDEADBEE0);
  put_be32(out.data() + h + 0x424, 0xDEADBEE0);
  uint8_t* table = out.data() + h + fst;
  // Entry 0 is the root, whose last field holds the number of entries, so the loop starts at 1.
  const uint32_t count = get_be32(table + 8);
  for (uint32_t i = 1; i < count; ++i) {
    uint8_t* e = table + i * 12;
    // A directory's second field is its parent's index, not an offset, and must stay. For a file
    // at 0x40000, with header 0x8000, area 0x20000 and the default shift, 0x10028000 is stored; a
    // reader gets back 0x48000, which is the header plus 0x40000.
    if (e[0] == 1) continue;
    // real position in the TGC = stored - shift + area
    put_be32(e + 4, static_cast<uint32_t>(get_be32(e + 4) + h - area + options.shift));
  }
  put_be32(out.data() + 0x00, 0xAE0F38A2);
  put_be32(out.data() + 0x08, options.header_size);
  put_be32(out.data() + 0x0C, 0x00100000);
  // The image lies whole behind the header, so its offsets grow by `h` here.
  put_be32(out.data() + 0x10, static_cast<uint32_t>(h + fst));
  put_be32(out.data() + 0x14, fst_size);
  put_be32(out.data() + 0x18, get_be32(image.data() + 0x42C));
  put_be32(out.data() + 0x1C, static_cast<uint32_t>(h + dol));
  put_be32(out.data() + 0x24, static_cast<uint32_t>(area));
  put_be32(out.data() + 0x28, static_cast<uint32_t>(out.size() - area));
  put_be32(out.data() + 0x34, options.shift);
  return out;
}

}  // namespace test_support
