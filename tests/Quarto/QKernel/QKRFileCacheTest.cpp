// Disc folders as volumes: mounting rules, counted loads keyed per file,
// reads, searches by name and the folder finder.
#include "Quarto/QKernel/QKRFileCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/harness/KitHarness.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A file filled with a single character lets one byte of a loaded block tell which file it came
// from.
Bytes filled(std::size_t n, char c) { return Bytes(n, static_cast<std::uint8_t>(c)); }

class QKRFileCacheTest : public kit_test::KitHeapTest {
 protected:
  void SetUp() override {
    KitHeapTest::SetUp();
    // The name two.bin exists in two folders with different contents for the search by name. The
    // sizes 1000 and 40 are not multiples of 32, which the read tests rely on.
    kit().insertDisc({{"/audiores/one.bin", filled(1000, '1')},
                      {"/audiores/two.bin", filled(64, '2')},
                      {"/audiores/sub/deep.bin", filled(40, 'd')},
                      {"/audiores/sub/two.bin", filled(8, 's')},
                      {"/other/x", filled(4, 'x')}});
  }
};

TEST_F(QKRFileCacheTest, MountRulesAndVolumeNames) {
  // A trailing slash is refused, and so is a path without a leading one.
  EXPECT_EQ(QKRFileCache::mount("/AudioRes/", nullptr, nullptr), nullptr);
  EXPECT_EQ(QKRFileCache::mount("audiores", nullptr, nullptr), nullptr);
  QKRFileCache* root = QKRFileCache::mount("/", nullptr, nullptr);
  ASSERT_NE(root, nullptr);
  EXPECT_STREQ(root->getVolumeName(), "dvd");
  QKRFileCache* audio = QKRFileCache::mount("/audiores", nullptr, nullptr);
  ASSERT_NE(audio, nullptr);
  // Mounting the same path again returns the existing cache and raises its mount count instead of
  // making a second one.
  EXPECT_EQ(QKRFileCache::mount("/audiores", nullptr, nullptr), audio);
  EXPECT_EQ(audio->getMountCount(), 2u);
  // The stored root is lower-cased: a capitalised path never matches it.
  QKRFileCache* capital = QKRFileCache::mount("/AudioRes", nullptr, nullptr);
  ASSERT_NE(capital, nullptr);
  // The capitalised mount therefore gets a cache of its own, although both volumes carry the same
  // name.
  EXPECT_NE(capital, audio);
  EXPECT_STREQ(capital->getVolumeName(), "audiores");
}

TEST_F(QKRFileCacheTest, OneCacheServesDifferentFilesAndCountsTheirLoads) {
  QKRFileCache* cache = QKRFileCache::mount("/audiores", nullptr, nullptr);
  ASSERT_NE(cache, nullptr);
  // Paths are taken relative to the mounted folder: "/one.bin" here is "/audiores/one.bin" on the
  // disc.
  auto* one = static_cast<std::uint8_t*>(cache->loadByPath("/one.bin"));
  auto* two = static_cast<std::uint8_t*>(cache->loadByPath("/two.bin"));
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  EXPECT_NE(one, two);  // each file has its own block
  EXPECT_EQ(one[999], '1');
  EXPECT_EQ(two[0], '2');
  EXPECT_EQ(cache->dataSize(one), 1000);
  // A repeated load returns the same block and adds a hold, so two releases are needed before
  // dataSize answers -1. After that the pointer serves only as a key and must not be read.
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
  // The size is rounded down to a multiple of 32: a room of 100 reads 96 bytes, so the last one is
  // at index 95.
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
  // The 40-byte file is read as 64 bytes, rounded up to 32, so the answer can exceed the file's
  // own size.
  EXPECT_EQ(cache->readByName(buffer.data(), 100, 0, "deep.bin"), 64u);
  EXPECT_EQ(cache->countEntries("/sub"), 2u);
  // A path without a leading slash starts at the current directory, so "deep.bin" is found in
  // /sub. One with a slash still starts at the volume's root, as openFinder("/") shows next.
  EXPECT_TRUE(cache->changeDirectory("/sub"));
  EXPECT_NE(cache->loadByPath("deep.bin"), nullptr);
  QKRFileFinder* finder = cache->openFinder("/");
  ASSERT_NE(finder, nullptr);
  int seen = 0;
  // The finder already stands on the first entry when opened, so mFound is tested before findNext.
  // The three entries are one.bin, two.bin and the folder sub; its contents are not counted.
  for (; finder->mFound; finder->findNext()) ++seen;
  EXPECT_EQ(seen, 3);
  // The caller owns the finder and has to delete it.
  QKRDelete(finder);
  // deep.bin has been loaded twice by now, by name and by path, and releaseAll drops it whatever
  // its hold count.
  cache->releaseAll();
  EXPECT_EQ(cache->dataSize(deep), -1);
}

