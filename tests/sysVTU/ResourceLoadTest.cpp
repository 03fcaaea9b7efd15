// The ARAM file list and its boot preload, the load-resource cache and the
// grouped resource loader.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Quarto/QKernel/QKRAram.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "sysVTU/AramMgr.h"
#include "sysVTU/LoadResource.h"
#include "sysVTU/ResourceMgr.h"
#include "sysVTU/SystemFixture.h"

namespace {

using system_test::SystemTest;

// Checks three loaders: the ARAM file list with its boot preload, the cache that keeps one node
// for a path, and the grouped manager whose commands load on the disc thread. Tests put files made
// by pattern on a test disc, call the loader through its global manager, and build the same bytes
// again from size and seed to compare. The fixture adds the ARAM that the file list copies into.
// Panics are collected in panics_ instead of ending the run, so a test can check both the message
// and the value returned after it.
std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// Byte i is i * 13 + seed, cut to 8 bits: seed 1 gives 1, 14, 27 and so on. As 13 is odd, the
// values repeat after 256 bytes, and the different seeds used here give files that differ at every
// position.
std::vector<std::uint8_t> pattern(std::size_t size, int seed) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 13 + seed);
  return bytes;
}

// Names come back in list order, so comparing with an expected vector checks the order of
// registration as well as the contents.
std::vector<std::string> listed() {
  std::vector<std::string> names;
  for (CNode* node = ARAM::gAramMgr->mRoot.getChild(); node != nullptr; node = node->getNext()) {
    names.emplace_back(node->getName());
  }
  return names;
}

class Resources : public SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    // The ARAM has to exist before a test copies a file into it. A fatal failure in SetUp makes
    // googletest skip the test body.
    ASSERT_NE(QKRAram::create(0x100000, 0x200000, 8, 7, 6), nullptr);
  }
};

TEST_F(Resources, PreloadListsTheFilesOnTheDiscInItsOrder) {
  // The disc holds traps for the list: missing.szs is named but absent, after.szs is present but
  // named behind EOF, and the "fra" screen file sits beside the "eng" one that is expected.
  kit().insertDisc({
      {"/enemy/enemyResList.txt",
       bytesOf("/enemy/a.szs\n# a comment\n/enemy/missing.szs\n/enemy/b.szs\nEOF\n/enemy/after.szs\n")},
      {"/enemy/a.szs", pattern(100, 1)},
      {"/enemy/b.szs", pattern(200, 2)},
      {"/enemy/after.szs", pattern(10, 3)},
      {"/new_screen/eng/res_cave.szs", pattern(300, 4)},
      {"/new_screen/fra/res_cave.szs", pattern(300, 5)},
      {"/new_screen/cmn/res_map_image_last.szs", pattern(64, 6)},
      {"/user/Jossi/movie/s09_holein/demo.szs", pattern(96, 7)},
      {"/user/Arvell/pod/texts.szs", pattern(50, 8)},
      {"/user/Arvell/bridge/l_bridge/arc.szs", pattern(70, 9)},
  });
  // The mode is set before load runs. With mode 1 the listed files have their ARAM blocks by the
  // time load returns, as the loop below checks.
  Tufflet2ARAM::gMgr->setLoadMode(1);
  Tufflet2ARAM::gMgr->load();
  // The last two names have no leading slash: the list keeps the spelling used to register a file,
  // although the disc entry has one.
  const std::vector<std::string> expected = {
      "/enemy/a.szs",
      "/enemy/b.szs",
      "/new_screen/eng/res_cave.szs",
      "/new_screen/cmn/res_map_image_last.szs",
      "/user/Jossi/movie/s09_holein/demo.szs",
      "user/Arvell/pod/texts.szs",
      "user/Arvell/bridge/l_bridge/arc.szs",
  };
  EXPECT_EQ(listed(), expected);
  for (CNode* node = ARAM::gAramMgr->mRoot.getChild(); node != nullptr; node = node->getNext()) {
    EXPECT_NE(static_cast<ARAM::Node*>(node)->mBlock, nullptr) << node->getName();
  }
  std::uint32_t size = 0;
  auto* data = static_cast<std::uint8_t*>(
      ARAM::gAramMgr->load("/enemy/b.szs", nullptr, 0, 0, 0, 0, nullptr, 1, -1, &size));
  ASSERT_NE(data, nullptr);
  // 200 bytes fill six lines of 32 and part of a seventh, so the size is 7 * 32 = 224. The
  // comparison below stops at 200, where the file ends.
  EXPECT_EQ(size, 224u) << "ARAM keeps whole 32-byte lines";
  EXPECT_EQ(std::memcmp(data, pattern(200, 2).data(), 200), 0);
  EXPECT_TRUE(panics_.messages().empty());
}

