// Opening and closing disc images, the disc identifier, and the entry
// points that complete at once.
#include "vesper/dvd/dvd.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "dvd_fixture.h"
#include "support/disc_container_writers.h"
#include "support/fifo_guard.h"
#include "support/scratch_dir.h"
#include "vesper/dvd/file_table.h"

namespace {

using dvd_test::DiscTest;

TEST_F(DiscTest, OpenDiscIsReadyWithTheHeaderBytesAsIdentifier) {
  EXPECT_EQ(vesper::dvd::get_drive_status(), 0);
  EXPECT_TRUE(vesper::dvd::is_disc_ready());
  EXPECT_FALSE(vesper::dvd::is_disc_missing());
  const vesper::dvd::DiscId* id = vesper::dvd::get_current_disc_id();
  // The first ten bytes of the identifier are compared with the header as they stand; the padding
  // after them must be zero.
  EXPECT_EQ(std::memcmp(id, dvd_test::kHeaderId, 10), 0);
  for (uint8_t byte : id->padding) {
    EXPECT_EQ(byte, 0);
  }
  EXPECT_EQ(vesper::dvd::loaded_game_code(), "GTFE");
  // Root, 7 files and the directories sys, sys/deep and zeta.
  EXPECT_EQ(vesper::dvd::get_entry_count(), 11u);
  ASSERT_NE(vesper::dvd::get_file_table(), nullptr);
  // Entry 0 is the root directory, so the entries of real files start at 1.
  EXPECT_TRUE(vesper::dvd::get_file_table()[0].is_directory);
  uint32_t length = 0;
  EXPECT_NE(vesper::dvd::get_partition_meta_block(&length), nullptr);
  EXPECT_GE(length, 11u * 12u);  // 12 bytes per file-system table entry
}

TEST_F(DiscTest, ShutdownClosesTheDiscAndBareReadsThenFailOnTheCallingThread) {
  vesper::dvd::shutdown();
  EXPECT_EQ(vesper::dvd::get_drive_status(), 4);
  EXPECT_FALSE(vesper::dvd::is_disc_ready());
  // After shutdown the identifier pointer can still be read, but the whole record behind it must
  // be zero.
  const vesper::dvd::DiscId zero{};
  EXPECT_EQ(std::memcmp(vesper::dvd::get_current_disc_id(), &zero, sizeof zero), 0);
  EXPECT_EQ(vesper::dvd::loaded_game_code(), "");
  // Even the root is not found without a disc.
  EXPECT_EQ(vesper::dvd::convert_path_to_entry("/"), -1);
  EXPECT_EQ(vesper::dvd::get_entry_count(), 0u);
  EXPECT_EQ(vesper::dvd::get_file_table(), nullptr);

  // The callback is a plain function pointer, so the lambda cannot capture; it reaches these
  // variables because they are static.
  static std::thread::id callback_thread;
  static int32_t callback_result;
  vesper::dvd::CommandBlock block{};
  uint8_t buffer[16];
  vesper::dvd::read_abs_async_prio(&block, buffer, sizeof buffer, 0,
                                   [](int32_t result, vesper::dvd::CommandBlock*) {
                                     callback_thread = std::this_thread::get_id();
                                     callback_result = result;
                                   },
                                   0);
  // There is no wait before this check: without a disc the callback has to run inside the call
  // itself, on the caller's thread, and not on a worker.
  EXPECT_EQ(callback_thread, std::this_thread::get_id());
  EXPECT_EQ(callback_result, -1);
  EXPECT_EQ(vesper::dvd::get_command_block_status(&block), -1);
}

TEST(Disc, InitializeFailsAndStaysClosedForWhatIsNoDisc) {
  test_support::ScratchDir scratch("dvd-no-disc");
  const std::string garbage = (scratch / "garbage.iso").string();
  // The temporary stream is destroyed at the end of this statement, so the file is complete before
  // initialize opens it.
  std::ofstream(garbage, std::ios::binary) << std::string(4096, 'x');
  const std::string empty = (scratch / "empty.iso").string();
  // Opening the stream is enough to create the file, which stays at zero bytes.
  std::ofstream(empty, std::ios::binary).flush();
  const char* paths[] = {nullptr, "/nonexistent/disc.iso", garbage.c_str(), empty.c_str()};
  for (const char* path : paths) {
    SCOPED_TRACE(path != nullptr ? path : "(null)");
    EXPECT_FALSE(vesper::dvd::initialize(path));
    EXPECT_EQ(vesper::dvd::get_drive_status(), 4);
    EXPECT_EQ(vesper::dvd::convert_path_to_entry("/"), -1);
  }
}

TEST(Disc, InitializeRefusesAFifoWithoutWaitingForAWriter) {
  test_support::ScratchDir dir("dvd-fifo");
  // Opening a FIFO for reading normally blocks until something opens it for writing. The guard
  // tells afterwards whether it had to release a reader stuck in that way.
  test_support::FifoGuard fifo(dir / "disc.iso");
  ASSERT_TRUE(fifo.created());
  EXPECT_FALSE(vesper::dvd::initialize((dir / "disc.iso").c_str()));
  EXPECT_FALSE(fifo.unblocked_a_reader()) << "the open waited on the FIFO";
  EXPECT_EQ(vesper::dvd::get_drive_status(), 4);
  // A device that delivers bytes without end, so reading to its end would not finish.
  EXPECT_FALSE(vesper::dvd::initialize("/dev/zero"));
}

// An image cut short, as a plain file or inside a container that declares
// the short size, is refused at the open and names the first file it cuts;
// a file that ends exactly at the image's end still opens. (CISO has no
// size field: a console disc in it always reads at full size.)
TEST(Disc, InitializeRefusesAnImageThatEndsBeforeItsFiles) {
  test_support::DiscImageBuilder builder;
  builder.set_header_id(dvd_test::kHeaderId)
      .add_file("/sys/early.bin", dvd_test::pattern(0x300, 1))
      .add_file("/sys/deep/cut.bin", dvd_test::pattern(0x9000, 2))
      .add_file("/late.bin", dvd_test::pattern(0x200, 3));
  test_support::DiscLayout layout;
  const std::vector<uint8_t> full = builder.build(&layout);
  // The indices below rely on the layout listing the files in the order they were added: 1 is
  // cut.bin and 2 is late.bin.
  ASSERT_EQ(layout.files.size(), 3u);
  const test_support::DiscLayout::File& cut = layout.files[1];
  const test_support::DiscLayout::File& late = layout.files[2];
  // Ends 0x10 bytes into the middle file, so the last one lies wholly past it.
  const uint64_t short_size = cut.offset + 0x10;
  const std::vector<uint8_t> short_image(full.begin(), full.begin() + static_cast<ptrdiff_t>(short_size));
  // Ends right after the last byte of late.bin, to catch a check that is off by one at the end of
  // the image.
  const std::vector<uint8_t> exact(full.begin(),
                                   full.begin() + static_cast<ptrdiff_t>(late.offset + late.size));
  ASSERT_LT(late.offset + late.size, full.size());  // the exact cut drops a padded tail

  using Bytes = std::span<const uint8_t>;
  struct Case {
    const char* format;
    // A std::function rather than a function pointer, because the CISO case captures the full
    // image.
    std::function<std::vector<uint8_t>(Bytes)> encode;  // the container declares the image's size
  };
  const Case cases[] = {
      {"ISO", [](Bytes i) { return std::vector<uint8_t>(i.begin(), i.end()); }},
      {"GCZ", [](Bytes i) { return test_support::write_gcz(i); }},
      {"WIA", [](Bytes i) { return test_support::write_wia(i, {}); }},
      {"RVZ",
       [](Bytes i) {
         test_support::WiaOptions rvz;
         rvz.rvz = true;
         rvz.compression = test_support::WiaCompression::zstd;
         return test_support::write_wia(i, rvz);
       }},
      {"TGC", [](Bytes i) { return test_support::write_tgc(i); }},
      // CISO has no size field and its map says which blocks the file
      // stores: the whole image's file, cut where its data reaches i's end.
      {"CISO",
       [&full](Bytes i) {
         // The header takes one block, and the map of stored blocks starts at its byte 8, with one
         // byte per block.
         constexpr uint64_t kBlock = 0x8000;  // the writer's block, after a header of the same size
         std::vector<uint8_t> file = test_support::write_ciso(full);
         // Index of the block in which the image ends.
         const uint64_t block = i.size() / kBlock;
         // If that block were not stored, cutting the file would not cut its data and the case
         // would prove nothing. ADD_FAILURE is used because an ASSERT cannot leave a function that
         // returns a value.
         if (file[8 + block] != 1) ADD_FAILURE() << "the cut lies in a block the file does not store";
         uint64_t stored_before = 0;
         // The map bytes are 1 for a stored block and 0 for a skipped one, so their sum is the
         // number of blocks in the file ahead of the cut.
         for (uint64_t b = 0; b < block; ++b) stored_before += file[8 + b];
         // Header, then the stored blocks before the cut, then the part of the last block. For an
         // image size of 0x12345 with both earlier blocks stored this is 0x8000 + 2 x 0x8000 +
         // 0x2345 = 0x1A345.
         file.resize(kBlock + stored_before * kBlock + i.size() % kBlock);
         return file;
       }},
  };
  test_support::ScratchDir scratch("dvd-truncated");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    const std::string cut_path = (scratch / (std::string("cut.") + c.format)).string();
    ASSERT_TRUE(test_support::write_file(cut_path, c.encode(short_image)));
    EXPECT_FALSE(vesper::dvd::initialize(cut_path.c_str()));
    // late.bin also lies past the end, but the message must name cut.bin, the first one. The text
    // and its numbers are the same for each container, as they speak of the image and not of the
    // container's file.
    EXPECT_EQ(vesper::dvd::open_error(),
              "disc image is truncated: '/sys/deep/cut.bin' ends past the image's end (the file ends at byte " +
                  std::to_string(cut.offset + cut.size) + ", the image has " + std::to_string(short_size) +
                  " bytes)");
    EXPECT_EQ(vesper::dvd::get_drive_status(), 4);
    // A refused image must leave no file table behind, not even for looking up paths.
    EXPECT_EQ(vesper::dvd::convert_path_to_entry("/late.bin"), -1);

    const std::string exact_path = (scratch / (std::string("exact.") + c.format)).string();
    ASSERT_TRUE(test_support::write_file(exact_path, c.encode(exact)));
    ASSERT_TRUE(vesper::dvd::initialize(exact_path.c_str())) << vesper::dvd::open_error();
    EXPECT_EQ(vesper::dvd::open_error(), "");
    vesper::dvd::FileInfo file{};
    ASSERT_TRUE(vesper::dvd::open("/late.bin", &file));
    std::vector<uint8_t> bytes(late.size);
    // Reading the last file in full shows that the exact image is usable up to its final byte, not
    // merely accepted. The result is the number of bytes read, 0x200.
    EXPECT_EQ(vesper::dvd::read_prio(&file, bytes.data(), static_cast<uint32_t>(bytes.size()), 0, 2),
              static_cast<int32_t>(late.size));
    EXPECT_EQ(bytes, dvd_test::pattern(0x200, 3));
    vesper::dvd::close(&file);
    // The next round starts without a disc, so its refused image cannot be confused with one still
    // open from here.
    vesper::dvd::shutdown();
  }
}

