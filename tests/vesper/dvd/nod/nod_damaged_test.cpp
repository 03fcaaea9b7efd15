// Damaged containers: every one fails with a code and a message, at open or
// at the first read that touches the damage, and none reads out of bounds
// (the fuzz targets push the same paths much further).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "nod_test_util.h"
#include "support/disc_container_writers.h"
#include "support/disc_image_builder.h"
#include "vesper/dvd/nod.h"

namespace {

using nod_test::Handle;
using nod_test::MemoryImage;
using test_support::WiaCompression;

// The image is 0x40000 bytes, so it makes exactly 8 blocks of 0x8000 or 16 of 0x4000, which the
// cases below count on. Adding i >> 9 shifts the byte pattern every 512 bytes, so the large file
// is not one 256-byte run repeated throughout.
std::vector<uint8_t> small_image() {
  test_support::DiscImageBuilder b;
  std::vector<uint8_t> data(0x11000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 31 + (i >> 9));
  b.add_file("/a/data.bin", data);
  b.add_file("/b.bin", std::vector<uint8_t>(0x300, 7));
  b.file_gap(0x1001).image_size(0x40000);
  return b.build();
}

// Writes the most significant byte first: 0x12345678 becomes 12 34 56 78. Like the helpers below
// it indexes without a range check, so the caller must make sure that all the bytes from at on
// exist.
void put_be32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (24 - 8 * i));
}
void put_be64(std::vector<uint8_t>& v, size_t at, uint64_t x) {
  put_be32(v, at, static_cast<uint32_t>(x >> 32));
  put_be32(v, at + 4, static_cast<uint32_t>(x));
}
void put_le32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}
uint64_t be64(const std::vector<uint8_t>& v, size_t at) {
  uint64_t x = 0;
  for (int i = 0; i < 8; ++i) x = x << 8 | v[at + i];
  return x;
}
// Takes the upper half of a 64-bit read, so eight bytes must exist from at on, although only the
// first four count.
uint32_t be32(const std::vector<uint8_t>& v, size_t at) {
  return static_cast<uint32_t>(be64(v, at) >> 32);
}
uint64_t le64(const std::vector<uint8_t>& v, size_t at) {
  uint64_t x = 0;
  for (int i = 7; i >= 0; --i) x = x << 8 | v[at + i];
  return x;
}
// The 32-bit little-endian block count of a GCZ header. The 64-bit read also picks up the first
// half of the pointer table at 0x20, which the mask drops again.
uint64_t le32_blocks(const std::vector<uint8_t>& gcz) {
  return le64(gcz, 0x1C) & 0xFFFFFFFF;
}
void put_le64(std::vector<uint8_t>& v, size_t at, uint64_t x) {
  for (int i = 0; i < 8; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}

constexpr size_t kDisc = 0x48;  // WIA/RVZ disc struct
// A marker for Damage::open_code and not a result that is compared with anything: it sends a case
// down the branch where the open must succeed. No case may expect -1 from the open itself.
constexpr NodResult kReadFails = -1;

// An RVZ of the small image in 32 KiB groups with packed junk, and where
// its groups lie.
std::vector<uint8_t> rvz(WiaCompression method, bool zstd_checksum = false,
                         test_support::WiaLayout* layout = nullptr) {
  test_support::WiaOptions o;
  o.rvz = true;
  o.compression = method;
  o.chunk_size = 0x8000;
  o.pack_junk = true;
  // A zstd frame carries a content checksum only on request, and the case that damages that
  // checksum is the one that asks for it.
  o.zstd_checksum = zstd_checksum;
  return test_support::write_wia(small_image(), o, layout);
}

// Sets nothing but the method, so the chunk size and the rest stay at the writer's defaults,
// unlike in rvz().
std::vector<uint8_t> wia(WiaCompression method, test_support::WiaLayout* layout = nullptr) {
  test_support::WiaOptions o;
  o.compression = method;
  return test_support::write_wia(small_image(), o, layout);
}

// The first group after group 0 (which holds the header) that passes the
// test; its index.
size_t find_group(const test_support::WiaLayout& layout,
                  const std::function<bool(const test_support::WiaLayout::Group&)>& test) {
  // Group 0 is skipped because damage there already fails the open, while the callers want an
  // image that opens and then fails on a read.
  for (size_t i = 1; i < layout.groups.size(); ++i) {
    if (test(layout.groups[i])) return i;
  }
  // A non-fatal failure, since gtest's fatal ones need a function that returns void. The caller
  // goes on with group 0, but the test is already marked as failed.
  ADD_FAILURE() << "no such group";
  return 0;
}

// The last stored byte of a group.
size_t group_end(const test_support::WiaLayout& layout, size_t i) {
  // Needs a group with stored bytes: offset 0x500 and size 0x20 give 0x51F, but a size of 0 would
  // give the byte before the group.
  return layout.groups[i].file_offset + layout.groups[i].stored_size - 1;
}

// A WIA/RVZ file with a header field changed and its digests made to match
// again, so that the reader gets past the checksums to the field.
std::vector<uint8_t> resealed(std::vector<uint8_t> f, const std::function<void(std::vector<uint8_t>&)>& edit) {
  // The edit has to come before the resealing, because the digests are computed over the edited
  // bytes. Whatever a caller changes in digested data after this call shows up as a checksum
  // mismatch, which the partition table case makes use of.
  edit(f);
  test_support::reseal_wia(f);
  return f;
}

// RVZ group entry i, in an uncompressed group table.
size_t group_entry(const std::vector<uint8_t>& f, size_t i) {
  // The table's offset is read from the disc struct, and an entry takes 12 bytes, so entry 3
  // starts 36 bytes in. The cases below change the word at +0, which places the group's data, and
  // the word at +8, its packed size.
  return be64(f, kDisc + 0xC8) + 12 * i;
}

// A packed group of an uncompressed RVZ; its index.
size_t packed_group(const test_support::WiaLayout& layout) {
  // The group must also be uncompressed, so that its stored bytes are the packed runs themselves
  // and a case can overwrite a run header directly.
  return find_group(layout, [](const auto& g) { return g.packed_size != 0 && !g.compressed; });
}

// One row of the table. The text in why also becomes the test's name, and make runs inside the
// test body, so nothing is built while the table is initialized.
struct Damage {
  const char* why;
  std::function<std::vector<uint8_t>()> make;
  NodResult open_code;  // kReadFails: opens, then reading everything fails
  const char* message;  // a part of the failure text: the refusal that must fire
};

// Each edit should leave the checks that run earlier satisfied, so that the refusal named in the
// message is the one that fires. That is why changed WIA and RVZ header fields go through
// resealed(), except where the digest itself is under test.
const Damage kDamages[] = {
    {"CISO map entry other than 0 or 1",
     [] { auto f = test_support::write_ciso(small_image()); f[8 + 3] = 2; return f; }, NOD_RESULT_FORMAT,
     "is 2, not 0 or 1"},
    {"CISO block size below 32 KiB",
     [] { auto f = test_support::write_ciso(small_image()); put_le32(f, 4, 0x800); return f; }, NOD_RESULT_FORMAT,
     "block size 0x800"},
    {"CISO block size not a power of two",
     [] { auto f = test_support::write_ciso(small_image()); put_le32(f, 4, 0x12345); return f; }, NOD_RESULT_FORMAT,
     "block size 0x12345 is not a power of two"},
    {"CISO block size of 1.5 blocks of 64 KiB",
     [] { auto f = test_support::write_ciso(small_image()); put_le32(f, 4, 0x18000); return f; }, NOD_RESULT_FORMAT,
     "block size 0x18000 is not a power of two"},
    {"CISO map reaching far beyond any disc",
     [] {
       auto f = test_support::write_ciso(small_image());
       // 16 MiB is a power of two, so the block size check passes and the map gets looked at.
       // Entry 0x7FF0 then places a block almost 512 GiB into the image (0x7FF0 * 0x1000000 =
       // 0x7FF0000000).
       put_le32(f, 4, 0x1000000);
       f[8 + 0x7FF0] = 1;
       return f;
     },
     NOD_RESULT_FORMAT, "beyond the largest disc"},
    {"GCZ too few blocks for its data size",
     [] { auto f = test_support::write_gcz(small_image()); put_le32(f, 0x1C, 3); return f; }, NOD_RESULT_FORMAT,
     "cannot hold"},
    {"GCZ block size zero",
     [] { auto f = test_support::write_gcz(small_image()); put_le32(f, 0x18, 0); return f; }, NOD_RESULT_FORMAT,
     "block size 0x0"},
    {"GCZ block pointers out of order",
     [] { auto f = test_support::write_gcz(small_image()); put_le32(f, 0x20 + 8 * 2, 0x7FFFFF); return f; },
     NOD_RESULT_FORMAT, "out of order or range"},
    {"GCZ tables cut off",
     [] { auto f = test_support::write_gcz(small_image()); f.resize(0x30); return f; }, NOD_RESULT_FORMAT,
     "run past the end"},
    {"GCZ compressed block that does not inflate",
     [] {
       auto f = test_support::write_gcz(small_image());
       // Only the last 512 bytes change. The header and the tables at the front stay intact, so
       // the image opens and the damage shows when the block is read.
       for (size_t i = f.size() - 0x200; i < f.size(); ++i) f[i] ^= 0x5A;
       return f;
     },
     kReadFails, "GCZ image: block"},
    {"GCZ stored block shorter than the block",
     [] {
       auto f = test_support::write_gcz(small_image(), {0x4000, 1});
       // A block's stored length is the distance to the next pointer, so moving pointer 3 to 0x100
       // past pointer 2 leaves block 2 with 256 bytes. Bit 63 marks a block as stored without
       // compression. The pointers still rise, so the order check at open passes.
       put_le64(f, 0x20 + 8 * 3, (le64(f, 0x20 + 8 * 2) + 0x100) | 1ull << 63);
       return f;
     },
     kReadFails, "stored block holds 256 of 16384 bytes"},
    {"GCZ stored block with a flipped byte",
     [] {
       auto f = test_support::write_gcz(small_image(), {0x4000, 1});
       // Block data follows the 0x20-byte header, an 8-byte pointer per block and a 4-byte
       // checksum per block. With 16 blocks that is 0x20 + 12 * 16 = 0xE0.
       const uint64_t data = 0x20 + 12 * le32_blocks(f);
       // The mask removes the flag in bit 63 from block 5's pointer. A stored block is not
       // inflated, so nothing but its checksum can notice the flipped bit.
       f[data + (le64(f, 0x20 + 8 * 5) & 0xFFFFFFFF) + 0x123] ^= 0x10;
       return f;
     },
     kReadFails, "checksum mismatch"},
    {"WIA file head with a flipped byte",
     [] { auto f = wia(WiaCompression::none); f[0x24 + 7] ^= 0x40; return f; }, NOD_RESULT_IO,
     "WIA image: checksum mismatch in the file head (file offset 0x0"},
    {"WIA disc header with a flipped byte in the game id",
     [] { auto f = wia(WiaCompression::lzma2); f[kDisc + 0x10 + 3] ^= 0x01; return f; }, NOD_RESULT_IO,
     "WIA image: checksum mismatch in the disc header (file offset 0x48"},
    {"RVZ partition table whose digest does not match",
     [] {
       // A partition count of 1 gives the reader a table to check. The byte is flipped after
       // resealing, so the headers' digests match and the table's own digest is the first to fail.
       auto f = resealed(rvz(WiaCompression::zstd), [](auto& f) { put_be32(f, kDisc + 0x90, 1); });
       f[be64(f, kDisc + 0x98) + 0x10] ^= 0x01;
       return f;
     },
     NOD_RESULT_IO, "checksum mismatch in the partition table (file offset 0x124"},
    {"RVZ zstd frame with a wrong checksum",
     [] {
       test_support::WiaLayout layout;
       auto f = rvz(WiaCompression::zstd, true, &layout);
       // The content checksum forms the last four bytes of a zstd frame, so this flip leaves the
       // compressed data intact and the frame still decodes.
       f[group_end(layout, find_group(layout, [](const auto& g) { return g.compressed; }))] ^= 0x01;
       return f;
     },
     kReadFails, "zstd frame checksum mismatch"},
    {"WIA purge group with a wrong hash",
     [] {
       test_support::WiaLayout layout;
       auto f = wia(WiaCompression::purge, &layout);
       // A purge group ends with its hash, so the last byte belongs to the hash and not to the
       // data. Group 0 is read during the open, which is why this fails there and not at a later
       // read.
       f[group_end(layout, 0)] ^= 0x01;
       return f;
     },
     NOD_RESULT_IO, "checksum mismatch in the purge data"},
    {"WIA bzip2 group with a wrong stream checksum",
     [] {
       // The stream's combined CRC sits in its last bytes, after the data.
       test_support::WiaLayout layout;
       auto f = wia(WiaCompression::bzip2, &layout);
       // A bzip2 stream is padded to a whole byte after the CRC, so the lowest bit of the last
       // byte may be mere padding. The byte before it lies entirely within the CRC.
       f[group_end(layout, 0) - 1] ^= 0x01;
       return f;
     },
     NOD_RESULT_IO, "bzip2 checksum mismatch"},
    {"RVZ claiming a logical size of 2^62",
     [] { return resealed(rvz(WiaCompression::zstd), [](auto& f) { put_be64(f, 0x24, 1ull << 62); }); },
     NOD_RESULT_FORMAT, "logical size 0x4000000000000000 exceeds the largest disc of the console (0x57058000"},
    {"WIA from a newer, incompatible version",
     [] { return resealed(wia(WiaCompression::none), [](auto& f) { put_be32(f, 0x08, 0x02000000); }); },
     NOD_RESULT_UNSUPPORTED, "version 0x02000000"},
    {"RVZ unknown compression method",
     [] { return resealed(rvz(WiaCompression::zstd), [](auto& f) { put_be32(f, kDisc + 0x04, 9); }); },
     NOD_RESULT_UNSUPPORTED, "compression method 9"},
    {"RVZ purge, which only WIA has",
     [] { return resealed(rvz(WiaCompression::none), [](auto& f) { put_be32(f, kDisc + 0x04, 1); }); },
     NOD_RESULT_UNSUPPORTED, "compression method 1"},
    {"RVZ chunk size not a power of two",
     [] { return resealed(rvz(WiaCompression::zstd), [](auto& f) { put_be32(f, kDisc + 0x0C, 0x9000); }); },
     NOD_RESULT_FORMAT, "chunk size 0x9000"},
    {"RVZ group table past the file's end",
     [] { return resealed(rvz(WiaCompression::zstd), [](auto& f) { put_be32(f, kDisc + 0xCC, 0x7FFFFFF0); }); },
     NOD_RESULT_FORMAT, "group table at 0x"},
    {"RVZ group table that does not decompress",
     [] {
       auto f = rvz(WiaCompression::zstd);
       const size_t at = be64(f, kDisc + 0xC8);
       // Overwrites everything from the start of the group table to the end of the file. The
       // headers keep their bytes and digests, so the refusal comes from the zstd decoder.
       for (size_t i = at; i < f.size(); ++i) f[i] = static_cast<uint8_t>(i);
       return f;
     },
     NOD_RESULT_FORMAT, "group table: zstd error"},
    {"RVZ raw data naming more groups than the table has",
     [] { return resealed(rvz(WiaCompression::none), [](auto& f) { put_be32(f, kDisc + 0xC4, 2); }); },
     NOD_RESULT_FORMAT, "names groups past the 2 in the table"},
    {"RVZ raw data with too few groups for its size",
     [] {
       // The 0x40000-byte image needs 8 groups of 0x8000 bytes. Both counts drop to 1 so that they
       // agree with each other and only the region's size contradicts them. The raw data table can
       // be edited in place because the method is none.
       return resealed(rvz(WiaCompression::none), [](auto& f) {
         put_be32(f, be64(f, kDisc + 0xB8) + 0x14, 1);  // the region's group count
         put_be32(f, kDisc + 0xC4, 1);                  // and the table's
       });
     },
     NOD_RESULT_FORMAT, "has too few groups (1)"},
    {"RVZ group data past the file's end",
     [] {
       test_support::WiaLayout layout;
       auto f = rvz(WiaCompression::none, false, &layout);
       put_be32(f, group_entry(f, packed_group(layout)), 0x3FFFFFFF);
       return f;
     },
     kReadFails, "data lies past the end of the file"},
    {"RVZ packed data cut short",
     [] {
       test_support::WiaLayout layout;
       auto f = rvz(WiaCompression::none, false, &layout);
       const size_t entry = group_entry(f, packed_group(layout));
       // The stored bytes stay as they are, but the entry now admits one byte fewer than the runs
       // need, so the last run ends early.
       put_be32(f, entry + 8, be32(f, entry + 8) - 1);
       return f;
     },
     kReadFails, "is cut short"},
    {"RVZ packed junk run that overflows its group",
     [] {
       test_support::WiaLayout layout;
       auto f = rvz(WiaCompression::none, false, &layout);
       // The first word of a packed group is a run header: the top bit marks junk and the other 31
       // bits give the length. 0x7FFFFFF0 bytes cannot fit in a group of 0x8000.
       put_be32(f, layout.groups[packed_group(layout)].file_offset, 0x80000000u | 0x7FFFFFF0u);
       return f;
     },
     kReadFails, "packed run overflows the group"},
    {"RVZ compressed first group that does not decompress",
     [] {
       auto f = rvz(WiaCompression::zstd);
       // The range has to lie within the stored bytes of group 0, past the headers. The expected
       // text names that group, so the case fails if the writer ever puts something else there.
       for (size_t i = 0x200; i < 0x400; ++i) f[i] ^= 0xA5;
       return f;
     },
     NOD_RESULT_FORMAT, "RVZ image: group 0"},  // it holds the header, so the open fails
    {"WIA file cut in the middle",
     [] {
       auto f = wia(WiaCompression::bzip2);
       // The headers at the front survive with valid digests, but a table they point to now lies
       // past the end. The expected text leaves open which table is refused first.
       f.resize(f.size() / 2);
       return f;
     },
     NOD_RESULT_FORMAT, "table at 0x"},
    {"TGC header size past the file's end",
     [] { auto f = test_support::write_tgc(small_image()); put_be32(f, 0x08, 0x7FFFFFFF); return f; },
     NOD_RESULT_FORMAT, "leaves no disc"},
    {"TGC shift that moves a file before the image",
     [] { auto f = test_support::write_tgc(small_image()); put_be32(f, 0x34, 0xFFFFFFFF); return f; },
     NOD_RESULT_FORMAT, "moves to offset"},
};

// gtest finds this by argument-dependent lookup, so it must stay in the same namespace as Damage.
void PrintTo(const Damage& d, std::ostream* os) {
  *os << d.why;
}

class NodDamaged : public testing::TestWithParam<Damage> {};

TEST_P(NodDamaged, FailsWithACodeAndAMessage) {
  // Declared before disc and therefore destroyed after it, since the disc reads through this image
  // for as long as its handle lives.
  MemoryImage image;
  image.bytes = GetParam().make();
  Handle disc;
  const NodResult code = nod_test::open_image(image, disc);
  if (GetParam().open_code != kReadFails) {
    EXPECT_EQ(code, GetParam().open_code) << nod_error_message();
    EXPECT_EQ(disc, nullptr);
    // A failed open hands out no handle that could close the stream later, so the library must
    // have closed it already, and only once.
    EXPECT_EQ(image.closes, 1);
  } else {
    // Fatal, because without an open disc there is nothing to read from.
    ASSERT_EQ(code, NOD_RESULT_OK) << nod_error_message();
    int64_t error = 0;
    nod_test::read_to_end(disc.get(), 0x10000, &error);
    EXPECT_LT(error, 0);
  }
  // Checked last for both branches, so it sees the message of the call that failed, whether that
  // was the open or a read.
  EXPECT_THAT(nod_error_message(), testing::HasSubstr(GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(Containers, NodDamaged, testing::ValuesIn(kDamages),
                         [](const testing::TestParamInfo<Damage>& info) {
                           // gtest wants unique names made of letters, digits and underscores, so
                           // two texts that reduce to the same name would clash.
                           return nod_test::case_name(info.param.why);
                         });

// A CISO file cut short holds fewer blocks than its map stores: the image
// ends where the file's data runs out, and reads stop there instead of
// failing on the missing block, so the disc's open can name a file that
// reaches past the end.
TEST(CisoCutShort, TheImageEndsWhereTheFilesDataRunsOut) {
  constexpr uint64_t kBlock = 0x8000;  // the writer's block, after a header of the same size
  std::vector<uint8_t> image = small_image();
  // Two blocks of zeros before the last, which the file does not store.
  std::fill(image.begin() + 5 * kBlock, image.begin() + 7 * kBlock, uint8_t{0});
  const std::vector<uint8_t> whole = test_support::write_ciso(image);
  std::vector<uint64_t> stored;  // the stored blocks, in image order
  for (uint64_t b = 0; b * kBlock < image.size(); ++b) {
    // The map starts at offset 8 with one byte per block, where 1 means stored. A block's place in
    // this list, and not its number, gives its place in the file.
    if (whole[8 + b] == 1) stored.push_back(b);
  }
  // These checks pin down the layout the cases rely on: block 7 is stored last, block 4 just
  // before it, and the zero blocks 5 and 6 only exist in the map.
  ASSERT_GE(stored.size(), 3u);
  ASSERT_EQ(stored.back(), 7u);
  ASSERT_EQ(stored[stored.size() - 2], 4u);
  struct Case {
    const char* why;
    size_t file_size;
    uint64_t image_size;
  };
  // Without its last 0x100 bytes the file gives an image of 7 * 0x8000 + 0x7F00 = 0x3FF00 bytes.
  // Without block 7 it gives 0x38000, zero blocks included. In the third case the file size counts
  // the header and one stored block, while the image size counts from the second stored block's
  // number.
  const Case cases[] = {
      {"the last stored block lacks its last 0x100 bytes", whole.size() - 0x100,
       stored.back() * kBlock + kBlock - 0x100},
      // The zero blocks before the missing one still read as zeros.
      {"the last stored block is missing", whole.size() - kBlock, stored.back() * kBlock},
      {"the file ends 0x10 bytes into the second stored block", kBlock + kBlock + 0x10,
       stored[1] * kBlock + 0x10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    MemoryImage cut;
    cut.bytes.assign(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(c.file_size));
    Handle disc;
    ASSERT_EQ(nod_test::open_image(cut, disc), NOD_RESULT_OK) << nod_error_message();
    EXPECT_EQ(nod_disc_size(disc.get()), c.image_size);
    int64_t error = 0;
    // Pieces of 0x3000 bytes do not divide a block of 0x8000, so some reads cross from one block
    // into the next: the third covers 0x6000 to 0x9000.
    const std::vector<uint8_t> read = nod_test::read_to_end(disc.get(), 0x3000, &error);
    EXPECT_EQ(error, 0) << nod_error_message();
    EXPECT_TRUE(read == std::vector<uint8_t>(image.begin(), image.begin() + static_cast<ptrdiff_t>(c.image_size)));
  }
}

}  // namespace
