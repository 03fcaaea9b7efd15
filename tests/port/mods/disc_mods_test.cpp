// Mods over a synthetic disc whose folders are spelled in mixed case: the
// overlay of whole files, the archive overrides as the kit's archive table
// builder applies them at every mount, and the loader that hands both over.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "mods/mods_testing.h"
#include "qstl/convert/archive.h"
#include "qstl/dvd/dvd.h"
#include "qstl/harness.h"
#include "qstl/mods/archive_overrides.h"
#include "qstl/mods/digest.h"
#include "qstl/mods/disc_paths.h"
#include "qstl/mods/loader.h"
#include "qstl/mods/options.h"
#include "qstl/mods/overlay_file.h"
#include "qstl/mods/rarc.h"
#include "qstl/mods/yaz0.h"
#include "support/disc_image_builder.h"
#include "support/lz_writers.h"
#include "support/mod_tree_writer.h"
#include "support/rarc_writer.h"
#include "support/scratch_dir.h"
#include "vesper/dvd/file_table.h"

namespace {

namespace fs = std::filesystem;
using namespace qstl::mods;
using qstl::byteswap::ArchiveFileEntry;
using qstl::byteswap::ArchiveKind;
using qstl::byteswap::ArchiveMount;

std::vector<uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

// The entry inner.arc holds plain text and no archive. The check below still calls it an archive,
// so it goes by more than the contents.
std::vector<uint8_t> tresh_archive() {
  test_support::RarcWriter w("arc");
  w.add("timg/y.bti", bytes_of("disc y image"));
  w.add("timg/z.bti", bytes_of("disc z image"));
  w.add("inner.arc", bytes_of("an archive inside"));
  w.add("notes.txt", bytes_of("plain notes"));
  return w.build();
}

// The entry a.txt has file index 0 and 6 bytes, the size by which the tests below recognise an
// entry that was not replaced.
std::vector<uint8_t> plain_archive() {
  test_support::RarcWriter w("plain");
  w.add("a.txt", bytes_of("disc a"));
  w.add("b/c.txt", bytes_of("disc c"));
  return w.build();
}

// The disc of these tests: archives plain and Yaz0-compressed under
// mixed-case folders, and files that are not archives.
class DiscMods : public ::testing::Test {
 protected:
  void SetUp() override {
    qstl::mods::testing::reset_loader();
    install_overlay_callbacks();
    test_support::DiscImageBuilder b;
    b.game_code("ZTKE99").title("Tufflet 2");
    b.add_file("/opening.bnr", std::vector<uint8_t>(96, 0x11));
    b.add_file("/user/Tresh/arc.szs", test_support::yaz0_compress(tresh_archive()));
    b.add_file("/user/Tresh/plain.arc", plain_archive());
    b.add_file("/user/Tresh/copy.arc", plain_archive());  // the same tables as plain.arc
    b.add_file("/user/Tresh/x.txt", bytes_of("disc x"));
    // One byte short of the 32-byte archive header, so it is refused as too small before its
    // contents matter.
    b.add_file("/user/Tresh/small.bin", std::vector<uint8_t>(31, 7));
    // A Yaz0 header that announces 256 bytes (00 00 01 00), then a group byte of 0, which makes
    // the first item a back reference. The pair 10 00 means 3 bytes from a distance of 1, but
    // nothing has been decoded yet, so there is no byte to copy. The padding to 40 bytes gets it
    // past the size check that stops small.bin.
    std::vector<uint8_t> bad = {'Y', 'a', 'z', '0', 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x10, 0x00};
    bad.resize(40, 0x10);  // a back reference before the start
    b.add_file("/user/Tresh/bad.szs", bad);
    b.add_file("/user/Tresh/junk.arc", std::vector<uint8_t>(64, 0x5A));
    b.add_file("/sys/Folder/inside.bin", bytes_of("in a folder"));
    const std::string disc = (scratch_ / "disc.iso").string();
    ASSERT_TRUE(test_support::write_file(disc, b.build()));
    ASSERT_TRUE(qstl::dvd::open_image(disc.c_str()));
  }
  // The overlay is taken off before the image under it is closed. The scan hook must go as well,
  // since a test's hook refers to that test's locals. The scratch folder is a member and is still
  // there while this runs.
  void TearDown() override {
    vesper_dvd_overlay_files(nullptr, 0, nullptr);
    qstl::dvd::close_image();
    qstl::mods::testing::set_after_scan_hook(nullptr);
    qstl::mods::testing::reset_loader();
  }

