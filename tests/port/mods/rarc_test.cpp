// The mods' RARC table reader on archives from the test writer, then
// damaged field by field: every check in its order, the inner paths and
// the table hash.
#include "qstl/mods/rarc.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/rarc_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t kInfo = 0x20;  // where the writer puts the info block

uint32_t get32(const Bytes& a, size_t at) {
  return uint32_t(a[at]) << 24 | uint32_t(a[at + 1]) << 16 | uint32_t(a[at + 2]) << 8 | a[at + 3];
}
void put32(Bytes& a, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) a[at + i] = uint8_t(v >> (24 - 8 * i));
}
void put16(Bytes& a, size_t at, uint16_t v) {
  a[at] = uint8_t(v >> 8);
  a[at + 1] = uint8_t(v);
}
size_t folder_at(const Bytes& a, uint32_t n) { return kInfo + get32(a, kInfo + 4) + 16 * n; }
size_t entry_at(const Bytes& a, uint32_t n) { return kInfo + get32(a, kInfo + 12) + 20 * n; }

// Root "Root": top.bin, Data/Param.bin, Data/Sub/x.txt. Entries in table
// order: 0 top.bin, 1 Data, 2 ., 3 .., 4 Param.bin, 5 Sub, 6 ., 7 ..,
// 8 x.txt, 9 ., 10 ..
Bytes fixture() {
  return test_support::RarcWriter("Root")
      .add("top.bin", {1})
      .add("Data/Param.bin", {2, 2})
      .add("Data/Sub/x.txt", {3, 3, 3})
      .build();
}

std::string listing(const qstl::mods::RarcTable& table) {
  std::string text;
  for (const auto& [path, item] : table.entries) {
    text += path + "=" + std::to_string(item.file_index) + (item.is_folder ? "d " : " ");
  }
  return text;
}

TEST(ModsRarc, ListsEveryFileAndFolderByLowerCasePath) {
  const Bytes a = fixture();
  const qstl::mods::RarcTable table = qstl::mods::read_rarc(a.data(), a.size());
  ASSERT_TRUE(table.ok) << table.reason;
  EXPECT_EQ(listing(table), "data=1d data/param.bin=4 data/sub=5d data/sub/x.txt=8 top.bin=0 ");
  const uint32_t tables = get32(a, kInfo + 20) + get32(a, kInfo + 16);
  EXPECT_EQ(table.toc_hash, qstl::mods::fnv1a64(a.data() + kInfo, tables));
  EXPECT_NE(table.toc_hash, 0u);

  // Names that differ only in letter case give one path; the first stays.
  const Bytes twice = test_support::RarcWriter("r").add("Readme.TXT", {1}).add("README.txt", {2}).build();
  const auto t = qstl::mods::read_rarc(twice.data(), twice.size());
  ASSERT_TRUE(t.ok) << t.reason;
  EXPECT_EQ(listing(t), "readme.txt=0 ");
}

