// RARC conversion: the header, the info block and its tables converted
// once for all mounts, the per-mount file table, and the mods' overrides
// by archive kind.
#include "qstl/convert/archive.h"

#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "support/resource_builders.h"

namespace {

using namespace qstl::byteswap;
using test_support::kRarcInfo;
using test_support::RarcDirectory;
using test_support::RarcFile;
using test_support::with_swaps;

// A heap that records its blocks and can be told to run out.
struct TestHeap {
  // Owns the memory for the heap's whole life. Pointers placed in a mount stay valid until the
  // TestHeap is destroyed, so it has to outlive the checks on the mount.
  std::vector<std::unique_ptr<uint8_t[]>> blocks;
  // Requested sizes in call order, without padding and without refused calls. When an archive is
  // mounted once, entry 0 is the file table and any later ones are copied replacements.
  std::vector<uint64_t> sizes;
  // The number of requests that still succeed: with 1 the first call gets memory and the second
  // gets null. The default is far more than any test uses.
  int allocations_left = 1000;

  // Static, with the heap passed as an untyped pointer, so that it fits the plain callback stored
  // in ArchiveMount.
  static void* allocate(void* heap, uint64_t size, uint32_t alignment) {
    auto* self = static_cast<TestHeap*>(heap);
    if (self->allocations_left-- <= 0) return nullptr;
    auto block = std::make_unique<uint8_t[]>(size + alignment);
    auto address = reinterpret_cast<uintptr_t>(block.get());
    // Rounds up to the next multiple of the alignment, which must be a power of two: with 32,
    // address 0x1004 becomes 0x1020. The extra alignment bytes requested above leave room for the
    // shift.
    auto* aligned = reinterpret_cast<uint8_t*>((address + alignment - 1) & ~uintptr_t{alignment - 1});
    std::memset(aligned, 0xCC, size);  // not zero, so the converter's zeroing shows
    self->blocks.push_back(std::move(block));
    self->sizes.push_back(size);
    return aligned;
  }
};

// One call of report(). The index is the position in the override list, not the number of the file
// in the archive.
struct Report {
  size_t index;
  ArchiveKind kind;
  bool applied;
};

// Hands out one fixed set and records how the converter asked for it. The returned pointers refer
// to the member set_, so this object has to outlive the conversion.
class TestOverrides : public ArchiveOverrides {
 public:
  explicit TestOverrides(ArchiveOverrideSet set) : set_(set) {}
  bool active() const override { return true; }
  const ArchiveOverrideSet* find(std::span<const uint8_t> info, int32_t disc_entry) override {
    // Evaluated during the call, because the bytes change afterwards. It is true only while the
    // marker byte is not yet 0xA5 and the entry count still reads 4 in big-endian order.
    found_unconverted = info[31] != 0xA5 && test_support::be32(info, 8) == 4;
    found_entry = disc_entry;
    return &set_;
  }
  // Used for an archive that is already converted, where the info block carries the id of the set
  // found at the first mount.
  const ArchiveOverrideSet* by_id(uint8_t id) override {
    looked_up_id = id;
    return id == set_.id ? &set_ : nullptr;
  }
  void report(const ArchiveOverrideSet&, size_t index, ArchiveKind kind, bool applied) override {
    reports.push_back({index, kind, applied});
  }

  bool found_unconverted = false;
  int32_t found_entry = 0;
  // An int, so that -1 can mean "never asked"; no 8-bit id has that value.
  int looked_up_id = -1;
  std::vector<Report> reports;