  // The whole file at a disc path, as the game reads it.
  std::string disc_text(const char* path) {
    // Returns a marker for a path that does not open, so a missing file differs from an empty one.
    // The text is cut to the bytes really read, and a failed read gives an empty string, so a
    // short read shows up as a wrong text.
    vesper::dvd::FileInfo file{};
    if (!qstl::dvd::open(path, &file)) return "<none>";
    std::string text(file.length, '\0');
    const int32_t got = vesper::dvd::read_prio(&file, text.data(), file.length, 0, 2);
    vesper::dvd::close(&file);
    text.resize(got < 0 ? 0 : static_cast<size_t>(got));
    return text;
  }

  test_support::ScratchDir scratch_{"disc-mods"};
};

// Puts each problem's request index before its message, so a comparison also proves which request
// was blamed.
std::vector<std::string> messages(const std::vector<OverrideProblem>& problems) {
  std::vector<std::string> out;
  for (const auto& p : problems) out.push_back(std::to_string(p.request) + " " + p.message);
  return out;
}

// Overrides point into this array and do not own their bytes, so it has to outlive them. The tests
// tell replacements apart by offset and size, and a mount in memory is even checked for the very
// address.
const uint8_t kBytes[64] = {1, 2, 3, 4, 5, 6, 7, 8};

// One override by the mod m. The size matters little to the checks, so most requests take the
// default of 5.
ArchiveOverride request(const std::string& archive, const std::string& inner, uint32_t size = 5) {
  return {"m", archive, inner, kBytes, size};
}

TEST_F(DiscMods, KeysResolveToTheDiscsSpelling) {
  EXPECT_EQ(resolve_disc_path("/user/tresh/arc.szs"), "/user/Tresh/arc.szs");
  EXPECT_EQ(resolve_disc_path("/sys/folder/inside.bin"), "/sys/Folder/inside.bin");
  // The folder is on the disc as Tresh, but without a match for the whole path the key comes back
  // unchanged, folder included.
  EXPECT_EQ(resolve_disc_path("/user/tresh/new.txt"), "/user/tresh/new.txt") << "not on the disc: the key";
  EXPECT_EQ(resolve_disc_path("/user/tresh"), "/user/Tresh");
  EXPECT_EQ(read_disc_archive("/user/tresh/arc.szs").status, 0);
}

TEST_F(DiscMods, EveryCheckMessage) {
  const std::string arc = "/user/tresh/arc.szs";
  // Requests 0 and 9 are good and give no message, so the expected list runs from 1 to 8. Each bad
  // request is reported, and one bad entry does not hide the others for the same archive.
  const std::vector<ArchiveOverride> overrides = {
      request(arc, "timg/y.bti"),
      request(arc, "timg"),
      request(arc, "inner.arc/x.bin"),
      request(arc, "notes.txt/x"),
      request(arc, "timg/new.bti"),
      request("/user/tresh/gone.szs", "a.txt"),
      request("/user/tresh/small.bin", "a.txt"),
      request("/user/tresh/bad.szs", "a.txt"),
      request("/user/tresh/junk.arc", "a.txt"),
      request("/user/tresh/plain.arc", "b/c.txt"),
  };
  // The number is the position in the list above. The reason for junk.arc is taken from the reader
  // itself, so this test does not fix its wording.
  const std::vector<std::string> expected = {
      "1 The path timg in the archive /user/tresh/arc.szs is a folder, not a file.",
      "2 The file inner.arc in the archive /user/tresh/arc.szs is itself an archive. Archives inside archives are "
      "not supported yet; replace the whole /user/tresh/arc.szs as a loose file instead.",
      "3 The path notes.txt in the archive /user/tresh/arc.szs is a file, not a folder.",
      "4 The archive /user/tresh/arc.szs has no file timg/new.bti. Adding files to an archive is not supported yet.",
      "5 The archive /user/tresh/gone.szs is not on the disc.",
      "6 The file /user/tresh/small.bin is not an archive (too small).",
      "7 The file /user/tresh/bad.szs is not an archive (Yaz0: back reference before the start).",
      "8 The file /user/tresh/junk.arc is not an archive (" + read_disc_archive("/user/tresh/junk.arc").reason + ").",
  };
  EXPECT_EQ(messages(check_archive_overrides(overrides)), expected);
  EXPECT_EQ(read_disc_archive("/user/tresh/bad.szs").reason.rfind("Yaz0: ", 0), 0u);
  EXPECT_FALSE(read_disc_archive("/user/tresh/junk.arc").reason.empty());

  // The 255th archive and every later one.
  std::vector<ArchiveOverride> many;
  // The names are all different and none is on the disc, so each of the 256 requests fails in one
  // way or the other. Index 253 is the 254th archive and is still looked up. Index 254 is the
  // first past the limit and gets the limit's message instead of the one for a missing archive.
  for (int i = 0; i < 256; ++i) many.push_back(request("/n/" + std::to_string(i) + ".arc", "a"));
  const auto problems = check_archive_overrides(many);
  ASSERT_EQ(problems.size(), 256u);
  EXPECT_EQ(problems[254].message, "More than 254 archives have overrides, so the overrides of /n/254.arc cannot be used.");
  EXPECT_EQ(problems[253].message, "The archive /n/253.arc is not on the disc.");
}

// Mounts a copy of a disc archive the way the kit does, with the installed
// sets; the allocator can be told to fail the copies of replacements.
struct Mounted {
  // The mount's info span points into this buffer and the mount holds the address of this object
  // as its heap, so a Mounted must not be copied or moved once it has run.
  std::vector<uint8_t> bytes;
  ArchiveMount mount;
  // Owns the memory handed to the mount, the replacements' copies included. Addresses read from
  // the file table are good only while this object lives.
  std::vector<std::unique_ptr<uint8_t[]>> blocks;
  // How many of the next 32-byte aligned requests get no memory. Each refusal counts it down, so 1
  // fails the first copy and lets the second through.
  int fail_copies = 0;

  // The mount's allocator callback. The heap argument is the Mounted itself, which run() puts
  // there, and that is how a static function reaches the blocks and the counter.
  static void* allocate(void* heap, uint64_t size, uint32_t alignment) {
    auto* self = static_cast<Mounted*>(heap);
    // Copies of replacements are recognised by their alignment of 32. Requests with another
    // alignment are served even while failures are pending.
    if (alignment == 32 && self->fail_copies > 0) {
      --self->fail_copies;
      return nullptr;
    }
    // The extra bytes leave room for rounding up. With alignment 32, an address ending in 0x08
    // moves to 0x20, 24 bytes on, and the size still fits in the block.
    self->blocks.push_back(std::make_unique<uint8_t[]>(size + alignment));
    auto address = reinterpret_cast<uintptr_t>(self->blocks.back().get());
    // The alignment must be a power of two for this mask. It is widened before it is inverted: a
    // 32-bit mask would clear the upper half of a 64-bit address.
    return reinterpret_cast<void*>((address + alignment - 1) & ~uintptr_t{alignment - 1});
  }

  // Mounts in two steps, header and then tables, and returns false if either is refused. Pass -1
  // as the entry for a mount from a buffer that has no disc file.
  bool run(std::vector<uint8_t> archive, ArchiveKind kind, int32_t entry) {
    bytes = std::move(archive);
    if (!qstl::byteswap::convert_archive_header(bytes).ok()) return false;
    // The header is in host byte order by now, so the info block's offset can be copied out as it
    // is. Before the conversion it would have to be put together from big-endian bytes, as the
    // lookup test below does.
    uint32_t info;
    std::memcpy(&info, bytes.data() + 8, 4);
    // Runs from the info block to the end of the archive, which tells the mount how many bytes it
    // may read.
    mount.info = std::span<uint8_t>(bytes).subspan(info);
    mount.kind = kind;
    mount.disc_entry = entry;
    mount.heap = this;
    mount.allocate = allocate;
    mount.overrides = &archive_override_source();
    return qstl::byteswap::convert_archive_tables(mount).ok();
  }
  // Valid only after run() returned true, since the table is built there. The index is a file
  // index, not a position among the overrides.
  const ArchiveFileEntry& file(uint32_t index) const { return mount.file_table[index]; }
};

TEST_F(DiscMods, InstalledSetsApplyAtEveryMountAndReportOnce) {
  // The two requests for plain.arc are given in the reverse of their order in the archive, so the
  // sorted names below cannot come from the order of the requests.
  const std::vector<ArchiveOverride> overrides = {
      {"m", "/user/tresh/plain.arc", "b/c.txt", kBytes, 7},
      {"m", "/user/tresh/plain.arc", "a.txt", kBytes + 8, 3},
      {"m", "/user/tresh/copy.arc", "a.txt", kBytes + 16, 2},
  };
  ASSERT_TRUE(check_archive_overrides(overrides).empty());
  ::testing::internal::CaptureStderr();
  install_archive_overrides(overrides);
  // The second install changes nothing and adds only its own line. The warning about identical
  // tables is printed once, by the first.
  install_archive_overrides(overrides);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "qstl: mods: warning: archives /user/tresh/plain.arc and /user/tresh/copy.arc have identical tables; "
            "buffer mounts use the first\n"
            "qstl: mods: archive overrides are already installed; ignoring a second install\n");
  ASSERT_TRUE(archive_overrides_active());
  OverrideSetInfo info;
  // Sets are numbered from 1. Two archives have overrides here, so 1 and 2 exist and 3 gives null.
  ASSERT_TRUE(override_set_info(1, info));
  EXPECT_EQ(info.inner_names, (std::vector<std::string>{"a.txt", "b/c.txt"})) << "sorted by entry";
  EXPECT_EQ(info.entry, vesper::dvd::path_to_entry("/user/Tresh/plain.arc"));
  EXPECT_EQ(archive_overrides_at(1)->overrides[0].file_index, 0u);
  EXPECT_EQ(archive_overrides_at(3), nullptr);

