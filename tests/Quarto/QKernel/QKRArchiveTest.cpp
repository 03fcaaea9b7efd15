// Archives: lookups by path, name, type and id over archives built by the
// test writer; mounting and reference counts; memory and disc archives,
// whole-file and per-entry compression; refused malformed archives.
#include "Quarto/QKernel/QKRArchive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Quarto/QKernel/QKRDecomp.h"
#include "Quarto/QKernel/QKRDvdArchive.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QKernel/QKRMemArchive.h"
#include "Quarto/harness/KitHarness.h"
#include "support/lz_writers.h"
#include "support/rarc_writer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Takes exactly n bytes and looks for no terminator, as file contents in an archive have none. The
// pointer must have n readable bytes behind it.
std::string str(const void* data, std::size_t n) { return std::string(static_cast<const char*>(data), n); }

// The archive most tests use:
//   /dir/file ("in dir")  /Dir/other  /top ("top")  /a/b is a literal name
//   /dir/sub/deep  a 256-character name  two ids swapped.
Bytes standardArchive() {
  // The order of the add calls matters: the id tests rely on "top" standing at index 2, and its id
  // 7 and the id 2 of "deep" are chosen so that an index and an id disagree.
  test_support::RarcWriter w("arc");
  w.add("dir/file", text("in dir"));
  w.add("Dir/other", text("capital dir"));
  w.add("top", text("top"), 0x10, 7);  // index 2 holds id 7
  w.add("dir/sub/deep", text("deep"), 0x10, 2);
  // 256 characters is the longest name text a lookup key holds, so this entry sits right on the
  // limit.
  w.add(std::string(256, 'n'), text("long"));
  // Makes a directory "a" below "dir", which is one of the five entries counted there.
  w.add("dir/a/b", text("nested b"));
  return w.build();
}

class QKRArchiveTest : public kit_test::KitHeapTest {
 protected:
  // A copy of the image on the kit heap, mounted in memory mode.
  QKRArchive* mountImage(const Bytes& image) {
    // Mounting converts the tables inside the image, so each mount through this helper works on
    // its own copy and the caller's bytes stay as built.
    auto* copy = static_cast<std::uint8_t*>(QKRHeap::alloc(static_cast<std::uint32_t>(image.size()), 32, heap_));
    std::memcpy(copy, image.data(), image.size());
    return QKRArchive::mountMemory(copy, static_cast<std::uint32_t>(image.size()), nullptr, 1);
  }
};

TEST_F(QKRArchiveTest, ChangeDirectoryToTheRootOrNowhere) {
  QKRArchive* archive = mountImage(standardArchive());
  ASSERT_NE(archive, nullptr);
  EXPECT_STREQ(archive->getVolumeName(), "arc");
  ASSERT_TRUE(archive->changeDirectory("/dir"));
  // Directory 0 is the root, so any other value shows that the change to /dir took effect.
  EXPECT_NE(QKRFileLoader::sCurrentDirectory, 0u);
  EXPECT_TRUE(archive->changeDirectory("/"));
  EXPECT_EQ(QKRFileLoader::sCurrentLoader, archive);
  EXPECT_EQ(QKRFileLoader::sCurrentDirectory, 0u);
  ASSERT_TRUE(archive->changeDirectory("dir/sub"));
  // Remembered to show that neither of the two failing changes below moves the current directory.
  const std::uint32_t sub = QKRFileLoader::sCurrentDirectory;
  EXPECT_FALSE(archive->changeDirectory("/missing"));
  EXPECT_FALSE(archive->changeDirectory("/top"));  // a file, not a directory
  EXPECT_EQ(QKRFileLoader::sCurrentDirectory, sub);
  // Without a leading slash the path starts at the current directory, which is still /dir/sub.
  EXPECT_EQ(str(archive->loadByPath("deep"), 4), "deep");  // relative to the current directory
  EXPECT_EQ(archive->countEntries("/dir"), 5u);  // file, sub, a, ".", ".."
}

TEST_F(QKRArchiveTest, PathsAreLowerCasedAndStoredCapitalsNeverMatch) {
  QKRArchive* archive = mountImage(standardArchive());
  ASSERT_NE(archive, nullptr);
  EXPECT_EQ(str(archive->loadByPath("/DIR/File"), 6), "in dir");
  // The lookup searches for "dir" in lower case, which equals "dir" but not the stored "Dir". The
  // file behind the capital cannot be reached by path, and "/dir/other" looks in the wrong
  // directory.
  EXPECT_EQ(archive->loadByPath("/Dir/other"), nullptr);
  EXPECT_EQ(archive->loadByPath("/dir/other"), nullptr);
  EXPECT_NE(archive->loadByName(0, "other"), nullptr);  // only its directory has a capital
  EXPECT_EQ(archive->loadByPath("/dir"), nullptr);       // a directory
  EXPECT_EQ(archive->loadByPath("/dir/"), nullptr);      // an empty last component
  EXPECT_EQ(archive->loadByPath("/top/more"), nullptr);  // below a file
  // For a global path the first component is the volume name, "arc", and the rest is looked up
  // inside that archive.
  EXPECT_EQ(str(QKRFileLoader::loadGlobal("/arc/dir/sub/deep"), 4), "deep");
  EXPECT_EQ(str(archive->loadByPath("/dir/sub/../file"), 6), "in dir");  // ".." is an entry
}

TEST_F(QKRArchiveTest, NamesAreWholeNamesAndTypesPickADirectory) {
  test_support::RarcWriter w("names");
  // Two directories are called "a", and each holds a "b" with other contents. The nested one is
  // added first, so the contents show which directory a search came to first.
  w.add("x/a/b", text("nested"));
  w.add("a/b", text("not literal"));
  Bytes image = w.build();
  QKRArchive* archive = mountImage(image);
  ASSERT_NE(archive, nullptr);
  EXPECT_EQ(archive->loadByName(0, "a/b"), nullptr);  // no entry is literally named "a/b"
  // Type 0 searches the whole archive, and the nested "b" is the first match.
  EXPECT_EQ(str(archive->loadByName(0, "b"), 6), "nested");
  // This type value acts like 0: both calls must return the same data.
  EXPECT_EQ(archive->loadByName(0x3F3F3F3F, "b"), archive->loadByName(0, "b"));
  EXPECT_EQ(archive->loadByName(0, "a"), nullptr);  // a directory's name loads nothing
  const std::uint32_t typeA = 0x41202020;            // "A   "
  EXPECT_EQ(str(archive->loadByName(typeA, "b"), 6), "nested");  // the first "A" directory
  // No directory has this type, so nothing is found although two files are named "b".
  EXPECT_EQ(archive->loadByName(0x5A5A5A5A, "b"), nullptr);
}

TEST_F(QKRArchiveTest, LongComponentsCompareTheirFirst256Characters) {
  QKRArchive* archive = mountImage(standardArchive());
  ASSERT_NE(archive, nullptr);
  // The capitals are lowered first, and then all 256 characters match the stored name.
  EXPECT_EQ(str(archive->loadByPath(("/" + std::string(256, 'N')).c_str()), 4), "long");
  // The first 256 characters agree, but the one extra character must still prevent a match.
  EXPECT_EQ(archive->loadByPath(("/" + std::string(257, 'n')).c_str()), nullptr);
  QKRArchive::NameKey key;
  QKRArchive::makeNameKey(&key, std::string(300, 'n').c_str());
  // The key keeps the full length of 300 although its text is cut to 256, so an overlong name
  // remains distinguishable from a stored one with the same beginning.
  EXPECT_EQ(key.mLength, 300);
  EXPECT_EQ(std::strlen(key.mText), 256u);
}