 private:
  ArchiveOverrideSet set_;
};

const RarcDirectory kDirs[] = {{0x524F4F54, 0, 0x1234, 4, 0}};
// Four entries: two files, "." (a directory entry) and a compressed file.
const RarcFile kFiles[] = {
    {0, 0x1111, 0x11, 5, 0x00, 0x40},
    {1, 0x2222, 0x11, 11, 0x40, 0x20},
    {0xFFFF, 0x002E, 0x02, 17, 0, 0x10},
    {2, 0x3333, 0x80 | 0x04 | 0x10, 19, 0x60, 0x30},
};

// The name offsets in kFiles are positions in this string: 5, 11, 17 and 19.
std::vector<uint8_t> sample() { return test_support::rarc_archive(kDirs, kFiles, "root\0a.bin\0b.bin\0.\0c.szs\0"); }

// The mount keeps a view of the archive and a pointer to the heap, so both must outlive it.
// Calling this twice on the same archive gives two mounts that share the converted bytes but have
// separate file tables.
ArchiveMount mount_of(std::vector<uint8_t>& archive, TestHeap& heap, ArchiveKind kind,
                      ArchiveOverrides* overrides = nullptr) {
  ArchiveMount mount;
  mount.info = std::span<uint8_t>(archive).subspan(kRarcInfo);
  mount.kind = kind;
  mount.disc_entry = 42;
  mount.heap = &heap;
  mount.allocate = TestHeap::allocate;
  mount.overrides = overrides;
  return mount;
}

TEST(ConvertArchive, HeaderWordsAreConvertedOnce) {
  auto archive = sample();
  // Computed from a copy before the call, since the conversion works in place. The triple means
  // offset 0, width 4, eight words, which covers the 32-byte header.
  auto expected = with_swaps(archive, {{0, 4, 8}});
  EXPECT_EQ(convert_archive_header(archive).outcome, Outcome::converted);
  EXPECT_EQ(archive, expected);
  EXPECT_EQ(std::memcmp(archive.data(), "CRAR", 4), 0);
  // Swapping twice would restore the original order, so a second call has to recognise the
  // converted header and leave it alone.
  EXPECT_EQ(convert_archive_header(archive).outcome, Outcome::already_converted);
  EXPECT_EQ(archive, expected);
}

TEST(ConvertArchive, TablesConvertOnceAndEveryMountBuildsItsOwnFileTable) {
  auto archive = sample();
  // The info block takes 0x20 bytes and the single 16-byte directory node ends at 0x30. The file
  // entries start at 0x40.
  size_t nodes = kRarcInfo + 0x20, entries = kRarcInfo + 0x40;
  auto expected = with_swaps(archive, kRarcInfo, {{0, 4, 6}, {24, 2}});
  expected = with_swaps(expected, nodes, {{0, 4, 2}, {8, 2, 2}, {12, 4}});
  // A stored entry is 20 bytes: two 16-bit fields, then three 32-bit ones.
  for (size_t i = 0; i < 4; ++i) expected = with_swaps(expected, entries + 20 * i, {{0, 2, 2}, {4, 4, 3}});
  // Byte 31 marks the info block as converted; the next mount relies on it to avoid swapping
  // again.
  expected[kRarcInfo + 31] = 0xA5;

  TestHeap heap;
  ArchiveMount first = mount_of(archive, heap, ArchiveKind::disc);
  ASSERT_EQ(convert_archive_tables(first).outcome, Outcome::converted);
  EXPECT_EQ(archive, expected);
  EXPECT_EQ(first.directory_nodes, archive.data() + nodes);
  EXPECT_STREQ(first.string_table, "root");
  // Four entries plus one spare, at 24 bytes each in the host table against 20 in the archive.
  ASSERT_EQ(heap.sizes, std::vector<uint64_t>{5 * 24});
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const ArchiveFileEntry& e = first.file_table[i];
    EXPECT_EQ(e.id, kFiles[i].id);
    EXPECT_EQ(e.name_hash, kFiles[i].name_hash);
    // The flags fill the top byte and the name offset the rest: file 0 gives 0x11000005.
    EXPECT_EQ(e.flags_and_name, uint32_t{kFiles[i].flags} << 24 | kFiles[i].name_offset);
    EXPECT_EQ(e.data_offset, kFiles[i].data_offset);
    EXPECT_EQ(e.data_size, kFiles[i].data_size);
    EXPECT_EQ(e.data_address, 0u);
  }
  ArchiveFileEntry spare{};
  // The heap fills its blocks with 0xCC, so a zero spare entry proves that the converter cleared
  // it.
  EXPECT_EQ(std::memcmp(&first.file_table[4], &spare, sizeof spare), 0);

  ArchiveMount second = mount_of(archive, heap, ArchiveKind::disc);
  // The shared bytes need no more work, but the mount still gets a file table of its own, since
  // each mount tracks its own data addresses.
  ASSERT_EQ(convert_archive_tables(second).outcome, Outcome::already_converted);
  EXPECT_EQ(archive, expected);
  EXPECT_NE(second.file_table, first.file_table);
  EXPECT_EQ(std::memcmp(second.file_table, first.file_table, 5 * 24), 0);
}

TEST(ConvertArchive, ArchiveWithoutFilesGetsOneZeroEntry) {
  auto archive = test_support::rarc_archive({}, {}, "");
  TestHeap heap;
  ArchiveMount mount = mount_of(archive, heap, ArchiveKind::memory);
  ASSERT_EQ(convert_archive_tables(mount).outcome, Outcome::converted);
  // The spare entry is allocated even when there are no files, so the table pointer is never null
  // after a successful conversion.
  ASSERT_EQ(heap.sizes, std::vector<uint64_t>{24});
  ArchiveFileEntry zero{};
  EXPECT_EQ(std::memcmp(mount.file_table, &zero, 24), 0);
}

// Overrides: file 1 replaced, file 3 (compressed) replaced, the directory
// entry and an index past the last entry ignored.
const uint8_t kReplacement[] = {'n', 'e', 'w', '!', 0x55};
// Each item is file index, size and bytes. Only items 0 and 3 can apply, which is why the reports
// are expected to carry the indices 0 and 3.
const ArchiveOverride kOverrides[] = {
    {1, 5, kReplacement}, {2, 5, kReplacement}, {9, 5, kReplacement}, {3, 4, kReplacement}};

