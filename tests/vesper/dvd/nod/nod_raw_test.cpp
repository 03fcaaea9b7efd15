// The disc-image layer over raw ISO images: opening, header, size, the data
// partition's meta and file table, file handles, seeks, errors and the
// stream's lifetime.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "nod_test_util.h"
#include "support/disc_image_builder.h"
#include "vesper/dvd/nod.h"

namespace {

using nod_test::Handle;
using nod_test::MemoryImage;
using nod_test::WalkEntry;
using test_support::DiscImageBuilder;
using test_support::DiscLayout;

// Starts at seed and steps by 13 modulo 256, so files with different seeds differ from their first
// byte on. With seed 3, byte 0x110 is 3 + 272 * 13 = 3539, which is 0xD3 modulo 256.
std::vector<uint8_t> pattern(size_t length, uint8_t seed) {
  std::vector<uint8_t> bytes(length);
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 13);
  return bytes;
}

// A small disc whose names need sorting:
//   /sys/x  /sys/deep/y  /b.bin  /a.bin (empty)  /zeta/ (empty directory)
DiscImageBuilder small_disc() {
  // The tests address entries by number: 1 sys, 2 x, 3 deep, 4 y, 5 b.bin, 6 a.bin, 7 zeta, with
  // the root as 0. Adding, removing or reordering an entry here shifts those numbers and also the
  // positions in DiscLayout::files.
  DiscImageBuilder b;
  b.game_code("ZTKE99").disc_number(1).version(2).title("Tufflet 2");
  b.add_file("/sys/x", pattern(0x40, 1));
  b.add_file("/sys/deep/y", pattern(0x1234, 2));
  b.add_file("/b.bin", pattern(0x9000, 3));
  b.add_file("/a.bin", {});
  b.add_directory("/zeta");
  b.file_gap(0x300);
  return b;
}

// Members are destroyed in reverse order, so both handles go before the image they read from. Keep
// image first.
struct Opened {
  MemoryImage image;
  Handle disc;
  Handle partition;
  DiscLayout layout;
};

// Returns void because the ASSERT macros need that. A failed ASSERT leaves only this helper and
// the calling test runs on, possibly with null handles.
void open_small(Opened& o, DiscImageBuilder builder = small_disc()) {
  o.image.bytes = builder.build(&o.layout);
  ASSERT_EQ(nod_test::open_image(o.image, o.disc), NOD_RESULT_OK) << nod_error_message();
  NodHandle* partition = nullptr;
  ASSERT_EQ(nod_disc_open_partition_kind(o.disc.get(), 0, nullptr, &partition), NOD_RESULT_OK)
      << nod_error_message();
  o.partition.reset(partition);
}

TEST(NodRaw, DiscReadsBackTheImageAndItsHeaderWithoutMovingThePosition) {
  Opened o;
  open_small(o);
  ASSERT_NE(o.disc, nullptr);
  EXPECT_EQ(nod_disc_size(o.disc.get()), o.image.bytes.size());

  // The header call comes before the full read on purpose: had it moved the disc's position, the
  // read below would not start at byte 0 and could not match the whole image.
  std::vector<uint8_t> header(1024);
  ASSERT_EQ(nod_disc_header(o.disc.get(), header.data()), NOD_RESULT_OK);
  EXPECT_EQ(0, std::memcmp(header.data(), "ZTKE99\x01\x02", 8));
  EXPECT_EQ(0, std::memcmp(header.data() + 0x1C, "\xC2\x33\x9F\x3D", 4));
  EXPECT_STREQ(reinterpret_cast<const char*>(header.data() + 0x20), "Tufflet 2");

  // Odd piece sizes: reads sum to the size, none returns more than asked.
  EXPECT_EQ(nod_test::read_to_end(o.disc.get(), 777777), o.image.bytes);
  EXPECT_EQ(nod_disc_size(nullptr), 0u);
}

