// Tests of the disc check: the probe over synthetic images read through the
// real disc-image layer, the digest comparison, and the reading core's
// failure paths driven by a scripted layer.

#include "qstl/verify/disc_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <xxhash.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fake_disc_library.h"
#include "support/disc_container_writers.h"
#include "support/disc_image_builder.h"
#include "support/fifo_guard.h"
#include "support/scratch_dir.h"

namespace {

namespace disc = qstl::disc;
using test_support::DiscImageBuilder;
using test_support::DiscPlatform;

// With the defaults and the id ZTKE99 this gives the release the built-in reference knows: console
// platform, version 0. Tests change one argument to move away from it.
std::vector<std::uint8_t> image_of(const char* id, DiscPlatform platform = DiscPlatform::console,
                                   std::uint8_t version = 0) {
  DiscImageBuilder builder;
  builder.game_code(id).title("Tufflet 2").platform(platform).version(version);
  builder.add_file("/sys/a.bin", std::vector<std::uint8_t>(3000, 0x5A));
  return builder.build();
}

// The digest bytes a reference stores for these logical contents.
std::array<std::uint8_t, 16> digest_of(const std::vector<std::uint8_t>& bytes) {
  // Each 64-bit half is written lowest byte first, the low half in bytes 0 to 7 and the high half
  // in 8 to 15. A low half of 0x0102030405060708 gives out[0] = 0x08 and out[7] = 0x01. Any other
  // order would make every match test report a differing digest.
  const XXH128_hash_t hash = XXH3_128bits(bytes.data(), bytes.size());
  std::array<std::uint8_t, 16> out{};
  for (int i = 0; i < 8; ++i) {
    out[i] = static_cast<std::uint8_t>(hash.low64 >> (8 * i));
    out[8 + i] = static_cast<std::uint8_t>(hash.high64 >> (8 * i));
  }
  return out;
}

// The chunk size of 32 KiB splits the test image into more than one group, so a test can damage
// group 1 and leave the boot data in group 0 whole.
test_support::WiaOptions rvz_options() {
  test_support::WiaOptions options;
  options.rvz = true;
  options.compression = test_support::WiaCompression::zstd;
  options.chunk_size = 0x8000;
  options.pack_junk = true;
  return options;
}

// Writes the most significant byte first: 0x100 in 4 bytes becomes 00 00 01 00. It overwrites in
// place without a bounds check, so at + size must lie within the vector.
void put_be(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint64_t value, int size) {
  for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * (size - 1 - i)));
}

TEST(DiscReference, HoldsTheSupportedReleaseAndTheOtherIds) {
  const disc::Reference& ref = disc::reference();
  ASSERT_EQ(ref.releases.size(), 1u);
  EXPECT_EQ(ref.releases[0].game_id, "ZTKE99");
  EXPECT_EQ(ref.releases[0].disc_number, 0);
  EXPECT_EQ(ref.releases[0].version, 0);
  // Copying the ids into a vector lets one comparison cover their count, order and spelling, so a
  // change to the table must be repeated here.
  EXPECT_EQ(std::vector<std::string_view>(ref.other_ids.begin(), ref.other_ids.end()),
            (std::vector<std::string_view>{"ZTKP99", "ZTKJ99", "WXQE99", "WXQP99", "WXQJ99"}));
}

class DiscProbeTest : public ::testing::Test {
 protected:
  test_support::ScratchDir dir_{"qstl-verify"};

  std::string write(const char* name, const std::vector<std::uint8_t>& bytes) {
    const std::string path = (dir_ / name).string();
    // ASSERT macros need a function that returns void, so a failed write is recorded and the path
    // is returned anyway.
    EXPECT_TRUE(test_support::write_file(path, bytes));
    return path;
  }
};

