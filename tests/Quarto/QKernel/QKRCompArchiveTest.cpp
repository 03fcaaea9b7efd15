// Archives split into a main-memory part, an ARAM part and disc files.
#include "Quarto/QKernel/QKRCompArchive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Quarto/QKernel/QKRAram.h"
#include "Quarto/QKernel/QKRDecomp.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/harness/KitHarness.h"
#include "support/lz_writers.h"
#include "support/rarc_writer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes pattern(std::size_t n, int seed) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 3);
  return b;
}

class QKRCompArchiveTest : public kit_test::KitHeapTest {
 protected:
  void SetUp() override {
    KitHeapTest::SetUp();
    ASSERT_NE(QKRAram::create(0x100000, 0x100000, 8, 7, 6), nullptr);
  }
};

TEST_F(QKRCompArchiveTest, FilesComeFromTheirPart) {
  test_support::RarcWriter w("split");
  w.add("main.bin", pattern(100, 1), test_support::kRarcMainRam);
  w.add("aram.bin", pattern(200, 2), test_support::kRarcAram);
  w.add("disc.bin", pattern(300, 3), test_support::kRarcDisc);
  w.add("aram.szs", test_support::yaz0_compress(pattern(500, 4)), test_support::kRarcAram | test_support::kRarcYaz0);
  w.add("disc.szs", test_support::yaz0_compress(pattern(600, 5)), test_support::kRarcDisc | test_support::kRarcYaz0);
  test_support::RarcWriter plain("plain");
  plain.add("only.bin", pattern(64, 6), test_support::kRarcMainRam);
  const Bytes archive = w.build();
  kit().insertDisc({{"/split.arc", archive}, {"/split.szs", test_support::yaz0_compress(archive)},
                    {"/plain.arc", plain.build()}});

  for (const char* path : {"/split.arc", "/split.szs"}) {
    SCOPED_TRACE(path);
    auto* comp = static_cast<QKRCompArchive*>(QKRArchive::mount(path, QKRArchive::kMountComp, nullptr, 1));
    ASSERT_NE(comp, nullptr);
    ASSERT_NE(comp->getAramBlock(), nullptr);
    void* main = comp->loadByName(0, "main.bin");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(std::memcmp(main, pattern(100, 1).data(), 100), 0);
    EXPECT_TRUE(comp->release(main));  // frees nothing: it lies in the main part
    EXPECT_EQ(comp->loadByName(0, "main.bin"), main);
    const std::uint32_t free = heap_->getTotalFreeSize();
    void* aram = comp->loadByName(0, "aram.bin");
    ASSERT_NE(aram, nullptr);
    EXPECT_EQ(std::memcmp(aram, pattern(200, 2).data(), 200), 0);
    void* aramPacked = comp->loadByName(0, "aram.szs");
    ASSERT_NE(aramPacked, nullptr);
    EXPECT_EQ(std::memcmp(aramPacked, pattern(500, 4).data(), 500), 0);
    void* disc = comp->loadByName(0, "disc.bin");
    ASSERT_NE(disc, nullptr);
    EXPECT_EQ(std::memcmp(disc, pattern(300, 3).data(), 300), 0);
    Bytes out(640);
    if (std::string(path) == "/split.arc") {
      EXPECT_EQ(comp->readByName(out.data(), 640, 0, "disc.szs"), 600u);  // expanded on the way
      EXPECT_EQ(Bytes(out.begin(), out.begin() + 600), pattern(600, 5));
    } else {
      // Out of a compressed archive file the entry comes as stored.
      EXPECT_GT(comp->readByName(out.data(), 640, 0, "disc.szs"), 16u);
      EXPECT_EQ(QKRDecomp::getCompressionKind(out.data()), kQKRCompressionYaz0);
    }
    comp->releaseAll();  // frees the ARAM and disc files only
    EXPECT_EQ(heap_->getTotalFreeSize(), free);
    EXPECT_EQ(comp->loadByName(0, "main.bin"), main);
    comp->dismount();
  }
  auto* none = static_cast<QKRCompArchive*>(QKRArchive::mount("/plain.arc", QKRArchive::kMountComp, nullptr, 1));
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->getAramBlock(), nullptr);  // an ARAM part of 0 bytes takes no block
  none->dismount();
}

