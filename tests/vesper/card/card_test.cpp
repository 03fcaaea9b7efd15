/*
 * Drives the channel-based card interface: CARDInit, the synchronous calls and their async forms,
 * the slot path setters and the logging around them. The fixture points the config path at a
 * scratch folder and routes log lines and result callbacks through globals into its own vectors,
 * which the tests then inspect. Several tests place a small image at slot A's default path and
 * call CARDInit; others switch to the folder kind or open a small disc to supply the region.
 * Module state outlives a single test, so it is reset before and after each one.
 */
#include "vesper/card/card.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "card/card_module.h"
#include "core/runtime_state.h"
#include "support/card_image_builder.h"
#include "support/disc_image_builder.h"
#include "vesper/dvd/dvd.h"
#include "support/scratch_dir.h"
#include "vesper/card/card_paths.h"
#include "vesper/log.h"

namespace vesper::card {
namespace {

// The log and result callbacks are plain functions with no user pointer, so they reach the running
// fixture through these globals.
std::vector<std::string>* g_lines = nullptr;
// Not cleared by SetUp; a test that checks it sets it to 0 first.
int g_errors = 0;
std::vector<std::pair<int32_t, int32_t>>* g_calls = nullptr;

// Builds the string from message and length, so it does not rely on a terminator. g_lines must
// point at a vector for as long as this is installed.
void capture_log(int32_t level, const char*, const char* message, uint32_t length) {
  g_lines->emplace_back(message, length);
  if (level >= kVesperLogError) ++g_errors;
}

void record_call(int32_t channel, int32_t result) { g_calls->emplace_back(channel, result); }

class CardInterfaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_card_module();
    config_path_ = dir_.path().string();
    saved_config_path_ = core::runtime().config.configPath;
    core::runtime().config.configPath = config_path_.c_str();
    g_lines = &lines_;
    g_calls = &calls_;
    saved_level_ = log_level();
    set_log_level(kVesperLogDebug);
    set_log_callback(capture_log);
  }
  void TearDown() override {
    // The reset runs while the callback and config path are still in place; the callback is then
    // removed before g_lines is cleared, or a late line would write through null.
    reset_card_module();
    set_log_callback(nullptr);
    set_log_level(saved_level_);
    core::runtime().config.configPath = saved_config_path_;
    g_lines = nullptr;
    g_calls = nullptr;
  }
  std::filesystem::path slot_a() const { return dir_ / "MemoryCardA.USA.raw"; }
  // A small card at slot A's default place, then CARDInit.
  void init_with_small_card() {
    // The image must exist before CARDInit, which would otherwise create a 16 MiB one for slot A.
    // Clearing lines_ at the end leaves a test with the lines its own calls produce.
    test_support::CardImageBuilder b(4);
    b.add_file({.name = "present", .blocks = 2, .fill = 3});
    ASSERT_TRUE(b.write(slot_a()));
    CARDInit("GQTE", "01");
    ASSERT_EQ(check(0), kResultReady);
    lines_.clear();
  }
  bool logged(const std::string& text) const {
    for (const std::string& l : lines_) {
      if (l.find(text) != std::string::npos) return true;
    }
    return false;
  }

  test_support::ScratchDir dir_{"card-api"};
  std::string config_path_;
  const char* saved_config_path_ = nullptr;
  int32_t saved_level_ = 0;
  std::vector<std::string> lines_;
  std::vector<std::pair<int32_t, int32_t>> calls_;
};

TEST_F(CardInterfaceTest, FirstInitCreatesACardForSlotAOnly) {
  CARDInit("GQTE", "01");
  EXPECT_TRUE(logged("CARD API Initialized BUILT <"));
  ASSERT_TRUE(std::filesystem::exists(slot_a()));
  EXPECT_EQ(std::filesystem::file_size(slot_a()), 16u * 1024 * 1024);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "MemoryCardB.USA.raw"));
  EXPECT_EQ(check(0), kResultReady);
  EXPECT_EQ(check(1), kResultNoCard);
  EXPECT_EQ(probe(0), 1);
  EXPECT_EQ(probe(1), 0);
  int32_t mbit = 0;
  int32_t sector = 0;
  EXPECT_EQ(probe_ex(0, &mbit, &sector), kResultReady);
  // 16 MiB is 128 Mbit, or 2048 sectors of 8192 bytes; 2043 of them are free for files on the new
  // card.
  EXPECT_EQ(mbit, 128);
  EXPECT_EQ(sector, 8192);
  int32_t bytes = 0;
  int32_t files = 0;
  EXPECT_EQ(free_blocks(0, &bytes, &files), kResultReady);
  EXPECT_EQ(bytes, 2043 * 8192);
  EXPECT_EQ(files, 127);

  // A second call with another game changes nothing.
  CARDInit("ZZZP", "99");
  EXPECT_EQ(slot_path(0), slot_a());
  // P as the fourth character would select EUR, so this file would show that the second call took
  // effect.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "MemoryCardA.EUR.raw"));
  FileInfo info{};
  ASSERT_EQ(create(0, "mine", 8192, &info), kResultReady);
  FileStatus st{};
  ASSERT_EQ(get_status(0, info.file_no, &st), kResultReady);
  EXPECT_EQ(std::string(st.game_code, 4), "GQTE");
}