TEST_F(DiscTest, OpeningAnotherDiscReplacesTheFirst) {
  // initialize is called without a shutdown first, while the fixture's disc is open.
  const std::string other = dvd_test::write_disc("dvd_other.iso", {{"/only", {1, 2, 3}}});
  ASSERT_TRUE(vesper::dvd::initialize(other.c_str()));
  // The root and one file. The paths of the first disc must be gone along with its entries.
  EXPECT_EQ(vesper::dvd::get_entry_count(), 2u);
  EXPECT_EQ(vesper::dvd::convert_path_to_entry("/sys"), -1);
  EXPECT_EQ(vesper::dvd::convert_path_to_entry("/only"), 1);
}

struct CompareCase {
  const char* why;
  const char* game_a;
  const char* maker_a;
  uint8_t disc_a, version_a;
  const char* game_b;
  const char* maker_b;
  uint8_t disc_b, version_b;
  bool match;
};

// The codes are fixed-size byte fields, so an empty one is written as zero bytes. Two empty maker
// codes are equal and still do not match, whereas an empty game code on one side is enough for a
// match. The wildcard 255 is tried on the left for the disc number and on the right for the
// version.
TEST(DiscId, CompareTreatsEmptyGameCodesAnd255AsWildcardsButNeverAnEmptyMaker) {
  const CompareCase cases[] = {
      {"identical", "GTFE", "01", 0, 1, "GTFE", "01", 0, 1, true},
      {"game codes differ", "GTFE", "01", 0, 1, "GTFP", "01", 0, 1, false},
      {"an empty game code matches any", "\0\0\0\0", "01", 0, 1, "GTFP", "01", 0, 1, true},
      {"maker codes differ", "GTFE", "01", 0, 1, "GTFE", "02", 0, 1, false},
      {"an empty maker code never matches", "GTFE", "\0\0", 0, 1, "GTFE", "\0\0", 0, 1, false},
      {"disc numbers differ", "GTFE", "01", 0, 1, "GTFE", "01", 1, 1, false},
      {"disc number 255 matches any", "GTFE", "01", 255, 1, "GTFE", "01", 1, 1, true},
      {"versions differ", "GTFE", "01", 0, 1, "GTFE", "01", 0, 2, false},
      {"version 255 matches any", "GTFE", "01", 0, 2, "GTFE", "01", 0, 255, true},
  };
  for (const CompareCase& c : cases) {
    SCOPED_TRACE(c.why);
    vesper::dvd::DiscId a, b;
    vesper::dvd::generate_disc_id(&a, c.game_a, c.maker_a, c.disc_a, c.version_a);
    vesper::dvd::generate_disc_id(&b, c.game_b, c.maker_b, c.disc_b, c.version_b);
    EXPECT_EQ(vesper::dvd::compare_disc_id(&a, &b), c.match);
  }
  vesper::dvd::DiscId a;
  vesper::dvd::generate_disc_id(&a, "GTFE", "01", 0, 0);
  // A null second identifier gives false instead of being read.
  EXPECT_FALSE(vesper::dvd::compare_disc_id(&a, nullptr));
}