TEST(NodRaw, WalkReportsEveryEntryAfterTheRootInTableOrder) {
  Opened o;
  open_small(o);
  // Each row holds index, kind (1 for a directory), name and value. The value is a file's length
  // or, for a directory, the index just past its contents: sys covers entries 2 to 4 and so gives
  // 5, and the empty zeta at 7 gives 8, the table's entry count.
  const std::vector<WalkEntry> expected = {
      {1, 1, "sys", 5},     {2, 0, "x", 0x40}, {3, 1, "deep", 5}, {4, 0, "y", 0x1234},
      {5, 0, "b.bin", 0x9000}, {6, 0, "a.bin", 0}, {7, 1, "zeta", 8},
  };
  EXPECT_EQ(nod_test::walk(o.partition.get()), expected);
}

TEST(NodRaw, WalkFollowsTheCallbacksNextIndexAndStopsWhenItDoesNotAdvance) {
  Opened o;
  open_small(o);
  // The callback is a plain C function pointer and cannot capture, so the record of visited
  // entries and the step rule travel through the user pointer.
  struct Walk {
    std::vector<uint32_t> seen;
    uint32_t (*step)(uint32_t index, uint32_t value, uint32_t kind);
  };
  auto run = [&](Walk& w) {
    nod_partition_iterate_fst(
        o.partition.get(),
        [](uint32_t index, uint32_t kind, const char*, uint32_t value, void* user) -> uint32_t {
          auto* w = static_cast<Walk*>(user);
          w->seen.push_back(index);
          return w->step(index, value, kind);
        },
        &w);
  };
  // Skipping each directory's contents lists the root's children.
  Walk skip{{}, [](uint32_t index, uint32_t value, uint32_t kind) { return kind == 1 ? value : index + 1; }};
  run(skip);
  // At entry 1 the callback returns sys's value 5, which jumps over x, deep and y. Entries 5 and 6
  // step by one, and zeta at 7 returns 8, which is past the table and ends the walk.
  EXPECT_EQ(skip.seen, (std::vector<uint32_t>{1, 5, 6, 7}));
  // Returning the same index (or an earlier one) ends the walk.
  Walk stuck{{}, [](uint32_t index, uint32_t, uint32_t) { return index; }};
  run(stuck);
  EXPECT_EQ(stuck.seen, (std::vector<uint32_t>{1}));
}

TEST(NodRaw, FilesReadTheirContentsShortAtTheEndThenZero) {
  Opened o;
  open_small(o);
  // The expected bytes come straight from the image at the offset the builder reports, independent
  // of the file table code. The empty /a.bin must give an empty result without an error.
  for (const DiscLayout::File& file : o.layout.files) {
    NodHandle* raw = nullptr;
    ASSERT_EQ(nod_partition_open_file(o.partition.get(), file.index, &raw), NOD_RESULT_OK) << file.path;
    Handle handle(raw);
    const auto begin = o.image.bytes.begin() + static_cast<ptrdiff_t>(file.offset);
    EXPECT_EQ(nod_test::read_to_end(handle.get(), 1000),
              std::vector<uint8_t>(begin, begin + static_cast<ptrdiff_t>(file.size)))
        << file.path;
  }
  // /b.bin (index 5): a read across its end is short, the next one 0.
  NodHandle* raw = nullptr;
  ASSERT_EQ(nod_partition_open_file(o.partition.get(), 5, &raw), NOD_RESULT_OK);
  Handle file(raw);
  std::vector<uint8_t> buffer(0x100);
  // From 0x8FF0 there are 0x10 bytes left in a file of 0x9000, so a request for 0x100 returns
  // 0x10.
  EXPECT_EQ(nod_seek(file.get(), 0x9000 - 0x10, 0), 0x9000 - 0x10);
  EXPECT_EQ(nod_read(file.get(), buffer.data(), buffer.size()), 0x10);
  EXPECT_EQ(0, std::memcmp(buffer.data(), pattern(0x9000, 3).data() + 0x9000 - 0x10, 0x10));
  EXPECT_EQ(nod_read(file.get(), buffer.data(), buffer.size()), 0);
}