TEST(ModsRarc, DamagedArchivesGiveTheFirstFailedCheck) {
  const Bytes good = fixture();
  const uint32_t rest = uint32_t(good.size() - kInfo);
  const struct {
    const char* reason;
    std::function<void(Bytes&)> damage;
  } cases[] = {
      {"not a RARC archive", [](Bytes& a) { a.resize(31); }},
      {"not a RARC archive", [](Bytes& a) { a[0] = 'r'; }},
      {"header length out of range", [](Bytes& a) { put32(a, 8, 31); }},
      {"header length out of range", [](Bytes& a) { put32(a, 8, uint32_t(a.size()) + 1); }},
      {"header length out of range", [](Bytes& a) { put32(a, 8, uint32_t(a.size()) - 31); }},
      {"folder count out of range", [](Bytes& a) { put32(a, kInfo, 0); }},
      {"folder count out of range", [](Bytes& a) { put32(a, kInfo, 65536); }},
      {"file count out of range", [](Bytes& a) { put32(a, kInfo + 8, 1048577); }},
      {"folder table out of range", [rest](Bytes& a) { put32(a, kInfo + 4, rest + 1); }},
      {"folder table out of range", [rest](Bytes& a) { put32(a, kInfo + 4, rest - 3 * 16 + 1); }},
      {"file table out of range", [rest](Bytes& a) { put32(a, kInfo + 12, rest + 1); }},
      {"file table out of range", [](Bytes& a) { put32(a, kInfo + 8, 1048576); }},
      {"string table out of range", [rest](Bytes& a) { put32(a, kInfo + 20, rest + 1); }},
      {"string table out of range", [rest](Bytes& a) { put32(a, kInfo + 16, rest); }},
      // The walk. Folder entry 1 (Data) leads to folder 1.
      {"folder index out of range", [](Bytes& a) { put32(a, entry_at(a, 1) + 8, 3); }},
      {"a folder is reached twice (cycle)", [](Bytes& a) { put32(a, entry_at(a, 1) + 8, 0); }},
      {"folder file range out of range", [](Bytes& a) { put16(a, folder_at(a, 2) + 10, 4); }},
      // First index 0xFFFFFFFF and 2 entries: the sum wraps to 1 in 32 bits.
      {"folder file range out of range", [](Bytes& a) {
         put32(a, folder_at(a, 2) + 12, 0xFFFF'FFFF);
         put16(a, folder_at(a, 2) + 10, 2);
       }},
      // Two folders that both list every entry would list more than the table holds.
      {"folder file range out of range", [](Bytes& a) {
         put32(a, folder_at(a, 1) + 12, 0);
         put16(a, folder_at(a, 1) + 10, 11);
       }},
      {"file name outside the string table",
       [](Bytes& a) { put32(a, entry_at(a, 0) + 4, 0x1100'0000 | get32(a, kInfo + 16)); }},
      {"file name outside the string table", [](Bytes& a) {
         // The table ends inside the last name, before its zero byte.
         const uint32_t name = get32(a, entry_at(a, 8) + 4) & 0xFFFFFF;
         put32(a, kInfo + 16, name + 2);
       }},
      // Offset 1 is the zero byte after ".".
      {"empty file name", [](Bytes& a) { put32(a, entry_at(a, 0) + 4, 0x1100'0001); }},
  };
  for (const auto& c : cases) {
    Bytes a = good;
    c.damage(a);
    const qstl::mods::RarcTable table = qstl::mods::read_rarc(a.data(), a.size());
    EXPECT_FALSE(table.ok) << c.reason;
    EXPECT_EQ(table.reason, c.reason);
    EXPECT_TRUE(table.entries.empty()) << c.reason;
    EXPECT_EQ(table.toc_hash, 0u) << c.reason;
  }
  EXPECT_EQ(qstl::mods::read_rarc(nullptr, 64).reason, "not a RARC archive");
}

TEST(ModsRarc, NestingAndPathLimits) {
  auto read = [](const std::string& path) {
    const Bytes a = test_support::RarcWriter("r").add(path, {1}).build();
    return qstl::mods::read_rarc(a.data(), a.size());
  };
  std::string nested;
  for (int i = 0; i < 32; ++i) nested += "D/";
  auto table = read(nested + "f.bin");
  ASSERT_TRUE(table.ok) << "32 folders below the root: " << table.reason;
  EXPECT_EQ(table.entries.size(), 33u);
  EXPECT_EQ(read("D/" + nested + "f.bin").reason, "folders nested too deeply");

  // Five folders of 200 bytes and the slashes make 1005 bytes before the name.
  std::string folders;
  for (char c = 'a'; c < 'f'; ++c) folders += std::string(200, c) + "/";
  table = read(folders + std::string(19, 'n'));
  ASSERT_TRUE(table.ok) << table.reason;
  EXPECT_EQ(table.entries.rbegin()->first.size(), 1024u);
  EXPECT_EQ(read(folders + std::string(20, 'n')).reason, "inner path too long");
}

TEST(ModsRarc, TableHashRange) {
  // A string table that ends 16 MiB + 1 byte after the info block: the
  // archive reads but gets no table hash; at 16 MiB it gets one.
  for (const uint32_t end : {16777216u, 16777217u}) {
    Bytes a = fixture();
    const uint32_t strings = get32(a, kInfo + 20);
    a.resize(kInfo + end, 0);
    put32(a, kInfo + 16, end - strings);
    const auto table = qstl::mods::read_rarc(a.data(), a.size());
    ASSERT_TRUE(table.ok) << table.reason;
    EXPECT_EQ(table.toc_hash != 0, end == 16777216u) << end;
  }
  // The table length is summed in 64 bits: an offset near 4 GiB does not
  // wrap to a short table.
  Bytes info(64, 0);
  put32(info, 20, 0xFFFF'FFF0);
  put32(info, 16, 0x40);
  EXPECT_EQ(qstl::mods::rarc_toc_hash(info.data(), info.size()), 0u);
  put32(info, 20, 0);
  put32(info, 16, 31);
  EXPECT_EQ(qstl::mods::rarc_toc_hash(info.data(), info.size()), 0u) << "shorter than 32 bytes";
  put32(info, 16, 64);
  EXPECT_EQ(qstl::mods::rarc_toc_hash(info.data(), info.size()), qstl::mods::fnv1a64(info.data(), 64));
  EXPECT_EQ(qstl::mods::rarc_toc_hash(info.data(), 63), 0u) << "more than is available";

  EXPECT_EQ(qstl::mods::fnv1a64(nullptr, 0), 0xcbf29ce484222325ull);
  const uint8_t a = 'a';
  EXPECT_EQ(qstl::mods::fnv1a64(&a, 1), 0xaf63dc4c8601ec8cull);
}

}  // namespace
