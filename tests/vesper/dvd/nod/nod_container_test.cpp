// Every container the layer reads, written by the test-only writers from
// one synthetic disc and read back: the same bytes, size, header, walk and
// file contents as the raw image, including reads across block, group and
// chunk edges.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <thread>

#include "nod_test_util.h"
#include "support/disc_container_writers.h"
#include "support/disc_image_builder.h"
#include "vesper/dvd/nod.h"

namespace {

using nod_test::Handle;
using nod_test::MemoryImage;
using test_support::DiscLayout;
using test_support::WiaCompression;
using test_support::WiaOptions;

constexpr uint64_t kFullDisc = 0x57058000;

std::vector<uint8_t> noise(size_t length, uint32_t seed) {
  std::vector<uint8_t> bytes(length);
  for (size_t i = 0; i < length; ++i) {
    seed = seed * 1103515245u + 12345u;
    bytes[i] = static_cast<uint8_t>(seed >> 16);
  }
  return bytes;
}

// 2.25 MiB: text-like, noisy and repetitive files at odd sizes with junk
// between them (so junk runs start at odd offsets and span 32 KiB blocks
// and groups), and a stretch of zeros that CISO leaves out and WIA stores
// as empty groups.
struct Disc {
  std::vector<uint8_t> image;
  DiscLayout layout;
  uint64_t zeros_at = 0;  // a 64 KiB, 32 KiB-aligned all-zero stretch
};

const Disc& disc() {
  static const Disc d = [] {
    Disc d;
    test_support::DiscImageBuilder b;
    b.game_code("ZTKE99").title("Tufflet 2");
    std::vector<uint8_t> text(0x48001);
    for (size_t i = 0; i < text.size(); ++i) text[i] = "tufflet carries seeds "[i % 22];
    b.add_file("/data/text.txt", text);
    b.add_file("/data/noise/a.bin", noise(0x12345, 1));
    b.add_file("/zeros.bin", std::vector<uint8_t>(0x20000));
    b.add_file("/data/noise/b.bin", noise(0x3, 2));
    std::vector<uint8_t> movie = noise(0x100001, 3);  // a small alphabet: compressible, not trivially
    for (uint8_t& byte : movie) byte = "tufflet carries seeds "[byte % 22];
    b.add_file("/movie.thp", movie);
    b.add_file("/empty", {});
    b.file_alignment(4).file_gap(0x9123).image_size(0x240000);
    d.image = b.build(&d.layout);
    const DiscLayout::File& zeros =
        *std::find_if(d.layout.files.begin(), d.layout.files.end(), [](auto& f) { return f.path == "/zeros.bin"; });
    d.zeros_at = (zeros.offset + 0x7FFF) / 0x8000 * 0x8000;
    return d;
  }();
  return d;
}

struct Encoding {
  const char* name;
  std::function<std::vector<uint8_t>(const Disc&)> write;
  uint64_t logical_size = 0;  // 0: the image's size; the tail past it reads as zeros
};

void PrintTo(const Encoding& e, std::ostream* os) {
  *os << e.name;
}

WiaOptions wia(WiaCompression method, bool rvz = false, uint32_t chunk = 2u << 20, bool pack = false,
               uint32_t store_every = 0) {
  WiaOptions o;
  o.rvz = rvz;
  o.compression = method;
  o.chunk_size = chunk;
  o.pack_junk = pack;
  o.store_every = store_every;
  return o;
}

std::function<std::vector<uint8_t>(const Disc&)> as_wia(WiaOptions o) {
  return [o](const Disc& d) { return test_support::write_wia(d.image, o); };
}

const Encoding kEncodings[] = {
    {"raw", [](const Disc& d) { return d.image; }},
    // No size field: a console disc counts at full size.
    {"ciso", [](const Disc& d) { return test_support::write_ciso(d.image); }, kFullDisc},
    {"gcz_some_stored", [](const Disc& d) { return test_support::write_gcz(d.image, {0x4000, 3}); }},
    {"gcz_short_last_block", [](const Disc& d) { return test_support::write_gcz(d.image, {0x7000, 0}); }},
    {"wia_none", as_wia(wia(WiaCompression::none))},
    {"wia_purge", as_wia(wia(WiaCompression::purge))},
    {"wia_bzip2", as_wia(wia(WiaCompression::bzip2))},
    {"wia_lzma", as_wia(wia(WiaCompression::lzma))},
    {"wia_lzma2", as_wia(wia(WiaCompression::lzma2))},
    {"wia_hole_between_regions",
     [](const Disc& d) {
       WiaOptions o = wia(WiaCompression::lzma2);
       const uint64_t hole_end = d.zeros_at + 0x10000;
       o.regions = {{0x80, d.zeros_at - 0x80}, {hole_end, d.image.size() - hole_end}};
       return test_support::write_wia(d.image, o);
     }},
    {"rvz_none_packed_32k", as_wia(wia(WiaCompression::none, true, 0x8000, true))},
    {"rvz_bzip2_packed_2m", as_wia(wia(WiaCompression::bzip2, true, 2u << 20, true, 2))},
    {"rvz_lzma_packed_64k", as_wia(wia(WiaCompression::lzma, true, 0x10000, true, 5))},
    {"rvz_lzma2_packed_2m", as_wia(wia(WiaCompression::lzma2, true, 2u << 20, true))},
    {"rvz_zstd_packed_32k", as_wia(wia(WiaCompression::zstd, true, 0x8000, true, 7))},
    {"rvz_zstd_packed_2m", as_wia(wia(WiaCompression::zstd, true, 2u << 20, true))},
    {"rvz_zstd_unpacked_128k", as_wia(wia(WiaCompression::zstd, true, 0x20000, false, 3))},
    {"tgc", [](const Disc& d) { return test_support::write_tgc(d.image); }},
};

class NodContainer : public testing::TestWithParam<Encoding> {
 protected:
  void SetUp() override {
    static std::map<std::string, std::vector<uint8_t>> written;
    auto [it, fresh] = written.try_emplace(GetParam().name);
    if (fresh) it->second = GetParam().write(disc());
    image_.bytes = it->second;
    ASSERT_EQ(nod_test::open_image(image_, disc_), NOD_RESULT_OK) << nod_error_message();
  }
  uint64_t logical_size() const {
    return GetParam().logical_size != 0 ? GetParam().logical_size : disc().image.size();
  }
  // The expected logical bytes [offset, offset + length).
  std::vector<uint8_t> expected(uint64_t offset, uint64_t length) const {
    std::vector<uint8_t> out(length);
    const std::vector<uint8_t>& image = disc().image;
    for (uint64_t i = 0; i < length && offset + i < image.size(); ++i) out[i] = image[offset + i];
    return out;
  }

