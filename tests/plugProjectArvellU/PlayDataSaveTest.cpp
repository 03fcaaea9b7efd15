// The play data's save body: the written form reads back equal, older
// versions read with their defaults, and a body that does not hold
// together is refused as a broken save.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Game/BirthMgr.h"
#include "Game/PlayData.h"
#include "plugProjectArvellU/PlayDataFixture.h"
#include "sysCommonU/Stream.h"

namespace {

class PlayDataSaveTest : public play_test::PlayDataTest {
 protected:
  void SetUp() override {
    PlayDataTest::SetUp();
    // Reading a body stores its day count in the global time manager, so the game system has to
    // exist before the first read.
    makeGameSystem();  // its time manager keeps the day counter
  }
};

// What a hand-built body holds; each field a value of its own.
struct Body {
  // The defaults agree with the fixture's lists, so a body built from them is accepted and a test
  // can spoil one field at a time.
  const char* tag = "j009";
  int saveFlag = 2;
  int course = 1;
  int floor = 3;
  float life = 55.5f;
  int sprays[2] = {4, 6};
  int berries[2] = {1, 2};
  int courses = 2;
  int caves0 = 2;
  int treasureKinds = play_test::kTreasures;
  int tekiCount = 102;
  // Stored as one byte but read as yes or no: a 7 in the body comes back as 1. The default is 1 so
  // that the round trip is byte for byte.
  int blackmanAlive = 1;
};

// The body in the row order of the given version, for the fixture's two
// courses and pellet kinds.
std::vector<std::uint8_t> build(const Body& b) {
  // The version is the distance of the last tag character from '0'. A colon follows '9', so "j00:"
  // gives 10 and the body gets all the rows of version 9; only its tag is then wrong.
  const int v = b.tag[3] - '0';
  std::vector<std::uint8_t> bytes(60'000);
  RamStream s(bytes.data(), static_cast<int>(bytes.size()));
  // The tag goes out last character first, so "j009" is stored as 9, 0, 0, j.
  for (int i = 3; i >= 0; --i) s.writeByte(static_cast<std::uint8_t>(b.tag[i]));
  if (v >= 4) s.writeInt(77);
  if (v >= 1) {
    // The repay flags are stored high byte first and read back as 0x0123.
    s.writeByte(0x01);
    s.writeByte(0x23);
  }
  s.writeByte(0x05);
  s.writeByte(static_cast<std::uint8_t>(b.saveFlag));
  s.writeByte(0x1F);
  s.writeByte(0x03);
  if (v >= 7) s.writeByte(0x11);
  s.writeInt(b.tekiCount);
  for (int i = 0; i < b.tekiCount; ++i) {
    s.writeInt(i);
    s.writeInt(2 * i);
    s.writeByte(static_cast<std::uint8_t>(i & 3));
  }
  s.writeInt(12);
  // These are the equipment flags, two bytes for each captain with the high byte first. 0x04 in
  // the first byte is bit 2 + 8, item 10 of captain 0; 0x80 in the last is item 7 of captain 1.
  for (std::uint8_t x : {0x04, 0x00, 0x00, 0x80}) s.writeByte(x);
  for (int i = 0; i < 21; ++i) s.writeInt(100 + i);
  s.writeFloat(0.25f);
  // The course takes a single byte, so -1 for no course is stored as 0xFF.
  s.writeByte(static_cast<std::uint8_t>(b.course));
  // The cave's id is stored back to front like the tag and reads as "c1a0", the cave of course 1.
  for (char c : {'0', 'a', '1', 'c'}) s.writeByte(static_cast<std::uint8_t>(c));
  s.writeByte(static_cast<std::uint8_t>(b.floor));
  s.writeByte(static_cast<std::uint8_t>(b.blackmanAlive));
  s.writeFloat(9.5f);
  if (v >= 9) s.writeByte(1);
  for (int i = 0; i < 36; ++i) s.writeByte(static_cast<std::uint8_t>(i));
  for (int i = 0; i < 21; ++i) s.writeInt(3 * i);
  // Three memories hold three counters each: a 16-bit count, then one byte per kind. The byte
  // values run 1, 2, 3, then 11, 12, 13, then 21, 22, 23, so swapped counters show in the
  // comparison.
  for (int memory = 0; memory < 3; ++memory) {
    const int counts[3] = {b.treasureKinds, play_test::kItems, play_test::kCorpses};
    for (int k = 0; k < 3; ++k) {
      s.writeShort(static_cast<std::int16_t>(counts[k]));
      for (int i = 0; i < counts[k]; ++i) s.writeByte(static_cast<std::uint8_t>(10 * memory + k + 1));
    }
  }
  for (int x : {b.sprays[0], b.sprays[1], b.berries[0], b.berries[1]}) s.writeInt(x);
  s.writeInt(b.courses);
  for (int c = 0; c < b.courses; ++c) {
    s.writeByte(c == 0 ? 3 : 1);
    if (v >= 5) s.writeByte(static_cast<std::uint8_t>(9 - c));
  }
  // The same layout is written twice: once for the live cave records and, from version 8, once
  // more near the end with another base. Each course gives its cave count and then a collected and
  // a state byte per cave; with base 20, the cave of course 1 has collected 20 + 2 + 0 = 22.
  auto caveRecords = [&](int base) {
    for (int c = 0; c < b.courses; ++c) {
      const int caves = c == 0 ? b.caves0 : 1;
      s.writeByte(static_cast<std::uint8_t>(caves));
      for (int i = 0; i < caves; ++i) {
        s.writeByte(static_cast<std::uint8_t>(base + c * 2 + i));
        s.writeByte(static_cast<std::uint8_t>((c + i) % 3));
      }
    }
  };
  caveRecords(20);
  for (int c = 0; c < b.courses; ++c) {
    s.writeByte(static_cast<std::uint8_t>(0x05 + c));
    s.writeByte(0x81);
    s.writeByte(0x01);
  }
  s.writeInt(4321);
  s.writeInt(12);
  for (int i = 0; i < 18; ++i) s.writeInt(i);
  // These are three groups of eight death counts, the totals last, so the total of cause 6 is
  // entry 16 + 6 with the value 72.
  for (int i = 0; i < 24; ++i) s.writeInt(50 + i);
  s.writeByte(2);
  if (v >= 6) {
    s.writeFloat(b.life);
    s.writeFloat(77.0f);
  }
  for (int i = 0; i < 8; ++i) s.writeByte(static_cast<std::uint8_t>(0xA0 + i));
  s.writeByte(0x02);
  if (v >= 8) {
    for (int c = 0; c < b.courses; ++c) s.writeByte(static_cast<std::uint8_t>(6 + c));
    s.writeInt(999);
    caveRecords(40);
  }
  // The values alternate between the previous and the current day end: entry 5 takes 210 as
  // previous and 211 as current.
  for (int j = 0; j < 12; ++j) s.writeInt(200 + j);
  // The buffer was sized generously; cutting it here makes the stream in readBody end with the
  // last row.
  bytes.resize(static_cast<std::size_t>(s.mPosition));
  return bytes;
}

bool readBody(Game::PlayData& data, std::vector<std::uint8_t> bytes) {
  RamStream in(bytes.data(), static_cast<int>(bytes.size()));
  return data.read(in);
}

// The buffer has the size of the card's bound, so a body that outgrew the bound would fail the
// write here.
std::vector<std::uint8_t> written(Game::PlayData& data) {
  std::vector<std::uint8_t> bytes(Game::PlayData::kCardBodyBound);
  RamStream out(bytes.data(), static_cast<int>(bytes.size()));
  EXPECT_TRUE(data.write(out));
  bytes.resize(static_cast<std::size_t>(out.mPosition));
  return bytes;
}

TEST_F(PlayDataSaveTest, AWrittenBodyStartsWithTheCurrentTagAndReadsBackEqual) {
  const std::vector<std::uint8_t> built = build(Body());
  ASSERT_TRUE(readBody(*data_, built));
  const std::vector<std::uint8_t> first = written(*data_);
  // The four lookups below need these bytes, so a shorter result has to stop the test.
  ASSERT_GE(first.size(), 4u);
  EXPECT_EQ(first[0], 0x39);
  EXPECT_EQ(first[1], 0x30);
  EXPECT_EQ(first[2], 0x30);
  EXPECT_EQ(first[3], 0x6A);
  EXPECT_EQ(static_cast<int>(first.size()), data_->measure());
  // The expected bytes were laid out by hand in build, so a reader and a writer that share the
  // same mistake in the row order cannot agree their way past this.
  EXPECT_EQ(first, built) << "every field read is written back in its place";
  Game::PlayData other;
  ASSERT_TRUE(readBody(other, first));
  EXPECT_EQ(written(other), first);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(PlayDataSaveTest, OlderBodiesReadWithoutTheRowsTheirVersionLacks) {
  const struct {
    const char* tag;
  } versions[] = {{"j000"}, {"j001"}, {"j002"}, {"j003"}, {"j004"}, {"j005"}, {"j006"}, {"j007"}, {"j008"}, {"j009"}};
  for (const auto& row : versions) {
    const int v = row.tag[3] - '0';
    Body body;
    body.tag = row.tag;
    body.blackmanAlive = 7;
    // Reading leaves most missing rows as they were, so without the reset values from the body
    // before would linger. The marks that follow are set after it for the same reason.
    data_->reset();
    // What a row the body lacks leaves behind.
    data_->mRepayFlags = 0x7777;
    data_->mMeetTuffFlags = 0x08;
    data_->mCourseOtakara[0] = 0x33;
    data_->mNaviLife[0] = 1.5f;
    data_->mMoneyShown = 31;
    data_->mCaveSaveData.mActivePlayerId = 5;
    data_->mPelletsDelivered = 66;
    ASSERT_TRUE(readBody(*data_, build(body))) << row.tag;
    // The exception among the missing rows: the count of delivered pellets becomes 0 in an older
    // body instead of keeping the 66 set above.
    EXPECT_EQ(data_->mPelletsDelivered, v >= 4 ? 77 : 0) << row.tag;
    EXPECT_EQ(data_->mRepayFlags, v >= 1 ? 0x0123 : 0x7777) << row.tag;
    EXPECT_EQ(data_->mMeetTuffFlags, v >= 7 ? 0x11 : 0x08) << row.tag;
    EXPECT_EQ(data_->mCourseOtakara[0], v >= 5 ? 9 : 0x33) << row.tag;
    EXPECT_EQ(data_->mCourseFlags[1], 1) << row.tag;
    EXPECT_FLOAT_EQ(data_->mNaviLife[0], v >= 6 ? 55.5f : 1.5f) << row.tag;
    EXPECT_EQ(data_->mMoneyShown, v >= 8 ? 999 : 31) << row.tag;
    EXPECT_EQ(data_->mCaveSaveData.mActivePlayerId, v >= 9 ? 1 : 5) << row.tag;
    // The rows every version has, before and after those that vary.
    EXPECT_EQ(data_->mSaveFlag, 2) << row.tag;
    EXPECT_EQ(data_->mTekiStat.mInfos[101].mTuffKillCount, 202) << row.tag;
    EXPECT_EQ(data_->getCurrentCourse(), 1) << row.tag;
    EXPECT_TRUE(data_->mCaveSaveData.mCurrentCave.match(id("c1a0"))) << row.tag;
    EXPECT_EQ(data_->mCaveSaveData.mFloor, 3) << row.tag;
    EXPECT_EQ(data_->mCaveSaveData.mBlackmanAlive, 1) << row.tag;
    EXPECT_TRUE(data_->hasNaviItem(0, 10)) << row.tag;
    EXPECT_TRUE(data_->hasNaviItem(1, 7)) << row.tag;
    EXPECT_EQ(data_->mCaveRecords[1].mCollected[0], 22) << row.tag;
    EXPECT_EQ(data_->mMoney, 4321) << row.tag;
    EXPECT_EQ(Game::DeathMgr::getTotal(6), 50 + 16 + 6) << row.tag;
    EXPECT_EQ(data_->mDemoFlags.mData[7], 0xA7) << row.tag;
    EXPECT_EQ(data_->getDayEndPrevious(5), 210) << row.tag;
    EXPECT_EQ(data_->getDayEndCurrent(5), 211) << row.tag;
    EXPECT_EQ(Game::timeMgr->mDayCount, 12u) << row.tag;
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(PlayDataSaveTest, NoCourseIsStoredAsAllBitsAndReadBackSignExtended) {
  Body body;
  body.course = -1;
  const std::vector<std::uint8_t> built = build(body);
  ASSERT_TRUE(readBody(*data_, built));
  EXPECT_EQ(data_->getCurrentCourse(), -1);
  // The body matches again only if the sign-extended -1 is narrowed to the same single byte.
  EXPECT_EQ(written(*data_), built) << "-1 written back as 0xFF";
}

TEST_F(PlayDataSaveTest, ABodyThatDoesNotHoldTogetherIsABrokenSaveAndStartsANewGame) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Values out of range are refused silently, with an empty panic text, while sizes that disagree
  // with the game's own lists also report the mismatch.
  const struct {
    const char* what;
    Body body;
    const char* panic;
  } cases[] = {
      {"an unknown tag", [] { Body b; b.tag = "k009"; return b; }(), ""},
      {"a tag past the current", [] { Body b; b.tag = "j00:"; return b; }(), ""},
      {"a resume point of 5", [] { Body b; b.saveFlag = 5; return b; }(), ""},
      {"a course past the list", [] { Body b; b.course = 2; return b; }(), ""},
      {"a course below none", [] { Body b; b.course = -2; return b; }(), ""},
      {"a negative floor", [] { Body b; b.floor = -1; return b; }(), ""},
      {"a captain life that is no number", [&] { Body b; b.life = nan; return b; }(), ""},
      {"a negative count of the first spray", [] { Body b; b.sprays[0] = -1; return b; }(), ""},
      {"a negative count of the second spray", [] { Body b; b.sprays[1] = -1; return b; }(), ""},
      {"a negative count of the first berry", [] { Body b; b.berries[0] = -1; return b; }(), ""},
      {"a negative count of the second berry", [] { Body b; b.berries[1] = -1; return b; }(), ""},
      {"another course count", [] { Body b; b.courses = 3; return b; }(), "SaveData ERROR : CourseNum=2 (card num=3)\n"},
      {"another cave count", [] { Body b; b.caves0 = 3; return b; }(), "セーブしたときと洞窟の数があいません\n"},
      {"another treasure count", [] { Body b; b.treasureKinds = 4; return b; }(),
       "read count 4 : mNumKinds 3 : mismatch !\n"},
      {"101 statistics entries", [] { Body b; b.tekiCount = 101; return b; }(), "T2Assert"},
  };
  for (const auto& c : cases) {
    panics_.messages().clear();
    data_->reset();
    // The money is set so that a refusal which merely left the data alone would be noticed. Some
    // cases fail late: the captain life stands behind the money row, so 4321 has been passed by
    // then and still must not remain.
    data_->mMoney = 1;
    EXPECT_FALSE(readBody(*data_, build(c.body))) << c.what;
    EXPECT_EQ(panics_.only(), c.panic) << c.what;
    EXPECT_EQ(data_->mMoney, 0) << c.what << ": a new game";
    // Course 0 is open and visited again, as reset leaves it.
    EXPECT_EQ(data_->mCourseFlags[0], 3) << c.what;
  }
  // A body cut short.
  panics_.messages().clear();
  std::vector<std::uint8_t> cut = build(Body());
  // One missing byte breaks only the last integer of the body, which is enough to refuse all of
  // it.
  cut.resize(cut.size() - 1);
  EXPECT_FALSE(readBody(*data_, cut));
}

TEST_F(PlayDataSaveTest, ABodyTooLargeForItsBoundWritesNothing) {
  const int size = data_->measure();
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size), 0xCD);
  RamStream out(bytes.data(), size);
  // The stream has room for the whole body, so it is the bound that refuses it. This has to be
  // decided before the first byte, which the position 0 and the unchanged 0xCD filling confirm; a
  // bound equal to the size is accepted.
  EXPECT_FALSE(data_->write(out, size - 1));
  EXPECT_EQ(out.mPosition, 0);
  for (std::uint8_t b : bytes) ASSERT_EQ(b, 0xCD);
  EXPECT_TRUE(data_->write(out, size));
  EXPECT_EQ(out.mPosition, size);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(PlayDataSaveTest, TheTextFormKeepsItsRowTitlesAsWritten) {
  // Static storage keeps a buffer of this size off the stack.
  static char text[200'000];
  RamStream out(text, sizeof text);
  out.setTextMode();
  ASSERT_TRUE(data_->write(out));
  const std::string written(text, static_cast<std::size_t>(out.mPosition));
  auto count = [&](const std::string& needle) {
    int n = 0;
    // The search resumes one byte after each match, so the loop moves on and ends when nothing
    // more is found.
    for (std::size_t at = written.find(needle); at != std::string::npos; at = written.find(needle, at + 1)) ++n;
    return n;
  };
  // A position of 0 means that the text begins with this row.
  EXPECT_EQ(written.find("# * Version *\r\n{\r\n{j009} "), 0u) << written.substr(0, 40);
  EXPECT_EQ(count("# * 日にち *\r\n"), 2) << "the statistics and the day share the title";
  EXPECT_EQ(count("# BirthCoutner\r\n"), 3);
  EXPECT_EQ(count("# DeathCoutner\r\n"), 3);
  EXPECT_EQ(count("\t# curr cave\r\n"), 2) << "the cave and its floor";
  // Three pellet memories with three counters each make nine.
  EXPECT_EQ(count("# KindCounter\r\n"), 9);
  EXPECT_EQ(count("\t# course1\r\n"), 1);
  EXPECT_EQ(count("＊洞窟情報(Old)＊"), 1);
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace

