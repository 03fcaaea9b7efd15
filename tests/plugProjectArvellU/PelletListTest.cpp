// The pellet configuration lists: the archive path by region, the keys of
// a block with their defaults, the prefix look-ups, the dictionary numbers
// and the refusals of a damaged list.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Game/Pellet.h"
#include "Game/PelletList.h"
#include "support/rarc_writer.h"
#include "sysCommonU/Stream.h"
#include "sysVTU/SystemFixture.h"

namespace {

// Copies the characters without a terminating zero, so an archive entry is exactly as long as its
// text. String iterators don't convert to a byte, so the braces pick the vector's range
// constructor and not a two-element list.
std::vector<std::uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

class PelletListTest : public system_test::SystemTest {
 protected:
  void TearDown() override {
    // The instance is static and would otherwise carry one test's lists into the next. Deleting a
    // null pointer does nothing, so tests that only read a list of their own need no special case.
    delete Game::PelletList::Mgr::sInstance;
    SystemTest::TearDown();
  }
  // A list read from text.
  static void readList(Game::PelletConfigList& list, std::string text) {
    // The stream works on the characters of `text`; taking the parameter by value gives it a
    // writable buffer that lives until the read is over.
    RamStream stream(text.data(), static_cast<int>(text.size()));
    // Has to come before the read: the count, the keys and the values are words here, not binary
    // fields.
    stream.setTextMode();
    list.read(stream);
  }
  // The archive of the five lists at the region's path.
  void insertLists(const char* path, const std::string& numbers, const std::string& treasures,
                   const std::string& items, bool withItems = true) {
    // The carcass and fruit lists are always present with a count of 0, so a test supplies only
    // the lists it looks at. With `withItems` false the item file is absent altogether, which
    // differs from an item list of "0", and `items` is ignored.
    test_support::RarcWriter lists("pelletlist");
    lists.add("numberpellet_config.txt", bytes(numbers));
    lists.add("carcass_config.txt", bytes("0\n"));
    lists.add("fruit_config.txt", bytes("0\n"));
    lists.add("otakara_config.txt", bytes(treasures));
    if (withItems) lists.add("item_config.txt", bytes(items));
    kit().insertDisc({{path, lists.build()}});
  }
};

TEST_F(PelletListTest, TheArchivePathFollowsTheRegionAndOtherRegionsFindNoArchive) {
  const struct {
    int region;
    const char* path;
  } cases[] = {{0, "/user/Tresh/Pellet/us/pelletlist_us.szs"},
               {5, "/user/Tresh/Pellet/jpn/pelletlist_jpn.szs"},
               {1, ""},
               {2, ""},
               {3, ""},
               {4, ""},
               {6, ""}};
  for (const auto& c : cases) {
    // Starts as "junk" so that the regions without an archive prove the buffer is overwritten with
    // an empty string, not left as it was.
    char path[128] = "junk";
    Game::PelletList::Mgr::makeArchivePath(c.region, path, sizeof(path));
    EXPECT_STREQ(path, c.path) << c.region;
  }
  // Region 5 reads the "jpn" archive; a region 1 disc holding the same
  // archive at every path still finds none.
  insertLists("/user/Tresh/Pellet/jpn/pelletlist_jpn.szs", "1\nname number1 end\n", "0\n", "0\n");
  // The region is set before the instance is made, because the archive path is built from it.
  sys->mRegion = 5;
  Game::PelletList::globalInstance();
  EXPECT_EQ(panics_.only(), "");
  EXPECT_EQ(Game::PelletList::getConfigCount(0), 1);
  // The lists of region 5 are dropped so that the next globalInstance() has to load again, this
  // time for region 1.
  delete Game::PelletList::Mgr::sInstance;
  sys->mRegion = 1;
  Game::PelletList::globalInstance();
  EXPECT_EQ(panics_.only(), "no pelletlist.szs\n");
}

TEST_F(PelletListTest, AListWithoutItsItemFileStopsNamingTheFile) {
  // The other four files are there with a count of 0, so the only name the message can carry is
  // the item file's.
  insertLists("/user/Tresh/Pellet/us/pelletlist_us.szs", "0\n", "0\n", "", false);
  Game::PelletList::globalInstance();
  EXPECT_EQ(panics_.only(), "no config file [item_config.txt]\n");
}

TEST_F(PelletListTest, ABlockGetsEveryKeyItNamesAndTheDefaultsOfTheOthers) {
  Game::PelletConfigList list;
  // Three blocks: the first sets the keys to values that differ from the defaults checked below,
  // the second names nothing but itself, and the third differs from the second only in "indirect",
  // to reach the remaining indirect mode.
  readList(list,
           "3\n"
           "name full archive arc.szs txt_archive t.szs bmd full.bmd animmgr anim.txt colltree coll.txt\n"
           "radius 12.5 p_radius 20.5 height 8.25 inertiascaling 2 particletype simple numparticles 6\n"
           "particlesize 1.5 friction 0.75 min 3 max 9 tuffcountmax 11 tuffcountmin 4 dynamics lod\n"
           "money 35 unique yes indirect use num_pmotions 2 depth 15 depth_max 50 depth_a 1 depth_b 2\n"
           "depth_c 3 depth_d 4 offset 1.5 -2 3.25 message abcdefghij code 3 dictionary 12 end\n"
           "name bare end\n"
           "name other indirect yes end\n");
  ASSERT_EQ(panics_.only(), "");
  // Asserted, not just expected, because the lines below dereference the configs by place.
  ASSERT_EQ(list.mCount, 3);
  const Game::PelletConfig::TParms& f = list.getConfig(0)->mParms;
  EXPECT_STREQ(f.mArchive.mData, "arc.szs");
  EXPECT_STREQ(f.mTxtArchive.mData, "t.szs");
  EXPECT_STREQ(f.mBmd.mData, "full.bmd");
  EXPECT_STREQ(f.mAnimMgr.mData, "anim.txt");
  EXPECT_STREQ(f.mCollTree.mData, "coll.txt");
  EXPECT_FLOAT_EQ(f.mRadius.mData, 12.5f);
  EXPECT_FLOAT_EQ(f.mPRadius.mData, 20.5f);
  EXPECT_FLOAT_EQ(f.mHeight.mData, 8.25f);
  EXPECT_FLOAT_EQ(f.mInertiaScaling.mData, 2.0f);
  EXPECT_STREQ(f.mParticleType.mData, "simple");
  EXPECT_EQ(f.mNumParticles.mData, 6);
  EXPECT_FLOAT_EQ(f.mParticleSize.mData, 1.5f);
  EXPECT_FLOAT_EQ(f.mFriction.mData, 0.75f);
  EXPECT_EQ(f.mMin.mData, 3);
  EXPECT_EQ(f.mMax.mData, 9);
  EXPECT_EQ(f.mTuffCountMax.mData, 11);
  EXPECT_EQ(f.mTuffCountMin.mData, 4);
  EXPECT_STREQ(f.mDynamics.mData, "lod");
  EXPECT_EQ(f.mMoney.mData, 35);
  EXPECT_STREQ(list.getConfig(0)->getUnique(), "yes");
  EXPECT_EQ(f.mNumPMotions.mData, 2);
  EXPECT_FLOAT_EQ(f.mDepth.mData, 15.0f);
  EXPECT_FLOAT_EQ(f.mDepthMax.mData, 50.0f);
  const float curve[] = {f.mDepthA.mData, f.mDepthB.mData, f.mDepthC.mData, f.mDepthD.mData};
  // The text gives depth_a to depth_d as 1 to 4, so entry i must hold i + 1. The defaults are 10,
  // 20, 30 and 40, so a curve key that was not read would show.
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(curve[i], static_cast<float>(i + 1));
  EXPECT_FLOAT_EQ(f.mOffset.mData.x, 1.5f);
  EXPECT_FLOAT_EQ(f.mOffset.mData.y, -2.0f);
  EXPECT_FLOAT_EQ(f.mOffset.mData.z, 3.25f);
  // The message is stored as a number, so its bytes are compared in memory order. The text has ten
  // characters; "ij" is dropped.
  EXPECT_EQ(std::memcmp(&f.mMessage.mData, "abcdefgh", 8), 0) << "the first eight characters";
  EXPECT_EQ(f.mCode.mData, 3);
  EXPECT_EQ(f.mDictionary.mData, 12);

  // The block naming only its name keeps every default.
  const Game::PelletConfig* bare = list.getConfig(1);
  EXPECT_STREQ(bare->getUnique(), "no");
  EXPECT_STREQ(bare->getIndirect(), "no");
  EXPECT_FALSE(bare->isUnique());
  EXPECT_FLOAT_EQ(bare->mParms.mDepth.mData, 0.0f);
  EXPECT_FLOAT_EQ(bare->mParms.mDepthA.mData, 10.0f);
  EXPECT_FLOAT_EQ(bare->mParms.mDepthB.mData, 20.0f);
  EXPECT_FLOAT_EQ(bare->mParms.mDepthC.mData, 30.0f);
  EXPECT_FLOAT_EQ(bare->mParms.mDepthD.mData, 40.0f);
  EXPECT_EQ(bare->mParms.mOffset.mData, Vector3f(0.0f, 0.0f, 0.0f));
  EXPECT_EQ(bare->mParms.mMessage.mData, 0u);
  EXPECT_EQ(bare->mParms.mCode.mData, 0);
  EXPECT_EQ(bare->mParms.mDictionary.mData, 0);
  EXPECT_EQ(bare->mParms.mNumPMotions.mData, 0);

  // "use" 1, "yes" 2, any other word (or none) 0; indices by place.
  const int modes[] = {1, 0, 2};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(list.getConfig(i)->mIndirectMode, modes[i]) << i;
    EXPECT_EQ(list.getConfig(i)->mIndex, i);
  }
}