// The platform magic has to be present before the id counts: ZTKE99 without a magic is unreadable,
// not ready. With a magic, the id and the version separate the supported release, its known
// siblings and other games.
TEST_F(DiscProbeTest, StatusFollowsTheHeader) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::uint32_t status;
    std::string message;
  };
  const Case cases[] = {
      {"supported", image_of("ZTKE99"), disc::kProbeReady, ""},
      // Compressed containers present the same logical image.
      {"supported-gcz", test_support::write_gcz(image_of("ZTKE99")), disc::kProbeReady, ""},
      {"supported-ciso", test_support::write_ciso(image_of("ZTKE99")), disc::kProbeReady, ""},
      {"european", image_of("ZTKP99"), disc::kProbeUnsupportedRelease, ""},
      {"japanese", image_of("ZTKJ99"), disc::kProbeUnsupportedRelease, ""},
      {"other-platform", image_of("WXQE99", DiscPlatform::other_console),
       disc::kProbeUnsupportedRelease, ""},
      // Same id, another revision: not the release the reference knows.
      {"revision", image_of("ZTKE99", DiscPlatform::console, 1), disc::kProbeUnsupportedRelease,
       ""},
      {"other-game", image_of("GABE01"), disc::kProbeOtherGame, ""},
      {"no-magic", image_of("ZTKE99", DiscPlatform::none), disc::kProbeUnreadable,
       "Disc header contains no recognized platform magic"},
      {"empty", {}, disc::kProbeUnreadable, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const disc::ProbeResult probe = disc::probe_image(write(c.name, c.bytes));
    EXPECT_EQ(probe.status, c.status);
    // An empty message in a row means the text is not checked, so the "empty" row fixes only the
    // status.
    if (!c.message.empty()) {
      EXPECT_EQ(probe.message, c.message);
    }
    // A readable header yields its title even when the disc is refused, so this covers the
    // unsupported and other-game rows too.
    if (c.status != disc::kProbeUnreadable) {
      EXPECT_EQ(probe.title, "Tufflet 2");
    }
  }
  EXPECT_EQ(disc::probe_image(write("id", image_of("ZTKE99"))).game_id, "ZTKE99");
}