TEST(NodRaw, SeekSetsThePositionFromEachOriginAndRefusesNegativeResults) {
  Opened o;
  open_small(o);
  NodHandle* raw = nullptr;
  ASSERT_EQ(nod_partition_open_file(o.partition.get(), 5, &raw), NOD_RESULT_OK);
  Handle file(raw);
  const std::vector<uint8_t> contents = pattern(0x9000, 3);
  uint8_t byte = 0;

  // The last argument is the origin: 0 counts from the start, 1 from the current position, 2 from
  // the end. 0x100 plus 0x10 gives 0x110, and -1 from the end gives 0x8FFF, the last byte.
  EXPECT_EQ(nod_seek(file.get(), 0x100, 0), 0x100);
  EXPECT_EQ(nod_seek(file.get(), 0x10, 1), 0x110);
  ASSERT_EQ(nod_read(file.get(), &byte, 1), 1);
  EXPECT_EQ(byte, contents[0x110]);
  EXPECT_EQ(nod_seek(file.get(), -1, 2), 0x9000 - 1);
  ASSERT_EQ(nod_read(file.get(), &byte, 1), 1);
  EXPECT_EQ(byte, contents[0x8FFF]);

  // Past the end is allowed and reads nothing.
  EXPECT_EQ(nod_seek(file.get(), 0x100000, 0), 0x100000);
  EXPECT_EQ(nod_read(file.get(), &byte, 1), 0);

  // From position 5 a move by -6 would land on -1 and is refused. Origin 7 does not exist and is
  // refused as well.
  const int64_t position_before = nod_seek(file.get(), 5, 0);
  EXPECT_LT(nod_seek(file.get(), -6, 1), 0);
  EXPECT_LT(nod_seek(file.get(), 0, 7), 0);
  EXPECT_STRNE(nod_error_message(), "");
  // A move by 0 from the current position is how a caller asks where it is.
  EXPECT_EQ(nod_seek(file.get(), 0, 1), position_before);  // a refused seek keeps the position
}

TEST(NodRaw, HandlesKeepTheirOwnPositions) {
  Opened o;
  open_small(o);
  NodHandle* a = nullptr;
  NodHandle* b = nullptr;
  ASSERT_EQ(nod_partition_open_file(o.partition.get(), 5, &a), NOD_RESULT_OK);
  ASSERT_EQ(nod_partition_open_file(o.partition.get(), 5, &b), NOD_RESULT_OK);
  Handle file_a(a), file_b(b);
  uint8_t first[4], second[4];
  ASSERT_EQ(nod_read(file_a.get(), first, 4), 4);
  ASSERT_EQ(nod_read(file_b.get(), second, 4), 4);
  // With a shared position the second handle would return bytes 4 to 7 of the file, which differ
  // from the first four.
  EXPECT_EQ(0, std::memcmp(first, second, 4));
  // The disc handle's position is untouched by file reads.
  EXPECT_EQ(nod_seek(o.disc.get(), 0, 1), 0);
}

TEST(NodRaw, OpeningTheRootDirectoriesOrMissingEntriesFails) {
  Opened o;
  open_small(o);
  struct Case {
    uint32_t index;
    NodResult code;
  };
  // Entry 0 is the root and counts as not found, 1 and 7 are directories and make the argument
  // wrong, and 8 is the first index past the table.
  for (const Case c : {Case{0, NOD_RESULT_NOT_FOUND}, Case{1, NOD_RESULT_ARGUMENT},
                       Case{7, NOD_RESULT_ARGUMENT}, Case{8, NOD_RESULT_NOT_FOUND},
                       Case{0xFFFFFFFF, NOD_RESULT_NOT_FOUND}}) {
    // A non-null start value, never dereferenced, so that the check below proves the call itself
    // set the pointer to null.
    NodHandle* file = reinterpret_cast<NodHandle*>(1);
    EXPECT_EQ(nod_partition_open_file(o.partition.get(), c.index, &file), c.code) << c.index;
    EXPECT_EQ(file, nullptr);
    EXPECT_STRNE(nod_error_message(), "");
  }
}