TEST_F(QKRCompArchiveTest, LoadedFilesReadBackAsTheyWereLoaded) {
  const Bytes discPacked = test_support::yaz0_compress(pattern(600, 5));
  const Bytes aramPacked = test_support::yaz0_compress(pattern(500, 4));
  const auto discRounded = static_cast<std::uint32_t>((discPacked.size() + 31) & ~std::size_t{31});
  test_support::RarcWriter w("back");
  w.add("main.bin", pattern(100, 1), test_support::kRarcMainRam);
  w.add("aram.szs", aramPacked, test_support::kRarcAram | test_support::kRarcYaz0);
  w.add("aram.bin", pattern(200, 2), test_support::kRarcAram);
  w.add("disc.szs", discPacked, test_support::kRarcDisc | test_support::kRarcYaz0);
  w.add("disc.bin", pattern(300, 3), test_support::kRarcDisc);
  const Bytes archive = w.build();
  Bytes noise(4096);
  std::uint32_t seed = 12345;
  for (auto& b : noise) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(seed >> 24);
  }
  test_support::RarcWriter n("noisy");
  n.add("noise.bin", noise, test_support::kRarcDisc);
  n.add("disc.szs", discPacked, test_support::kRarcDisc | test_support::kRarcYaz0);
  kit().insertDisc({{"/back.arc", archive},
                    {"/back.szs", test_support::yaz0_compress(archive)},
                    {"/noisy.szs", test_support::yaz0_compress(n.build())}});

  const struct {
    const char* path;
    const char* name;
    std::uint32_t reported;
    Bytes start;
  } rows[] = {
      // Compressed files come back expanded, as loaded.
      {"/back.arc", "aram.szs", 500, pattern(500, 4)},
      {"/back.arc", "disc.szs", 600, pattern(600, 5)},
      {"/back.arc", "disc.bin", 300, pattern(300, 3)},
      // Out of a compressed archive file a disc file is loaded as stored,
      // in whole 32-byte units.
      {"/back.szs", "disc.szs", discRounded, discPacked},
      {"/back.szs", "aram.szs", 500, pattern(500, 4)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.path) + " " + row.name);
    QKRArchive* comp = QKRArchive::mount(row.path, QKRArchive::kMountComp, nullptr, 1);
    ASSERT_NE(comp, nullptr);
    void* data = comp->loadByName(0, row.name);
    ASSERT_NE(data, nullptr);
    Bytes out(4000);
    EXPECT_EQ(comp->readByName(out.data(), 4000, 0, row.name), row.reported);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(row.start.size())), row.start);
    comp->dismount();
  }

  // Its expanded size is read from the archive file as stored, where no
  // header lies (here: inside bytes that do not compress): a read never
  // copies more than was loaded.
  {
    QKRArchive* packed = QKRArchive::mount("/noisy.szs", QKRArchive::kMountComp, nullptr, 1);
    ASSERT_NE(packed, nullptr);
    void* data = packed->loadByName(0, "disc.szs");
    ASSERT_NE(data, nullptr);
    ASSERT_GT(packed->expandedSize(data), 8192u);
    Bytes out(8192);
    EXPECT_EQ(packed->readByName(out.data(), 8192, 0, "disc.szs"), discRounded);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(discPacked.size())), discPacked);
    packed->dismount();
  }

  // Not loaded, a file of the main-memory part is read in whole 32-byte
  // units; a plain file loaded from ARAM reports its own size.
  QKRArchive* comp = QKRArchive::mount("/back.arc", QKRArchive::kMountComp, nullptr, 1);
  ASSERT_NE(comp, nullptr);
  std::uint32_t size = 0;
  ASSERT_NE(comp->fetch(comp->findNamedEntry("aram.bin"), &size), nullptr);
  EXPECT_EQ(size, 200u);
  Bytes out(640);
  EXPECT_EQ(comp->readByName(out.data(), 640, 0, "main.bin"), 128u);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 100), pattern(100, 1));
  comp->dismount();
  // So is a disc file out of a compressed archive file.
  comp = QKRArchive::mount("/back.szs", QKRArchive::kMountComp, nullptr, 1);
  ASSERT_NE(comp, nullptr);
  EXPECT_EQ(comp->readByName(out.data(), 640, 0, "disc.bin"), 320u);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 300), pattern(300, 3));
  comp->dismount();
}

}  // namespace

namespace {

class QKRAramArchiveTest : public QKRCompArchiveTest {};

TEST_F(QKRAramArchiveTest, TheDataAreaLivesInAramAndComesBackOnDemand) {
  test_support::RarcWriter w("inaram");
  w.add("a.bin", pattern(200, 7));
  w.add("b.szs", test_support::yaz0_compress(pattern(900, 8)), test_support::kRarcYaz0);
  // Bytes that do not compress: the stream is longer than what it expands to.
  Bytes noise(900);
  std::uint32_t seed = 777;
  for (auto& b : noise) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(seed >> 24);
  }
  w.add("c.szs", test_support::yaz0_compress(noise), test_support::kRarcYaz0);
  const Bytes archive = w.build();
  kit().insertDisc({{"/aram.arc", archive}, {"/aram.szs", test_support::yaz0_compress(archive)}});
  for (const char* path : {"/aram.arc", "/aram.szs"}) {
    SCOPED_TRACE(path);
    QKRArchive* arc = QKRArchive::mount(path, QKRArchive::kMountAram, nullptr, 1);
    ASSERT_NE(arc, nullptr);
    void* a = arc->loadByName(0, "a.bin");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(std::memcmp(a, pattern(200, 7).data(), 200), 0);
    EXPECT_EQ(arc->loadByName(0, "a.bin"), a);
    void* b = arc->loadByName(0, "b.szs");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(std::memcmp(b, pattern(900, 8).data(), 900), 0);
    EXPECT_EQ(arc->expandedSize(b), 900u);
    Bytes out(320);
    EXPECT_EQ(arc->readByPath(out.data(), 320, "/a.bin"), 200u);
    // Into a buffer smaller than the stored stream, the start of the file
    // still comes whole.
    EXPECT_EQ(arc->readByPath(out.data(), 320, "/c.szs"), 320u);
    EXPECT_EQ(out, Bytes(noise.begin(), noise.begin() + 320));
    arc->dismount();
  }
}

}  // namespace