// The probe answers ready only when the layer reads back, whole, what
// booting needs, and refuses images whose container checksums fail.
TEST_F(DiscProbeTest, ReadyOnlyWhenWhatBootingNeedsReadsBack) {
  // build fills this in with the offsets it chose; the cuts and expected messages below use them
  // instead of fixed numbers.
  test_support::DiscLayout layout;
  DiscImageBuilder builder;
  builder.game_code("ZTKE99").title("Tufflet 2").file_gap(0x3001);
  builder.add_file("/sys/a.bin", std::vector<std::uint8_t>(0x9000, 0x5A));
  const std::vector<std::uint8_t> iso = builder.build(&layout);

  // A boot program whose one code section reaches 8 MiB past its start.
  std::vector<std::uint8_t> long_dol(0x200);
  // The section's file offset is stored at 0x00 and its size at 0x90. It therefore claims bytes
  // 0x100 to 0x800100 of a program that is only 0x200 bytes long, which runs past the end of the
  // small image.
  put_be(long_dol, 0x00, 0x100, 4);
  put_be(long_dol, 0x90, 0x800000, 4);
  // A boot program that declares only data.
  std::vector<std::uint8_t> data_dol(0x200);
  // The data section covers 0x100 to 0x200 and fits the program exactly, so the lack of code is
  // the only thing left to refuse.
  put_be(data_dol, 0x1C, 0x100, 4);
  put_be(data_dol, 0xAC, 0x100, 4);
  // Puts a given boot program into an otherwise valid image, so that a refusal can only come from
  // that program.
  auto with_dol = [](std::vector<std::uint8_t> dol) {
    DiscImageBuilder b;
    b.game_code("ZTKE99").title("Tufflet 2").dol(std::move(dol));
    b.add_file("/sys/a.bin", std::vector<std::uint8_t>(3000, 0x5A));
    return b.build();
  };
  std::vector<std::uint8_t> long_apploader = iso;
  // The apploader starts at 0x2440 and its body size sits 0x14 bytes in. The new value claims 1
  // MiB, more than this image holds.
  put_be(long_apploader, 0x2440 + 0x14, 0x100000, 4);  // body size
  std::vector<std::uint8_t> rvz = test_support::write_wia(iso, rvz_options());
  // The disc head inside the RVZ's disc struct holds the game id: a flipped
  // bit there would make another game of it.
  std::vector<std::uint8_t> flipped_id = rvz;
  // 0x48 is where the disc struct starts, 0x10 is the disc head inside it, and 3 selects the
  // fourth letter of the id. Flipping the low bit turns E into D, so ZTKE99 would read as ZTKD99
  // if the checksum were not compared first.
  flipped_id[0x48 + 0x10 + 3] ^= 0x01;
  std::vector<std::uint8_t> huge = rvz;
  put_be(huge, 0x24, 1ull << 62, 8);
  // Resealing must follow the edit. The container's checksums then agree with the changed size,
  // and the refusal comes from the size itself, as the expected message shows.
  test_support::reseal_wia(huge);
  test_support::WiaOptions checked = rvz_options();
  // Adds a checksum to the end of each zstd frame, which gives the damaged group below something
  // to fail against.
  checked.zstd_checksum = true;
  test_support::WiaLayout groups;
  std::vector<std::uint8_t> bad_frame = test_support::write_wia(iso, checked, &groups);
  // The group after the one holding the boot header, file table and boot
  // program: the first file's data.
  const auto& group = groups.groups.at(1);
  // A group stored without compression has no zstd frame, so the damage below would not lead to
  // the expected message.
  ASSERT_TRUE(group.compressed);
  // The last stored byte is part of the frame's checksum, not of the compressed data. The content
  // would still decode, and only the checksum comparison can notice the change.
  bad_frame[group.file_offset + group.stored_size - 1] ^= 0x01;

  // Cut 0x100 bytes into the file: whole boot regions, a file past the end.
  const test_support::DiscLayout::File& file = layout.files.at(0);
  const std::vector<std::uint8_t> cut_in_file(iso.begin(), iso.begin() + static_cast<std::ptrdiff_t>(file.offset + 0x100));
  // Built from the layout so the byte counts follow the builder. The raw and the RVZ row expect
  // the same text, since both describe the logical image and not the container file.
  const std::string truncated = "disc image is truncated: '/sys/a.bin' ends past the image's end (the file ends at byte " +
                                std::to_string(file.offset + file.size) + ", the image has " +
                                std::to_string(file.offset + 0x100) + " bytes)";

  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::uint32_t status;
    std::string message;  // a part of it
  };
  const Case cases[] = {
      {"rvz", rvz, disc::kProbeReady, ""},
      {"cut-in-a-file", cut_in_file, disc::kProbeUnreadable, truncated},
      {"rvz-cut-in-a-file", test_support::write_wia(cut_in_file, rvz_options()), disc::kProbeUnreadable, truncated},
      // The probe reads the boot regions only, not the files.
      {"rvz-damaged-file-data", bad_frame, disc::kProbeReady, ""},
      {"cut-in-file-table", std::vector<std::uint8_t>(iso.begin(), iso.begin() + layout.fst_offset + 12),
       disc::kProbeUnreadable, "file table at 0x"},
      {"apploader-past-the-end", long_apploader, disc::kProbeUnreadable, "Disc image ends inside its apploader"},
      {"boot-program-past-the-end", with_dol(long_dol), disc::kProbeUnreadable,
       "Disc image ends inside its boot program"},
      {"boot-program-without-code", with_dol(data_dol), disc::kProbeUnreadable, "Boot program holds no code"},
      {"rvz-flipped-game-id", flipped_id, disc::kProbeUnreadable,
       "RVZ image: checksum mismatch in the disc header (file offset 0x48"},
      {"rvz-size-2-62", huge, disc::kProbeUnreadable, "exceeds the largest disc of the console"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const disc::ProbeResult probe = disc::probe_image(write(c.name, c.bytes));
    EXPECT_EQ(probe.status, c.status) << probe.message;
    // Every string contains the empty string, so the ready rows place no demand on the message.
    EXPECT_THAT(probe.message, ::testing::HasSubstr(c.message));
  }

  // A full verification reads the damaged file data and names the group's
  // place in the image.
  disc::Release release{"ZTKE99", 0, 0, digest_of(iso)};
  // The reference is built from a pointer and a count, so release must outlive it. Its digest is
  // that of the undamaged image, yet the read fails before any comparison can count.
  const disc::Reference ref{{&release, 1}, {}};
  const disc::DiscCheck check = disc::verify_file(write("verify-bad-frame", bad_frame), ref, nullptr);
  // Damage that the container's own checksum reveals is reported as unreadable, not as a differing
  // digest.
  EXPECT_EQ(check.code, disc::kCheckUnreadable);
  EXPECT_THAT(check.message, ::testing::HasSubstr("RVZ image: group 1 (file offset 0x"));
  EXPECT_THAT(check.message, ::testing::HasSubstr("zstd frame checksum mismatch"));
}