TEST(DiscId, GenerateZeroesTheRecordAndCopiesOnlyGivenCodes) {
  vesper::dvd::DiscId id;
  // Filled with 0xAB so that a byte which generate_disc_id leaves untouched shows up.
  std::memset(&id, 0xAB, sizeof id);
  EXPECT_EQ(vesper::dvd::generate_disc_id(&id, nullptr, "01", 3, 4), &id);
  // The null game code leaves its four bytes zero; the maker code, disc number and version follow,
  // then two more zero bytes.
  const uint8_t want[10] = {0, 0, 0, 0, '0', '1', 3, 4, 0, 0};
  EXPECT_EQ(std::memcmp(&id, want, sizeof want), 0);
  for (uint8_t byte : id.padding) {
    EXPECT_EQ(byte, 0);
  }
}

TEST_F(DiscTest, StreamAndRequestEntriesCompleteAtOnceAsIgnored) {
  static int calls;
  static int32_t last_result;
  // Static variables keep their values when the test is repeated in one process, so the count is
  // reset here.
  calls = 0;
  auto record = [](int32_t result, vesper::dvd::CommandBlock*) {
    ++calls;
    last_result = result;
  };
  vesper::dvd::CommandBlock block{};
  // The return value 1 means accepted. The callback has already run by the time the call returns,
  // which lets the next lines check the result without waiting.
  EXPECT_EQ(vesper::dvd::prepare_stream_abs_async(&block, 0x100, 0, record), 1);
  EXPECT_EQ(block.command, 6u);
  EXPECT_EQ(vesper::dvd::get_command_block_status(&block), 9);
  EXPECT_EQ(last_result, -2);
  EXPECT_EQ(vesper::dvd::change_disc_async(&block, record), 1);
  EXPECT_EQ(block.command, 15u);
  EXPECT_EQ(calls, 2);

  block.state = 2;  // a block in the queue is not idle
  // A refused call returns 0 and must not run the callback, so the count stays at 2.
  EXPECT_EQ(vesper::dvd::get_stream_length_async(&block, record), 0);
  EXPECT_EQ(calls, 2);

  // Nothing here resets the state of 2 first: cancelling is accepted on a block that the call
  // above was refused for.
  EXPECT_EQ(vesper::dvd::cancel_stream_async(&block, record), 1);
  EXPECT_EQ(vesper::dvd::get_command_block_status(&block), 10);
  EXPECT_EQ(last_result, -6);
  uint8_t info[32];
  // Filled with 0xFF so that zeros in the first and last of the 32 bytes must come from the call.
  std::memset(info, 0xFF, sizeof info);
  EXPECT_EQ(vesper::dvd::inquiry_async(&block, info, record), 1);
  EXPECT_EQ(vesper::dvd::get_command_block_status(&block), 0);
  EXPECT_EQ(last_result, 0);
  EXPECT_EQ(info[0], 0);
  EXPECT_EQ(info[31], 0);
}