TEST_F(QKRArchiveTest, IdsAreFoundByIndexOrByScan) {
  QKRArchive* archive = mountImage(standardArchive());
  ASSERT_NE(archive, nullptr);
  // No file has the id 0xFFFF, and asking for it gives null.
  EXPECT_EQ(archive->findEntryById(0xFFFF), nullptr);
  // The entry stands at index 2, so taking the id as an index misses it and only the scan finds
  // it.
  QKRArchive::SEntry* seven = archive->findEntryById(7);
  ASSERT_NE(seven, nullptr);
  EXPECT_EQ(str(archive->fetch(seven, nullptr), 3), "top");
  // Index 2 holds id 7; id 2 is found further on by the scan.
  ASSERT_NE(archive->findEntryById(2), nullptr);
  EXPECT_EQ(str(archive->fetch(archive->findEntryById(2), nullptr), 4), "deep");
  // Zero-filled, so the three bytes read are followed by a terminator and can be turned into a
  // string.
  char buffer[16] = {};
  EXPECT_EQ(archive->readById(buffer, 3, 7), 3u);
  EXPECT_EQ(std::string(buffer), "top");
}

TEST_F(QKRArchiveTest, MountsAreCountedPerHeapAndTheNewestVolumeWins) {
  const Bytes image = standardArchive();
  // The copy is made by hand because both mounts must be given the same address; mountImage would
  // make a second copy and so a second archive.
  auto* copy = static_cast<std::uint8_t*>(QKRHeap::alloc(static_cast<std::uint32_t>(image.size()), 32, heap_));
  std::memcpy(copy, image.data(), image.size());
  QKRArchive* first = QKRArchive::mountMemory(copy, static_cast<std::uint32_t>(image.size()), nullptr, 1);
  ASSERT_NE(first, nullptr);
  // The second mount finds the first and does not convert the tables again.
  QKRArchive* again = QKRArchive::mountMemory(copy, static_cast<std::uint32_t>(image.size()), nullptr, 1);
  EXPECT_EQ(again, first);
  EXPECT_EQ(first->getMountCount(), 2u);
  // The first dismount only takes the count from 2 to 1 and the volume stays listed. The second
  // takes the archive away, so "first" must not be used after it.
  first->dismount();
  EXPECT_EQ(QKRFileLoader::getVolumeList().getNumLinks(), 1u);
  first->dismount();
  EXPECT_EQ(QKRFileLoader::getVolumeList().getNumLinks(), 0u);
  // Mounting the converted image again reads its marks instead of
  // converting twice.
  QKRArchive* remount = QKRArchive::mountMemory(copy, static_cast<std::uint32_t>(image.size()), nullptr, 1);
  ASSERT_NE(remount, nullptr);
  EXPECT_EQ(str(remount->loadByPath("/dir/file"), 6), "in dir");

  // Both volumes now have a "top", told apart by the case of their contents.
  test_support::RarcWriter w("newer");
  w.add("top", text("TOP"));
  QKRArchive* newer = mountImage(w.build());
  ASSERT_NE(newer, nullptr);
  // With no archive named, the volume mounted last is searched first, which gives "TOP".
  EXPECT_EQ(str(QKRFileLoader::findResource("top", nullptr), 3), "TOP");
  // Naming the older archive gets its own "top", even though the newer volume has one too.
  EXPECT_EQ(str(QKRArchive::findTypedResource(0x524F4F54, "top", remount), 3), "top");
}