TEST_F(CardInterfaceTest, BadChannelsAnswerFatalWithoutCallbacks) {
  init_with_small_card();
  for (int32_t ch : {2, -1}) {
    // close, read and write take no channel argument; they find the bad one in info.channel.
    FileInfo info{ch, 0, 0};
    FileStatus st{};
    uint8_t buf[4] = {};
    int32_t i = 0;
    uint16_t u16 = 0;
    uint32_t u32 = 0;
    uint64_t u64 = 0;
    // The initialiser runs the listed calls before any result is checked; the index n in the
    // failure message then picks out the entry.
    const int32_t results[] = {
        mount(ch, nullptr, record_call), mount_async(ch, nullptr, record_call, record_call),
        unmount(ch), check(ch), check_ex(ch, &i), get_result_code(ch),
        check_async(ch, record_call), check_ex_async(ch, &i, record_call), probe(ch),
        probe_ex(ch, &i, &i), format(ch), format_async(ch, record_call),
        free_blocks(ch, &i, &i), get_encoding(ch, &u16), get_sector_size(ch, &u32),
        get_serial_no(ch, &u64), create(ch, "x", 8192, &info),
        create_async(ch, "x", 8192, &info, record_call), open(ch, "present", &info),
        open_index(ch, 0, &info), close(&info), read(&info, buf, 4, 0),
        read_async(&info, buf, 4, 0, record_call), write(&info, buf, 4, 0),
        write_async(&info, buf, 4, 0, record_call), delete_file(ch, "present"),
        delete_async(ch, "present", record_call), delete_index(ch, 0),
        delete_index_async(ch, 0, record_call), rename(ch, "present", "y"),
        rename_async(ch, "present", "y", record_call), get_status(ch, 0, &st),
        set_status(ch, 0, &st), set_status_async(ch, 0, &st, record_call),
        CARDGetAttributes(ch, 0, buf), CARDGetMemSize(ch, &u16), __CARDGetStatusEx(ch, 0, buf),
        CARDGetXferredBytes(ch), CARDSetAttributesAsync(ch, 0, 0, record_call),
        CARDSetAttributes(ch, 0, 0), __CARDSetStatusEx(ch, 0, buf)};
    for (size_t n = 0; n < std::size(results); ++n) {
      EXPECT_EQ(results[n], kResultFatal) << "channel " << ch << ", call " << n;
    }
  }
  EXPECT_TRUE(calls_.empty());
  EXPECT_TRUE(lines_.empty());
  FileInfo info{};
  // Several calls above name present or index 0, such as delete_file and rename; the file still
  // opens, so none of them fell through to slot A.
  EXPECT_EQ(open(0, "present", &info), kResultReady);  // nothing was changed
}

TEST_F(CardInterfaceTest, ImageDeletedBehindTheProgramsBackIsNoCard) {
  init_with_small_card();
  std::filesystem::remove(slot_a());
  // The card was loaded during init, so this answer depends on the file on disk and not on what is
  // held in memory.
  EXPECT_EQ(check(0), kResultNoCard);
  EXPECT_EQ(mount(0, nullptr, nullptr), kResultReady);
  // For a missing image the async form returns kResultNoCard directly and does not run its
  // callback.
  EXPECT_EQ(check_async(0, record_call), kResultNoCard);
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(format(0), kResultNoCard);
  EXPECT_FALSE(std::filesystem::exists(slot_a()));
  FileInfo info{};
  EXPECT_EQ(create(0, "new", 8192, &info), kResultNoCard);
  EXPECT_EQ(CARDGetXferredBytes(0), kResultNoCard);
  EXPECT_EQ(probe(0), 0);
}