TEST_F(PelletListTest, AnUnknownKeyIsSkippedOnItsOwnAndItsValueReadAsAKey) {
  Game::PelletConfigList list;
  // "colour" names no key: "red" after it is taken as a key too (and
  // skipped); "money" then reads 7.
  readList(list, "1\nname a colour red money 7 end\n");
  ASSERT_EQ(list.mCount, 1);
  EXPECT_EQ(list.getConfig(0)->mParms.mMoney.mData, 7);
  // A known key as the unknown key's value is read as a key: "height" 4.
  Game::PelletConfigList second;
  // The first text can't tell the two ways of skipping apart, since dropping "colour red" as a
  // pair would also leave "money 7". Here dropping a pair would lose "height" and leave 4 to be
  // taken as a key.
  readList(second, "1\nname b colour height 4 end\n");
  EXPECT_FLOAT_EQ(second.getConfig(0)->mParms.mHeight.mData, 4.0f);
}

// A damaged count is refused before the configs are allocated (and the
// list stays empty), rather than trusted.
TEST_F(PelletListTest, ACountThatIsNegativeBeyondItsBlocksOrBeyondTheBoundIsRefused) {
  // As many blocks as the count says, so this row can be refused only by the upper bound and not
  // for missing blocks.
  std::string many = "300\n";
  for (int i = 0; i < 300; ++i) many += "name n end\n";
  const struct {
    std::string text;
    int count;
    // An empty message means the list is accepted without a panic. That holds for a count of 0 and
    // for the text whose second block closes with "endgame": the word still ends the block, so the
    // count of 2 stands.
    const char* message;
  } cases[] = {{"-1\nname a end\n", 0, "bad pellet config count -1\n"},
               {"3\nname a end\nname b end\n", 0, "bad pellet config count 3\n"},
               {"2000000000\nname a end\n", 0, "bad pellet config count 2000000000\n"},
               {many, 0, "bad pellet config count 300\n"},
               {"2\nname a end\nname b endgame\n", 2, ""},
               {"0\n", 0, ""}};
  for (const auto& c : cases) {
    // The messages outlast a row, and only() is compared with this row's message alone.
    common_test::PanicCapture::messages().clear();
    Game::PelletConfigList list;
    readList(list, c.text);
    EXPECT_EQ(list.mCount, c.count) << c.text.substr(0, 12);
    // Checked both ways: a refused or empty list has no config array, and an accepted one has.
    EXPECT_EQ(c.count == 0, list.mConfigs == nullptr);
    EXPECT_EQ(panics_.only(), c.message);
  }
}