TEST_F(QKRArchiveTest, CompressedEntriesStayCompressedInMemoryAndExpandOnRead) {
  Bytes plain(5000);
  for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<std::uint8_t>(i * 7 / 5);
  test_support::RarcWriter w("packed");
  w.add("yaz", test_support::yaz0_compress(plain), test_support::kRarcYaz0);
  w.add("yay", test_support::yay0_compress(plain), test_support::kRarcYay0);
  // Bytes that do not compress: the stream is longer than what it expands to.
  Bytes noise(900);
  // A fixed seed gives the same noise on every run. The top byte of each step is used because the
  // low bits of such a generator repeat quickly.
  std::uint32_t seed = 777;
  for (auto& b : noise) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(seed >> 24);
  }
  // If no repeats are found, Yaz0 needs a 16-byte header, 113 flag bytes and 900 literals, 1029
  // bytes in all.
  w.add("noise", test_support::yaz0_compress(noise), test_support::kRarcYaz0);
  QKRArchive* archive = mountImage(w.build());
  ASSERT_NE(archive, nullptr);
  // Loading from a memory archive hands out the stored stream; only the read calls expand it.
  void* stored = archive->loadByName(0, "yaz");
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(QKRDecomp::getCompressionKind(stored), kQKRCompressionYaz0);
  EXPECT_EQ(archive->expandedSize(stored), 5000u);
  Bytes out(1000);
  // Expansion stops when the buffer is full, after 1000 of the 5000 bytes.
  EXPECT_EQ(archive->readByName(out.data(), 1000, 0, "yay"), 1000u);  // exactly the buffer
  EXPECT_EQ(out, Bytes(plain.begin(), plain.begin() + 1000));
  // This pointer does not belong to the archive, and the answer for such a pointer is all ones.
  EXPECT_EQ(archive->expandedSize(out.data()), 0xFFFF'FFFFu);
  // Into a buffer smaller than the stored stream the start still comes whole.
  EXPECT_EQ(archive->readByName(out.data(), 320, 0, "noise"), 320u);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 320), Bytes(noise.begin(), noise.begin() + 320));
}