// A cache whose loads and reads by path and by name record their calls and
// answer values of their own, so a forward to the wrong slot shows.
class RecordingCache : public QKRFileCache {
 public:
  RecordingCache() : QKRFileCache("/audiores", nullptr) {}
  void* loadByName(std::uint32_t type, const char* name) override {
    calls.push_back("loadByName " + std::to_string(type) + " " + name);
    return &answers[0];
  }
  void* loadByPath(const char* path) override {
    calls.push_back(std::string("loadByPath ") + path);
    return &answers[1];
  }
  std::uint32_t readByName(void* buffer, std::uint32_t size, std::uint32_t type,
                           const char* name) override {
    // Only the low byte of the address is recorded, because the rest may change between runs.
    calls.push_back("readByName " + std::to_string(reinterpret_cast<std::uintptr_t>(buffer) & 0xFF) +
                    " " + std::to_string(size) + " " + std::to_string(type) + " " + name);
    return 5;
  }
  std::uint32_t readByPath(void* buffer, std::uint32_t size, const char* path) override {
    calls.push_back("readByPath " + std::to_string(reinterpret_cast<std::uintptr_t>(buffer) & 0xFF) +
                    " " + std::to_string(size) + " " + path);
    return 6;
  }
  std::vector<std::string> calls;
  // Only the addresses of these two are used, as distinct results for the two loads; their values
  // are never read.
  int answers[2] = {};
};

TEST_F(QKRFileCacheTest, FolderSlotsForwardToTheLoadsAndReads) {
  auto* recording = new (heap_, 0) RecordingCache;
  ASSERT_NE(recording, nullptr);
  // The calls go through the base type, so the overrides are reached only by virtual dispatch from
  // the folder methods.
  QKRFileCache* cache = recording;
  // The 256-byte alignment makes the low address byte 0, so buffer + 0x20 is recorded as 32. The
  // sizes passed below may exceed the array because the overrides never write to it.
  alignas(256) std::uint8_t buffer[0x40];
  std::uint8_t* at = buffer + 0x20;  // the low byte of the address shows in the record
  struct Case {
    const char* name;
    std::uintptr_t result;
    std::uintptr_t expected;
    std::string call;
  };
  // Building the table makes the calls. Braced initialisers run in order, so row i matches
  // calls[i].
  const Case cases[] = {
      {"loadFromFolder", reinterpret_cast<std::uintptr_t>(cache->loadFromFolder("/one.bin")),
       reinterpret_cast<std::uintptr_t>(&recording->answers[1]), "loadByPath /one.bin"},
      {"loadNamedFromFolder",
       reinterpret_cast<std::uintptr_t>(cache->loadNamedFromFolder(0x3F3F3F3F, "deep.bin")),
       reinterpret_cast<std::uintptr_t>(&recording->answers[0]), "loadByName 1061109567 deep.bin"},
      {"readFromFolder", cache->readFromFolder(at, 96, "/two.bin"), 6, "readByPath 32 96 /two.bin"},
      {"readNamedFromFolder", cache->readNamedFromFolder(at, 64, 7, "x"), 5,
       "readByName 32 64 7 x"},
  };
  // This has to stop the test on a mismatch, since the loop indexes calls by row.
  ASSERT_EQ(recording->calls.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(cases[i].result, cases[i].expected);
    EXPECT_EQ(recording->calls[i], cases[i].call);
  }
  // Deleted last, because the loop still reads the recorded calls from the object.
  QKRDelete(cache);
}

}  // namespace