  MemoryImage image_;
  Handle disc_;
};

TEST_P(NodContainer, SequentialReadsDeliverTheLogicalImageAndItsSize) {
  ASSERT_EQ(nod_disc_size(disc_.get()), logical_size());
  std::vector<uint8_t> header(1024);
  ASSERT_EQ(nod_disc_header(disc_.get(), header.data()), NOD_RESULT_OK);
  EXPECT_EQ(header, expected(0, 1024));

  // Pieces of an odd size so that every read lands across some edge.
  const size_t piece = (1 << 20) + 333;
  std::vector<uint8_t> buffer(piece);
  uint64_t total = 0;
  for (;;) {
    const int64_t n = nod_read(disc_.get(), buffer.data(), buffer.size());
    ASSERT_GE(n, 0) << nod_error_message();
    if (n == 0) break;
    ASSERT_LE(static_cast<size_t>(n), piece);
    ASSERT_TRUE(std::equal(buffer.begin(), buffer.begin() + n, expected(total, static_cast<uint64_t>(n)).begin()))
        << "bytes differ in the read at 0x" << std::hex << total;
    total += static_cast<uint64_t>(n);
  }
  EXPECT_EQ(total, logical_size());
}

TEST_P(NodContainer, RangesAcrossBlockGroupAndChunkEdgesMatch) {
  const uint64_t size = disc().image.size();
  struct Range {
    uint64_t offset, length;
  };
  const Range ranges[] = {
      {0x7F, 2},                        // the end of WIA's disc head
      {0x43E, 4},                       // past the boot header
      {0x3FFF, 0x4002},                 // across two 16 KiB GCZ blocks
      {0x7FFF, 2},                      // a 32 KiB block edge
      {0x1FFFF, 0x10003},               // 64 KiB and 128 KiB edges
      {(2u << 20) - 3, 7},              // the 2 MiB chunk edge
      {0x6FFF, (2u << 20) + 0x2000},    // many blocks at once
      {disc().zeros_at - 5, 0x10010},   // into and out of the zeros
      {size - 0x10, 0x10},              // the image's last bytes
  };
  std::vector<uint8_t> buffer;
  for (const Range& r : ranges) {
    buffer.assign(r.length, 0xEE);
    ASSERT_EQ(nod_seek(disc_.get(), static_cast<int64_t>(r.offset), 0), static_cast<int64_t>(r.offset));
    ASSERT_EQ(nod_read(disc_.get(), buffer.data(), buffer.size()), static_cast<int64_t>(r.length))
        << nod_error_message();
    EXPECT_EQ(buffer, expected(r.offset, r.length)) << "range at 0x" << std::hex << r.offset;
  }
  // At the logical end a read is short, then 0.
  ASSERT_EQ(nod_seek(disc_.get(), static_cast<int64_t>(logical_size() - 3), 0),
            static_cast<int64_t>(logical_size() - 3));
  buffer.assign(16, 0);
  EXPECT_EQ(nod_read(disc_.get(), buffer.data(), buffer.size()), 3);
  EXPECT_EQ(nod_read(disc_.get(), buffer.data(), buffer.size()), 0);
}

TEST_P(NodContainer, WalkAndFilesMatchTheRawImage) {
  NodHandle* raw_partition = nullptr;
  ASSERT_EQ(nod_disc_open_partition_kind(disc_.get(), 0, nullptr, &raw_partition), NOD_RESULT_OK)
      << nod_error_message();
  Handle partition(raw_partition);
  const std::vector<nod_test::WalkEntry> entries = nod_test::walk(partition.get());
  ASSERT_EQ(entries.size(), disc().layout.entry_count - 1);
  NodPartitionMeta meta{};
  ASSERT_EQ(nod_partition_meta(partition.get(), &meta), NOD_RESULT_OK);
  EXPECT_EQ(std::vector<uint8_t>(meta.fst.data, meta.fst.data + meta.fst.len),
            expected(disc().layout.fst_offset, disc().layout.fst_size));

  for (const DiscLayout::File& file : disc().layout.files) {
    EXPECT_EQ(entries[file.index - 1].value, file.size) << file.path;
    NodHandle* raw = nullptr;
    ASSERT_EQ(nod_partition_open_file(partition.get(), file.index, &raw), NOD_RESULT_OK) << file.path;
    Handle handle(raw);
    EXPECT_EQ(nod_test::read_to_end(handle.get(), 0x5001), expected(file.offset, file.size)) << file.path;
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, NodContainer, testing::ValuesIn(kEncodings),
                         [](const testing::TestParamInfo<Encoding>& info) { return std::string(info.param.name); });

// The disc worker reads files while other threads read the disc directly:
// all share one reader and its cache, each handle with its own position.
TEST(NodContainerThreads, ConcurrentHandlesEachReadTheirOwnBytes) {
  MemoryImage image;
  image.bytes = test_support::write_wia(disc().image, wia(WiaCompression::zstd, true, 0x8000, true));
  Handle disc_handle;
  ASSERT_EQ(nod_test::open_image(image, disc_handle), NOD_RESULT_OK);
  NodHandle* raw_partition = nullptr;
  ASSERT_EQ(nod_disc_open_partition_kind(disc_handle.get(), 0, nullptr, &raw_partition), NOD_RESULT_OK);
  Handle partition(raw_partition);

  std::vector<std::thread> threads;
  std::vector<int> mismatches(disc().layout.files.size() + 1, 0);
  for (size_t t = 0; t < disc().layout.files.size(); ++t) {
    threads.emplace_back([&, t] {
      const DiscLayout::File& file = disc().layout.files[t];
      const auto begin = disc().image.begin() + static_cast<ptrdiff_t>(file.offset);
      const std::vector<uint8_t> want(begin, begin + static_cast<ptrdiff_t>(file.size));
      for (int round = 0; round < 3; ++round) {
        NodHandle* raw = nullptr;
        if (nod_partition_open_file(partition.get(), file.index, &raw) != NOD_RESULT_OK) {
          ++mismatches[t];
          continue;
        }
        Handle handle(raw);
        if (nod_test::read_to_end(handle.get(), 0x3001) != want) ++mismatches[t];
      }
    });
  }
  threads.emplace_back([&] {
    for (int round = 0; round < 2; ++round) {
      nod_seek(disc_handle.get(), 0, 0);
      if (nod_test::read_to_end(disc_handle.get(), 0x20001) != disc().image) ++mismatches.back();
    }
  });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches, std::vector<int>(mismatches.size(), 0));
}

}  // namespace