TEST_F(Resources, RegisteredFilesAreCopiedOnFirstUse) {
  kit().insertDisc({{"/data/one.bin", pattern(500, 11)}});
  // With true the path is merely entered in the list. The result is 0 whether or not the file
  // exists, and mBlock stays null until the first load.
  EXPECT_EQ(ARAM::gAramMgr->setFileList("/data/one.bin", true), 0u);
  EXPECT_EQ(ARAM::gAramMgr->setFileList("/data/none.bin", true), 0u);
  ASSERT_NE(ARAM::gAramMgr->find("/data/one.bin"), nullptr);
  EXPECT_EQ(ARAM::gAramMgr->find("/data/one.bin")->mBlock, nullptr);
  std::uint32_t size = 0;
  void* data = ARAM::gAramMgr->load("/data/one.bin", nullptr, 0, 0, 0, 0, nullptr, 2, -1, &size);
  ASSERT_NE(data, nullptr);
  EXPECT_NE(ARAM::gAramMgr->find("/data/one.bin")->mBlock, nullptr) << "copied now";
  EXPECT_EQ(std::memcmp(data, pattern(500, 11).data(), 500), 0);
  EXPECT_EQ(ARAM::gAramMgr->load("/data/none.bin", nullptr, 0, 0, 0, 0, nullptr, 1, -1, &size),
            nullptr)
      << "registered, but not on the disc";
  EXPECT_EQ(ARAM::gAramMgr->setFileList("/data/none.bin", false), 0u);
}

TEST_F(Resources, TheEnemyListEndsAtItsEofTokenOrAtTheEndOfTheText) {
  const struct {
    const char* text;
    std::vector<std::string> names;
  } cases[] = {
      {"a b EOF c ", {"a", "b"}},
      {"a EOFb c ", {"a", "EOFb", "c"}},  // only the whole token ends it
      {"a\r\nb\r\n", {"a", "b"}},
      {"a b", {"a"}},  // the last token is cut by the end of the text
      {"", {}},
      {"   # only a comment", {}},
  };
  for (const auto& c : cases) {
    // Empties the list so that listed() shows just the names of the current case.
    ARAM::gAramMgr->mRoot.mChild = nullptr;
    // The length leaves out the terminating zero, and a token counts once a separator follows it
    // within that length: "a b" gives "a", while "a b " would give both. The names need no files
    // on the disc, as they are only being listed.
    Tufflet2ARAM::Mgr::listEnemyResources(c.text, static_cast<int>(std::strlen(c.text)), true);
    EXPECT_EQ(listed(), c.names) << c.text;
  }
  EXPECT_TRUE(panics_.messages().empty());
}

TEST_F(Resources, TheCacheLoadsAPathOnceAndRefusesAnUnknownDirection) {
  kit().insertDisc({{"/data/a.bin", pattern(256, 21)}, {"/data/b.bin", pattern(256, 22)}});
  QKRHeap* heap = QKRHeap::getCurrentHeap();
  LoadResource::Request first("/data/a.bin");
  LoadResource::Node* node = LoadResource::gLoadResourceMgr->load(first);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->mSize, 256u);
  LoadResource::Request again("/data/a.bin");
  // The same node pointer comes back for a second request object, so the match is made on the path
  // and not on the request.
  EXPECT_EQ(LoadResource::gLoadResourceMgr->load(again), node);
  EXPECT_EQ(node->getParent(), &LoadResource::gLoadResourceMgr->mDvdRoot);

  LoadResource::Request tail("/data/b.bin");
  tail.mDirection = 2;
  LoadResource::Node* tailNode = LoadResource::gLoadResourceMgr->load(tail);
  ASSERT_NE(tailNode, nullptr);
  // Heap midpoint, used to tell the two ends apart: little has been allocated from the head, so an
  // address beyond it must have come from the tail.
  const char* middle = heap->getStartAddr() + (heap->getEndAddr() - heap->getStartAddr()) / 2;
  EXPECT_GT(reinterpret_cast<const char*>(tailNode), middle) << "the node at the heap's tail";
  EXPECT_GT(tailNode->mFileName, middle) << "and its name";

  LoadResource::Request odd("/data/c.bin");
  odd.mDirection = 3;
  EXPECT_EQ(LoadResource::gLoadResourceMgr->load(odd), nullptr);
  EXPECT_EQ(panics_.only(), "Unknown flag:3 \n");
  LoadResource::Request missing("/data/missing.bin");
  EXPECT_EQ(LoadResource::gLoadResourceMgr->load(missing), nullptr);

  LoadResource::Request notArchive("/data/a.bin");
  // The path is already cached, so its node is returned even though the bytes are no archive; the
  // failed mount shows in the panic message and not in the result.
  EXPECT_EQ(LoadResource::gLoadResourceMgr->mountArchive(notArchive), node);
  EXPECT_EQ(panics_.messages().back(), "mount arc failure");
}

