// Damaged containers: every one fails with a code and a message, at open or
// at the first read that touches the damage, and none reads out of bounds
// (the fuzz targets push the same paths much further).
#include <gtest/gtest.h>

#include <functional>

#include "nod_test_util.h"
#include "support/disc_container_writers.h"
#include "support/disc_image_builder.h"
#include "vesper/dvd/nod.h"

namespace {

using nod_test::Handle;
using nod_test::MemoryImage;
using test_support::WiaCompression;

std::vector<uint8_t> small_image() {
  test_support::DiscImageBuilder b;
  std::vector<uint8_t> data(0x11000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 31 + (i >> 9));
  b.add_file("/a/data.bin", data);
  b.add_file("/b.bin", std::vector<uint8_t>(0x300, 7));
  b.file_gap(0x1001).image_size(0x40000);
  return b.build();
}

void put_be32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (24 - 8 * i));
}
void put_le32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}
uint64_t be64(const std::vector<uint8_t>& v, size_t at) {
  uint64_t x = 0;
  for (int i = 0; i < 8; ++i) x = x << 8 | v[at + i];
  return x;
}

std::vector<uint8_t> rvz(WiaCompression method) {
  test_support::WiaOptions o;
  o.rvz = true;
  o.compression = method;
  o.chunk_size = 0x8000;
  o.pack_junk = true;
  return test_support::write_wia(small_image(), o);
}

constexpr size_t kDisc = 0x48;  // WIA/RVZ disc struct
constexpr NodResult kReadFails = -1;

struct Damage {
  const char* why;
  std::function<std::vector<uint8_t>()> make;
  NodResult open_code;  // kReadFails: opens, then reading everything fails
};