TEST_F(QKRArchiveTest, MalformedArchivesAreRefused) {
  const Bytes good = standardArchive();
  // Copies the good image and overwrites one big-endian word, so each row differs from a valid
  // archive in a single field. For i = 0 the shift is 24, which puts the highest byte first.
  auto patched = [&](std::size_t at, std::uint32_t value) {
    Bytes b = good;
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    return b;
  };
  auto field = [&](std::size_t at) {
    return std::uint32_t{good[at]} << 24 | std::uint32_t{good[at + 1]} << 16 | std::uint32_t{good[at + 2]} << 8 |
           good[at + 3];
  };
  const std::uint32_t data = field(0x10);
  const std::uint32_t mram = field(0x14);
  // The audio-memory row computes data - mram + 1 in unsigned arithmetic, which would wrap around
  // if mram were the larger.
  ASSERT_LE(mram, data);
  // In the patched offsets, the first 0x20 is the file header and the second leads from the info
  // block to the first node. The size rows go just one byte over the limit, so they test the exact
  // edge.
  const struct {
    const char* why;
    Bytes image;
  } rows[] = {
      {"not an archive", [&] { Bytes b = good; b[0] = 'X'; return b; }()},
      {"info block past the end", patched(0x0C, 0x0100'0000)},
      {"data area past the end", patched(0x10, 0x0100'0000)},
      {"main-memory part past the data area", patched(0x14, data + 1)},
      {"audio-memory part past what main memory leaves", patched(0x18, data - mram + 1)},
      {"node table past the info block", patched(0x20 + 0x04, 0x00FF'0000)},
      {"more nodes than the table holds", patched(0x20 + 0x00, 5000)},
      {"node entries beyond the entry table", patched(0x20 + 0x20 + 0x0C, 0x7000)},
      {"a name offset past the strings", patched(0x20 + 0x20 + 0x04, 0x00FF'FFFF)},
      {"cut inside the tables", Bytes(good.begin(), good.begin() + 0x60)},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(mountImage(row.image), nullptr) << row.why;
  }
  // A refused mount must not leave a volume behind in the list.
  EXPECT_EQ(QKRFileLoader::getVolumeList().getNumLinks(), 0u);
}

TEST_F(QKRArchiveTest, FindersWalkADirectory) {
  QKRArchive* archive = mountImage(standardArchive());
  ASSERT_NE(archive, nullptr);
  QKRFileFinder* finder = archive->openFinder("/dir/sub");
  ASSERT_NE(finder, nullptr);
  std::vector<std::string> names;
  // The finder already stands on the first entry when it is opened, so the name is read before
  // findNext. mFound turns false after the last entry.
  for (; finder->mFound; finder->findNext()) names.push_back(finder->mName);
  EXPECT_EQ(names, (std::vector<std::string>{"deep", ".", ".."}));
  // The finder belongs to the caller, who has to delete it.
  QKRDelete(finder);
  // A missing directory gives null, not a finder with no entries.
  EXPECT_EQ(archive->openFinder("/nothing"), nullptr);
}

// The same fixture under its own suite name, for archives that are read from the disc.
class QKRDiscArchiveTest : public QKRArchiveTest {};

TEST_F(QKRDiscArchiveTest, MemoryAndDiscArchivesFromTheDisc) {
  Bytes plain(3000);
  for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<std::uint8_t>(i % 251);
  test_support::RarcWriter w("disc");
  w.add("data/plain.bin", plain);
  w.add("data/packed.bin", test_support::yaz0_compress(plain), test_support::kRarcYaz0);
  const Bytes archive = w.build();
  kit().insertDisc({{"/arc/plain.arc", archive},
                    {"/arc/whole.szs", test_support::yaz0_compress(archive)},
                    {"/arc/whole.szp", test_support::yay0_compress(archive)},
                    {"/arc/junk.arc", text(std::string(100, 'j'))}});
  ASSERT_NE(QKRDecomp::create(20), nullptr);

  // In memory mode a plain, a Yaz0 and a Yay0 archive file must all give the same results.
  for (const char* path : {"/arc/plain.arc", "/arc/whole.szs", "/arc/whole.szp"}) {
    SCOPED_TRACE(path);
    QKRArchive* mem = QKRArchive::mount(path, QKRArchive::kMountMem, nullptr, 1);
    ASSERT_NE(mem, nullptr);
    EXPECT_EQ(std::memcmp(mem->loadByPath("/data/plain.bin"), plain.data(), plain.size()), 0);
    Bytes out(plain.size());
    EXPECT_EQ(mem->readByName(out.data(), 3000, 0, "packed.bin"), 3000u);
    EXPECT_EQ(out, plain);
    // Each mount is paired with a dismount, which the empty volume list at the end depends on.
    mem->dismount();
  }

  for (const char* path : {"/arc/plain.arc", "/arc/whole.szs"}) {
    SCOPED_TRACE(path);
    QKRArchive* dvd = QKRArchive::mount(path, QKRArchive::kMountDvd, nullptr, 1);
    ASSERT_NE(dvd, nullptr);
    void* first = dvd->loadByPath("/data/plain.bin");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::memcmp(first, plain.data(), plain.size()), 0);
    // The second load returns the same pointer, so the data is kept after the first read.
    EXPECT_EQ(dvd->loadByPath("/data/plain.bin"), first);  // read once
    void* packed = dvd->loadByName(0, "packed.bin");
    ASSERT_NE(packed, nullptr);
    // What a load returns depends on how the archive file itself is stored. From a plain one the
    // entry arrives expanded; from a compressed one it arrives as the Yaz0 stream it was added as.
    if (std::string(path) == "/arc/plain.arc") {
      EXPECT_EQ(std::memcmp(packed, plain.data(), plain.size()), 0);  // expanded on the way
      EXPECT_EQ(dvd->expandedSize(packed), 3000u);
    } else {
      EXPECT_EQ(QKRDecomp::getCompressionKind(packed), kQKRCompressionYaz0);  // as stored
    }
    Bytes out(640);
    // Reading into the caller's buffer also works for an entry that is already loaded, and is
    // limited to the 640 bytes given.
    EXPECT_EQ(dvd->readByPath(out.data(), 640, "/data/plain.bin"), 640u);
    EXPECT_EQ(out, Bytes(plain.begin(), plain.begin() + 640));
    // Releasing gives the loaded data back, so "first" must not be read any more.
    EXPECT_TRUE(dvd->release(first));
    dvd->dismount();
  }
  // A hundred bytes of "j" are no archive in either mount mode, and a path that is not on the disc
  // also gives null.
  EXPECT_EQ(QKRArchive::mount("/arc/junk.arc", QKRArchive::kMountMem, nullptr, 1), nullptr);
  EXPECT_EQ(QKRArchive::mount("/arc/junk.arc", QKRArchive::kMountDvd, nullptr, 1), nullptr);
  EXPECT_EQ(QKRArchive::mount("/arc/none.arc", QKRArchive::kMountMem, nullptr, 1), nullptr);
  EXPECT_EQ(QKRFileLoader::getVolumeList().getNumLinks(), 0u);
}

TEST_F(QKRDiscArchiveTest, DiscReadsGiveTheSizesOfTheArchiveKind) {
  Bytes plain(3000);  // 3000 is not a multiple of 32
  for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<std::uint8_t>(i % 251);
  const Bytes packed = test_support::yaz0_compress(plain);
  // If the stream were a multiple of 32 long, its stored and rounded sizes would be equal and the
  // last two rows could not be told apart.
  ASSERT_NE(packed.size() % 32, 0u);
  // Rounds up to whole 32-byte units, as 3000 becomes 3008.
  const std::uint32_t packedRounded = (static_cast<std::uint32_t>(packed.size()) + 31u) & ~31u;
  test_support::RarcWriter w("sizes");
  w.add("plain.bin", plain);
  w.add("packed.bin", packed, test_support::kRarcYaz0);
  const Bytes archive = w.build();
  kit().insertDisc({{"/plain.arc", archive}, {"/whole.szs", test_support::yaz0_compress(archive)}});

  const struct {
    const char* path;
    const char* name;
    // Whether the entry is loaded by name before the read, since a read from the disc and one from
    // loaded data report different sizes.
    bool loaded;
    std::uint32_t buffer;
    // The value readByName must return. It can exceed the buffer, as in the first row, where 3000
    // is reported for 640 bytes.
    std::uint32_t reported;
    const Bytes* start;  // what the buffer starts with
    // How many bytes are checked; it must be no more than the buffer and the expected data hold.
    std::uint32_t compared;
  } rows[] = {
      // A compressed file of a plain archive file reports its whole
      // expanded size, also into a smaller buffer; once loaded it is read
      // back expanded.
      {"/plain.arc", "packed.bin", false, 640, 3000, &plain, 640},
      {"/plain.arc", "packed.bin", true, 4000, 3000, &plain, 3000},
      {"/plain.arc", "packed.bin", true, 640, 640, &plain, 640},
      // A plain file is read in whole 32-byte units from the disc.
      {"/plain.arc", "plain.bin", false, 4000, 3008, &plain, 3000},
      {"/plain.arc", "plain.bin", true, 4000, 3000, &plain, 3000},
      // Out of a compressed archive file the bytes are the stored ones, as
      // many as the file holds, or as it was loaded with.
      {"/whole.szs", "plain.bin", false, 4000, 3000, &plain, 3000},
      {"/whole.szs", "packed.bin", false, 4000, static_cast<std::uint32_t>(packed.size()), &packed,
       static_cast<std::uint32_t>(packed.size())},
      {"/whole.szs", "packed.bin", true, 4000, packedRounded, &packed,
       static_cast<std::uint32_t>(packed.size())},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.path) + " " + row.name + (row.loaded ? " loaded" : ""));
    // Each row mounts afresh, so an entry loaded for one row does not count as loaded in the next.
    QKRArchive* dvd = QKRArchive::mount(row.path, QKRArchive::kMountDvd, nullptr, 1);
    ASSERT_NE(dvd, nullptr);
    if (row.loaded) {
      ASSERT_NE(dvd->loadByName(0, row.name), nullptr);
    }
    Bytes out(row.buffer);
    EXPECT_EQ(dvd->readByName(out.data(), row.buffer, 0, row.name), row.reported);
    // For the row that reports 3008 only the first 3000 bytes are compared, as the other 8 are not
    // part of the file.
    EXPECT_EQ(Bytes(out.begin(), out.begin() + row.compared),
              Bytes(row.start->begin(), row.start->begin() + row.compared));
    dvd->dismount();
  }

  // A loaded compressed file reports its expanded size again when fetched
  // once more.
  QKRArchive* dvd = QKRArchive::mount("/plain.arc", QKRArchive::kMountDvd, nullptr, 1);
  ASSERT_NE(dvd, nullptr);
  QKRArchive::SEntry* entry = dvd->findNamedEntry("packed.bin");
  ASSERT_NE(entry, nullptr);
  std::uint32_t first = 0;
  std::uint32_t second = 0;
  void* data = dvd->fetch(entry, &first);
  // The same pointer shows that the second fetch takes the loaded data, so its size has to come
  // from what the archive kept.
  EXPECT_EQ(dvd->fetch(entry, &second), data);
  EXPECT_EQ(first, 3000u);
  EXPECT_EQ(second, 3000u);
  dvd->dismount();
}

TEST_F(QKRDiscArchiveTest, AnUncachedCompressedSizeIsReadFromTheStoredHeader) {
  // Out of a Yaz0 archive file a Yay0 entry loads as stored and caches no
  // size: its expanded size comes from the 32 bytes at its place in the
  // file as stored on the disc.
  Bytes plain(2000);
  for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<std::uint8_t>(i * 5 % 239);
  test_support::RarcWriter w("szp");
  w.add("packed.szp", test_support::yay0_compress(plain), test_support::kRarcYay0);
  const Bytes archive = w.build();
  const Bytes whole = test_support::yaz0_compress(archive);
  kit().insertDisc({{"/whole.szs", whole}});
  QKRArchive* dvd = QKRArchive::mount("/whole.szs", QKRArchive::kMountDvd, nullptr, 1);
  ASSERT_NE(dvd, nullptr);
  QKRArchive::SEntry* entry = dvd->findNamedEntry("packed.szp");
  ASSERT_NE(entry, nullptr);
  void* data = dvd->loadByName(0, "packed.szp");
  ASSERT_NE(data, nullptr);
  // Reads a big-endian word from raw bytes, as archive and compression headers are stored.
  auto be32 = [](const Bytes& b, std::size_t at) {
    return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 |
           std::uint32_t{b[at + 2]} << 8 | b[at + 3];
  };
  // The entry's place is the header length at 0x08, plus the info length at 0x0C, plus its offset
  // in the data area. The expanded size is the second word of a compression header, hence the 4.
  const std::size_t at = be32(archive, 0x08) + be32(archive, 0x0C) + entry->data_offset + 4;
  // The place is counted in the expanded archive, while the word is taken from the shorter
  // compressed file, so it has to be checked against that file's end.
  ASSERT_LT(at + 4, whole.size());
  const std::uint32_t expected = be32(whole, at);
  // If the two values were equal, the check below could not tell the word read from the disc from
  // the entry's stored size.
  ASSERT_NE(expected, entry->data_size);
  EXPECT_EQ(dvd->expandedSize(data), expected);
  // Asks by entry instead of by data pointer and must get the value found by the call before.
  EXPECT_EQ(dvd->expandedSizeOf(entry), expected);  // cached
  dvd->dismount();
}

TEST_F(QKRDiscArchiveTest, TwoMountsOfOnePathShareAnArchiveOnOneHeap) {
  test_support::RarcWriter w("twice");
  w.add("f", text("f"));
  kit().insertDisc({{"/a.arc", w.build()}});
  QKRArchive* a = QKRArchive::mount("/a.arc", QKRArchive::kMountMem, nullptr, 1);
  // The path is already mounted on this heap, so the memory archive is returned although disc mode
  // is asked for.
  QKRArchive* b = QKRArchive::mount("/a.arc", QKRArchive::kMountDvd, nullptr, 1);
  EXPECT_EQ(a, b);
  QKRExpHeap* other = QKRExpHeap::create(1 << 20, nullptr, false);
  // Another heap gets an archive of its own for the same path.
  QKRArchive* c = QKRArchive::mount("/a.arc", QKRArchive::kMountMem, other, 2);
  ASSERT_NE(c, nullptr);
  EXPECT_NE(c, a);
  EXPECT_EQ(c->getHeap(), other);
  // Two mounts share this archive, so the first dismount leaves it mounted and "a" may still be
  // used; the second one ends it.
  a->dismount();
  EXPECT_TRUE(a->isMounted());
  a->dismount();
  // Only the archive on the other heap is left.
  EXPECT_EQ(QKRFileLoader::getVolumeList().getNumLinks(), 1u);
}

}  // namespace