TEST(NodRaw, MetaHoldsTheRegionsWithTheFileTableFourth) {
  Opened o;
  open_small(o);
  NodPartitionMeta meta;
  // Filled with junk so that a region the call leaves unwritten cannot pass for an empty one.
  std::memset(&meta, 0xCC, sizeof(meta));
  ASSERT_EQ(nod_partition_meta(o.partition.get(), &meta), NOD_RESULT_OK);
  // Nine pairs of pointer and length at 16 bytes each, as on a platform with 64-bit pointers. The
  // check also backs the cast below, which treats the struct as an array of such pairs.
  static_assert(sizeof(NodPartitionMeta) == 144);
  const auto* pairs = reinterpret_cast<const NodBytes*>(&meta);
  const auto& bytes = o.image.bytes;
  auto slice = [&](uint64_t offset, uint64_t length) {
    return std::vector<uint8_t>(bytes.begin() + static_cast<ptrdiff_t>(offset),
                                bytes.begin() + static_cast<ptrdiff_t>(offset + length));
  };
  auto held = [](const NodBytes& b) { return std::vector<uint8_t>(b.data, b.data + b.len); };
  EXPECT_EQ(held(pairs[3]), slice(o.layout.fst_offset, o.layout.fst_size));
  // The first regions follow each other without a gap: boot takes 0 to 0x440, bi2 the 0x2000 bytes
  // up to 0x2440, and the apploader starts there.
  EXPECT_EQ(held(meta.boot), slice(0, 0x440));
  EXPECT_EQ(held(meta.bi2), slice(0x440, 0x2000));
  EXPECT_EQ(held(meta.apploader), slice(0x2440, o.layout.apploader_size));
  EXPECT_EQ(held(meta.dol), slice(o.layout.dol_offset, o.layout.dol_size));
  for (const NodBytes& empty : {meta.ticket, meta.tmd, meta.cert_chain, meta.h3_table}) {
    EXPECT_EQ(empty.data, nullptr);
    EXPECT_EQ(empty.len, 0u);
  }
}

TEST(NodRaw, ShiftJisNamesArriveAsUtf8AndBrokenOnesAsReplacementCharacters) {
  DiscImageBuilder b;
  b.add_file("/\x83\x65\x83\x58\x83\x67.bin", {1});  // "テスト.bin"
  b.add_file("/a\\b~", {2});                         // ASCII stays as it is
  b.add_file("/x\x81", {3});                         // cut-off double-byte character
  b.add_file("/\xA0z", {4});                         // unmapped byte
  Opened o;
  open_small(o, b);
  const std::vector<WalkEntry> entries = nod_test::walk(o.partition.get());
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].name, "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88.bin");
  // Some Shift-JIS tables turn 0x5C into a yen sign and 0x7E into an overline. Here both must come
  // through as ASCII.
  EXPECT_EQ(entries[1].name, "a\\b~");
  EXPECT_EQ(entries[2].name, "x\xEF\xBF\xBD");
  // Only the unmapped byte is replaced, and decoding goes on with the z right after it.
  EXPECT_EQ(entries[3].name, "\xEF\xBF\xBDz");
}

TEST(NodRaw, StreamClosesOnceWhenTheLastHandleGoesInAnyOrder) {
  for (int order = 0; order < 3; ++order) {
    Opened o;
    open_small(o);
    NodHandle* file = nullptr;
    ASSERT_EQ(nod_partition_open_file(o.partition.get(), 2, &file), NOD_RESULT_OK);
    // Ownership moves out of the Handle members, so that the destructor of Opened does not free
    // the same handles again.
    NodHandle* handles[3] = {o.disc.release(), o.partition.release(), file};
    // Rotating by 0, 1 and 2 leaves the file, the disc and the partition as the last handle in
    // turn, so each of them gets to be the one that closes the stream.
    std::rotate(handles, handles + order, handles + 3);
    nod_free(handles[0]);
    nod_free(handles[1]);
    EXPECT_EQ(o.image.closes, 0);
    if (handles[2] == file) {  // the file still reads after its disc is gone
      uint8_t byte = 0;
      EXPECT_EQ(nod_read(file, &byte, 1), 1);
    }
    nod_free(handles[2]);
    EXPECT_EQ(o.image.closes, 1) << "order " << order;
  }
  // Freeing null must do nothing.
  nod_free(nullptr);
}