  const int32_t plain_entry = info.entry;
  const int32_t copy_entry = vesper::dvd::path_to_entry("/user/Tresh/copy.arc");
  ::testing::internal::CaptureStderr();
  Mounted aram;
  // The copies are made in entry order, so the refused one is a.txt. It stays at the disc's 6
  // bytes, while b/c.txt is still replaced and reported as applied.
  aram.fail_copies = 1;  // the first replacement gets no memory
  ASSERT_TRUE(aram.run(plain_archive(), ArchiveKind::aux_ram, plain_entry));
  // The mount notes in this byte of the info block which set it used, here set 1.
  EXPECT_EQ(aram.mount.info[30], 1);
  EXPECT_EQ(aram.file(0).data_size, uint32_t{6}) << "kept the disc's entry";
  for (ArchiveKind kind : {ArchiveKind::memory, ArchiveKind::disc, ArchiveKind::compressed}) {
    Mounted m;
    // The memory mount has no disc entry, so its set is found by comparing tables. copy.arc has
    // the same tables, and the 3 bytes expected below show that plain.arc's set, the first, was
    // taken.
    ASSERT_TRUE(m.run(plain_archive(), kind, kind == ArchiveKind::memory ? -1 : plain_entry));
    const ArchiveFileEntry& a = m.file(0);
    EXPECT_EQ(a.data_size, 3u);
    const auto* data = reinterpret_cast<const uint8_t*>(a.data_address);
    // A mount in memory points straight at the override's bytes, which must therefore stay valid
    // as long as the archive is in use. The other kinds get a copy of their own, aligned to 32
    // bytes.
    if (kind == ArchiveKind::memory) {
      EXPECT_EQ(data, kBytes + 8) << "in place";
    } else {
      EXPECT_NE(data, kBytes + 8) << "copied";
      EXPECT_EQ(std::memcmp(data, kBytes + 8, 3), 0);
      EXPECT_EQ(reinterpret_cast<uintptr_t>(data) % 32, 0u);
    }
    // The flags share a 32-bit word with the name's offset and sit in its top byte.
    const uint8_t flags = static_cast<uint8_t>(a.flags_and_name >> 24);
    EXPECT_EQ(flags & 0x84, 0);
    EXPECT_EQ(flags & 0x10, kind == ArchiveKind::compressed ? 0 : 0x10);
  }
  Mounted copy;
  // Its tables equal those of plain.arc, so the disc entry alone decides here: 2 bytes from its
  // own set and not 3 from the first.
  ASSERT_TRUE(copy.run(plain_archive(), ArchiveKind::disc, copy_entry));
  EXPECT_EQ(copy.file(0).data_size, 2u) << "its own set by its entry";
  // The later mounts do replace a.txt, but its one line was used up by the failure in the first
  // mount, so no success is printed for it. The same holds for b/c.txt, which was already reported
  // as applied.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "qstl: mods: archive override /user/tresh/plain.arc:a.txt failed (aram): out of memory\n"
            "qstl: mods: archive override /user/tresh/plain.arc:b/c.txt applied (aram, 7 bytes)\n"
            "qstl: mods: archive override /user/tresh/copy.arc:a.txt applied (dvd, 2 bytes)\n")
      << "one line per replacement for the run, whichever comes first";
}