namespace {

// Sequential reads decode the next groups ahead on worker threads: a
// damaged group ahead must fail only the read that reaches it, with that
// group's error, and reads past it must go on as before.
TEST(NodReadAhead, ADamagedGroupFailsOnlyTheReadThatReachesIt) {
  constexpr uint64_t kChunk = 0x8000;
  test_support::WiaLayout layout;
  MemoryImage image;
  image.bytes = test_support::write_wia(disc().image, wia(WiaCompression::zstd, true, kChunk, true), &layout);
  size_t damaged = 0;
  for (size_t i = 20; i < layout.groups.size() && damaged == 0; ++i) {
    if (layout.groups[i].compressed && layout.groups[i].stored_size > 16) damaged = i;
  }
  ASSERT_NE(damaged, 0u);
  const auto& group = layout.groups[damaged];
  for (uint64_t i = 0; i < group.stored_size; ++i) image.bytes[group.file_offset + i] ^= 0x5A;
  Handle disc_handle;
  ASSERT_EQ(nod_test::open_image(image, disc_handle), NOD_RESULT_OK) << nod_error_message();

  const std::vector<uint8_t>& want = disc().image;
  std::vector<uint8_t> buffer(kChunk);
  for (uint64_t at = 0; at < damaged * kChunk; at += kChunk) {
    ASSERT_EQ(nod_read(disc_handle.get(), buffer.data(), buffer.size()), static_cast<int64_t>(kChunk))
        << "read at 0x" << std::hex << at << ": " << nod_error_message();
    ASSERT_TRUE(std::equal(buffer.begin(), buffer.end(), want.begin() + static_cast<ptrdiff_t>(at)));
  }
  EXPECT_LT(nod_read(disc_handle.get(), buffer.data(), buffer.size()), 0);
  EXPECT_THAT(nod_error_message(), testing::HasSubstr("RVZ image: group " + std::to_string(damaged) + " "));

  const uint64_t after = (damaged + 1) * kChunk;
  ASSERT_EQ(nod_seek(disc_handle.get(), static_cast<int64_t>(after), 0), static_cast<int64_t>(after));
  const std::vector<uint8_t> rest = nod_test::read_to_end(disc_handle.get(), 0x10000);
  EXPECT_TRUE(rest.size() == want.size() - after && std::equal(rest.begin(), rest.end(), want.begin() + after));
}

}  // namespace