TEST(NodRaw, OpenFailuresCloseTheStreamOnceAndSetCodeAndMessage) {
  struct Case {
    const char* why;
    std::vector<uint8_t> bytes;
    bool fail_size;
    NodResult code;
  };
  const Case cases[] = {
      {"empty stream", {}, false, NOD_RESULT_IO},
      {"size fails", {1, 2, 3}, true, NOD_RESULT_IO},
      {"NFS", {'E', 'G', 'G', 'S', 0, 0, 0, 0}, false, NOD_RESULT_UNSUPPORTED},
      {"CISO header cut short", {'C', 'I', 'S', 'O', 0, 0x80, 0, 0}, false, NOD_RESULT_FORMAT},
  };
  for (const Case& c : cases) {
    MemoryImage image;
    // Each case gets a fresh image, so the count of closes starts at zero.
    image.bytes = c.bytes;
    image.fail_size = c.fail_size;
    Handle disc;
    EXPECT_EQ(nod_test::open_image(image, disc), c.code) << c.why;
    EXPECT_EQ(disc, nullptr) << c.why;
    // The library takes over the stream with the call, so a failed open must close it too, and no
    // more than once.
    EXPECT_EQ(image.closes, 1) << c.why;
    EXPECT_STRNE(nod_error_message(), "") << c.why;
  }
  NodHandle* out = nullptr;
  EXPECT_EQ(nod_disc_open_stream(nullptr, nullptr, &out), NOD_RESULT_ARGUMENT);
}

TEST(NodRaw, AnythingWithoutContainerMagicOpensAsARawImage) {
  MemoryImage image;
  image.bytes = {'h', 'e', 'l', 'l', 'o'};
  Handle disc;
  ASSERT_EQ(nod_test::open_image(image, disc), NOD_RESULT_OK);
  EXPECT_EQ(nod_disc_size(disc.get()), 5u);
  // Prefilled with 0xEE, so the zeros after the five image bytes can only have been written by the
  // call.
  std::vector<uint8_t> header(1024, 0xEE);
  ASSERT_EQ(nod_disc_header(disc.get(), header.data()), NOD_RESULT_OK);
  EXPECT_EQ(0, std::memcmp(header.data(), "hello\0\0\0", 8));  // zero-filled past the end
  EXPECT_EQ(nod_test::read_to_end(disc.get()), image.bytes);
  // It has no file table, so there is no data partition.
  NodHandle* partition = nullptr;
  EXPECT_EQ(nod_disc_open_partition_kind(disc.get(), 0, nullptr, &partition), NOD_RESULT_FORMAT);
  EXPECT_EQ(partition, nullptr);
}

TEST(NodRaw, OtherConsolesDiscGivesItsHeaderButNoDataPartition) {
  MemoryImage image;
  image.bytes = small_disc().game_code("RTKE99").platform(test_support::DiscPlatform::other_console).build();
  Handle disc;
  ASSERT_EQ(nod_test::open_image(image, disc), NOD_RESULT_OK);
  std::vector<uint8_t> header(1024);
  ASSERT_EQ(nod_disc_header(disc.get(), header.data()), NOD_RESULT_OK);
  EXPECT_EQ(0, std::memcmp(header.data() + 0x18, "\x5D\x1C\x9E\xA3", 4));
  NodHandle* partition = nullptr;
  EXPECT_EQ(nod_disc_open_partition_kind(disc.get(), 0, nullptr, &partition), NOD_RESULT_UNSUPPORTED);
  // Compares the whole text, so a change to the wording in the library has to be made here as
  // well.
  EXPECT_STREQ(nod_error_message(), "encrypted partitions are not supported");
}

TEST(NodRaw, OnlyPartitionKindZeroExists) {
  Opened o;
  open_small(o);
  NodHandle* partition = nullptr;
  EXPECT_EQ(nod_disc_open_partition_kind(o.disc.get(), 1, nullptr, &partition), NOD_RESULT_NOT_FOUND);
  EXPECT_EQ(partition, nullptr);
}

TEST(NodRaw, FailingStreamReadsReturnNegativeWithAMessage) {
  Opened o;
  open_small(o);
  // Set only after opening, because the open itself reads from the stream.
  o.image.fail_reads = true;
  uint8_t buffer[16];
  EXPECT_LT(nod_read(o.disc.get(), buffer, sizeof(buffer)), 0);
  EXPECT_NE(std::string(nod_error_message()).find("read failed"), std::string::npos);
  // The position stays, so a retry reads the same bytes.
  o.image.fail_reads = false;
  ASSERT_EQ(nod_read(o.disc.get(), buffer, sizeof(buffer)), 16);
  // Getting the very first bytes of the image shows that the failed read left the position at 0.
  EXPECT_EQ(0, std::memcmp(buffer, "ZTKE99", 6));
}