TEST_F(DiscMods, LookupsReadOnlyTheBytesTheyAreGiven) {
  install_archive_overrides({{"m", "/user/tresh/plain.arc", "a.txt", kBytes, 3}});
  std::vector<uint8_t> archive = plain_archive();
  uint32_t info = 0;
  // This archive has not been converted, so the offset at byte 8 is read as big-endian. The lookup
  // is given the bytes in that same order.
  for (int i = 0; i < 4; ++i) info = info << 8 | archive[8 + i];
  const std::span<const uint8_t> whole(archive.data() + info, archive.size() - info);
  ASSERT_NE(find_archive_overrides(whole, -1), nullptr) << "a buffer mount takes the first match";
  // An entry number the disc does not have is treated like -1, and the tables decide. The next
  // check is the opposite case: x.txt is a real entry without overrides, so matching tables do not
  // count.
  EXPECT_EQ(find_archive_overrides(whole, 9999), archive_overrides_at(1)) << "past the disc's entries: a buffer";
  EXPECT_EQ(find_archive_overrides(whole, vesper::dvd::path_to_entry("/user/Tresh/x.txt")), nullptr)
      << "another disc entry";

  // A mod's whole-file archive whose table length matches but lies past the
  // bytes the mount holds: nothing is hashed (ASan sees any read past them).
  for (size_t keep : {size_t{24}, size_t{40}, whole.size() / 2}) {
    // A heap block of exactly this size, so that a read one byte past the end is caught. A shorter
    // span over the full vector would hide it.
    std::unique_ptr<uint8_t[]> cut(new uint8_t[keep]);
    std::memcpy(cut.get(), whole.data(), keep);
    EXPECT_EQ(find_archive_overrides({cut.get(), keep}, -1), nullptr) << keep;
  }
  // The lengths are summed in 64 bits: offset + size wrapping to a small
  // number matches nothing.
  std::vector<uint8_t> wrapped(whole.begin(), whole.end());
  const uint64_t length = uint64_t{wrapped[20]} << 24 | wrapped[21] << 16 | wrapped[22] << 8 | wrapped[23];
  const uint32_t size = static_cast<uint32_t>(0x1'0000'0000 + length - 0x20);
  wrapped[16] = static_cast<uint8_t>(size >> 24), wrapped[17] = static_cast<uint8_t>(size >> 16);
  wrapped[18] = static_cast<uint8_t>(size >> 8), wrapped[19] = static_cast<uint8_t>(size);
  EXPECT_EQ(find_archive_overrides(wrapped, -1), nullptr);

  // An archive from a mod whose info block already carries the mark and a
  // set index is checked again, within its bytes, and not trusted.
  std::vector<uint8_t> marked = plain_archive();
  marked[info + 31] = 0xA5;
  marked[info + 30] = 1;
  Mounted m;
  m.run(marked, ArchiveKind::memory, -1);  // refused or built; never read out of bounds
  SUCCEED();
}

// ---- The loader over this disc ----------------------------------------------

class DiscLoader : public DiscMods {
 protected:
  // Sets the mods folder through the command line. The argv entries point into a local string, so
  // they are good for the call only. The loader must be in its reset state, which SetUp provides
  // for the first use in a test.
  void use_folder(const fs::path& mods) {
    std::string arg = "--mods-dir=" + mods.string();
    char* argv[] = {const_cast<char*>("quistal"), arg.data(), nullptr};
    qstl::mods::parse_options(2, argv);
  }
  // Returns what the load printed. The load's result is dropped, so tests read on_count() or the
  // state afterwards.
  std::string load_and_capture() {
    ::testing::internal::CaptureStderr();
    qstl::mods::load();
    return ::testing::internal::GetCapturedStderr();
  }
};

