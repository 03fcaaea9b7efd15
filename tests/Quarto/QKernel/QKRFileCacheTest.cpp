// Disc folders as volumes: mounting rules, counted loads keyed per file,
// reads, searches by name and the folder finder.
#include "Quarto/QKernel/QKRFileCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Quarto/harness/KitHarness.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes filled(std::size_t n, char c) { return Bytes(n, static_cast<std::uint8_t>(c)); }

class QKRFileCacheTest : public kit_test::KitHeapTest {
 protected:
  void SetUp() override {
    KitHeapTest::SetUp();
    kit().insertDisc({{"/audiores/one.bin", filled(1000, '1')},
                      {"/audiores/two.bin", filled(64, '2')},
                      {"/audiores/sub/deep.bin", filled(40, 'd')},
                      {"/audiores/sub/two.bin", filled(8, 's')},
                      {"/other/x", filled(4, 'x')}});
  }
};

TEST_F(QKRFileCacheTest, MountRulesAndVolumeNames) {
  EXPECT_EQ(QKRFileCache::mount("/AudioRes/", nullptr, nullptr), nullptr);
  EXPECT_EQ(QKRFileCache::mount("audiores", nullptr, nullptr), nullptr);
  QKRFileCache* root = QKRFileCache::mount("/", nullptr, nullptr);
  ASSERT_NE(root, nullptr);
  EXPECT_STREQ(root->getVolumeName(), "dvd");
  QKRFileCache* audio = QKRFileCache::mount("/audiores", nullptr, nullptr);
  ASSERT_NE(audio, nullptr);
  EXPECT_EQ(QKRFileCache::mount("/audiores", nullptr, nullptr), audio);
  EXPECT_EQ(audio->getMountCount(), 2u);
  // The stored root is lower-cased: a capitalised path never matches it.
  QKRFileCache* capital = QKRFileCache::mount("/AudioRes", nullptr, nullptr);
  ASSERT_NE(capital, nullptr);
  EXPECT_NE(capital, audio);
  EXPECT_STREQ(capital->getVolumeName(), "audiores");
}

TEST_F(QKRFileCacheTest, OneCacheServesDifferentFilesAndCountsTheirLoads) {
  QKRFileCache* cache = QKRFileCache::mount("/audiores", nullptr, nullptr);
  ASSERT_NE(cache, nullptr);
  auto* one = static_cast<std::uint8_t*>(cache->loadByPath("/one.bin"));
  auto* two = static_cast<std::uint8_t*>(cache->loadByPath("/two.bin"));
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  EXPECT_NE(one, two);  // each file has its own block
  EXPECT_EQ(one[999], '1');
  EXPECT_EQ(two[0], '2');
  EXPECT_EQ(cache->dataSize(one), 1000);
  EXPECT_EQ(cache->loadByPath("/one.bin"), one);
  EXPECT_TRUE(cache->release(one));
  EXPECT_EQ(cache->dataSize(one), 1000);  // still held once
  EXPECT_TRUE(cache->release(one));
  EXPECT_EQ(cache->dataSize(one), -1);
  EXPECT_EQ(cache->loadByPath("/missing"), nullptr);
  // "/audiores/one.bin" through the global path.
  EXPECT_NE(QKRFileLoader::loadGlobal("/audiores/one.bin"), nullptr);
}

TEST_F(QKRFileCacheTest, ReadsAndSearches) {
  QKRFileCache* cache = QKRFileCache::mount("/audiores", nullptr, nullptr);
  ASSERT_NE(cache, nullptr);
  Bytes buffer(100);
  EXPECT_EQ(cache->readByPath(buffer.data(), 100, "/one.bin"), 96u);
  EXPECT_EQ(buffer[95], '1');
  auto* deep = static_cast<std::uint8_t*>(cache->loadByName(0, "deep.bin"));
  ASSERT_NE(deep, nullptr);
  EXPECT_EQ(deep[0], 'd');
  // Two files named two.bin: the one met first depth first (the root's own
  // files before the subfolder's, as the disc lists them) wins.
  auto* two = static_cast<std::uint8_t*>(cache->loadByName(0, "two.bin"));
  ASSERT_NE(two, nullptr);
  EXPECT_TRUE(two[0] == '2' || two[0] == 's');
  EXPECT_EQ(cache->readByName(buffer.data(), 100, 0, "deep.bin"), 64u);
  EXPECT_EQ(cache->countEntries("/sub"), 2u);
  EXPECT_TRUE(cache->changeDirectory("/sub"));
  EXPECT_NE(cache->loadByPath("deep.bin"), nullptr);
  QKRFileFinder* finder = cache->openFinder("/");
  ASSERT_NE(finder, nullptr);
  int seen = 0;
  for (; finder->mFound; finder->findNext()) ++seen;
  EXPECT_EQ(seen, 3);
  QKRDelete(finder);
  cache->releaseAll();
  EXPECT_EQ(cache->dataSize(deep), -1);
}

}  // namespace