// Keeps three cases apart: an empty path means no disc was chosen, a path that leads nowhere means
// not found, and something that exists but cannot be read as an image is unreadable and carries a
// message.
TEST_F(DiscProbeTest, PathsWithoutAnImage) {
  const std::string file = write("plain", image_of("ZTKE99"));
  EXPECT_EQ(disc::probe_image("").status, disc::kProbeNoDisc);
  EXPECT_EQ(disc::probe_image((dir_ / "missing.iso").string()).status, disc::kProbeNotFound);
  // A path through a regular file cannot exist either.
  EXPECT_EQ(disc::probe_image(file + "/inner.iso").status, disc::kProbeNotFound);
  const disc::ProbeResult folder = disc::probe_image(dir_.path().string());
  EXPECT_EQ(folder.status, disc::kProbeUnreadable);
  EXPECT_FALSE(folder.message.empty());
  // A file the user may not read (root reads everything, so only as a user).
  if (geteuid() != 0) {
    std::filesystem::permissions(file, std::filesystem::perms::none);
    const disc::ProbeResult locked = disc::probe_image(file);
    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    EXPECT_EQ(locked.status, disc::kProbeUnreadable);
    EXPECT_FALSE(locked.message.empty());
  }
}

// Opening a FIFO for reading normally blocks until a writer appears, so the probe has to tell the
// file type without waiting.
TEST_F(DiscProbeTest, AFifoOrDeviceIsUnreadableAtOnce) {
  test_support::FifoGuard fifo(dir_ / "remembered.iso");
  ASSERT_TRUE(fifo.created());
  const std::string path = (dir_ / "remembered.iso").string();
  const disc::ProbeResult probe = disc::probe_image(path);
  // The guard reports whether it had to release a waiting reader, so a blocking open shows up as a
  // failure here instead of hanging the test.
  EXPECT_FALSE(fifo.unblocked_a_reader()) << "the probe waited in the open of the FIFO";
  EXPECT_EQ(probe.status, disc::kProbeUnreadable);
  EXPECT_EQ(probe.message, "Couldn't open " + path + ": not a regular file");
  // Reading this device never reaches an end, so it too has to be refused by its type.
  EXPECT_EQ(disc::probe_image("/dev/zero").status, disc::kProbeUnreadable);
}

// The statuses are written as plain numbers so that the test fixes the numbering along with the
// texts. The value 6, one past the last status, gives an empty string.
TEST(DiscProbeNames, EveryStatusHasItsText) {
  EXPECT_EQ(disc::probe_status_name(0), "No disc image chosen");
  EXPECT_EQ(disc::probe_status_name(1), "Disc ready");
  EXPECT_EQ(disc::probe_status_name(2), "Not a supported release");
  EXPECT_EQ(disc::probe_status_name(3), "Not a Tufflet 2 disc");
  EXPECT_EQ(disc::probe_status_name(4), "Not a readable disc image");
  EXPECT_EQ(disc::probe_status_name(5), "File not found");
  EXPECT_EQ(disc::probe_status_name(6), "");
}