TEST_F(CardInterfaceTest, FilesRoundTripThroughTheSlot) {
  init_with_small_card();
  // The -7 values show that create sets all three fields; file_no becomes 1 because present holds
  // entry 0.
  FileInfo info{-7, -7, -7};
  ASSERT_EQ(create(0, "three", 3 * 8192, &info), kResultReady);
  EXPECT_EQ(info.channel, 0);
  EXPECT_EQ(info.file_no, 1);
  EXPECT_EQ(info.offset, 0);
  std::vector<uint8_t> data(100);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
  info.offset = 5;  // the interface never reads or changes it
  // 16384 is the start of the third 8192-byte block: the position argument decides where data
  // goes, not info.offset, which is 5.
  ASSERT_EQ(write(&info, data.data(), 100, 16384), kResultReady);
  std::vector<uint8_t> back(100);
  ASSERT_EQ(read(&info, back.data(), 100, 16384), kResultReady);
  EXPECT_EQ(back, data);
  EXPECT_EQ(info.offset, 5);
  EXPECT_EQ(close(&info), kResultReady);

  // The change reached the file: a fresh card object sees it.
  reset_card_module();
  CARDInit("GQTE", "01");
  FileInfo again{};
  ASSERT_EQ(open(0, "three", &again), kResultReady);
  std::fill(back.begin(), back.end(), 0);
  // back is compared right after the return, as the async form finishes the read before it
  // returns.
  ASSERT_EQ(read_async(&again, back.data(), 100, 16384, record_call), kResultReady);
  EXPECT_EQ(back, data);
  ASSERT_EQ(rename_async(0, "three", "renamed", record_call), kResultReady);
  FileStatus st{};
  ASSERT_EQ(get_status(0, again.file_no, &st), kResultReady);
  EXPECT_STREQ(st.file_name, "renamed");
  EXPECT_EQ(st.length, 3u * 8192);
  st.icon_address = 0;
  st.banner_format = 2;
  ASSERT_EQ(set_status_async(0, again.file_no, &st, record_call), kResultReady);
  ASSERT_EQ(get_status(0, again.file_no, &st), kResultReady);
  // The test leaves offset_data alone; after storing icon address 0 and banner format 2 it reads
  // back as 6144.
  EXPECT_EQ(st.offset_data, 6144u);
  ASSERT_EQ(delete_async(0, "renamed", record_call), kResultReady);
  ASSERT_EQ(delete_index_async(0, 0, record_call), kResultReady);
  EXPECT_EQ(open(0, "present", &again), kResultNoFile);
  // One entry per async call since the reset: read, rename, set status, delete by name, delete by
  // index. The synchronous calls add none.
  const std::vector<std::pair<int32_t, int32_t>> expected(5, {0, kResultReady});
  EXPECT_EQ(calls_, expected);
}

TEST_F(CardInterfaceTest, FailuresAreLoggedAndPassedThrough) {
  init_with_small_card();
  // file_no -1 names no file, so read and write fail with kResultNoFile, and read can be given a
  // null buffer here.
  FileInfo info{0, -1, 0};
  struct Case {
    const char* message;
    int32_t result;
    int32_t expected;
  } cases[] = {
      {"Failed to create file: present", create(0, "present", 8192, &info), kResultExist},
      {"Failed to delete file: gone", delete_file(0, "gone"), kResultNoFile},
      {"Failed to get status of file at idx: 9", get_status(0, 9, nullptr), kResultNoFile},
      {"Failed to read 4 bytes from card", read(&info, nullptr, 4, 0), kResultNoFile},
      {"Failed to write 4 bytes to card", write(&info, "abcd", 4, 0), kResultNoFile},
  };
  // The calls already ran, in order, while the table was initialised; this loop checks their
  // results and the collected lines.
  for (const Case& c : cases) {
    EXPECT_EQ(c.result, c.expected) << c.message;
    EXPECT_TRUE(logged(c.message)) << c.message;
  }
  EXPECT_EQ(info.file_no, -1);
}

// A file the card does not hold is the game's normal case (no save yet):
// the open answers "no file" with a debug line, never an error.
TEST_F(CardInterfaceTest, OpeningAMissingFileIsNoError) {
  init_with_small_card();
  FileInfo info{0, -1, 0};
  g_errors = 0;
  EXPECT_EQ(open(0, "nope", &info), kResultNoFile);
  EXPECT_EQ(open_index(0, 9, &info), kResultNoFile);
  EXPECT_TRUE(logged("No file on the card: nope"));
  EXPECT_TRUE(logged("No file on the card at idx: 9"));
  EXPECT_EQ(g_errors, 0);
  EXPECT_EQ(info.file_no, -1);
}