TEST(NodRaw, TrimmedImageReadsFilesUpToItsEnd) {
  Opened o;
  DiscLayout layout;
  std::vector<uint8_t> full = small_disc().build(&layout);
  // The files are listed as x, y, b.bin, so index 2 is the one whose data gets cut.
  const DiscLayout::File& last = layout.files[2];  // /b.bin
  // The image ends 0x100 bytes into /b.bin. The file table lies before that and stays whole, so
  // its entry still claims 0x9000 bytes.
  o.image.bytes.assign(full.begin(), full.begin() + static_cast<ptrdiff_t>(last.offset + 0x100));
  ASSERT_EQ(nod_test::open_image(o.image, o.disc), NOD_RESULT_OK);
  NodHandle* partition = nullptr;
  ASSERT_EQ(nod_disc_open_partition_kind(o.disc.get(), 0, nullptr, &partition), NOD_RESULT_OK);
  o.partition.reset(partition);
  NodHandle* raw = nullptr;
  ASSERT_EQ(nod_partition_open_file(o.partition.get(), last.index, &raw), NOD_RESULT_OK);
  Handle file(raw);
  // The read stops where the image ends, short of the length in the table.
  EXPECT_EQ(nod_test::read_to_end(file.get()).size(), 0x100u);
}

TEST(NodRaw, BrokenFileTablesRefuseThePartition) {
  struct Case {
    const char* why;
    uint64_t offset;  // relative to the table, or ~0 for the header fields
    std::vector<uint8_t> bytes;
  };
  // An entry takes 12 bytes: a kind byte, a 3-byte name offset and two 32-bit words. Offset 8 is
  // therefore the root's entry count, here 0x1000, and 12 + 8 is the end index of sys, entry 1. An
  // end of 1 does not lie past the directory itself, and 9 exceeds the table's 8 entries.
  const Case cases[] = {
      {"table offset past the image", ~0ull, {0x7F, 0, 0, 0, 0, 0, 0, 0x60}},
      {"table size zero", ~0ull, {0, 0, 0x28, 0, 0, 0, 0, 0}},
      {"entry count larger than the table", 8, {0, 0, 0x10, 0}},
      {"root is a file", 0, {0}},
      {"name offset past the name table", 12 + 1, {0, 0x7F, 0}},
      {"directory ends before itself", 12 + 8, {0, 0, 0, 1}},
      {"directory ends past the table", 12 + 8, {0, 0, 0, 9}},
  };
  for (const Case& c : cases) {
    DiscLayout layout;
    MemoryImage image;
    image.bytes = small_disc().build(&layout);
    // The disc header holds the table's offset at 0x424 and its size right after it, so the eight
    // bytes of a header case replace both.
    const uint64_t at = c.offset == ~0ull ? 0x424 : layout.fst_offset + c.offset;
    std::copy(c.bytes.begin(), c.bytes.end(), image.bytes.begin() + static_cast<ptrdiff_t>(at));
    Handle disc;
    // The disc itself must still open, since the file table is not checked until the partition is.
    ASSERT_EQ(nod_test::open_image(image, disc), NOD_RESULT_OK) << c.why;
    NodHandle* partition = nullptr;
    EXPECT_EQ(nod_disc_open_partition_kind(disc.get(), 0, nullptr, &partition), NOD_RESULT_FORMAT) << c.why;
    EXPECT_EQ(partition, nullptr) << c.why;
  }
}

TEST(NodRaw, ErrorMessagesBelongToTheirThread) {
  Opened o;
  open_small(o);
  EXPECT_LT(nod_seek(o.disc.get(), -1, 0), 0);
  // Copied into a string, because a later call on this thread may replace the message.
  const std::string here = nod_error_message();
  // Starts out non-empty, so the final comparison with an empty text proves that the thread really
  // stored its own message. Joining before the check makes the read of it well ordered.
  std::string there = "unset";
  std::thread([&] { there = nod_error_message(); }).join();
  EXPECT_NE(here, "");
  EXPECT_EQ(there, "");
}

}  // namespace