TEST_F(DiscTest, PrepareStreamOnAFileReportsIgnoredAndRefusesAnAreaOutsideIt) {
  static int32_t result;
  vesper::dvd::FileInfo file;
  ASSERT_TRUE(vesper::dvd::open("/a.bin", &file));
  // The length comes before the offset: length 0 from offset 0x80. A length of 0 means the rest of
  // the file, and the 0x80 bytes expected below put the end of a.bin at 0x100.
  EXPECT_EQ(vesper::dvd::DVDPrepareStreamAsync(
                &file, 0, 0x80, [](int32_t r, vesper::dvd::FileInfo*) { result = r; }),
            1);
  EXPECT_EQ(result, -2);
  EXPECT_EQ(vesper::dvd::get_file_info_status(&file), 9);
  EXPECT_EQ(file.block.length, 0x80u);  // up to the end of the file
  // The threadsafe style starts the test program afresh for the child, since a plain fork would
  // copy only the calling thread.
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // the disc worker runs
  // An offset equal to the file's size is already outside, even with length 0.
  EXPECT_DEATH(vesper::dvd::DVDPrepareStreamAsync(&file, 0, 0x100, nullptr),
               "DVDPrepareStreamAsync\\(\\): The area specified \\(offset\\(0x100\\), "
               "length\\(0x0\\)\\) is out of the file");
  // 0x80 + 0x81 is 0x101, one byte past the end. The message gives the offset first, the reverse
  // of the argument order.
  EXPECT_DEATH(vesper::dvd::DVDPrepareStreamAsync(&file, 0x81, 0x80, nullptr),
               "offset\\(0x80\\), length\\(0x81\\)");
  vesper::dvd::close(&file);
  // A closed file is refused with 0, whereas a bad area in an open one ends the process.
  EXPECT_EQ(vesper::dvd::DVDPrepareStreamAsync(&file, 0, 0, nullptr), 0);  // closed
}

}  // namespace