TEST_F(CardInterfaceTest, StubsLogTheirNameOnGoodChannelsOnly) {
  // No CARDInit has run in this test: the stub answers ready on channel 0 without a card being set
  // up.
  EXPECT_EQ(CARDGetMemSize(0, nullptr), kResultReady);
  EXPECT_TRUE(logged("CARDGetMemSize is stubbed."));
  lines_.clear();
  EXPECT_EQ(CARDGetMemSize(5, nullptr), kResultFatal);
  EXPECT_TRUE(lines_.empty());
}

TEST_F(CardInterfaceTest, MountAsyncReportsTheCheckAndUnmountHasNoCard) {
  init_with_small_card();
  EXPECT_EQ(mount_async(0, nullptr, nullptr, record_call), kResultReady);
  // unmount answers no card although one is present, and it does not detach it: the check after it
  // is still ready.
  EXPECT_EQ(unmount(0), kResultNoCard);
  int32_t xfer = 0;
  EXPECT_EQ(check_ex_async(0, &xfer, record_call), kResultReady);
  const std::vector<std::pair<int32_t, int32_t>> expected(2, {0, kResultReady});
  EXPECT_EQ(calls_, expected);
}

TEST_F(CardInterfaceTest, FolderKindReportsItsOwnStateWithoutThePresenceCheck) {
  set_file_type(kFileTypeFolder);
  CARDInit("GQTE", "01");
  // First run: an empty folder for slot A only.
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "USA" / "Card A"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "USA" / "Card B"));
  EXPECT_EQ(check(0), kResultReady);
  EXPECT_EQ(probe(0), 1);
  // Slot B has no folder: the folder's own "no card", still with callback.
  EXPECT_EQ(check(1), kResultNoCard);
  EXPECT_EQ(check_async(1, record_call), kResultNoCard);
  // Differs from the image kind, where a missing file returns no card without a callback.
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0], std::make_pair(1, kResultNoCard));
  FileInfo info{};
  ASSERT_EQ(create(0, "save", 8192, &info), kResultReady);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "USA" / "Card A" / "01-GQTE-save.vti"));
  // 8188 + 4 = 8192, so these are the last four bytes of the one-block file.
  ASSERT_EQ(write(&info, "data", 4, 8188), kResultReady);
  char back[5] = {};
  ASSERT_EQ(read(&info, back, 4, 8188), kResultReady);
  EXPECT_STREQ(back, "data");
}

TEST_F(CardInterfaceTest, BasePathDropsAFileNameAndSetsBothSlotsFromTheDisc) {
  test_support::DiscImageBuilder disc;
  const char id[10] = {'G', 'Q', 'T', 'E', '0', '1', 0, 0, 0, 0};
  disc.set_header_id(id);
  disc.add_file("/a", std::vector<uint8_t>(4, 1));
  const std::string iso = (dir_ / "disc.iso").string();
  ASSERT_TRUE(test_support::write_file(iso, disc.build_iso()));
  ASSERT_TRUE(dvd::initialize(iso.c_str()));
  const std::filesystem::path cards = dir_ / "cards";
  std::filesystem::create_directories(cards);
  test_support::CardImageBuilder(4).write(cards / "settings.ini");
  // Channel 7 sets both slots; the region comes from the open disc, where the E in GQTE gives USA.
  CARDSetBasePath((cards / "settings.ini").string().c_str(), 7);
  dvd::shutdown();
  EXPECT_TRUE(logged("Path supplied a filename, discarding. New Path: " + cards.string() + "/"));
  EXPECT_EQ(slot_path(0), cards / "MemoryCardA.USA.raw");
  EXPECT_EQ(slot_path(1), cards / "MemoryCardB.USA.raw");
  // A folder stays as it is; channel 1 sets slot B only.
  CARDSetBasePath(dir_.path().string().c_str(), 1);
  EXPECT_EQ(slot_path(0), cards / "MemoryCardA.USA.raw");
  EXPECT_TRUE(slot_path(1).empty());  // no disc open now: no region
  CARDInit("GQTE", "01");
  EXPECT_TRUE(std::filesystem::exists(cards / "MemoryCardA.USA.raw"));
  // The base set without a disc was remembered: CARDInit's game code now supplies the region for
  // slot B.
  EXPECT_EQ(slot_path(1), dir_ / "MemoryCardB.USA.raw");
}