TEST_F(DiscLoader, TwoModsReachTheGame) {
  const fs::path mods = scratch_ / "mods";
  // Both mods bring files/sys/y.txt. b comes later in the load order and wins, which gives one
  // conflict, and the file is counted once: x.txt and y.txt make the 2 files of the summary.
  test_support::write_mod(mods / "a", "a", "1.0.0", {{"files/user/tresh/x.txt", "mod x"}, {"files/sys/y.txt", "a y"}});
  const std::vector<uint8_t> y = bytes_of("mod y image");
  test_support::write_mod(mods / "b", "b", "2.0.0",
                          {{"archives/user/tresh/arc.szs/timg/y.bti", std::string(y.begin(), y.end())},
                           {"files/sys/y.txt", "b y"}});
  test_support::write_load_order(mods, {"a", "b"});
  use_folder(mods);
  // Taken before the load on purpose: it covers no mods, and the comparison below shows that the
  // value is worked out again afterwards.
  const Digest before = content_digest();
  const std::string err = load_and_capture();
  EXPECT_NE(err.find("qstl: mods: folder " + mods.string() +
                     ": 2 on (a@1.0.0, b@2.0.0), 2 files, 1 archive files, 1 conflicts\n"
                     "qstl: mods: conflict /sys/y.txt: b overrides a\n"
                     "qstl: mods: hash " + hex_digest(state().list.digest) + " content " +
                     hex_digest(content_digest()) + "\n"),
            std::string::npos)
      << err;
  EXPECT_EQ(on_count(), 2);
  EXPECT_STREQ(on_list(), "a@1.0.0,b@2.0.0");
  EXPECT_EQ(state().digest_at_scan, state().list.digest);
  EXPECT_NE(content_digest(), before) << "a call before the loader does not fix the value";
  EXPECT_EQ(disc_text("/user/Tresh/x.txt"), "mod x") << "the disc's spelling is replaced, not shadowed";
  EXPECT_EQ(disc_text("/sys/y.txt"), "b y");

  // The archive, read and decoded as the kit would, gets b's entry.
  const std::string packed = disc_text("/user/Tresh/arc.szs");
  std::vector<uint8_t> archive;
  ASSERT_TRUE(decode_yaz0(reinterpret_cast<const uint8_t*>(packed.data()), packed.size(), archive));
  Mounted m;
  ASSERT_TRUE(m.run(archive, ArchiveKind::memory, vesper::dvd::path_to_entry("/user/Tresh/arc.szs")));
  // The file index comes from an untouched copy of the archive. Replacing an entry keeps its
  // index, so it also fits the mounted table.
  const RarcTable table = read_rarc(tresh_archive().data(), tresh_archive().size());
  const ArchiveFileEntry& entry = m.file(table.entries.at("timg/y.bti").file_index);
  ASSERT_EQ(entry.data_size, y.size());
  EXPECT_EQ(std::memcmp(reinterpret_cast<const void*>(entry.data_address), y.data(), y.size()), 0);

  ::testing::internal::CaptureStderr();
  // The second call still returns the number of mods that are on, though it does no new work that
  // would be printed.
  EXPECT_EQ(qstl::mods::load(), 2);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "a second load prints nothing";
}

TEST_F(DiscLoader, AFileChangedAfterTheScanDropsOnlyItsMod) {
  const fs::path mods = scratch_ / "mods";
  test_support::write_mod(mods / "a", "a", "1.0.0", {{"files/new/a.txt", "from a"}});
  test_support::write_mod(mods / "b", "b", "1.0.0", {{"files/new/b.txt", "from b"}});
  test_support::write_load_order(mods, {"a", "b"});
  use_folder(mods);
  // Runs between the scan and the moment the files are handed over. The new text is 6 bytes long,
  // just like "from b", so the file's size alone would not give the change away.
  qstl::mods::testing::set_after_scan_hook([&] { test_support::write_text(mods / "b/files/new/b.txt", "edited"); });
  const std::string err = load_and_capture();
  EXPECT_NE(err.find("qstl: mods: error b: files/new/b.txt: The file changed while the game was starting.\n"
                     "qstl: mods: skipped b (errors above)\n"),
            std::string::npos)
      << err;
  // The summary is printed for what is left: b is in neither the list nor the file count.
  EXPECT_NE(err.find(": 1 on (a@1.0.0), 1 files, 0 archive files, 0 conflicts"), std::string::npos) << err;
  EXPECT_EQ(disc_text("/new/a.txt"), "from a");
  EXPECT_EQ(disc_text("/new/b.txt"), "<none>");
}