// The digest is taken from the raw image, while the GCZ and RVZ files hold different bytes. They
// match because hashing runs over the logical image, and the reported sizes are logical sizes as
// well.
TEST_F(DiscProbeTest, VerifyComparesTheWholeLogicalImage) {
  const std::vector<std::uint8_t> iso = image_of("ZTKE99");
  disc::Release release{"ZTKE99", 0, 0, digest_of(iso)};
  const std::string_view no_ids[] = {"ZTKP99"};
  const disc::Reference good{{&release, 1}, no_ids};
  // One object serves all three files, so each verification must restart the count; otherwise the
  // second would end at twice the image size.
  disc::Progress progress;

  for (const auto& [name, bytes] :
       {std::pair<const char*, std::vector<std::uint8_t>>{"raw", iso},
        {"gcz", test_support::write_gcz(iso)},
        {"rvz", test_support::write_wia(iso, rvz_options())}}) {
    SCOPED_TRACE(name);
    const disc::DiscCheck check = disc::verify_file(write(name, bytes), good, &progress);
    EXPECT_EQ(check.code, disc::kCheckMatch) << check.message;
    EXPECT_EQ(check.disc_size, iso.size());
    EXPECT_EQ(progress.total.load(), iso.size());
    EXPECT_EQ(progress.bytes_hashed.load(), iso.size());
  }

  std::vector<std::uint8_t> damaged = iso;
  // Changing one bit in the very last byte shows that the hash reaches the end of the image.
  damaged[damaged.size() - 1] ^= 1;
  const disc::DiscCheck check = disc::verify_file(write("damaged", damaged), good, nullptr);
  EXPECT_EQ(check.code, disc::kCheckDigestDiffers);
  // The header alone picks the release, so the index is set even though the contents differ.
  EXPECT_EQ(check.release_index, 0u);
  // The check alone never reads past the header.
  EXPECT_EQ(disc::check_file(write("damaged2", damaged), good).code, disc::kCheckMatch);
}

TEST(DiscCheckStream, NullStreamIsUnreadable) {
  // The null stream is refused with a result and a message, and the check and the full
  // verification give the same text.
  const disc::DiscCheck check =
      disc::check_stream(nullptr, disc::reference(), disc::disc_library_ops());
  EXPECT_EQ(check.code, disc::kCheckUnreadable);
  EXPECT_EQ(check.message, "Disc stream is null");
  EXPECT_EQ(disc::verify_stream(nullptr, disc::reference(), nullptr, disc::disc_library_ops())
                .message,
            "Disc stream is null");
}

// The reading core over the scripted layer.
class DiscCoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fake's functions find their script through this global, so it must be set before any
    // call that uses kFakeLibrary.
    verify_test::g_script = &script_;
    verify_test::set_header(script_, "ZTKE99", "Tufflet 2");
    path_ = (dir_ / "any.iso").string();
    // The core opens the path itself before it calls the layer, so a real file must exist. Its 64
    // bytes matter only to the test that reads through the stream callbacks; the scripted reads do
    // not use them.
    ASSERT_TRUE(test_support::write_file(path_, std::vector<std::uint8_t>(64, 1)));
  }
  // script_ ends with the fixture, so the global must not go on pointing at it.
  void TearDown() override { verify_test::g_script = nullptr; }

  // A one-release table whose digest matches `size` pattern bytes.
  void expect_contents(std::uint64_t size) {
    // Digest and size are set together so they agree. The fake fills each read according to the
    // position reached so far, so the same digest holds however the reads are split.
    release_ = {"ZTKE99", 0, 0, digest_of(verify_test::pattern_bytes(size))};
    script_.disc_size = size;
  }

  disc::DiscCheck verify(disc::Progress* progress = nullptr) {
    return disc::verify_file(path_, ref_, progress, verify_test::kFakeLibrary);
  }

  test_support::ScratchDir dir_{"qstl-verify-core"};
  std::string path_;
  verify_test::FakeScript script_;
  disc::Release release_{"ZTKE99", 0, 0, {}};
  const std::string_view ids_[1] = {"WXQE99"};
  // Refers to release_ and ids_ instead of copying them, so a digest changed later through
  // release_ is what the next verification compares with.
  disc::Reference ref_{{&release_, 1}, ids_};
};