const Damage kDamages[] = {
    {"CISO map entry other than 0 or 1",
     [] { auto f = test_support::write_ciso(small_image()); f[8 + 3] = 2; return f; }, NOD_RESULT_FORMAT},
    {"CISO block size below 32 KiB",
     [] { auto f = test_support::write_ciso(small_image()); put_le32(f, 4, 0x800); return f; }, NOD_RESULT_FORMAT},
    {"CISO stored block cut short by the file's end",
     [] { auto f = test_support::write_ciso(small_image()); f.resize(f.size() - 0x100); return f; }, kReadFails},
    {"GCZ too few blocks for its data size",
     [] { auto f = test_support::write_gcz(small_image()); put_le32(f, 0x1C, 3); return f; }, NOD_RESULT_FORMAT},
    {"GCZ block size zero",
     [] { auto f = test_support::write_gcz(small_image()); put_le32(f, 0x18, 0); return f; }, NOD_RESULT_FORMAT},
    {"GCZ block pointers out of order",
     [] { auto f = test_support::write_gcz(small_image()); put_le32(f, 0x20 + 8 * 2, 0x7FFFFF); return f; },
     NOD_RESULT_FORMAT},
    {"GCZ tables cut off",
     [] { auto f = test_support::write_gcz(small_image()); f.resize(0x30); return f; }, NOD_RESULT_FORMAT},
    {"GCZ compressed block that does not inflate",
     [] {
       auto f = test_support::write_gcz(small_image());
       for (size_t i = f.size() - 0x200; i < f.size(); ++i) f[i] ^= 0x5A;
       return f;
     },
     kReadFails},
    {"WIA from a newer, incompatible version",
     [] {
       auto f = test_support::write_wia(small_image(), {});
       put_be32(f, 0x08, 0x02000000);
       return f;
     },
     NOD_RESULT_UNSUPPORTED},
    {"RVZ unknown compression method",
     [] { auto f = rvz(WiaCompression::zstd); put_be32(f, kDisc + 0x04, 9); return f; }, NOD_RESULT_UNSUPPORTED},
    {"RVZ purge, which only WIA has",
     [] { auto f = rvz(WiaCompression::none); put_be32(f, kDisc + 0x04, 1); return f; }, NOD_RESULT_UNSUPPORTED},
    {"RVZ chunk size not a power of two",
     [] { auto f = rvz(WiaCompression::zstd); put_be32(f, kDisc + 0x0C, 0x9000); return f; }, NOD_RESULT_FORMAT},
    {"RVZ group table past the file's end",
     [] { auto f = rvz(WiaCompression::zstd); put_be32(f, kDisc + 0xCC, 0x7FFFFFF0); return f; }, NOD_RESULT_FORMAT},
    {"RVZ group table that does not decompress",
     [] {
       auto f = rvz(WiaCompression::zstd);
       const size_t at = be64(f, kDisc + 0xC8);
       for (size_t i = at; i < f.size(); ++i) f[i] = static_cast<uint8_t>(i);
       return f;
     },
     NOD_RESULT_FORMAT},
    {"RVZ raw data naming more groups than the table has",
     [] {
       auto f = rvz(WiaCompression::none);
       put_be32(f, kDisc + 0xC4, 2);  // group count
       return f;
     },
     NOD_RESULT_FORMAT},
    {"RVZ group data past the file's end",
     [] {
       auto f = rvz(WiaCompression::none);
       put_be32(f, be64(f, kDisc + 0xC8) + 12 * 3, 0x3FFFFFFF);  // group 3 offset / 4
       return f;
     },
     kReadFails},
    {"RVZ packed data cut short",
     [] {
       auto f = rvz(WiaCompression::none);
       // Group 3 holds the end of a file and then junk, so it is packed.
       const size_t group = be64(f, kDisc + 0xC8) + 12 * 3;
       const uint32_t packed = static_cast<uint32_t>(be64(f, group + 4) & 0xFFFFFFFF);
       if (packed == 0) ADD_FAILURE() << "group 3 is not packed";
       put_be32(f, group + 8, packed - 1);
       return f;
     },
     kReadFails},
    {"RVZ compressed first group that does not decompress",
     [] {
       auto f = rvz(WiaCompression::zstd);
       for (size_t i = 0x200; i < 0x400; ++i) f[i] ^= 0xA5;
       return f;
     },
     NOD_RESULT_FORMAT},  // it holds the header, so the open fails
    {"WIA file cut in the middle",
     [] {
       test_support::WiaOptions o;
       o.compression = WiaCompression::bzip2;
       auto f = test_support::write_wia(small_image(), o);
       f.resize(f.size() / 2);
       return f;
     },
     NOD_RESULT_FORMAT},
    {"TGC header size past the file's end",
     [] { auto f = test_support::write_tgc(small_image()); put_be32(f, 0x08, 0x7FFFFFFF); return f; },
     NOD_RESULT_FORMAT},
    {"TGC shift that moves a file before the image",
     [] { auto f = test_support::write_tgc(small_image()); put_be32(f, 0x34, 0xFFFFFFFF); return f; },
     NOD_RESULT_FORMAT},
};

void PrintTo(const Damage& d, std::ostream* os) {
  *os << d.why;
}

class NodDamaged : public testing::TestWithParam<Damage> {};

TEST_P(NodDamaged, FailsWithACodeAndAMessage) {
  MemoryImage image;
  image.bytes = GetParam().make();
  Handle disc;
  const NodResult code = nod_test::open_image(image, disc);
  if (GetParam().open_code != kReadFails) {
    EXPECT_EQ(code, GetParam().open_code) << nod_error_message();
    EXPECT_EQ(disc, nullptr);
    EXPECT_EQ(image.closes, 1);
  } else {
    ASSERT_EQ(code, NOD_RESULT_OK) << nod_error_message();
    int64_t error = 0;
    nod_test::read_to_end(disc.get(), 0x10000, &error);
    EXPECT_LT(error, 0);
  }
  EXPECT_STRNE(nod_error_message(), "");
}

INSTANTIATE_TEST_SUITE_P(Containers, NodDamaged, testing::ValuesIn(kDamages),
                         [](const testing::TestParamInfo<Damage>& info) {
                           std::string name = info.param.why;
                           for (char& c : name) {
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