// Opens a small disc whose game code is GQTE, for the calls that take the
// region from the loaded disc.
bool open_usa_disc(const std::filesystem::path& where) {
  test_support::DiscImageBuilder disc;
  const char id[10] = {'G', 'Q', 'T', 'E', '0', '1', 0, 0, 0, 0};
  disc.set_header_id(id);
  disc.add_file("/a", std::vector<uint8_t>(4, 1));
  const std::string iso = (where / "disc.iso").string();
  // && skips the open when the image could not be written. A caller must end with dvd::shutdown,
  // which TearDown does not do.
  return test_support::write_file(iso, disc.build_iso()) && dvd::initialize(iso.c_str());
}

TEST_F(CardInterfaceTest, DolphinDetectionSetsFoundSlotsAndLogsMisses) {
  const std::filesystem::path user = dir_ / "Dolphin Emulator";
  // Points the search at the scratch folder, so a real Dolphin user folder on the machine does not
  // affect the result.
  card_module().dolphin_user_folder = user;
  ASSERT_TRUE(open_usa_disc(dir_.path()));
  // Nothing there: both errors, slot A stays empty.
  CARDDetectDolphin(0);
  EXPECT_TRUE(logged("Unable to find Dolphin Card file! Search Path: " + user.string() +
                     "/VT/MemoryCardA.USA.raw"));
  EXPECT_TRUE(logged("Failed to detect Dolphin Card!"));
  EXPECT_TRUE(slot_path(0).empty());

  // Prepares a folder for card B and an image for card A, so the image search can find A and the
  // folder search B.
  std::filesystem::create_directories(user / "VT" / "USA" / "Card B");
  ASSERT_TRUE(test_support::CardImageBuilder(4).write(user / "VT" / "MemoryCardA.USA.raw"));
  lines_.clear();
  CARDDetectDolphin(7);  // both slots: images, so only card A is there
  EXPECT_EQ(slot_path(0), user / "VT" / "MemoryCardA.USA.raw");
  EXPECT_TRUE(slot_path(1).empty());
  EXPECT_TRUE(logged("Detected Dolphin Card at: " + slot_path(0).string() + " and "));
  EXPECT_FALSE(logged("Failed to detect Dolphin Card!"));

  set_file_type(kFileTypeFolder);
  lines_.clear();
  CARDDetectDolphin(1);
  EXPECT_EQ(slot_path(1), user / "VT" / "USA" / "Card B");
  EXPECT_TRUE(logged("Detected Dolphin Card at: " + slot_path(1).string()));
  dvd::shutdown();
  // Without a disc there is no region to look for.
  CARDDetectDolphin(1);
  // Slot B held the Card B folder until now; a search that finds nothing clears it.
  EXPECT_TRUE(slot_path(1).empty());
}

TEST_F(CardInterfaceTest, BasePathThatCannotBeInspectedIsKept) {
  ASSERT_TRUE(open_usa_disc(dir_.path()));
  // A component longer than any file name: the check fails, not "missing".
  const std::string base = (dir_ / std::string(300, 'n')).string();
  CARDSetBasePath(base.c_str(), 0);
  dvd::shutdown();
  EXPECT_FALSE(logged("Path supplied a filename"));
  EXPECT_TRUE(logged("CARDSetBasePath: cannot inspect"));
  EXPECT_EQ(slot_path(0), std::filesystem::path(base) / "MemoryCardA.USA.raw");
}

// kind 1 is a folder and 2 an image; slot 0 is A and 1 is B.
struct PathCase {
  const char* code;
  int kind;
  int slot;
  const char* expected;  // relative to the base; "" for none
};

class CardDefaultPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(CardDefaultPath, FollowsRegionKindAndSlot) {
  const PathCase& c = GetParam();
  const std::filesystem::path p = default_path("/cards", c.code, c.kind, c.slot);
  if (*c.expected == '\0') {
    EXPECT_TRUE(p.empty()) << c.code;
  } else {
    EXPECT_EQ(p, std::filesystem::path("/cards") / c.expected) << c.code;
  }
}

// The fourth character picks the region: E gives USA, J gives JAP, P gives EUR.
INSTANTIATE_TEST_SUITE_P(Table, CardDefaultPath,
                         ::testing::Values(PathCase{"ZTKE", 2, 1, "MemoryCardB.USA.raw"},
                                           PathCase{"ZTKE", 1, 0, "USA/Card A"},
                                           PathCase{"ZTKJ", 2, 0, "MemoryCardA.JAP.raw"},
                                           PathCase{"ZTKP", 1, 1, "EUR/Card B"},
                                           // Three characters: no region, no path.
                                           PathCase{"ZTK", 2, 0, ""}));

}  // namespace
}  // namespace vesper::card
