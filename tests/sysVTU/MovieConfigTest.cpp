// The cut-scene list: entries of every version with their defaults and
// dropped fields, the course found by name prefix, lookups by folder and
// demo name, and the list file missing from the disc.
#include "Game/MovieConfig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Game/StageList.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/harness/KitHarness.h"
#include "sysCommonU/Stream.h"

namespace {

// Runs the cut-scene list parser on text held in memory and on files of a test disc, then checks
// the entries it builds and the lookups over them. The fixture publishes a four-course stage list
// through Game::stageList before a test and takes it back afterwards, since the course index of an
// entry comes from that list. Most text goes through readText into list.read; the last test goes
// through load and the disc. Entries hang below the list's root node in the order they were read,
// so the tests can reach them by position.
class MovieList : public kit_test::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    QKRHeap::makeCurrent(kit().createRoot());
    // Courses 0-3 in the stage list, found by the beginning of their names.
    const char* names[] = {"tutorial", "forest", "yakushima", "last"};
    for (std::uint32_t i = 0; i < 4; ++i) {
      courses_[i].setName(names[i]);
      // The index is set by hand to the array position, so "forest" is course 1 and "last" is
      // course 3 in the expectations below.
      courses_[i].mCourseIndex = i;
      stages_.add(&courses_[i]);
    }
    Game::stageList = &stages_;
  }
  void TearDown() override {
    // The global points at a member of this fixture and would dangle once the fixture is
    // destroyed.
    Game::stageList = nullptr;
    // The courses are linked into stages_ but owned by the fixture, which destroys courses_ before
    // stages_; they are taken out of the list first.
    for (Game::CourseInfo& c : courses_) c.remove();
    KitTest::TearDown();
  }
  // The stream works on the local copy of the text, which is gone on return, so entries checked
  // later cannot rest on that buffer.
  static void readText(Game::MovieList& list, std::string text) {
    RamStream stream(text.data(), static_cast<int>(text.size()));
    stream.setTextMode();
    list.read(stream);
  }
  Game::StageList stages_;
  Game::CourseInfo courses_[4];
};

// Builds the two 32-byte name fields of the v0.0 and v0.1 entries as 64 decimal numbers. "d00"
// becomes "100 48 48 " followed by 29 zeros. A name of 32 or more characters would be cut and
// leave no terminating zero.
std::string bytes64(const char* demo, const char* folder) {
  std::string out;
  // The conditional mixes char and int, so to_string receives an int and prints the character code
  // rather than the letter.
  for (int i = 0; i < 32; ++i) out += std::to_string(i < static_cast<int>(std::strlen(demo)) ? demo[i] : 0) + " ";
  for (int i = 0; i < 32; ++i) out += std::to_string(i < static_cast<int>(std::strlen(folder)) ? folder[i] : 0) + " ";
  return out;
}

TEST_F(MovieList, ReadsEveryVersionWithItsFields) {
  Game::MovieList list;
  // Fields per entry: flags; position; angle; skip; [display]; [dropped];
  // [screen]; [limit]; map.
  const std::string text = "5 # five entries\n"
                           "v0.0 " + bytes64("d00", "f00") + " 4 1 2 3 45 2 nomap\n"
                           "v0.1 " + bytes64("d01", "f01") + " 8 4 5 6 90 3 15 77 for\n"
                           "v0.2 {\n demo_name d02\n folder f02/sub\n end\n} 16 7 8 9 -90 0 15 77 yaku\n"
                           "v0.3 { demo_name d03 folder f03 end } 1 0 0 0 0 1 15 77 6 last\n"
                           "v0.5 { demo_name d05 folder f05 end } 0 1 1 1 180 2 9 5 250 nothing\n";
  readText(list, text);
  // Fatal on a mismatch, because the loop below indexes the five rows of want by entry position.
  ASSERT_EQ(list.getEntryCount(), 5);
  struct Want {
    const char* demo;
    const char* folder;
    std::uint8_t start;
    float x, angle;
    std::uint16_t skip, display, screen;
    std::int32_t limit, course;
    const char* map;
  };
  // In the v0.5 row, "0 1 1 1 180 2 9 5 250" splits into start flags 0, position 1 1 1, angle 180,
  // skip 2, display 9, screen 5 and limit 250.
  const Want want[] = {
      {"d00", "f00", 4, 1, 45, 2, 0, 3, 0, -1, "nomap"},     // below v0.1: neither short
      {"d01", "f01", 8, 4, 90, 3, 0, 3, 0, 1, "for"},        // display read and dropped
      {"d02", "f02/sub", 16, 7, -90, 0, 0, 3, 0, 2, "yaku"},  // display 0, screen 3 kept
      {"d03", "f03", 1, 0, 0, 1, 0, 6, 0, 3, "last"},         // screen flags from v0.3
      {"d05", "f05", 0, 1, 180, 2, 9, 5, 250, -1, "nothing"},  // no course of that name
  };
  int i = 0;
  for (CNode* node = list.mRoot.getChild(); node != nullptr; node = node->getNext(), ++i) {
    const auto& e = *static_cast<Game::MovieConfig*>(node);
    const Want& w = want[i];
    EXPECT_STREQ(e.mDemoName, w.demo) << i;
    EXPECT_STREQ(e.getName(), w.demo) << i;
    EXPECT_STREQ(e.mFolder, w.folder) << i;
    EXPECT_EQ(e.mStartFlags, w.start) << i;
    EXPECT_FLOAT_EQ(e.mStartPosition.x, w.x) << i;
    EXPECT_FLOAT_EQ(e.mStartAngle, w.angle) << i;
    EXPECT_EQ(e.mSkipFlags, w.skip) << i;
    EXPECT_EQ(e.mDisplayFlags, w.display) << i;
    EXPECT_EQ(e.mScreenFlags, w.screen) << i;
    EXPECT_EQ(e.mMessageSuspendLimit, w.limit) << i;
    EXPECT_EQ(e.mCourseIndex, w.course) << i;
    EXPECT_STREQ(e.mMapName, w.map) << i;
  }
  EXPECT_EQ(static_cast<Game::MovieConfig*>(list.mRoot.getChildAt(2))->mVersion.mId, makeFourCharId("v0.2"));
  // Skip rules: bits 0-1 equal to 1 skip by buttons; bit 1 disables START.
  const auto* second = static_cast<Game::MovieConfig*>(list.mRoot.getChildAt(1));
  const auto* third = static_cast<Game::MovieConfig*>(list.mRoot.getChildAt(2));
  // The second entry has skip flags 3: the low two bits are 3 rather than 1, so buttons do not
  // skip, while bit 1 is set and disables START.
  EXPECT_FALSE(second->isSkipByButtons());
  EXPECT_TRUE(second->isStartSkipDisabled());
  EXPECT_TRUE(static_cast<Game::MovieConfig*>(list.mRoot.getChildAt(3))->isSkipByButtons());
  EXPECT_FALSE(third->isStartSkipDisabled());
}