TEST_F(DiscLoader, AnArchiveProblemSettlesInTheNextPass) {
  const fs::path mods = scratch_ / "mods";
  test_support::write_mod(mods / "a", "a", "1.0.0", {{"files/new/a.txt", "from a"}});
  // One good loose file and one archive entry that does not exist. The error drops the mod as a
  // whole, so the good file must not reach the game either.
  test_support::write_mod(mods / "b", "b", "1.0.0",
                          {{"files/new/b.txt", "from b"}, {"archives/user/tresh/plain.arc/missing.txt", "m"}});
  test_support::write_load_order(mods, {"a", "b"});
  use_folder(mods);
  const std::string err = load_and_capture();
  EXPECT_NE(err.find("qstl: mods: error b: archives/user/tresh/plain.arc/missing.txt: The archive "
                     "/user/tresh/plain.arc has no file missing.txt. Adding files to an archive is not supported "
                     "yet.\nqstl: mods: skipped b (errors above)\n"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find(": 1 on (a@1.0.0), 1 files, 0 archive files, 0 conflicts"), std::string::npos) << err;
  EXPECT_EQ(disc_text("/new/a.txt"), "from a");
  EXPECT_EQ(disc_text("/new/b.txt"), "<none>") << "the second pass handed over a list without b";
  // The only archive override belonged to b, so with b dropped none is installed.
  EXPECT_FALSE(archive_overrides_active());
}

TEST_F(DiscLoader, AllSkippedIsNoneOnEvenWithoutAGivenFolder) {
  const fs::path mods = scratch_ / "mods";
  // The only mod wants an archive that the disc does not have, so the loader skips it and nothing
  // is left on.
  test_support::write_mod(mods / "a", "a", "1.0.0", {{"archives/user/tresh/gone.szs/x.txt", "x"}});
  test_support::write_load_order(mods, {"a"});
  use_folder(mods);
  const std::string err = load_and_capture();
  EXPECT_NE(err.find("qstl: mods: folder " + mods.string() + ": none on\n"), std::string::npos) << err;
  EXPECT_EQ(on_count(), 0);
  EXPECT_STREQ(on_list(), "");
  // The same value as for a run without mods: a skipped mod leaves no trace in the content digest.
  EXPECT_EQ(content_digest(), compute_content_digest(qstl::harness::build_hash(), {}));
}

TEST_F(DiscLoader, NoneOnIsPrintedOnlyForAGivenFolder) {
  const fs::path mods = scratch_ / "mods";
  // A mod's folder alone turns nothing on. Without a load order the result is none on, though the
  // folder itself is found.
  fs::create_directories(mods / "a");  // no load_order.txt
  use_folder(mods);
  EXPECT_EQ(load_and_capture(), "qstl: mods: folder " + mods.string() + ": none on\n");
  EXPECT_TRUE(state().list.folder_is_dir);
  // Needed between the loads: once loaded, another load() prints nothing, and the next check would
  // see an empty text.
  qstl::mods::testing::reset_loader();
  // A given folder that does not exist is still named in the output, with the same none on line as
  // one that does.
  use_folder(scratch_ / "missing");
  EXPECT_EQ(load_and_capture(), "qstl: mods: folder " + (scratch_ / "missing").string() + ": none on\n");
  qstl::mods::testing::reset_loader();
  char* empty[] = {const_cast<char*>("quistal"), const_cast<char*>("--mods-dir="), nullptr};
  qstl::mods::parse_options(2, empty);
  EXPECT_EQ(load_and_capture(), "") << "an empty folder: nothing printed";
}

}  // namespace