// The reads give 1000 + 1000 + 17 + 1000 = 3017 bytes. The short one in the middle must not be
// taken for the end; only the read of 0 after the last entry marks that.
TEST_F(DiscCoreTest, ShortReadsAddUpToAMatch) {
  expect_contents(3 * 1000 + 17);
  script_.reads = {1000, 1000, 17, 1000};
  disc::Progress progress;
  const disc::DiscCheck check = verify(&progress);
  EXPECT_EQ(check.code, disc::kCheckMatch) << check.message;
  EXPECT_EQ(progress.bytes_hashed.load(), 3017u);
  EXPECT_EQ(progress.total.load(), 3017u);
  EXPECT_EQ(check.title, "Tufflet 2");
  EXPECT_EQ(check.platform, disc::kPlatformConsole);
  // The layer closed the stream once, when the disc was freed.
  EXPECT_EQ(script_.frees, 1);
  EXPECT_EQ(script_.closes, 1);
}

// The same layer result can come from the open or from the header read, and the rows show how each
// maps to a code. The layer's own text is used when there is one; otherwise a fixed sentence names
// the step that failed.
TEST_F(DiscCoreTest, OpenAndHeaderFailuresMapToCodes) {
  struct Case {
    const char* name;
    NodResult open_result;
    NodResult header_result;
    const char* layer_message;
    std::uint32_t code;
    const char* message;
  };
  const Case cases[] = {
      {"io", 1, 0, "", disc::kCheckUnreadable, "Failed to open disc image"},
      {"format", 2, 0, "CISO: bad block map", disc::kCheckNoPlatform, "CISO: bad block map"},
      {"unsupported", 5, 0, "", disc::kCheckOtherFailure, "Failed to open disc image"},
      {"header io", 0, 1, "", disc::kCheckUnreadable, "Failed to read disc header"},
      {"header other", 0, 6, "out of memory", disc::kCheckOtherFailure, "out of memory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script_.open_result = c.open_result;
    script_.header_result = c.header_result;
    script_.error_message = c.layer_message;
    // The counter keeps adding up over the rows, so it is cleared to check one row at a time.
    script_.closes = 0;
    const disc::DiscCheck check = disc::check_file(path_, ref_, verify_test::kFakeLibrary);
    EXPECT_EQ(check.code, c.code);
    EXPECT_EQ(check.message, c.message);
    // One close is expected on both routes: after a failed open the fake closes the stream itself,
    // and after a failed header read it is closed when the handle is freed.
    EXPECT_EQ(script_.closes, 1);
  }
}

// A matching id is not enough. Disc number 1 makes ZTKE99 another release, a missing magic
// outranks the id, and the five-letter ZTKE9 is unknown because an id must match in full.
TEST_F(DiscCoreTest, HeaderDecidesTheRelease) {
  struct Case {
    const char* id;
    std::uint8_t disc_number;
    std::uint8_t magic_at;  // 0x1C console, 0x18 other platform, 0 none
    std::uint32_t code;
    std::uint32_t platform;
  };
  const Case cases[] = {
      {"ZTKE99", 0, 0x1C, disc::kCheckMatch, disc::kPlatformConsole},
      {"ZTKE99", 1, 0x1C, disc::kCheckOtherRelease, disc::kPlatformConsole},  // second disc
      {"WXQE99", 0, 0x18, disc::kCheckOtherRelease, disc::kPlatformOther},
      {"ZTKE9", 0, 0x1C, disc::kCheckUnknownGame, disc::kPlatformConsole},  // shorter id
      {"ABCD01", 0, 0x18, disc::kCheckUnknownGame, disc::kPlatformOther},
      {"ZTKE99", 0, 0, disc::kCheckNoPlatform, disc::kPlatformNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Clears what the previous row wrote; otherwise the last row, which sets no magic, would still
    // find an earlier one.
    std::memset(script_.header, 0, sizeof script_.header);
    std::memcpy(script_.header, c.id, std::strlen(c.id));
    script_.header[6] = c.disc_number;
    const std::uint8_t console[4] = {0xC2, 0x33, 0x9F, 0x3D};
    const std::uint8_t other[4] = {0x5D, 0x1C, 0x9E, 0xA3};
    if (c.magic_at == 0x1C) std::memcpy(script_.header + 0x1C, console, 4);
    if (c.magic_at == 0x18) std::memcpy(script_.header + 0x18, other, 4);
    // A title that fills all 64 bytes is cut there, not read on.
    std::memset(script_.header + 0x20, 'T', 80);
    const disc::DiscCheck check = disc::check_file(path_, ref_, verify_test::kFakeLibrary);
    EXPECT_EQ(check.code, c.code);
    EXPECT_EQ(check.platform, c.platform);
    EXPECT_EQ(check.game_id, c.id);
    EXPECT_EQ(check.title, std::string(64, 'T'));
    // The index is present only for a match; a known id from the other list does not get one.
    EXPECT_EQ(check.release_index.has_value(), c.code == disc::kCheckMatch);
  }
}

// Each row breaks the read loop in one way. "ends early" delivers 2000 of 3000 bytes and then 0,
// while "longer" reaches 2000 where 1500 were announced. "oversized" returns one byte more than 1
// MiB from a 4 MiB image, so it is refused for the single read and not for the total.
TEST_F(DiscCoreTest, ReadLoopFailures) {
  struct Case {
    const char* name;
    std::uint64_t disc_size;
    std::vector<std::int64_t> reads;
    const char* layer_message;
    std::uint32_t code;
    const char* message;
  };
  const Case cases[] = {
      {"ends early", 3000, {1000, 1000}, "", disc::kCheckUnreadable,
       "Disc image ended before its reported logical size"},
      {"read error", 3000, {1000, -1}, "", disc::kCheckUnreadable,
       "Failed while reading disc image"},
      {"read error text", 3000, {-1}, "GCZ: block 3: zlib error", disc::kCheckUnreadable,
       "GCZ: block 3: zlib error"},
      {"oversized", 4u << 20, {(1 << 20) + 1}, "", disc::kCheckOtherFailure,
       "Disc backend returned an oversized read"},
      // A layer that delivers more than the logical size is refused at once
      // instead of being hashed without end.
      {"longer", 1500, {1000, 1000}, "", disc::kCheckUnreadable,
       "Disc image is longer than its reported logical size"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The digest fits the full size, so a failure comes from the reads and not from a wrong
    // reference.
    expect_contents(c.disc_size);
    script_.reads = c.reads;
    // Position and byte count survive a run. Without rewinding them, the next row would start
    // partway through its list and receive a shifted pattern.
    script_.next_read = 0;
    script_.delivered = 0;
    script_.error_message = c.layer_message;
    const disc::DiscCheck check = verify();
    EXPECT_EQ(check.code, c.code);
    EXPECT_EQ(check.message, c.message);
  }
}

// With no scripted reads the first read returns 0, which here is the correct end and not an image
// cut short. The digest is replaced by literal bytes so that the stored byte order is checked
// without relying on digest_of.
TEST_F(DiscCoreTest, EmptyLogicalImageMatchesItsDigest) {
  expect_contents(0);
  // XXH3-128 of no bytes is 99aa06d3014798d8 6001c324468d497f (high, low);
  // the table stores the low half first, each half little-endian.
  release_.digest = {0x7f, 0x49, 0x8d, 0x46, 0x24, 0xc3, 0x01, 0x60,
                     0xd8, 0x98, 0x47, 0x01, 0xd3, 0x06, 0xaa, 0x99};
  EXPECT_EQ(verify().code, disc::kCheckMatch);
  // One flipped bit shows that an empty image is still compared and not accepted by default.
  release_.digest[0] ^= 1;
  EXPECT_EQ(verify().code, disc::kCheckDigestDiffers);
}

TEST_F(DiscCoreTest, CancelledBeforeStartReadsNothing) {
  expect_contents(1000);
  script_.reads = {1000};
  disc::Progress progress;
  // A leftover value from an earlier run: verification must set it back to 0 even when it stops at
  // once. It must also leave the cancel flag as the caller set it, or this request would be lost.
  progress.bytes_hashed = 55;
  progress.cancel = true;
  EXPECT_EQ(verify(&progress).code, disc::kCheckCancelled);
  EXPECT_EQ(progress.bytes_hashed.load(), 0u);
  // The script's position has not moved, so the layer's read was never called.
  EXPECT_EQ(script_.next_read, 0u);
}

TEST_F(DiscCoreTest, StreamCallbacksReadAtOffsetsAndRefuseBadArguments) {
  // The image file holds 64 bytes of 1 (SetUp).
  struct Seen {
    std::int64_t size = 0, middle = 0, tail = 0, at_end = 0, empty = 0, negative = 0, no_buffer = 0;
    std::uint8_t byte = 0;
  } seen;
  // The calls are made inside open, while the stream is live, and their results are kept for
  // checking afterwards. Offset 10 has room for all 16 bytes, offset 60 leaves 4, and offset 64 is
  // the end and gives 0. An offset with all bits set and a null buffer give -1, so an error
  // differs from the end.
  script_.on_open = [&](const NodDiscStream& s) {
    std::uint8_t buffer[16] = {};
    seen.size = s.stream_len(s.user_data);
    seen.middle = s.read_at(s.user_data, 10, buffer, 16);
    // The buffer starts as zeros and the file holds ones, so a 1 in the last place shows that the
    // whole buffer was filled.
    seen.byte = buffer[15];
    seen.tail = s.read_at(s.user_data, 60, buffer, 16);  // short: 4 bytes remain
    seen.at_end = s.read_at(s.user_data, 64, buffer, 16);
    seen.empty = s.read_at(s.user_data, 0, buffer, 0);
    seen.negative = s.read_at(s.user_data, ~std::uint64_t{0}, buffer, 16);
    seen.no_buffer = s.read_at(s.user_data, 0, nullptr, 16);
  };
  // The returned check is ignored; the call only serves to run on_open with a real stream.
  disc::check_file(path_, ref_, verify_test::kFakeLibrary);
  EXPECT_EQ(seen.size, 64);
  EXPECT_EQ(seen.middle, 16);
  EXPECT_EQ(seen.byte, 1);
  EXPECT_EQ(seen.tail, 4);
  EXPECT_EQ(seen.at_end, 0);
  EXPECT_EQ(seen.empty, 0);
  EXPECT_EQ(seen.negative, -1);
  EXPECT_EQ(seen.no_buffer, -1);

  // Once the layer has closed the stream, reads fail instead of touching it.
  std::int64_t after_close = 0, size_after_close = 0;
  script_.on_open = [&](const NodDiscStream& s) {
    std::uint8_t buffer[4];
    // After this close the callbacks are still called with the same user data, so that data must
    // stay valid until check_file returns, and a second close must do no harm.
    s.close(s.user_data);
    after_close = s.read_at(s.user_data, 0, buffer, 4);
    size_after_close = s.stream_len(s.user_data);
  };
  script_.open_result = 1;  // and the fake closes once more, as on a failed open
  EXPECT_EQ(disc::check_file(path_, ref_, verify_test::kFakeLibrary).code,
            disc::kCheckUnreadable);
  EXPECT_EQ(after_close, -1);
  EXPECT_EQ(size_after_close, -1);
}

// The path fails before the scripted layer can matter, so the message comes from opening the file.
// Only its presence is checked, not its wording.
TEST_F(DiscCoreTest, MissingFileCarriesTheFileLayerText) {
  const disc::DiscCheck check = disc::verify_file((dir_ / "gone.iso").string(), ref_, nullptr,
                                                  verify_test::kFakeLibrary);
  EXPECT_EQ(check.code, disc::kCheckUnreadable);
  EXPECT_FALSE(check.message.empty());
}

}  // namespace