TEST_F(MovieList, DefaultsAndLookupsByFolderPrefix) {
  const Game::MovieConfig fresh;
  EXPECT_EQ(fresh.mVersion.mId, makeFourCharId("v0.5"));
  EXPECT_EQ(fresh.mStartFlags, 2);
  EXPECT_EQ(fresh.mSkipFlags, 1);
  EXPECT_EQ(fresh.mDisplayFlags, 0);
  EXPECT_EQ(fresh.mScreenFlags, 3);
  EXPECT_EQ(fresh.mMessageSuspendLimit, 0);
  EXPECT_EQ(fresh.mCourseIndex, -1);
  EXPECT_STREQ(fresh.mMapName, "nomap");
  EXPECT_STREQ(fresh.mDemoName, "");

  Game::MovieList list;
  readText(list, "3 "
                 "v0.5 { demo_name open folder x01_coursein end } 2 0 0 0 0 1 0 3 0 nomap "
                 "v0.5 { demo_name second folder x01_coursein_b end } 2 0 0 0 0 1 0 3 0 nomap "
                 "v0.5 { demo_name third folder x02_watch end } 2 0 0 0 0 1 0 3 0 nomap\n");
  Game::MovieConfig* first = list.findConfig("x01_coursein", nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->mDemoName, "open") << "the first match in file order wins";
  // Both arguments are prefixes: "x01" fits the first two entries and "sec" narrows that to the
  // second.
  EXPECT_EQ(list.findConfig("x01", "sec"), list.mRoot.getChildAt(1));
  EXPECT_EQ(list.findConfig("x02_", nullptr), list.mRoot.getChildAt(2));
  EXPECT_EQ(list.findConfig("x01_coursein_c", nullptr), nullptr);
  // Folder and demo name must match in the same entry; here they belong to the third and the
  // first.
  EXPECT_EQ(list.findConfig("x02", "open"), nullptr);
  EXPECT_TRUE(first->isFolder("x01_"));
  // The text asked for must be a beginning of the stored folder, so one character too many fails.
  EXPECT_FALSE(first->isFolder("x01_courseinX"));
}

TEST_F(MovieList, LoadsTheFileFromTheDiscOrStaysEmptyWithoutIt) {
  Game::MovieList empty;
  kit().insertDisc({{"/user/Jossi/movie/other.txt", {'0'}}});
  empty.load();
  EXPECT_EQ(empty.getEntryCount(), 0);
  EXPECT_EQ(empty.findConfig("x", nullptr), nullptr);

  // A v0.4 entry has display 7 directly followed by screen 3 and the map, without the dropped
  // number of v0.3 or the limit of v0.5.
  const std::string text = "1 v0.4 { demo_name d folder f_one end } 2 0 0 0 0 1 7 3 forest\n";
  kit().insertDisc({{"/user/Jossi/movie/demos.txt", std::vector<std::uint8_t>(text.begin(), text.end())}});
  Game::MovieList list;
  list.load();
  ASSERT_EQ(list.getEntryCount(), 1);
  const auto* entry = list.findConfig("f_one", nullptr);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->mDisplayFlags, 7);
  EXPECT_EQ(entry->mCourseIndex, 1);
}

}  // namespace