TEST_F(Resources, GroupIdsStepDownAndWrapFromOneTo255) {
  Resource::Mgr& mgr = *Resource::gResMgr2D;
  // Starting at 2 brings the wrap within reach of three nodes: 2 is free, then 1, and the step
  // below 1 passes over 0 to 255.
  mgr.mHeap->changeGroupId(2);
  Resource::Node* a = mgr.createNode("a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->mGroupId, 2);
  Resource::Node* b = mgr.createNode("b");
  EXPECT_EQ(b->mGroupId, 1) << "2 is taken";
  Resource::Node* c = mgr.createNode("c");
  EXPECT_EQ(c->mGroupId, 255) << "never 0";
  EXPECT_EQ(mgr.findNode("b"), b);
  EXPECT_EQ(mgr.findNode("d"), nullptr);
}

TEST_F(Resources, ACommandLoadsOnTheDiscThreadAndReleasesOnlyItsGroup) {
  kit().insertDisc({{"/screen/one.szs", pattern(400, 31)}, {"/screen/two.szs", pattern(300, 32)}});
  Resource::Mgr& mgr = *Resource::gResMgr2D;
  Resource::MgrCommand one("one");
  Resource::MgrCommand two("two");
  // Both commands are queued before either is waited for. The data is read after sync has returned
  // true for its command.
  mgr.loadResource(&one, "/screen/one.szs");
  mgr.loadResource(&two, "/screen/two.szs");
  EXPECT_EQ(one.mMode, Resource::MgrCommand::kFromDisc);
  EXPECT_TRUE(mgr.sync(&one, true));
  EXPECT_TRUE(mgr.sync(&two, true));
  ASSERT_NE(one.getData(), nullptr);
  ASSERT_NE(two.getData(), nullptr);
  EXPECT_EQ(std::memcmp(one.getData(), pattern(400, 31).data(), 400), 0);
  // Release frees by group id, so two commands sharing one would lose their data together.
  EXPECT_NE(one.mNode->mGroupId, two.mNode->mGroupId);

  // What the user makes while using the heap lands in the node's group.
  one.beginUseHeap();
  // A null heap means the current one, which between beginUseHeap and endUseHeap is the manager's
  // heap.
  void* made = QKRHeap::alloc(64, 4, nullptr);
  one.endUseHeap();
  ASSERT_NE(made, nullptr);
  // Measured after the extra 64 bytes were taken, so the gain checked below covers the file, that
  // block and the bookkeeping: more than 400 bytes in total.
  const std::uint32_t before = mgr.mHeap->getTotalFreeSize();
  // Frees the whole group, including the block at made, which must not be used from here on.
  EXPECT_TRUE(one.release());
  EXPECT_EQ(one.mMode, Resource::MgrCommand::kIdle);
  EXPECT_GT(mgr.mHeap->getTotalFreeSize(), before + 400);
  EXPECT_EQ(mgr.findNode("/screen/one.szs"), nullptr);
  EXPECT_NE(mgr.findNode("/screen/two.szs"), nullptr) << "the other group stays";
  EXPECT_EQ(std::memcmp(two.getData(), pattern(300, 32).data(), 300), 0);
  EXPECT_FALSE(one.release()) << "nothing left to release";
  EXPECT_TRUE(panics_.messages().empty());
}

}  // namespace