TEST_F(PelletListTest, LookUpsByPrefixIndexAndDictionaryNumber) {
  insertLists("/user/Tresh/Pellet/us/pelletlist_us.szs",
              "2\nname number10 end\nname number1 end\n",
              "2\nname bottle dictionary 3 end\nname cup dictionary 1 end\n",
              "2\nname spray dictionary 5 end\nname key end\n");
  Game::PelletList::globalInstance();
  ASSERT_EQ(panics_.only(), "");
  Game::PelletConfigList* numbers = Game::PelletList::getConfigList(0);
  // The match covers only the given name's length: "number1" finds the
  // "number10" listed first. Stored names may rely on it, so it is kept.
  EXPECT_STREQ(numbers->getPelletConfig("number1")->mParms.mName.mData, "number10");
  // The name given must be a prefix of a stored one: neither "number10" nor "number1" begins with
  // "number2".
  EXPECT_EQ(numbers->getPelletConfig("number2"), nullptr);
  EXPECT_EQ(numbers->getPelletConfigAt(1), numbers->getConfig(1));
  // Index 2 is one past the last of two configs. getConfig() answers null quietly, while
  // getPelletConfigAt() below answers null and also asserts.
  EXPECT_EQ(numbers->getConfig(2), nullptr);
  EXPECT_EQ(panics_.only(), "");
  EXPECT_EQ(numbers->getPelletConfigAt(2), nullptr);
  EXPECT_EQ(panics_.only(), "T2Assert");
  common_test::PanicCapture::messages().clear();

  // -1 is no list's number, so the first hit must have written the kind.
  int kind = -1;
  EXPECT_STREQ(Game::PelletList::find("spr", kind)->mParms.mName.mData, "spray");
  EXPECT_EQ(kind, 4);
  EXPECT_STREQ(Game::PelletList::find("cu", kind)->mParms.mName.mData, "cup");
  EXPECT_EQ(kind, 3);
  // A miss writes the kind as well: it was 3 after "cup" and is 4 afterwards, the same as for a
  // hit among the items. Callers have to test the pointer, not the kind.
  EXPECT_EQ(Game::PelletList::find("none", kind), nullptr);
  EXPECT_EQ(kind, 4);

  // Dictionary numbers count from 1: n finds the config numbered n + 1,
  // treasures first, then items placed after the treasures.
  EXPECT_EQ(Game::PelletList::getDictionaryNum(), 4);
  EXPECT_STREQ(Game::PelletList::getConfigByDictionaryNo(0)->mParms.mName.mData, "cup");
  EXPECT_STREQ(Game::PelletList::getConfigByDictionaryNo(2)->mParms.mName.mData, "bottle");
  EXPECT_EQ(Game::PelletList::getConfigByDictionaryNo(1), nullptr) << "inside the range, in neither list";
  // Number 2 stands for dictionary entry 3, "bottle", at place 0; number 0 stands for entry 1,
  // "cup", at place 1. Number 4 stands for entry 5, "spray", at place 0 of the items, which
  // becomes 0 + 2.
  EXPECT_EQ(Game::PelletList::getDictionaryIndex(2), 0);
  EXPECT_EQ(Game::PelletList::getDictionaryIndex(0), 1);
  EXPECT_EQ(Game::PelletList::getDictionaryIndex(4), 2) << "the item after the two treasures";
  EXPECT_EQ(panics_.only(), "");
  // No config carries entry 2. Unlike getConfigByDictionaryNo(), which gave a quiet null for the
  // same number, this look-up panics and returns -1.
  EXPECT_EQ(Game::PelletList::getDictionaryIndex(1), -1);
  EXPECT_EQ(panics_.only(), "dictNo:1 \n");
  common_test::PanicCapture::messages().clear();
  // The range is 0 to 3, so 4 is refused before any look-up result counts, although
  // getDictionaryIndex(4) above found "spray".
  EXPECT_EQ(Game::PelletList::getConfigByDictionaryNo(4), nullptr);
  EXPECT_EQ(panics_.only(), "T2Assert");
}

}  // namespace
