// The stage list: course entries with their keys in fixed order, limit
// lists and caves; the day rules of the limit lists; course lookups.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Game/StageList.h"
#include "Quarto/harness/KitHarness.h"
#include "sysCommonU/PanicCapture.h"
#include "sysCommonU/Stream.h"

namespace {

// Parses stage lists from text held in memory, and once from a disc, and checks the courses that
// come out, including the answers for missing keys, missing ids and text that ends early. Each
// test hands its text to the read helper, which runs a text-mode stream over the fixture's own
// copy of it, and then queries the finished list. Fatal stops are collected by the capture member
// instead of ending the run, so a test can also require that none happened. The capture lives as
// long as the test, so a check for no messages has to stand before the step that is meant to cause
// one.
class StageListTest : public kit_test::KitHeapTest {
 protected:
  // The stream reads straight from the buffer of `text_`, so the text is moved into the member
  // before the stream is built over it. A second call replaces that text, so a test finishes with
  // one list before it reads the next.
  Game::StageList* read(std::string text) {
    text_ = std::move(text);
    RamStream stream(text_.data(), static_cast<int>(text_.size()));
    stream.setTextMode();
    auto* list = new Game::StageList();
    list->read(stream);
    return list;
  }
  std::string text_;
  common_test::PanicCapture panics_;
};

// The leading 2 is the number of courses. After a course's `end` come the non-loop limit list, the
// loop list, the caves, each headed by its count, and one last number. So `1 spring.txt 3 7 12` is
// one non-loop entry with expiry day 12, and `y_02 9 y_02.txt` is a cave with 9 treasures and its
// file. The second course leaves out most keys and has four zeros: three empty lists and the last
// number.
constexpr const char* kTwoCourses =
    "2\n"
    "name tutorial folder user/Tresh/tutorial tresh_folder user/Tresh/gen/tutorial\n"
    "model map.bti collision grid.bin waterbox water.txt mapcode mapcode.bin farm farm.txt\n"
    "route route.txt start 10.5 20 -30 startangle 90 end\n"
    "1 spring.txt 3 7 12\n"
    "2 loop_a.txt 10 20 25 loop_b.txt 0 5 6\n"
    "2 t_01 4 t_01.txt y_02 9 y_02.txt\n"
    "7\n"
    "name forest folder user/Tresh/forest start 1 2 3 end\n"
    "0 0 0 0\n";

TEST_F(StageListTest, CoursesReadEveryKeyListAndCave) {
  Game::StageList* list = read(kTwoCourses);
  ASSERT_EQ(list->getCourseCount(), 2);
  Game::CourseInfo* tutorial = list->getCourseInfo(0);
  ASSERT_NE(tutorial, nullptr);
  EXPECT_STREQ(tutorial->getName(), "tutorial");
  EXPECT_STREQ(tutorial->mFolder, "user/Tresh/tutorial");
  EXPECT_STREQ(tutorial->mTreshFolder, "user/Tresh/gen/tutorial");
  EXPECT_STREQ(tutorial->mModel, "map.bti");
  EXPECT_STREQ(tutorial->mCollision, "grid.bin");
  EXPECT_STREQ(tutorial->mWaterbox, "water.txt");
  EXPECT_STREQ(tutorial->mMapcode, "mapcode.bin");
  EXPECT_STREQ(tutorial->mFarm, "farm.txt");
  EXPECT_STREQ(tutorial->mRoute, "route.txt");
  EXPECT_EQ(tutorial->mStartPosition.x, 10.5f);
  EXPECT_EQ(tutorial->mStartPosition.z, -30.0f);
  EXPECT_EQ(tutorial->mStartAngle, 90.0f);
  // A quarter turn about y, with the start position as translation.
  EXPECT_NEAR(tutorial->mStartTransform.mMatrix[0][2], 1.0f, 1e-3f);
  EXPECT_NEAR(tutorial->mStartTransform.mMatrix[2][0], -1.0f, 1e-3f);
  // The fourth column holds the translation, so row 1 carries the y of `start 10.5 20 -30`.
  EXPECT_EQ(tutorial->mStartTransform.mMatrix[1][3], 20.0f);
  EXPECT_EQ(tutorial->mNonLoopCount, 1);
  // The list hands out its entries as plain nodes; the first child is the first entry in the text.
  auto* spring = static_cast<Game::LimitGen*>(tutorial->mNonLoopList.getChild());
  EXPECT_STREQ(spring->mFileName, "spring.txt");
  EXPECT_EQ(spring->mExpiryDay, 12);
  EXPECT_EQ(tutorial->mLoopCount, 2);
  EXPECT_EQ(tutorial->getCaveNum(), 2);
  // A cave id is its four characters packed with the first in the highest byte: 0x79 0x5F 0x30
  // 0x32 is y_02.
  EXPECT_EQ(tutorial->getOtakaraNum(0x795F3032), 9) << "y_02";
  EXPECT_EQ(tutorial->getOtakaraNum(0x7A7A7A7A), -1);
  EXPECT_EQ(tutorial->getOtakaraNumByIndex(0), 4);
  // With two caves the valid indices are 0 and 1. Index 2 gives -1 here and the name "none" below,
  // without a fatal stop.
  EXPECT_EQ(tutorial->getOtakaraNumByIndex(2), -1);
  EXPECT_EQ(tutorial->getCaveIndex(0x795F3032), 1);
  EXPECT_STREQ(tutorial->getCaveInfoFilename(0x745F3031), "t_01.txt");
  EXPECT_STREQ(tutorial->getCaveName(1), "y_02");
  EXPECT_STREQ(tutorial->getCaveName(2), "none");
  // The 7 that follows the cave list, read even though it belongs to no list.
  EXPECT_EQ(tutorial->mTrailing, 7);
  EXPECT_EQ(tutorial->mCourseIndex, 0u);

  Game::CourseInfo* forest = list->getCourseInfo(1);
  EXPECT_STREQ(forest->getName(), "forest");
  // A key that is absent from the text leaves its pointer null, so users of a course must expect
  // that.
  EXPECT_EQ(forest->mModel, nullptr);
  EXPECT_EQ(forest->mCourseIndex, 1u);
  EXPECT_EQ(forest->mStartTransform.mMatrix[0][0], 1.0f) << "no angle: identity";
  // The course does have `start 1 2 3`, yet the x translation is 0 and not 1: without `startangle`
  // the transform stays the identity and does not take up the position.
  EXPECT_EQ(forest->mStartTransform.mMatrix[0][3], 0.0f);
  // Has to come before the next lookup, which adds a message. It also proves that the unknown id
  // and the index past the end above were answered quietly.
  EXPECT_TRUE(panics_.messages().empty());

  // Unlike the treasure count, the file name of an unknown cave is a fatal stop as well as a null
  // result.
  EXPECT_EQ(tutorial->getCaveInfoFilename(0x7A7A7A7A), nullptr);
  EXPECT_EQ(panics_.only(), "T2Assert");
}

TEST_F(StageListTest, TheSmallestListAndKeysOutOfOrder) {
  // No key is required: a bare `end` with three zero counts and the last number makes a course,
  // whose name falls back to "noname".
  Game::StageList* list = read("1\nend\n0\n0\n0\n0\n");
  ASSERT_EQ(list->getCourseCount(), 1);
  EXPECT_STREQ(list->getCourseInfo(0)->getName(), "noname");

  // "model" before "folder": the fixed key order loses "folder", whose
  // name becomes the closing token and whose value the next count.
  Game::StageList* swapped = read("1\nname a model m.bti folder f end 0 0 0 0\n");
  Game::CourseInfo* course = swapped->getCourseInfo(0);
  EXPECT_STREQ(course->mModel, "m.bti");
  EXPECT_EQ(course->mFolder, nullptr);
  EXPECT_TRUE(panics_.messages().empty());

  // The text stops after two of the four numbers. Reading on reports the end once, and the course
  // still counts.
  Game::StageList* cut = read("1\nname a end 0 0");
  EXPECT_EQ(cut->getCourseCount(), 1);
  EXPECT_EQ(panics_.only(), "Reached EOF\n");
}

TEST_F(StageListTest, LimitListsFollowTheDays) {
  Game::LimitGen entry;
  entry.mFirstDay = 10;
  entry.mLastDay = 20;
  entry.mExpiryDay = 25;
  // Both ends of the range are included. Day 21 is already out although the expiry day is 25, so
  // the expiry plays no part in whether an entry is active.
  EXPECT_TRUE(Game::CourseInfo::nonLoopActive(entry, 10));
  EXPECT_TRUE(Game::CourseInfo::nonLoopActive(entry, 20));
  EXPECT_FALSE(Game::CourseInfo::nonLoopActive(entry, 21));
  // Day 15 lies inside 10 to 20, so only the wait for day 30 can make this false.
  EXPECT_FALSE(Game::CourseInfo::loopActive(entry, 15)) << "loop files wait for day 30";
  EXPECT_FALSE(Game::CourseInfo::loopActive(entry, 29));
  EXPECT_TRUE(Game::CourseInfo::loopActive(entry, 45)) << "45 mod 30 = 15";
  EXPECT_EQ(Game::CourseInfo::loopExpiry(entry, 45), 25);
  // The expiry moves on by 30 with each further loop: day 45 is in the first and keeps 25, day 75
  // is in the second and gives 25 + 30 = 55.
  EXPECT_EQ(Game::CourseInfo::loopExpiry(entry, 75), 55);
  // 55 mod 30 = 25, which is past the last day 20.
  EXPECT_FALSE(Game::CourseInfo::loopActive(entry, 55));
}

TEST_F(StageListTest, CoursesAreFoundByIndexAndByNamePrefix) {
  // The order matters: forest_a stands before forest, so a search by prefix meets it first even
  // though a later course matches exactly.
  Game::StageList* list = read(
      "3\nname forest_a end 0 0 0 0\nname forest end 0 0 0 0\nname last end 0 0 0 0\n");
  EXPECT_STREQ(list->getCourseInfo(-4)->getName(), "forest_a") << "0 or less: the first";
  EXPECT_STREQ(list->getCourseInfo(2)->getName(), "last");
  EXPECT_STREQ(list->getCourseInfo("forest")->getName(), "forest_a") << "the first with the prefix";
  EXPECT_EQ(list->getCourseInfo("yakushima"), nullptr);
  EXPECT_EQ(list->getCourseInfo(3), nullptr);
  // One message for both null results above, so only one of the two failed lookups is a fatal
  // stop.
  EXPECT_EQ(panics_.only(), "T2Assert");
}

TEST_F(StageListTest, AMissingStageFileStopsWithItsName) {
  // This disc holds a single unrelated file, so the load finds no stage list; the list must then
  // stay empty.
  kit().insertDisc({{"/opening.bnr", std::vector<std::uint8_t>(32, 1)}});
  Game::StageList list;
  list.load();
  EXPECT_EQ(panics_.only(), "stage list \"user/Tresh/stages.txt\" is missing from the disc\n");
  EXPECT_EQ(list.getCourseCount(), 0);
  // The file's bytes end before the string's terminating zero, as a text file on a disc would.
  kit().insertDisc({{"/user/Tresh/stages.txt", std::vector<std::uint8_t>(
                                                   kTwoCourses, kTwoCourses + std::strlen(kTwoCourses))}});
  Game::StageList fromDisc;
  fromDisc.load();
  EXPECT_EQ(fromDisc.getCourseCount(), 2);
}

}  // namespace