TEST(ConvertArchive, OverridesShareBytesInMemoryAndAreCopiedOtherwise) {
  struct Case {
    ArchiveKind kind;
    // The flags start as 0x94. Dropping the compression bits 0x80 and 0x04 leaves 0x10, and a
    // mount of the compressed kind loses that bit too.
    uint8_t compressed_flags_after;  // file 3's flags 0x80|0x04|0x10 after
  } cases[] = {
      {ArchiveKind::memory, 0x10},
      {ArchiveKind::aux_ram, 0x10},
      {ArchiveKind::disc, 0x10},
      {ArchiveKind::compressed, 0x00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    auto archive = sample();
    TestHeap heap;
    TestOverrides overrides({7, kOverrides});
    ArchiveMount mount = mount_of(archive, heap, c.kind, &overrides);
    ASSERT_EQ(convert_archive_tables(mount).outcome, Outcome::converted);
    EXPECT_TRUE(overrides.found_unconverted);
    EXPECT_EQ(overrides.found_entry, 42);
    // The id is kept in the info block itself, which is how a later mount finds the same set.
    EXPECT_EQ(archive[kRarcInfo + 30], 7);

    const ArchiveFileEntry& replaced = mount.file_table[1];
    auto* data = reinterpret_cast<const uint8_t*>(replaced.data_address);
    EXPECT_EQ(replaced.data_size, 5u);
    if (c.kind == ArchiveKind::memory) {
      // For a memory mount the entry points at the override's own bytes, so these must live as
      // long as the mount.
      EXPECT_EQ(data, kReplacement);
    } else {
      ASSERT_NE(data, kReplacement);
      // 5 + 63 = 68, rounded down to 64. sizes[0] is the file table, so the copy is the second
      // request.
      EXPECT_EQ(heap.sizes[1], 64u);  // (5 + 63) rounded down to 32
      EXPECT_EQ(std::memcmp(data, kReplacement, 5), 0);
      // The padding must be cleared by the converter, because the heap hands it out filled with
      // 0xCC.
      for (size_t i = 5; i < 64; ++i) EXPECT_EQ(data[i], 0) << i;
    }
    EXPECT_EQ(mount.file_table[3].flags_and_name >> 24, c.compressed_flags_after);
    EXPECT_EQ(mount.file_table[3].data_size, 4u);
    EXPECT_EQ(mount.file_table[2].data_address, 0u);  // directory entry kept
    ASSERT_EQ(overrides.reports.size(), 2u);
    EXPECT_EQ(overrides.reports[0].index, 0u);
    EXPECT_EQ(overrides.reports[1].index, 3u);
    EXPECT_TRUE(overrides.reports[0].applied && overrides.reports[1].applied);

    // A second mount finds the set by the id stored at the first.
    TestOverrides again({7, kOverrides});
    ArchiveMount second = mount_of(archive, heap, c.kind, &again);
    ASSERT_EQ(convert_archive_tables(second).outcome, Outcome::already_converted);
    EXPECT_EQ(again.looked_up_id, 7);
    EXPECT_EQ(second.file_table[1].data_size, 5u);
  }
}

TEST(ConvertArchive, ReplacementThatCannotBeCopiedIsReportedAndLeftOut) {
  auto archive = sample();
  TestHeap heap;
  // The file table takes the one permitted request, so the copy of the replacement is refused.
  heap.allocations_left = 1;  // the file table only
  TestOverrides overrides({1, std::span(kOverrides, 1)});
  ArchiveMount mount = mount_of(archive, heap, ArchiveKind::disc, &overrides);
  ASSERT_EQ(convert_archive_tables(mount).outcome, Outcome::converted);
  EXPECT_EQ(mount.file_table[1].data_address, 0u);
  // The entry keeps its original size, and the mount still succeeds: a failed override costs only
  // that file's replacement.
  EXPECT_EQ(mount.file_table[1].data_size, 0x20u);
  ASSERT_EQ(overrides.reports.size(), 1u);
  EXPECT_FALSE(overrides.reports[0].applied);
}

// Each case damages one field of an unconverted info block. Offset 0xFFFFFFF0 plus one 16-byte
// node wraps to 0 in 32 bits, so a bounds check has to use a wider sum. All checks must come
// before the first swap and allocation, or a refused archive would be left half converted.
TEST(ConvertArchive, TablesOutsideTheInfoSpanAreRefusedUntouched) {
  struct Case {
    const char* why;
    size_t field;
    uint32_t value;
  } cases[] = {
      {"file-entry count past the span", 8, 0x10000},
      {"directory nodes past the span", 4, 0xFFFFFFF0},
      {"string table longer than the span", 16, 0x1000},
      {"directory nodes over the info block's fields", 4, 0x00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    auto archive = sample();
    test_support::BeWriter w;
    w.bytes(archive);
    // Written in big-endian order, because the archive has not been converted yet.
    w.put32(kRarcInfo + c.field, c.value);
    archive = w.data();
    auto before = archive;
    TestHeap heap;
    ArchiveMount mount = mount_of(archive, heap, ArchiveKind::disc);
    EXPECT_EQ(convert_archive_tables(mount).outcome, Outcome::refused);
    EXPECT_EQ(archive, before);
    EXPECT_EQ(mount.file_table, nullptr);
    EXPECT_TRUE(heap.sizes.empty());
  }
  // An empty mount has no info block at all, which is reported as not recognised rather than
  // refused.
  ArchiveMount none;
  EXPECT_EQ(convert_archive_tables(none).outcome, Outcome::not_recognised);
}

TEST(ConvertArchive, DirectoryNodesOffAFourByteBoundaryAreRefusedUntouched) {
  // The kit reads the nodes in place as 32-bit fields. Converted or not,
  // a node table two bytes off its boundary is refused.
  auto archive = sample();
  test_support::BeWriter w;
  w.bytes(archive);
  // Moves the node offset from 0x20 to 0x22. It still lies inside the span, so only the alignment
  // can cause the refusal.
  w.put32(kRarcInfo + 4, test_support::be32(archive, kRarcInfo + 4) + 2);
  archive = w.data();
  auto before = archive;
  TestHeap heap;
  ArchiveMount mount = mount_of(archive, heap, ArchiveKind::memory);
  EXPECT_EQ(convert_archive_tables(mount).outcome, Outcome::refused);
  EXPECT_EQ(archive, before);
  EXPECT_EQ(mount.file_table, nullptr);
  // The same table already converted by an earlier mount.
  auto good = sample();
  TestHeap heap2;
  ArchiveMount first = mount_of(good, heap2, ArchiveKind::memory);
  ASSERT_TRUE(convert_archive_tables(first).ok());
  std::uint32_t nodes;
  // After the first mount the field is in host order, so it is read and written back with a plain
  // memcpy instead of the big-endian helpers.
  std::memcpy(&nodes, &good[kRarcInfo + 4], 4);
  nodes += 2;
  std::memcpy(&good[kRarcInfo + 4], &nodes, 4);
  ArchiveMount again = mount_of(good, heap2, ArchiveKind::memory);
  EXPECT_EQ(convert_archive_tables(again).outcome, Outcome::refused);
  EXPECT_EQ(again.file_table, nullptr);
}

TEST(ConvertArchive, ConvertedTablesChangedSinceAreRefusedOnTheNextMount) {
  // The info block is converted in place and stays so; whatever changes
  // it afterwards (a mod, a stray write) is checked again at every mount.
  struct Case {
    const char* why;
    size_t field;
    uint32_t value;
  } cases[] = {
      {"file entries far past the span", 12, 0x7FFFFFF0},
      {"file-entry count past the span", 8, 0x10000},
      {"string table past the span", 20, 0xFFFFFFFF},
      {"directory nodes over the info block's fields", 4, 0x10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    auto archive = sample();
    TestHeap heap;
    ArchiveMount first = mount_of(archive, heap, ArchiveKind::disc);
    ASSERT_EQ(convert_archive_tables(first).outcome, Outcome::converted);
    std::memcpy(archive.data() + kRarcInfo + c.field, &c.value, 4);  // host order now
    // Taken after the damage, so the last check shows that the refused mount wrote nothing more.
    auto before = archive;
    ArchiveMount again = mount_of(archive, heap, ArchiveKind::disc);
    const Result result = convert_archive_tables(again);
    EXPECT_EQ(result.outcome, Outcome::refused);
    // The message has to name the table concerned, so that a refused mount can be traced.
    EXPECT_NE(result.message.find("RARC info block: archive"), std::string::npos) << result.message;
    EXPECT_EQ(again.file_table, nullptr);
    EXPECT_EQ(heap.sizes.size(), 1u);  // only the first mount's table
    EXPECT_EQ(archive, before);
  }
}

TEST(ConvertArchiveDeathTest, FileTableThatCannotBeAllocatedIsFatal) {
  auto archive = sample();
  TestHeap heap;
  // Without a file table the mount cannot be used, so this failure ends the process, unlike a
  // replacement that cannot be copied.
  heap.allocations_left = 0;
  ArchiveMount mount = mount_of(archive, heap, ArchiveKind::disc);
  // The expected text is a regular expression, hence the escaped parentheses.
  EXPECT_DEATH(convert_archive_tables(mount), "qstl: rarc: no memory for the file table \\(4 entries\\)");
}

}  // namespace
